#include "book/showpages.h"

#include "book/pagetext.h"
#include "editing/showcaret.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/bookview.h"

#include <algorithm>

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
    if (i == 0)
        s.StepDelta = 0;
    if (removeFirst(box, QChar(u'\f'), false) && i == 0)
        ++s.StepDelta;
    if (removeFirst(box, QChar(u'\n'), true) && i == 0)
        ++s.StepDelta;
}

void fillPlain(BookView &book, int i, const PageRange &range)
{
    AppState &s = book.state();
    const PlainPage page = plainPageText(book.EditorBox().Text(), range.start, range.last);
    book.Page(i).SetText(page.text);
    if (i == 0)
        s.StepDelta = page.trimmedAtStart;
}

} // namespace

void ShowPages(BookView &book, PageTurn turn)
{
    AppState &s = book.state();
    book.HideLists();
    book.Page(0).show();

    switch (turn) {
    case PageTurn::PreviousPair:
        if (s.CurPage < 2)
            return;
        s.CurPage = static_cast<int16_t>(s.CurPage - 3);
        if (s.CurPage == 0)
            s.CurPage = 1;
        break;
    case PageTurn::NextPair:
        if (s.CurPage >= s.PageCount)
            return;
        ++s.CurPage;
        break;
    case PageTurn::PairFromCurPage:
        // A jump beyond the book (an index entry corrected to a page it never had, a bookmark
        // of a longer layout, the slider's far end) shows the book's last pair rather than two
        // empty pages without numbers.
        if (s.PageCount > 0 && s.CurPage > s.PageCount)
            s.CurPage = static_cast<int16_t>(std::max(1, s.PageCount - 1));
        break;
    case PageTurn::RightPageOnly:
        break;
    }

    for (int i = turn == PageTurn::RightPageOnly ? 1 : 0; i <= 1; ++i) {
        s.CurPage = static_cast<int16_t>(s.CurPage + i);
        RichTextBox &box = book.Page(i);
        box.SetText(QString());
        book.SetPageLabel(i, QString());
        giveBookFont(box, s);
        if (s.CurPage < 1)
            s.CurPage = 1;
        const auto range = pageRange(s, s.CurPage);
        if (!range) {
            if (i == 0) {
                book.Page(1).SetText(QString());
                book.SetPageLabel(1, QString());
                ++s.CurPage;
            }
            book.SetSliderValue(s.PageCount);
            return;
        }
        if (s.IsRtf != 0)
            fillRich(book, i, *range);
        else
            fillPlain(book, i, *range);
        book.SetPageLabel(i, QStringLiteral("pag. ") + QString::number(s.CurPage));
        box.SetSelStart(0);
    }
    book.SetSliderValue(s.CurPage - 1);
    book.Page(0).setFocus();
    book.Page(0).repaint();
    if (turn != PageTurn::PairFromCurPage)
        s.BookFindPos = 0;
}
