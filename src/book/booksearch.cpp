#include "book/booksearch.h"

#include "book/bookindex.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "editing/findreplace.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/bookview.h"

#include <algorithm>

namespace {

constexpr int16_t kScanModes = 100; // IndexScanMode from here on: an index scan runs

int32_t pageEnd(const AppState &s, int page)
{
    return s.PageEnd[std::clamp(page, 0, kMaxPages)];
}

// The smallest page whose end lies after pos; 0 when pos lies beyond the pages laid out.
int pageOf(const AppState &s, int32_t pos)
{
    const auto first = s.PageEnd.begin() + 1;
    const auto last = s.PageEnd.begin() + 1 + std::clamp<int>(s.PageCount, 0, kMaxPages);
    const auto it = std::upper_bound(first, last, pos);
    return it == last ? 0 : static_cast<int>(it - s.PageEnd.begin());
}

// An index scan that meets the end of the text (or of the pages) ends without a word.
void endScan(AppState &s)
{
    s.SearchText.clear();
    s.IndexScanMode = 0;
}

// The phrase asked for, offering a selection of a page box; false when the reader cancelled.
// A selection also sets where the search goes on from, and makes it a search for the next hit.
bool askPhrase(BookView &book, BookSearchItem &item)
{
    AppState &s = book.state();
    for (int i = 0; i < 2; ++i) {
        RichTextBox &box = book.Page(i);
        if (box.SelLength() > 0) {
            s.SearchText = box.SelText();
            s.BookFindPos = pageEnd(s, s.CurPage + i) + box.SelStart() + 1;
            item = BookSearchItem::Next;
            break;
        }
    }
    const QString answer = book.host().InputBox(QStringLiteral("Immettere la frase da cercare "),
                                                QStringLiteral("Ricerca per frase"), s.SearchText);
    if (answer.isEmpty())
        return false;
    s.SearchText = answer;
    return true;
}

} // namespace

void BookSearch(BookView &book, BookSearchItem item)
{
    AppState &s = book.state();
    if (item == BookSearchItem::Next && s.SearchText.isEmpty())
        item = BookSearchItem::Phrase; // nothing to look for yet: ask for it
    if (item == BookSearchItem::Phrase && !askPhrase(book, item))
        return;
    if (item == BookSearchItem::PageBreaks)
        s.SearchText = QString(QChar(u'\f'));

    const QString &text = book.EditorBox().Text();
    bool scanRefused = false;
    for (;;) {
        // From where the last hit ended, kept within the left page; else from its top.
        int32_t start = 0;
        const int32_t top = pageEnd(s, s.CurPage - 2);
        if (item != BookSearchItem::Phrase && s.BookFindPos != 0) {
            start = std::clamp(s.BookFindPos, top, std::max(top, pageEnd(s, s.CurPage - 1)));
        } else {
            start = top;
            s.BookFindPos = start;
        }
        item = BookSearchItem::Next;

        // The whole text, case ignored. After "da capo" the very first character counts too.
        qsizetype pos = text.indexOf(s.SearchText, start, Qt::CaseInsensitive);
        while (pos < 0) {
            if (s.IndexScanMode >= kScanModes)
                return endScan(s);
            if (!askSearchFromStart(book.host(), book.state()))
                return;
            pos = text.indexOf(s.SearchText, 0, Qt::CaseInsensitive);
        }
        const auto length = static_cast<int32_t>(s.SearchText.size());
        s.BookFindPos = static_cast<int32_t>(pos) + length;
        if (s.IndexScanMode < kScanModes) {
            book.EditorBox().SetSelStart(static_cast<int32_t>(pos));
            book.EditorBox().SetSelLength(length);
        }

        const int page = pageOf(s, static_cast<int32_t>(pos));
        if (page == 0) {
            // Beyond the pages laid out so far: not shown.
            if (s.IndexScanMode >= kScanModes)
                endScan(s);
            return;
        }
        if (page != s.CurPage - 1) {
            s.CurPage = static_cast<int16_t>(page);
            ShowPages(book, PageTurn::PairFromCurPage);
        }
        // The hit in the left page, whose start lost StepDelta characters to the display.
        int32_t offset = static_cast<int32_t>(pos) - pageEnd(s, s.CurPage - 2) - 1;
        if (offset == 0)
            offset = 1;
        RichTextBox &left = book.Page(0);
        left.Find(s.SearchText, std::max(offset - s.StepDelta - 1, 0), 0);

        if (s.IndexScanMode < kScanModes)
            return;
        const QString line =
            lineEntryText(left.Text(), left.SelStart(), s.IndexScanMode - kScanModes);
        if (!addIndexEntry(book, indexEntry(s.CurPage - 1, line).trimmed(), &scanRefused))
            return endScan(s);
        book.RefreshIndexList();
    }
}

void ScanForIndex(BookView &book, IndexScan scan, const QString &keyword)
{
    AppState &s = book.state();
    // The line after a form feed is sought from one character on.
    s.SearchText = scan == IndexScan::Keyword ? keyword : QString(QChar(u'\f'));
    s.BookFindPos = 0;
    s.IndexScanMode = scan == IndexScan::Keyword ? 100 : 101;
    BookSearch(book, BookSearchItem::Next);
}

void BookGoTo(BookView &book, BookGoToItem item)
{
    AppState &s = book.state();
    switch (item) {
    case BookGoToItem::Start:
        s.CurPage = 1;
        break;
    case BookGoToItem::End:
        s.CurPage = s.PageCount;
        break;
    case BookGoToItem::Bookmark:
        s.CurPage = static_cast<int16_t>(s.BookmarkPage - 1);
        break;
    }
    ShowPages(book, PageTurn::PairFromCurPage);
}

void PageBoxClick(BookView &book)
{
    AppState &s = book.state();
    if (book.Page(0).Text().contains(u'#')) {
        // The sample gives way to the pair shown before it.
        s.CurPage = static_cast<int16_t>(s.CurPage - 1);
        ShowPages(book, PageTurn::PairFromCurPage);
    }
    if (s.LastButton != 2)
        return;
    if (book.RightButtonAddsToIndex())
        return AddSelectionsToIndex(book);
    for (int i = 0; i < 2; ++i) {
        if (book.Page(i).SelLength() > 0) {
            s.SearchText = book.Page(i).SelText();
            break;
        }
    }
    if (s.SearchText.isEmpty())
        BookSearch(book, BookSearchItem::Phrase);
    BookSearch(book, BookSearchItem::Next);
}
