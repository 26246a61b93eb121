/*
 * Converts between twips and pixels at the primary screen's logical DPI and keeps a widget's twips
 * geometry exact. setGeometryTwips stores the exact rectangle as a widget property and places the
 * widget at the rounded pixels. geometryTwips gives back that stored rectangle only while the
 * widget's pixel geometry still equals its rounding; otherwise it converts the pixels. Each
 * one-edge setter reads the geometry, changes one field and writes it back.
 */
#include "host/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace host {

double logicalDpi()
{
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInch();
    return 96.0;
}

int twipsToPixels(double twips)
{
    // At 96 DPI, 1440 twips give 96 pixels and 100 twips give 6.67, rounded to 7.
    return static_cast<int>(std::lround(twips * logicalDpi() / kTwipsPerInch));
}

double pixelsToTwips(double pixels)
{
    return pixels * kTwipsPerInch / logicalDpi();
}

namespace {
constexpr const char *kTwipsProperty = "paginorTwips";

QRect toPixels(const QRectF &r)
{
    // The clamp makes a negative width or height an empty rectangle rather than a negative one.
    return QRect(twipsToPixels(r.left()), twipsToPixels(r.top()),
                 std::max(0, twipsToPixels(r.width())), std::max(0, twipsToPixels(r.height())));
}
} // namespace

TwipsRect geometryTwips(const QWidget *widget)
{
    const QVariant stored = widget->property(kTwipsProperty);
    const QRect px = widget->geometry();
    if (stored.isValid()) {
        const QRectF r = stored.toRectF();
        // A stored value is only trusted while the widget still sits where it put it.
        if (toPixels(r) == px)
            return {r.left(), r.top(), r.width(), r.height()};
    }
    return {pixelsToTwips(px.left()), pixelsToTwips(px.top()), pixelsToTwips(px.width()),
            pixelsToTwips(px.height())};
}

void setGeometryTwips(QWidget *widget, const TwipsRect &r)
{
    const QRectF exact(r.left, r.top, r.width, r.height);
    widget->setProperty(kTwipsProperty, exact);
    widget->setGeometry(toPixels(exact));
}

void setLeftTwips(QWidget *widget, double left)
{
    auto r = geometryTwips(widget);
    r.left = left;
    setGeometryTwips(widget, r);
}

void setTopTwips(QWidget *widget, double top)
{
    auto r = geometryTwips(widget);
    r.top = top;
    setGeometryTwips(widget, r);
}

void setWidthTwips(QWidget *widget, double width)
{
    auto r = geometryTwips(widget);
    r.width = width;
    setGeometryTwips(widget, r);
}

void setHeightTwips(QWidget *widget, double height)
{
    auto r = geometryTwips(widget);
    r.height = height;
    setGeometryTwips(widget, r);
}

} // namespace host
