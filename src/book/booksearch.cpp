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

constexpr int16_t kScanModes = 100; // book.indexScanMode from here on: an index scan runs

int32_t pageEnd(const AppState &s, int page)
{
    return s.book.pageEnd[std::clamp(page, 0, kMaxPages)];
}

// The smallest page whose end lies after pos; 0 when pos lies beyond the pages laid out.
int pageOf(const AppState &s, int32_t pos)
{
    const auto first = s.book.pageEnd.begin() + 1;
    const auto last = s.book.pageEnd.begin() + 1 + std::clamp<int>(s.book.pageCount, 0, kMaxPages);
    const auto it = std::upper_bound(first, last, pos);
    return it == last ? 0 : static_cast<int>(it - s.book.pageEnd.begin());
}

// An index scan that meets the end of the text (or of the pages) ends without a word.
void endScan(AppState &s)
{
    s.find.searchText.clear();
    s.book.indexScanMode = 0;
}

// The phrase asked for, offering a selection of a page box; false when the reader cancelled.
// A selection also sets where the search goes on from, and makes it a search for the next hit.
bool askPhrase(BookView &book, BookSearchItem &item)
{
    AppState &s = book.state();
    for (int i = 0; i < 2; ++i) {
        RichTextBox &box = book.Page(i);
        if (box.SelLength() > 0) {
            s.find.searchText = box.SelText();
            s.book.findPos = pageEnd(s, s.book.curPage + i) + box.SelStart() + 1;
            item = BookSearchItem::Next;
            break;
        }
    }
    const QString answer =
        book.host().InputBox(QStringLiteral("Immettere la frase da cercare "),
                             QStringLiteral("Ricerca per frase"), s.find.searchText);
    if (answer.isEmpty())
        return false;
    s.find.searchText = answer;
    return true;
}

} // namespace

void BookSearch(BookView &book, BookSearchItem item)
{
    AppState &s = book.state();
    if (item == BookSearchItem::Next && s.find.searchText.isEmpty())
        item = BookSearchItem::Phrase; // nothing to look for yet: ask for it
    if (item == BookSearchItem::Phrase && !askPhrase(book, item))
        return;
    if (item == BookSearchItem::PageBreaks)
        s.find.searchText = QString(QChar(u'\f'));

    const QString &text = book.EditorBox().Text();
    bool scanRefused = false;
    for (;;) {
        // From where the last hit ended, kept within the left page; else from its top.
        int32_t start = 0;
        const int32_t top = pageEnd(s, s.book.curPage - 2);
        if (item != BookSearchItem::Phrase && s.book.findPos != 0) {
            start = std::clamp(s.book.findPos, top, std::max(top, pageEnd(s, s.book.curPage - 1)));
        } else {
            start = top;
            s.book.findPos = start;
        }
        item = BookSearchItem::Next;

        // The whole text, case ignored. After "da capo" the very first character counts too.
        qsizetype pos = text.indexOf(s.find.searchText, start, Qt::CaseInsensitive);
        while (pos < 0) {
            if (s.book.indexScanMode >= kScanModes)
                return endScan(s);
            if (!askSearchFromStart(book.host(), book.state()))
                return;
            pos = text.indexOf(s.find.searchText, 0, Qt::CaseInsensitive);
        }
        const auto length = static_cast<int32_t>(s.find.searchText.size());
        s.book.findPos = static_cast<int32_t>(pos) + length;
        if (s.book.indexScanMode < kScanModes) {
            book.EditorBox().SetSelStart(static_cast<int32_t>(pos));
            book.EditorBox().SetSelLength(length);
        }

        const int page = pageOf(s, static_cast<int32_t>(pos));
        if (page == 0) {
            // Beyond the pages laid out so far: not shown.
            if (s.book.indexScanMode >= kScanModes)
                endScan(s);
            return;
        }
        if (page != s.book.curPage - 1) {
            s.book.curPage = static_cast<int16_t>(page);
            ShowPages(book, PageTurn::PairFromCurPage);
        }
        // The hit in the left page, whose start lost editor.stepDelta characters to the display.
        int32_t offset = static_cast<int32_t>(pos) - pageEnd(s, s.book.curPage - 2) - 1;
        if (offset == 0)
            offset = 1;
        RichTextBox &left = book.Page(0);
        left.Find(s.find.searchText, std::max(offset - s.editor.stepDelta - 1, 0), 0);

        if (s.book.indexScanMode < kScanModes)
            return;
        const QString line =
            lineEntryText(left.Text(), left.SelStart(), s.book.indexScanMode - kScanModes);
        if (!addIndexEntry(book, indexEntry(s.book.curPage - 1, line).trimmed(), &scanRefused))
            return endScan(s);
        book.RefreshIndexList();
    }
}

void ScanForIndex(BookView &book, IndexScan scan, const QString &keyword)
{
    AppState &s = book.state();
    // The line after a form feed is sought from one character on.
    s.find.searchText = scan == IndexScan::Keyword ? keyword : QString(QChar(u'\f'));
    s.book.findPos = 0;
    s.book.indexScanMode = scan == IndexScan::Keyword ? 100 : 101;
    BookSearch(book, BookSearchItem::Next);
}

void BookGoTo(BookView &book, BookGoToItem item)
{
    AppState &s = book.state();
    switch (item) {
    case BookGoToItem::Start:
        s.book.curPage = 1;
        break;
    case BookGoToItem::End:
        s.book.curPage = s.book.pageCount;
        break;
    case BookGoToItem::Bookmark:
        s.book.curPage = static_cast<int16_t>(s.book.bookmarkPage - 1);
        break;
    }
    ShowPages(book, PageTurn::PairFromCurPage);
}

void PageBoxClick(BookView &book)
{
    AppState &s = book.state();
    if (book.Page(0).Text().contains(u'#')) {
        // The sample gives way to the pair shown before it.
        s.book.curPage = static_cast<int16_t>(s.book.curPage - 1);
        ShowPages(book, PageTurn::PairFromCurPage);
    }
    if (s.editor.lastButton != 2)
        return;
    if (book.RightButtonAddsToIndex())
        return AddSelectionsToIndex(book);
    for (int i = 0; i < 2; ++i) {
        if (book.Page(i).SelLength() > 0) {
            s.find.searchText = book.Page(i).SelText();
            break;
        }
    }
    if (s.find.searchText.isEmpty())
        BookSearch(book, BookSearchItem::Phrase);
    BookSearch(book, BookSearchItem::Next);
}
