// How RichTextBox lays its document out: no layout during a run of program edits, a layout of
// what is seen only for big documents (ViewLayout), the wrap width, and the display lines counted
// for GetLineFromChar.
#include "host/richtextbox.h"

#include "host/twips.h"
#include "host/viewlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace {

// A program edit up to this size, and up to this many edits between two turns of the event loop,
// are laid out at once; bigger edits and longer runs of edits wait for one layout afterwards.
constexpr qsizetype kLiveEditChars = 4096;
constexpr int kLiveEditsPerTurn = 16;
// How much text (in characters) CountedLineFromChar lays out before answering later, and how much
// each idle step lays out: small enough for the window to stay responsive, and for a book to be
// shown without waiting for more than its first pages to be counted.
constexpr int kCountNowChars = 64 * 1024;
constexpr int kCountStepChars = 16 * 1024;

} // namespace

void RichTextBox::suspendLayout()
{
    // The document layout moves every paragraph after a change, so a run of program edits would
    // cost the length of the text each. While such a run goes on there is no layout at all; it
    // comes back (lazily, from the start) when the event loop runs or something needs it.
    if (m_layoutSuspended)
        return;
    m_layoutSuspended = true;
    m_appliedWrap = -1;
    // Qt's layout goes through every paragraph a change touches even with no page to lay them
    // out on, which for a book loaded into a small document is a walk over all of it. A box that
    // lays big documents out itself has the document use its own layout while the edits run,
    // which does nothing without a page; resumeLayout then gives the document the layout its size
    // calls for.
    document()->setPageSize(QSizeF(0, 0));
    if (m_seenOnlyFrom > 0 && !m_view && ViewLayout::canShow(*document()))
        setLayout(true);
    QTimer::singleShot(0, this, &RichTextBox::resumeLayout);
}

void RichTextBox::noteProgramEdit(qsizetype size)
{
    if (size > kLiveEditChars || ++m_editsThisTurn > kLiveEditsPerTurn) {
        suspendLayout();
        return;
    }
    if (!m_turnResetPending) {
        m_turnResetPending = true;
        QTimer::singleShot(0, this, [this] {
            m_editsThisTurn = 0;
            m_turnResetPending = false;
        });
    }
}

void RichTextBox::resumeLayout()
{
    if (!m_layoutSuspended)
        return;
    m_layoutSuspended = false;
    invalidateLines(0);
    chooseLayout();
    applyWrapWidth(); // the editor gives the document its page size back
    if (m_scrollPending) {
        m_scrollPending = false;
        ensureCursorVisible();
    }
}

void RichTextBox::ScrollToCaret()
{
    if (m_layoutSuspended)
        m_scrollPending = true;
    else
        ensureCursorVisible();
}

void RichTextBox::SetSeenOnlyLayoutFrom(qsizetype chars)
{
    m_seenOnlyFrom = chars;
    if (!m_layoutSuspended)
        chooseLayout();
}

void RichTextBox::chooseLayout()
{
    QTextDocument *doc = document();
    const bool seenOnly =
        m_seenOnlyFrom > 0 && doc->characterCount() >= m_seenOnlyFrom && ViewLayout::canShow(*doc);
    if (seenOnly != (m_view != nullptr))
        setLayout(seenOnly);
}

void RichTextBox::setLayout(bool seenOnly)
{
    QTextDocument *doc = document();
    m_switchingLayout = true;
    // The document deletes the layout it had; without one, it makes Qt's own again.
    m_view = seenOnly ? new ViewLayout(doc) : nullptr;
    doc->setDocumentLayout(m_view);
    m_switchingLayout = false;
    if (m_view) {
        connect(m_view, &ViewLayout::sizeAboutToChange, this, [this] { m_holdingAnchor = true; });
        connect(m_view, &ViewLayout::sizeChangeDone, this, [this] {
            keepViewAnchor();
            m_holdingAnchor = false;
        });
    }
    m_appliedWrap = -1;
    invalidateLines(0);
    applyWrapWidth();
}

void RichTextBox::keepViewAnchor()
{
    if (!m_view || m_anchorBlock >= document()->blockCount())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int value = qRound(m_view->blockTop(m_anchorBlock) + m_anchorOffset);
    bar->setValue(value);
    // The view shows what it showed, unless the new size kept it from scrolling that far.
    if (bar->value() != value)
        viewport()->update();
}

void RichTextBox::scrollContentsBy(int dx, int dy)
{
    // While heights above the view change, the content moves under the view as much as the view
    // scrolls: what is shown stays, and moving its pixels would be wrong.
    if (m_holdingAnchor)
        return;
    QTextEdit::scrollContentsBy(dx, dy);
}

void RichTextBox::applyWrapWidth()
{
    if (m_layoutSuspended) // resumeLayout applies it
        return;
    const double twips = m_rightMargin > 0 ? m_rightMargin : Width();
    const int pixels = std::max(1, host::twipsToPixels(twips));
    // A page width given to the document lays all of it out again, even the same width.
    if (pixels == m_appliedWrap)
        return;
    m_appliedWrap = pixels;
    setLineWrapColumnOrWidth(pixels);
    invalidateLines(0);
}

void RichTextBox::invalidateLines(int fromBlock)
{
    m_linesValid = std::min(m_linesValid, std::max(fromBlock, 0));
}

int32_t RichTextBox::countedLines() const
{
    if (m_linesValid == 0)
        return 0;
    const QTextBlock last = document()->findBlockByNumber(m_linesValid - 1);
    return m_blockFirstLine[m_linesValid - 1] + std::max(blockLines(last, m_linesValid - 1), 1);
}

int RichTextBox::blockLines(const QTextBlock &block, int blockNumber) const
{
    return m_view ? m_view->lineCountAt(block, blockNumber) : block.layout()->lineCount();
}

void RichTextBox::countLinesThrough(const QTextBlock &block)
{
    QTextDocument *doc = document();
    // Qt's layout lays out everything before the block with it. Ours measures what is counted,
    // and keeps nothing of it: a count goes through a book without laying out a screen of it at
    // each step.
    if (!m_view)
        doc->documentLayout()->blockBoundingRect(block);
    const int target = block.blockNumber();
    if (m_linesValid > target)
        return;
    if (static_cast<int>(m_blockFirstLine.size()) < doc->blockCount())
        m_blockFirstLine.resize(doc->blockCount());
    int32_t line = countedLines();
    int n = m_linesValid;
    for (QTextBlock b = doc->findBlockByNumber(n); b.isValid() && n <= target; b = b.next(), ++n) {
        m_blockFirstLine[n] = line;
        line += std::max(blockLines(b, n), 1);
    }
    if (m_view)
        m_view->settle();
    m_linesValid = target + 1;
}

bool RichTextBox::countLinesToward(const QTextBlock &block, int32_t limit, int budget)
{
    if (m_linesValid <= block.blockNumber() && countedLines() < limit) {
        const QTextDocument *doc = document();
        const int from = doc->findBlockByNumber(m_linesValid).position();
        countLinesThrough(block.position() - from <= budget ? block
                                                            : doc->findBlock(from + budget));
    }
    return m_linesValid > block.blockNumber() || countedLines() >= limit;
}

int32_t RichTextBox::GetLineFromChar(int32_t pos)
{
    resumeLayout();
    const QTextDocument *doc = document();
    const int docPos = std::min(textToDocPos(pos), doc->characterCount() - 1);
    const QTextBlock block = doc->findBlock(docPos);
    countLinesThrough(block);
    if (m_view) // the block's own lines, to find pos among them
        doc->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(docPos - block.position());
    const int inBlock =
        line.isValid() ? line.lineNumber() : std::max(block.layout()->lineCount() - 1, 0);
    return m_blockFirstLine[block.blockNumber()] + inBlock;
}

std::optional<int32_t> RichTextBox::CountedLineFromChar(int32_t pos, int32_t limit)
{
    resumeLayout();
    const QTextDocument *doc = document();
    const QTextBlock block = doc->findBlock(std::min(textToDocPos(pos), doc->characterCount() - 1));
    // A paragraph longer than what is counted at once, whose lines are not known yet, is counted
    // in idle time: by then it is mostly laid out to be shown, at the width it is shown at.
    bool longUnknown = false;
    if (m_view && m_linesValid <= block.blockNumber() && countedLines() < limit) {
        const int from = doc->findBlockByNumber(m_linesValid).position();
        const QTextBlock last = block.position() - from <= kCountNowChars
                                    ? block
                                    : doc->findBlock(from + kCountNowChars);
        longUnknown = last.length() > kCountNowChars && !m_view->knowsLines(last.blockNumber());
    }
    if (longUnknown || !countLinesToward(block, limit, kCountNowChars)) {
        m_countPos = pos;
        m_countLimit = limit;
        m_countTimer.start();
        return std::nullopt;
    }
    if (m_linesValid > block.blockNumber())
        return GetLineFromChar(pos);
    return limit;
}

void RichTextBox::countLinesWhileIdle()
{
    if (m_countPos < 0)
        return;
    resumeLayout();
    const QTextDocument *doc = document();
    const int docPos = std::min(textToDocPos(m_countPos), doc->characterCount() - 1);
    if (!countLinesToward(doc->findBlock(docPos), m_countLimit, kCountStepChars)) {
        m_countTimer.start();
        return;
    }
    m_countPos = -1;
    emit LinesCounted();
}
