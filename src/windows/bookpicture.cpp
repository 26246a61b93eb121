/*
 * Draws the open book to fit the page rectangles it is given: the binding, the two pages with
 * their edges, the spine with six rings, the red bookmark triangles and two pencil strokes. The
 * owning window supplies the rectangles with SetPages and the colours with SetColours. Each call
 * repaints the widget. The mouse handlers only turn events into signals, giving positions in
 * twips.
 */
#include "windows/bookpicture.h"

#include "host/twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kRing(128, 128, 128);
const QColor kSpot(255, 0, 0);
const QColor kPencil(64, 64, 64);

} // namespace

BookColours bookColours(BookTheme theme)
{
    switch (theme) {
    case BookTheme::Sepia:
        // The values follow the BookColours fields in order: page, text, binder, spine, pageEdge,
        // label, ground, groundText.
        return {QColor(244, 233, 208), QColor(58, 40, 24), QColor(96, 60, 30),
                QColor(72, 44, 20),    QColor(80, 50, 25), QColor(255, 248, 232),
                QColor(176, 156, 124), Qt::black};
    case BookTheme::Night:
        return {QColor(30, 30, 32), QColor(218, 214, 204), QColor(44, 34, 34),
                QColor(28, 20, 20), QColor(90, 90, 90),    QColor(218, 214, 204),
                QColor(24, 24, 24), QColor(218, 214, 204)};
    case BookTheme::Paper:
        break;
    }
    // Paper, and any value outside the enum, falls through to this palette.
    return {Qt::white,        Qt::black, QColor(128, 0, 0),     QColor(96, 0, 0),
            QColor(90, 0, 0), Qt::white, QColor(192, 192, 192), Qt::black};
}

BookPicture::BookPicture(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void BookPicture::SetPages(const QRect &left, const QRect &right)
{
    // Skips the repaint when the rectangles are unchanged, which can happen when the layout is run
    // again at the same size.
    if (m_pages[0] == left && m_pages[1] == right)
        return;
    m_pages[0] = left;
    m_pages[1] = right;
    update();
}

void BookPicture::SetColours(const BookColours &colours)
{
    m_colours = colours;
    update();
}

void BookPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    p.fillRect(all, m_colours.ground);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colours.binder);
    p.drawRoundedRect(all.adjusted(1, 0, -1, -1), 8, 8);
    // Until both page rectangles are known, only the binding is drawn.
    if (m_pages[0].isEmpty() || m_pages[1].isEmpty())
        return;

    // The pages reach a pixel beyond the boxes, so no line of text touches the frame; their
    // dark edge lies outside that.
    const QRectF left = QRectF(m_pages[0]).adjusted(-1, -1, 1, 1);
    const QRectF right = QRectF(m_pages[1]).adjusted(-1, -1, 1, 1);
    p.setPen(QPen(m_colours.pageEdge, 1));
    p.setBrush(m_colours.page);
    for (const QRectF &page : {left, right})
        p.drawRect(page.adjusted(-0.5, -0.5, 0.5, 0.5));

    // The spine and its six rings fill the gap between the pages, where no box covers them.
    const QRectF gap(left.right() + 2, left.top(), right.left() - left.right() - 4, left.height());
    p.setPen(Qt::NoPen);
    p.setBrush(m_colours.spine);
    // The spine fills the middle 60% of the gap; for a 36-pixel gap that is 21.6 pixels wide,
    // starting 7.2 pixels in.
    p.drawRect(gap.adjusted(gap.width() * 0.2, 0, -gap.width() * 0.2, 0));
    // The ring height is 35% of the gap, capped at a thirtieth of the page height and never under
    // 4. Example: a 36-pixel gap and a 600-pixel page give min(12.6, 20) = 12.6.
    const double ringHeight = std::max(4.0, std::min(gap.width() * 0.35, left.height() / 30));
    p.setPen(QPen(kRing, std::max(2.0, ringHeight / 3)));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        // Each ring sits at the centre of one of six equal bands, so the first is at one twelfth
        // of the gap's height.
        const double y = gap.top() + gap.height() * (i + 0.5) / 6;
        p.drawEllipse(QPointF(gap.center().x(), y), gap.width() * 0.45, ringHeight / 2);
    }

    // The bookmark spots: small triangles in the top band, where a click marks a page.
    const double band = host::twipsToPixels(kTopBand);
    // Each triangle is 2 × half wide, with its point down at the band's depth (at least 6 pixels).
    const double half = std::max(4.0, band * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kSpot);
    for (double spot : {kLeftSpot, kRightSpot}) {
        const double x = spot * width();
        p.drawPolygon(QPolygonF(
            {QPointF(x - half, 1), QPointF(x + half, 1), QPointF(x, std::max(band, 6.0))}));
    }

    // A pencil mark in each bottom corner, below the pages.
    const double bottom = (left.bottom() + height()) / 2;
    const double length = std::max(8.0, width() * 0.03);
    p.setPen(QPen(kPencil, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left.left() + 4, bottom), QPointF(left.left() + 4 + length, bottom - 3));
    p.drawLine(QPointF(right.right() - 4, bottom), QPointF(right.right() - 4 - length, bottom - 3));
}

void BookPicture::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(host::pixelsToTwips(event->position().x()),
                   host::pixelsToTwips(event->position().y()));
}

void BookPicture::mousePressEvent(QMouseEvent *)
{
    // Reported for any button, with no position.
    emit MouseDown();
}

void BookPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt delivers the release here even when the pointer has left the widget, so a left press
    // dragged outside does not count as a Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}
