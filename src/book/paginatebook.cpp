#include "book/paginatebook.h"

#include "book/pagetext.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/bookview.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

void showSlider(BookView &book)
{
    const AppState &s = book.state();
    book.ShowSlider(s.book.pageCount);
    book.SetCaption(pagesCaption(s.document.path, s.book.pageCount));
}

// A layout shorter than the one before it must not leave that one's page ends above its own:
// the display and the saved page references take a cell that is not 0 for a page.
void clearCellsAfterLastPage(AppState &s)
{
    std::fill(s.book.pageEnd.begin() + std::min<int>(s.book.pageCount + 1, kMaxPages + 1),
              s.book.pageEnd.end(), 0);
}

void setPagePointers(BookView &book, MousePointer pointer)
{
    for (int side : {0, 1})
        book.Page(side).SetMousePointer(pointer);
}

void repaintPages(BookView &book)
{
    for (int side : {0, 1})
        book.Page(side).repaint();
}

QString editorRtfFor(BookView &book)
{
    return book.state().document.isRtf ? book.EditorBox().TextRTF() : QString();
}

} // namespace

QString pagesCaption(const QString &docPath, int pageCount)
{
    const QString count =
        pageCount >= kMaxPages ? QStringLiteral("%1+").arg(kMaxPages) : QString::number(pageCount);
    return docPath + QStringLiteral(" (Pagine: ") + count + u')';
}

void PaginateBook(BookView &book)
{
    AppState &s = book.state();
    HostServices &host = book.host();
    RichTextBox &left = book.Page(0);
    RichTextBox &layout = book.LayoutBox();

    host.SetMousePointer(MousePointer::Hourglass);
    sizeLayoutBox(layout, left.Width(), left.Height());
    left.SetText(QStringLiteral("attendere"));
    left.repaint();
    if (s.editor.workText.isEmpty()) {
        host.SetMousePointer(MousePointer::Default);
        return;
    }

    const QString editorRtf = editorRtfFor(book);

    // The bar counts in characters; its Max lies 2 % beyond the text.
    const int max = static_cast<int>(1.02 * s.editor.workText.size());
    book.ShowProgress(max);

    s.book.curPage = 0;
    bool firstPairShown = false;
    PaginationObserver observer;
    observer.progress = [&book, max](int32_t end) {
        book.SetProgress(end < max ? static_cast<int>(end) : max);
    };
    observer.firstPairReady = [&] {
        s.book.curPage = 0;
        ShowPages(book, PageTurn::NextPair);
        firstPairShown = true;
        left.setFocus();
        setPagePointers(book, MousePointer::Hourglass);
        repaintPages(book);
        // A window just shown has not been painted yet: let it paint (and only paint) before
        // the rest of the layout runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    paginateInLayoutBox(s, layout, editorRtf, observer);
    clearCellsAfterLastPage(s);
    // The page ends are all the book needs of the layout box; its laid-out copy of the text
    // would double the memory of the book.
    layout.SetText(QString());

    showSlider(book);
    s.book.curPage = 2;
    setPagePointers(book, MousePointer::Custom);
    host.SetMousePointer(MousePointer::Default);
    if (!firstPairShown)
        ShowPages(book, PageTurn::PreviousPair);
}

void StartManualPaging(BookView &book)
{
    AppState &s = book.state();
    RichTextBox &left = book.Page(0);
    RichTextBox &layout = book.LayoutBox();
    sizeLayoutBox(layout, left.Width(), left.Height());
    layout.SetTop(left.Top());
    layout.SetLeft(left.Left());
    if (s.editor.workText.isEmpty())
        return;
    loadLayoutBox(layout, s, editorRtfFor(book));
    book.ShowLayoutBox();
    book.SetPageLabel(0, QStringLiteral("Cliccare sul punto di termine pagina"));
    giveBookFont(left, s);
    left.SetText(s.editor.workText);
    s.book.curPage = 0;
}

void ManualPageClick(BookView &book)
{
    AppState &s = book.state();
    RichTextBox &layout = book.LayoutBox();
    if (layout.isHidden() || s.book.pageCount >= kMaxPages)
        return;
    const QString rest = layout.Text();
    int32_t a = layout.SelStart();
    while (a < rest.size() && (rest[a] == u'\r' || rest[a] == u'\n'))
        ++a;
    ++s.book.pageCount;
    s.book.pageEnd[s.book.pageCount] = s.book.pageEnd[s.book.pageCount - 1] + a;
    clearCellsAfterLastPage(s);
    s.book.curPage = static_cast<int16_t>(s.book.pageCount - 1);
    ShowPages(book, PageTurn::RightPageOnly);
    layout.SetLocked(false);
    layout.SetSelStart(0);
    layout.SetSelLength(a);
    layout.SetSelText(QString());
    layout.SetLocked(true);
    book.SetPageLabel(1, QStringLiteral("pag. ") + QString::number(s.book.pageCount));
    // Line ends left over still wait for a click; only spaces do not.
    const QString left = layout.Text();
    if (std::any_of(left.begin(), left.end(), [](QChar c) { return c != u' '; }))
        return;
    book.HideLayoutBox();
    showSlider(book);
    s.book.curPage = 0;
    ShowPages(book, PageTurn::NextPair);
    book.Page(0).setFocus();
    repaintPages(book);
}
