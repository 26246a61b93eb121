#include "documents/readerplace.h"

#include "book/showpages.h"
#include "editing/showcaret.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "state/sessionstate.h"
#include "views/bookview.h"
#include "views/editorview.h"

#include <algorithm>

namespace {

// The page of the document opened last, waiting for its book: the program has one editor, and
// so one such page at a time.
struct WaitingPage {
    QString key;
    int32_t page = 0;
};
WaitingPage g_waiting;

} // namespace

void keepReaderPlace(EditorView &editor)
{
    const AppState &s = editor.state();
    g_waiting = {};
    if (!s.document.file)
        return;
    std::optional<int32_t> page;
    if (s.book.pageCount != 0 && s.book.curPage != 0)
        page = std::max(1, s.book.curPage - 1);
    rememberReaderPlace(sessionStateFolder(), s.document.path, editor.Editor().SelStart(), page);
}

void restoreReaderPlace(EditorView &editor)
{
    const AppState &s = editor.state();
    g_waiting = {};
    const std::optional<ReaderPlace> place = readReaderPlace(sessionStateFolder(), s.document.path);
    if (!place)
        return;
    int32_t caret = place->caret;
    if (caret != 0)
        ShowCaretAt(editor.Editor(), caret);
    // A bookmark the reader saved with the book says where to go back to; it is one click away.
    const bool sidecarBookmark = s.book.pageCount != 0 && s.book.bookmarkPage > 1;
    if (place->page > 0 && !sidecarBookmark)
        g_waiting = {documentKey(s.document.path), place->page};
}

void resumeReaderPage(BookView &book)
{
    AppState &s = book.state();
    if (g_waiting.page == 0 || g_waiting.key != documentKey(s.document.path))
        return;
    // A sample or a manual layout is no reading: the page waits for the book itself.
    if (s.book.pagingMode != PagingMode::Automatic || s.book.pageCount == 0)
        return;
    s.book.curPage = static_cast<int16_t>(std::min<int32_t>(g_waiting.page, s.book.pageCount));
    g_waiting = {};
    ShowPages(book, PageTurn::PairFromCurPage);
}
