#include "host/viewlayout.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Taller than any screen the box is likely shown on, in pixels.
constexpr qreal kScreenAbove = 3000;
// The characters whose advances are known for the one-line test: the Latin letters.
constexpr char16_t kFirstLatin = 0x20;
// A slice of idle measuring: short enough that typing and scrolling never wait for it.
constexpr int kIdleSliceMs = 8;
// Paragraphs longer than this (in characters) keep their layout's working data.
constexpr int kKeptLayoutChars = 64 * 1024;

} // namespace

ViewLayout::ViewLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ViewLayout::measureWhileIdle);
}

void ViewLayout::measureWhileIdle()
{
    QElapsedTimer slice;
    slice.start();
    const auto count = int(m_state.size());
    int n = m_nextToMeasure;
    QTextBlock block; // block number n, while the blocks are taken one after the other
    for (int k = 0; n < count; ++n, ++k) {
        if (k % 64 == 0 && slice.hasExpired(kIdleSliceMs))
            break;
        if (m_state[std::size_t(n)] != State::Estimated) {
            block = QTextBlock();
            continue;
        }
        block = block.isValid() ? block.next() : document()->findBlockByNumber(n);
        lineCountAt(block, n);
    }
    m_nextToMeasure = n;
    settle();
    if (n < count)
        m_idle.start();
}

bool ViewLayout::canShow(const QTextDocument &document)
{
    if (!document.rootFrame()->childFrames().isEmpty())
        return false;
    const QList<QTextFormat> formats = document.allFormats();
    return std::none_of(formats.begin(), formats.end(),
                        [](const QTextFormat &f) { return f.isImageFormat(); });
}

// --- heights --------------------------------------------------------------------------------

qreal ViewLayout::width() const
{
    return std::max<qreal>(document()->pageSize().width(), 1);
}

qreal ViewLayout::estimatedHeight(const QTextBlock &block) const
{
    const qreal chars = block.length() - 1;
    const qreal lines = std::max<qreal>(1, std::ceil(chars * m_charWidth / width()));
    return lines * m_lineHeight;
}

QTextOption ViewLayout::optionFor(const QTextBlock &block) const
{
    QTextOption option = document()->defaultTextOption();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, format.alignment()));
    if (format.nonBreakableLines() || document()->pageSize().width() < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    if (const QList<QTextOption::Tab> tabs = format.tabPositions(); !tabs.isEmpty())
        option.setTabs(tabs);
    return option;
}

qreal ViewLayout::layLines(QTextLayout &layout) const
{
    const qreal lineWidth = width();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true); // as Qt's layout counts a line
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal ViewLayout::lineHeightOf(const QFont &font) const
{
    QTextLayout probe(QStringLiteral("x"), font);
    probe.setTextOption(document()->defaultTextOption());
    return layLines(probe);
}

void ViewLayout::setHeight(int blockNumber, qreal height) const
{
    const qreal delta = height - m_height[blockNumber];
    if (delta == 0)
        return;
    m_height[blockNumber] = height;
    for (std::size_t i = std::size_t(blockNumber) + 1; i <= m_tree.size(); i += i & (~i + 1))
        m_tree[i - 1] += delta;
    m_sizeChanged = true;
    // Told by whoever changed it, once done (see settle); at the latest, at the next turn of the
    // event loop.
    if (!m_settleQueued) {
        m_settleQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_settleQueued = false;
            settle();
        });
    }
}

void ViewLayout::settle() const
{
    // A paint does not change the scroll bars under itself: it is told after it.
    if (!m_sizeChanged || m_drawing)
        return;
    m_sizeChanged = false;
    auto *self = const_cast<ViewLayout *>(this);
    emit self->sizeAboutToChange();
    emit self->documentSizeChanged(documentSize());
    emit self->sizeChangeDone();
}

void ViewLayout::resetAll()
{
    QTextDocument *doc = document();
    const QFont font = doc->defaultFont();
    m_charWidth = QFontMetricsF(font).averageCharWidth();
    m_lineHeight = lineHeightOf(font);
    m_appliedWidth = width();

    const auto count = std::size_t(doc->blockCount());
    m_height.assign(count, 0);
    m_lines.assign(count, 0);
    m_state.assign(count, State::Estimated);
    std::size_t i = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && i < count; b = b.next(), ++i)
        m_height[i] = estimatedHeight(b);
    rebuildTree();
    m_nextToMeasure = 0;
    m_idle.start();
}

void ViewLayout::rebuildTree()
{
    // In one pass: each node adds itself to its parent.
    m_tree = m_height;
    for (std::size_t k = 1; k <= m_tree.size(); ++k) {
        const std::size_t parent = k + (k & (~k + 1));
        if (parent <= m_tree.size())
            m_tree[parent - 1] += m_tree[k - 1];
    }
}

qreal ViewLayout::blockTop(int blockNumber) const
{
    qreal top = 0;
    for (std::size_t i = std::min(std::size_t(std::max(blockNumber, 0)), m_tree.size()); i > 0;
         i -= i & (~i + 1))
        top += m_tree[i - 1];
    return top;
}

int ViewLayout::blockAt(qreal y) const
{
    if (m_tree.empty())
        return 0;
    // The Fenwick descent: the most blocks whose heights add up to no more than y.
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 <= m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= m_tree.size() && m_tree[pos + step - 1] <= y) {
            pos += step;
            y -= m_tree[pos - 1];
        }
    }
    return int(std::min(pos, m_tree.size() - 1));
}

QSizeF ViewLayout::documentSize() const
{
    if (document()->pageSize().isNull())
        return {};
    return {width(), blockTop(int(m_tree.size()))};
}

// --- laying out -----------------------------------------------------------------------------

void ViewLayout::ensureLaidOut(const QTextBlock &block) const
{
    const int n = block.blockNumber();
    if (n < 0 || std::size_t(n) >= m_state.size())
        return;
    QTextLayout *layout = block.layout();
    if (m_state[n] == State::LaidOut && layout->lineCount() > 0)
        return;
    layout->setTextOption(optionFor(block));
    // A long paragraph keeps what its layout found out about its text (the scripts, the break
    // opportunities, the shaped glyphs): without it each paint, each blink of the caret, each
    // click and each caret move works through the whole paragraph again.
    layout->setCacheEnabled(block.length() > kKeptLayoutChars);
    const qreal height = layLines(*layout);
    m_lines[n] = layout->lineCount();
    m_state[n] = State::LaidOut;
    setHeight(n, height);
}

bool ViewLayout::fitsOneLine(const QTextBlock &block) const
{
    // Most lines of a book are short: a paragraph of one font and of Latin letters whose advances
    // add up to well within the width is one line of that font. Tabs, control characters and
    // characters that another font may have to draw are left to a real layout.
    const QFont font = block.charFormat().font();
    if (block.length() > 1) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().font() != font)
                return false;
        }
    }
    if (font != m_oneLine.font) {
        m_oneLine.font = font;
        const QFontMetricsF metrics(font);
        for (std::size_t c = 0; c < m_oneLine.advance.size(); ++c)
            m_oneLine.advance[c] = metrics.horizontalAdvance(QChar(char16_t(kFirstLatin + c)));
        m_oneLine.height = lineHeightOf(font);
    }
    const QString text = block.text();
    qreal advance = 0;
    for (const QChar c : text) {
        const std::size_t at = std::size_t(c.unicode()) - kFirstLatin;
        if (at >= m_oneLine.advance.size())
            return false;
        advance += m_oneLine.advance[at];
    }
    // Room for kerning and rounding, which may widen a line a little.
    return advance * 1.05 + 2 <= width();
}

int ViewLayout::lineCountAt(const QTextBlock &block, int n) const
{
    if (n < 0 || std::size_t(n) >= m_state.size())
        return 1;
    if (m_state[n] == State::Estimated && fitsOneLine(block)) {
        m_lines[n] = 1;
        m_state[n] = State::Measured;
        setHeight(n, m_oneLine.height);
    } else if (m_state[n] == State::Estimated) {
        // Measured on a layout of its own, which goes when it is counted.
        QTextLayout scratch(block.text(), block.charFormat().font());
        scratch.setFormats(block.textFormats());
        scratch.setTextOption(optionFor(block));
        const qreal height = layLines(scratch);
        m_lines[n] = scratch.lineCount();
        m_state[n] = State::Measured;
        setHeight(n, height);
    }
    return m_lines[n];
}

QRectF ViewLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (document()->pageSize().isNull() || !block.isValid())
        return {};
    // A view is about to show the block, likely at its bottom (the caret moved down to it): the
    // blocks a screen above it are laid out too, so that showing them moves nothing.
    qreal above = 0;
    for (QTextBlock b = block.previous(); b.isValid() && above < kScreenAbove; b = b.previous()) {
        ensureLaidOut(b);
        above += m_height[std::size_t(b.blockNumber())];
    }
    ensureLaidOut(block);
    settle();
    const int n = block.blockNumber();
    return {0, blockTop(n), width(), m_height[std::size_t(n)]};
}

QRectF ViewLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return {QPointF(0, 0), documentSize()};
}

int ViewLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    if (document()->pageSize().isNull() || m_tree.empty())
        return -1;
    const int n = blockAt(point.y());
    const QTextBlock block = document()->findBlockByNumber(n);
    ensureLaidOut(block);
    settle();
    const QPointF local = point - QPointF(0, blockTop(n));
    const QTextLayout *layout = block.layout();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (local.y() < layout->lineAt(i).y() + layout->lineAt(i).height()) {
            line = layout->lineAt(i);
            break;
        }
    }
    if (!line.isValid())
        return accuracy == Qt::ExactHit ? -1 : block.position();
    if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(local))
        return -1;
    return block.position() + line.xToCursor(local.x());
}

void ViewLayout::draw(QPainter *painter, const PaintContext &context)
{
    QTextDocument *doc = document();
    if (doc->pageSize().isNull() || m_tree.empty())
        return;
    const QRectF clip =
        context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    const QScopedValueRollback drawing(m_drawing, true);
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = doc->findBlockByNumber(blockAt(clip.top())); block.isValid();
         block = block.next()) {
        ensureLaidOut(block);
        const qreal top = blockTop(block.blockNumber());
        if (top > clip.bottom())
            break;
        QTextLayout *layout = block.layout();
        layout->setPosition(QPointF(0, top));
        const int start = block.position();
        const int end = start + block.length(); // with the paragraph separator
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &s : context.selections) {
            const int from = std::max(s.cursor.selectionStart(), start);
            const int to = std::min(s.cursor.selectionEnd(), end);
            const bool fullWidth = s.format.boolProperty(QTextFormat::FullWidthSelection);
            if (from < to ||
                (fullWidth && s.cursor.position() >= start && s.cursor.position() < end)) {
                QTextLayout::FormatRange range;
                range.start = fullWidth && from >= to ? s.cursor.position() - start : from - start;
                range.length = std::max(to - from, fullWidth ? 1 : 0);
                range.format = s.format;
                selections << range;
            }
        }
        layout->draw(painter, QPointF(0, 0), selections, clip);
        if (context.cursorPosition >= start && context.cursorPosition < end)
            layout->drawCursor(painter, QPointF(0, 0), context.cursorPosition - start, cursorWidth);
    }
    painter->restore();
}

void ViewLayout::documentChanged(int from, int /*charsRemoved*/, int charsAdded)
{
    QTextDocument *doc = document();
    if (doc->pageSize().isNull()) {
        m_appliedWidth = -1;
        return;
    }
    const auto count = std::size_t(doc->blockCount());
    const bool whole = from == 0 && charsAdded >= doc->characterCount();
    if (whole || m_appliedWidth != width() || m_height.empty()) {
        resetAll();
    } else {
        // The blocks the change touched are estimated again; the others keep what they have.
        const int first = doc->findBlock(from).blockNumber();
        const QTextBlock lastBlock = doc->findBlock(from + charsAdded);
        const int lastNew = lastBlock.isValid() ? lastBlock.blockNumber() : int(count) - 1;
        const std::ptrdiff_t delta = std::ptrdiff_t(count) - std::ptrdiff_t(m_height.size());
        const std::ptrdiff_t oldLast = lastNew - delta;
        if (first < 0 || oldLast < first - 1 || std::size_t(oldLast) >= m_height.size()) {
            resetAll();
        } else {
            const auto at = std::ptrdiff_t(first);
            const auto removed = oldLast - first + 1, added = std::ptrdiff_t(lastNew) - first + 1;
            if (delta != 0) {
                m_height.erase(m_height.begin() + at, m_height.begin() + at + removed);
                m_height.insert(m_height.begin() + at, std::size_t(added), 0);
                m_lines.erase(m_lines.begin() + at, m_lines.begin() + at + removed);
                m_lines.insert(m_lines.begin() + at, std::size_t(added), 0);
                m_state.erase(m_state.begin() + at, m_state.begin() + at + removed);
                m_state.insert(m_state.begin() + at, std::size_t(added), State::Estimated);
            }
            QTextBlock b = doc->findBlockByNumber(first);
            for (int n = first; n <= lastNew && b.isValid(); ++n, b = b.next()) {
                b.clearLayout();
                m_state[std::size_t(n)] = State::Estimated;
                if (delta == 0)
                    setHeight(n, estimatedHeight(b));
                else
                    m_height[std::size_t(n)] = estimatedHeight(b);
            }
            if (delta != 0)
                rebuildTree();
            m_nextToMeasure = std::min(m_nextToMeasure, first);
            m_idle.start();
        }
    }
    m_sizeChanged = true;
    settle();
    emit update(QRectF(0, 0, width(), 1e9));
}
