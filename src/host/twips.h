#pragma once

// Screen distances of the program are twips (1440 to the inch). Only src/host/ converts them
// to pixels, at the primary screen's logical DPI (96 when there is no screen yet).

class QWidget;

namespace host {

constexpr double kTwipsPerInch = 1440.0;

double logicalDpi();
// Twips to whole pixels, rounded to the nearest.
int twipsToPixels(double twips);
double pixelsToTwips(double pixels);

// The geometry of a child control in twips. The values set are kept as given (so arithmetic on
// them is exact) and the widget is placed at the nearest pixels; a control never placed in twips
// reports its pixel geometry converted.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};
TwipsRect geometryTwips(const QWidget *widget);
void setGeometryTwips(QWidget *widget, const TwipsRect &rect);
void setLeftTwips(QWidget *widget, double left);
void setTopTwips(QWidget *widget, double top);
void setWidthTwips(QWidget *widget, double width);
void setHeightTwips(QWidget *widget, double height);

} // namespace host
