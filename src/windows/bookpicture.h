#pragma once

#include "state/sessionstate.h"

#include <QColor>
#include <QRect>
#include <QWidget>

// The colours of a page theme: the pages and their text, the book's binding around them, the
// page numbers printed on the binding, and the window's ground beyond the book with the text put
// on it (the slider's tip). The text keeps at least 7:1 against its page, the page numbers against
// the binding.
struct BookColours {
    QColor page;
    QColor text;
    QColor binder;
    QColor spine;
    QColor pageEdge;
    QColor label;
    QColor ground;
    QColor groundText;
};

BookColours bookColours(BookTheme theme);

// The picture of the open book under the page boxes. It is drawn from the places the window gives
// its page boxes, so the white pages, the rings on the spine and the bookmark spots always lie
// where the boxes and the click targets are, whatever the window's size. Reports the mouse in
// twips, relative to itself.
class BookPicture : public QWidget {
    Q_OBJECT
public:
    // The bookmark spots: fractions of the picture's width, inside the top band.
    static constexpr double kLeftSpot = 0.25;
    static constexpr double kRightSpot = 0.73;
    // Height of the picture's top band (twips), where the spots and the spine toggle answer.
    static constexpr double kTopBand = 200;

    explicit BookPicture(QWidget *parent = nullptr);

    // The rectangles of the left and right page boxes, in the picture's pixels.
    void SetPages(const QRect &left, const QRect &right);
    // The theme's colours for the binding, the spine and the pages under the boxes.
    void SetColours(const BookColours &colours);

signals:
    void MouseMove(double xTwips, double yTwips);
    void MouseDown();
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect m_pages[2];
    BookColours m_colours = bookColours(BookTheme::Paper);
};
