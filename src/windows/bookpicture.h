#pragma once

#include <QRect>
#include <QWidget>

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
};
