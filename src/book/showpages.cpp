#include "book/showpages.h"

#include "book/pagetext.h"
#include "editing/showcaret.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/bookview.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Removes the first hit of what in the box when it lies beyond position 0 (or exactly at 1 for
// the line feed of a page that begins with a line end); true when it did.
bool removeFirst(RichTextBox &box, QChar what, bool onlyAtOne)
{
    const int32_t at = static_cast<int32_t>(box.Text().indexOf(what));
    if (onlyAtOne ? at != 1 : at <= 0)
        return false;
    box.SetLocked(false);
    box.SetSelStart(at);
    box.SetSelLength(1);
    box.SetSelText(QString());
    box.SetLocked(true);
    return true;
}

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The white page shows a document's colours as the document has them. On a page of another
// colour (the reader's theme) a colour the page would swallow, as black type on the night page,
// takes the page's own text colour, or on a ground the document gives its text, black or white.
void fitColoursToPage(RichTextBox &box)
{
    const QColor page = box.palette().color(QPalette::Base);
    if (page == QColor(Qt::white))
        return;
    constexpr double kReadable = 7.0;
    struct Change {
        int from;
        int length;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    QTextDocument *doc = box.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            const bool ownGround = format.hasProperty(QTextFormat::BackgroundBrush) &&
                                   format.background().style() != Qt::NoBrush;
            const QColor ground = ownGround ? format.background().color() : page;
            if (contrast(format.foreground().color(), ground) >= kReadable)
                continue;
            if (ownGround)
                format.setForeground(contrast(Qt::black, ground) >= contrast(Qt::white, ground)
                                         ? Qt::black
                                         : Qt::white);
            else
                format.clearForeground();
            changes.push_back({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(doc);
    for (const Change &change : changes) {
        cursor.setPosition(change.from);
        cursor.setPosition(change.from + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

void fillRich(BookView &book, int i, const PageRange &range)
{
    AppState &s = book.state();
    RichTextBox &rtb = book.EditorBox();
    int32_t at = range.start;
    ShowCaretAt(rtb, at);
    // The clamp of ShowCaretAt is meant for the caret, not for the page: the range starts where
    // the table says.
    rtb.SetSelStart(range.start);
    rtb.SetSelLength(range.last - range.start + 1);
    RichTextBox &box = book.Page(i);
    box.SetTextRTF(rtb.SelRTF());
    rtb.SetSelLength(0);
    scaleRichType(box);
    fitColoursToPage(box);
    if (i == 0)
        s.editor.stepDelta = 0;
    if (removeFirst(box, QChar(u'\f'), false) && i == 0)
        ++s.editor.stepDelta;
    if (removeFirst(box, QChar(u'\n'), true) && i == 0)
        ++s.editor.stepDelta;
}

void fillPlain(BookView &book, int i, const PageRange &range)
{
    AppState &s = book.state();
    const PlainPage page = plainPageText(book.EditorBox().Text(), range.start, range.last);
    book.Page(i).SetText(page.text);
    if (i == 0)
        s.editor.stepDelta = page.trimmedAtStart;
}

} // namespace

namespace {

constexpr char kTypeScaleProperty[] = "bookTypeScale";

} // namespace

void setTypeScale(RichTextBox &box, int percent)
{
    box.setProperty(kTypeScaleProperty, std::clamp(percent, kTypeScaleMin, kTypeScaleMax));
}

int typeScale(const RichTextBox &box)
{
    bool ok = false;
    const int percent = box.property(kTypeScaleProperty).toInt(&ok);
    return ok ? percent : 100;
}

void scaleType(QTextDocument &doc, int percent)
{
    if (percent == 100)
        return;
    const QFont base = doc.defaultFont();
    const double baseSize = base.pointSizeF() > 0 ? base.pointSizeF() : QFont().pointSizeF();
    const auto scaled = [&](const QTextCharFormat &format) {
        // Multiplied first: 10 points at 110 % are 11 points, as a document of that size has.
        return (format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                               : baseSize) *
               percent / 100.0;
    };
    // The text is changed a run of one size at a time, and a book has few sizes: its headings
    // and its body. An empty paragraph has the size of its own format (its line's height).
    struct Run {
        int from;
        int to;
        double size;
        bool emptyParagraph;
    };
    std::vector<Run> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1) {
            runs.push_back({block.position(), block.position(), scaled(block.charFormat()), true});
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const double size = scaled(fragment.charFormat());
            const int end = fragment.position() + fragment.length();
            // A run goes on over the line end between two paragraphs.
            if (!runs.empty() && !runs.back().emptyParagraph && runs.back().size == size &&
                runs.back().to + 1 >= fragment.position())
                runs.back().to = end;
            else
                runs.push_back({fragment.position(), end, size, false});
        }
    }
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (const Run &run : runs) {
        QTextCharFormat format;
        format.setFontPointSize(run.size);
        cursor.setPosition(run.from);
        if (run.emptyParagraph) {
            cursor.mergeBlockCharFormat(format);
        } else {
            cursor.setPosition(run.to, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

void scaleRichType(RichTextBox &box)
{
    const int percent = typeScale(box);
    if (percent == 100)
        return;
    // The scale is the book's look, not an edit of the box's text.
    RichTextBox::FreshHistory fresh(box);
    scaleType(*box.document(), percent);
}

ScaledLinesPerPage::ScaledLinesPerPage(AppState &state, const RichTextBox &box)
    : m_state(state), m_lines(state.settings.linesPerPage)
{
    const int percent = typeScale(box);
    if (percent != 100 && m_lines > 0)
        m_state.settings.linesPerPage =
            static_cast<int16_t>(std::clamp(m_lines * 100 / percent, 1, 32767));
}

ScaledLinesPerPage::~ScaledLinesPerPage()
{
    m_state.settings.linesPerPage = m_lines;
}

void ShowPages(BookView &book, PageTurn turn)
{
    AppState &s = book.state();
    book.HideLists();
    book.Page(0).show();

    switch (turn) {
    case PageTurn::PreviousPair:
        if (s.book.curPage < 2)
            return;
        s.book.curPage = static_cast<int16_t>(s.book.curPage - 3);
        if (s.book.curPage == 0)
            s.book.curPage = 1;
        break;
    case PageTurn::NextPair:
        if (s.book.curPage >= s.book.pageCount)
            return;
        ++s.book.curPage;
        break;
    case PageTurn::PairFromCurPage:
        // A jump beyond the book (an index entry corrected to a page it never had, a bookmark
        // of a longer layout, the slider's far end) shows the book's last pair rather than two
        // empty pages without numbers.
        if (s.book.pageCount > 0 && s.book.curPage > s.book.pageCount)
            s.book.curPage = static_cast<int16_t>(std::max(1, s.book.pageCount - 1));
        break;
    case PageTurn::RightPageOnly:
        break;
    }

    for (int i = turn == PageTurn::RightPageOnly ? 1 : 0; i <= 1; ++i) {
        s.book.curPage = static_cast<int16_t>(s.book.curPage + i);
        RichTextBox &box = book.Page(i);
        box.SetText(QString());
        book.SetPageLabel(i, QString());
        giveBookFont(box, s);
        if (s.book.curPage < 1)
            s.book.curPage = 1;
        const auto range = pageRange(s, s.book.curPage);
        if (!range) {
            if (i == 0) {
                book.Page(1).SetText(QString());
                book.SetPageLabel(1, QString());
                ++s.book.curPage;
            }
            book.SetSliderValue(s.book.pageCount);
            return;
        }
        if (s.document.isRtf)
            fillRich(book, i, *range);
        else
            fillPlain(book, i, *range);
        book.SetPageLabel(i, QStringLiteral("pag. ") + QString::number(s.book.curPage));
        box.SetSelStart(0);
    }
    book.SetSliderValue(s.book.curPage - 1);
    book.Page(0).setFocus();
    book.Page(0).repaint();
    if (turn != PageTurn::PairFromCurPage)
        s.book.findPos = 0;
}
