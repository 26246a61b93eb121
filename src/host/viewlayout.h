#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTimer>

#include <array>
#include <cstdint>
#include <vector>

// The layout of a big document: only the paragraphs that are seen, clicked or asked for are laid
// out; every other paragraph counts with a height estimated from its length until it is laid out
// or measured. Qt's own layout lays out every paragraph of the document in the background and
// keeps each one's lines, which for a book of a million paragraphs takes seconds of work and
// hundreds of megabytes. While the program is idle, the paragraphs are measured one after the
// other (their lines counted, then forgotten), so that the scroll bar and the line numbers come to
// be exact. A paragraph is laid out as Qt's layout does it (the same width, wrap,
// tab stops and alignment, lines one under the other), so it breaks and stands the same. Images
// and frames are left to Qt's layout.
class ViewLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit ViewLayout(QTextDocument *document);

    // Whether this layout can show every paragraph of document as Qt's layout would.
    static bool canShow(const QTextDocument &document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // The number of lines of block at the document's width: measured without keeping its lines
    // when it is not laid out, so that counting the lines of a whole book keeps nothing.
    int lineCount(const QTextBlock &block) const { return lineCountAt(block, block.blockNumber()); }
    // The same for a block whose number the caller knows: finding it walks the document's tree.
    int lineCountAt(const QTextBlock &block, int blockNumber) const;
    // Whether the lines of block number n are known (measured or laid out) at the current width.
    bool knowsLines(int n) const
    {
        return n >= 0 && std::size_t(n) < m_state.size() &&
               m_state[std::size_t(n)] != State::Estimated;
    }
    // Whether every block has been measured or laid out since the last change.
    bool knowsAllHeights() const { return m_nextToMeasure >= int(m_state.size()); }
    // Tells the views of the heights changed since the last time (documentSizeChanged, between
    // sizeAboutToChange and sizeChangeDone). Whoever measures many blocks calls it once done.
    void settle() const;
    // The top of block, with the heights known or estimated so far.
    qreal blockTop(int blockNumber) const;
    // The block at height y (the first one above 0, the last one past the end).
    int blockAt(qreal y) const;

signals:
    // Around each documentSizeChanged: a view that keeps a paragraph in place while the heights
    // above it change takes the scrolling the size change makes as its own.
    void sizeAboutToChange();
    void sizeChangeDone();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    enum class State : std::uint8_t { Estimated, Measured, LaidOut };

    qreal width() const;
    qreal estimatedHeight(const QTextBlock &block) const;
    QTextOption optionFor(const QTextBlock &block) const;
    // Lays out the lines of layout at the document's width, one under the other; their height.
    qreal layLines(QTextLayout &layout) const;
    // The height of one line of font.
    qreal lineHeightOf(const QFont &font) const;
    void ensureLaidOut(const QTextBlock &block) const;
    // Whether block is surely one line, known without laying it out.
    bool fitsOneLine(const QTextBlock &block) const;
    void setHeight(int blockNumber, qreal height) const;
    void resetAll();
    void rebuildTree();
    // Measures blocks from m_nextToMeasure on for a few milliseconds, then waits for idle time.
    void measureWhileIdle();

    // Heights of the blocks, with a Fenwick tree over them for the top of any block.
    mutable std::vector<qreal> m_height;
    mutable std::vector<qreal> m_tree;
    mutable std::vector<int> m_lines;
    mutable std::vector<State> m_state;
    mutable bool m_sizeChanged = false;
    mutable bool m_settleQueued = false;
    mutable bool m_drawing = false;
    qreal m_lineHeight = 0;
    // The font of the last paragraph tested for one line: the advances of its characters from
    // U+0020 to U+024F, and its line height.
    struct OneLine {
        QFont font;
        std::array<qreal, 0x250 - 0x20> advance{};
        qreal height = 0;
    };
    mutable OneLine m_oneLine;
    qreal m_charWidth = 0;
    qreal m_appliedWidth = -1;
    int m_nextToMeasure = 0;
    QTimer m_idle;
};
