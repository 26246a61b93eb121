// Costs of the book on the novel of the corpus: the automatic layout to its last page and to the
// moment pages 1 and 2 can be shown (and, for comparison, the same laid out by the layout box),
// with the novel repeated 1, 2, 4 and 8 times, the novel made one paragraph, a text of empty lines,
// a page turn, and the book opened from the editor. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_book
// or on a real screen with a window manager, where the book window is shown maximized:
//   QT_QPA_PLATFORM=xcb build/bench/bench_book --benchmark_filter=OpenBook
#include "book/booksearch.h"
#include "book/pagetext.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "editing/editcommand.h"
#include "host/qthostservices.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include "benchhost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

const QString &novel()
{
    static const QString text = [] {
        QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
        f.open(QIODevice::ReadOnly);
        // As the editor holds it: CR LF line ends.
        RichTextBox box;
        box.SetText(host::decodeText(f.readAll()).text);
        return box.Text();
    }();
    return text;
}

// The book settings of a fresh start: "arial" 9 bold, 25 lines, on a page box 8256 twips wide.
AppState bookState(int copies)
{
    AppState s;
    s.settings.bookFontName = QStringLiteral("arial");
    s.settings.bookFontSize = 9;
    s.settings.bookFontBold = true;
    s.settings.linesPerPage = 25;
    for (int i = 0; i < copies; ++i)
        s.editor.workText += novel();
    return s;
}

void prepareBox(RichTextBox &box)
{
    box.SetWidth(8256);
    box.SetHeight(5364);
    box.SetRightMargin(0.95 * 8256);
}

// The whole layout as the book window runs it: the layout box loaded and every page end found. The
// counter "firstPair" is the time from the start to the moment pages 1 and 2 can be shown.
void BM_PaginateBook(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    double firstPair = 0;
    int pages = 0;
    for (auto _ : state) {
        AppState s = bookState(copies);
        RichTextBox box;
        prepareBox(box);
        QElapsedTimer clock;
        clock.start();
        PaginationObserver observer;
        observer.firstPairReady = [&] { firstPair = clock.nsecsElapsed() / 1e6; };
        paginateInLayoutBox(s, box, QString(), observer);
        pages = s.book.pageCount;
    }
    state.counters["firstPair_ms"] = firstPair;
    state.counters["pages"] = pages;
    state.counters["chars"] = static_cast<double>(novel().size() * copies);
}
BENCHMARK(BM_PaginateBook)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The novel laid out by the layout box itself, loaded a part at a time, as the automatic layout
// did before paragraphs were laid out alone: the same page table, for comparison.
void BM_PaginateBookInTheBox(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        AppState s = bookState(copies);
        RichTextBox box;
        prepareBox(box);
        BoxLines lines(box, s);
        paginateText(s, lines, static_cast<int32_t>(s.editor.workText.size()));
        pages = s.book.pageCount;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PaginateBookInTheBox)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with pages of 25 x copies lines, so that every copy count gives about as many pages as
// the novel alone and the table's 2000 pages never cut the layout short: the cost per separator
// must not grow with the text.
void BM_PaginateBookUncapped(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        AppState s = bookState(copies);
        s.settings.linesPerPage = static_cast<int16_t>(25 * copies);
        RichTextBox box;
        prepareBox(box);
        paginateInLayoutBox(s, box, QString());
        pages = s.book.pageCount;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PaginateBookUncapped)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The novel made one paragraph, as "Toglie gli LF e CR" leaves it, 1, 2 and 4 times, with pages of
// 25 x copies lines: it must cost about what the novel with its line ends costs.
void BM_PaginateOneParagraph(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    const QString paragraph = QString(novel()).remove(QStringLiteral("\r\n"));
    int pages = 0;
    for (auto _ : state) {
        AppState s = bookState(0);
        s.editor.workText = paragraph.repeated(copies);
        s.settings.linesPerPage = static_cast<int16_t>(25 * copies);
        RichTextBox box;
        prepareBox(box);
        paginateInLayoutBox(s, box, QString());
        pages = s.book.pageCount;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PaginateOneParagraph)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A text of nothing but line ends, 250 000 to 1 000 000 of them: loading the layout box and
// laying out the 2000 pages the table holds.
void BM_PaginateEmptyLines(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AppState s = bookState(0);
        s.editor.workText = QStringLiteral("\r\n").repeated(count);
        RichTextBox box;
        prepareBox(box);
        paginateInLayoutBox(s, box, QString());
    }
}
BENCHMARK(BM_PaginateEmptyLines)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The page text of a pair as the plain way cuts it, on the laid-out novel.
void BM_CutPair(benchmark::State &state)
{
    AppState s = bookState(1);
    RichTextBox box;
    prepareBox(box);
    BoxLines lines(box);
    paginateText(s, lines, loadLayoutBox(box, s, QString()));
    int page = 1;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const auto range = pageRange(s, page + i);
            benchmark::DoNotOptimize(plainPageText(s.editor.workText, range->start, range->last));
        }
        page = page + 2 < s.book.pageCount ? page + 2 : 1;
    }
}
BENCHMARK(BM_CutPair)->Unit(benchmark::kMicrosecond);

// The book window shown with the novel laid out, as after "Libro" > "Apri".
struct ShownBook {
    AppState s = bookState(1);
    BenchHost host{QDir::tempPath() + QStringLiteral("/"), MsgAnswer::No};
    EditorWindow editor{s, host};
    BookWindow book{editor};
    ShownBook()
    {
        controls(editor).editorBox->SetText(s.editor.workText);
        book.resize(1280, 960);
        book.show(); // the pages are painted as on screen
        book.LayoutBook();
        BoxLines lines(*controls(book).layoutBox);
        controls(book).layoutBox->SetWidth(controls(book).pageBoxes[0]->Width());
        controls(book).layoutBox->SetRightMargin(controls(book).pageBoxes[0]->RightMargin());
        paginateText(s, lines, loadLayoutBox(*controls(book).layoutBox, s, QString()));
        s.document.path = QStringLiteral("promessi_sposi.txt");
        s.book.curPage = 0;
    }
};

// A page turn in the book window on the laid-out novel: the next pair (the click beside the right
// page) and a jump (the slider), each filling both page boxes.
void BM_PageTurn(benchmark::State &state)
{
    const auto mode = static_cast<PageTurn>(state.range(0));
    ShownBook shown;
    AppState &s = shown.s;
    int jump = 1;
    for (auto _ : state) {
        if (mode == PageTurn::NextPair && s.book.curPage >= s.book.pageCount)
            s.book.curPage = 0;
        if (mode == PageTurn::PairFromCurPage)
            s.book.curPage = static_cast<int16_t>(jump = (jump * 37) % s.book.pageCount + 1);
        ShowPages(shown.book, mode);
    }
    state.counters["pages"] = s.book.pageCount;
}
BENCHMARK(BM_PageTurn)
    ->Arg(static_cast<int>(PageTurn::NextPair))
    ->Arg(static_cast<int>(PageTurn::PairFromCurPage))
    ->Unit(benchmark::kMicrosecond);

// "Toglie gli LF e CR" on the novel in the shown editor, then "Libro" > "Apri", timed from the
// menu command to the caption that gives the page count, as a reader waits for it.
// "Segue_cerca" in the book window: from a page here and there to the next hit of a name.
void BM_BookNextHit(benchmark::State &state)
{
    ShownBook shown;
    AppState &s = shown.s;
    s.find.searchText = QStringLiteral("Renzo");
    int page = 1;
    for (auto _ : state) {
        state.PauseTiming();
        s.book.curPage = static_cast<int16_t>(page = (page * 37) % (s.book.pageCount - 20) + 1);
        ShowPages(shown.book, PageTurn::PairFromCurPage);
        s.book.findPos = 0;
        state.ResumeTiming();
        BookSearch(shown.book, BookSearchItem::Next);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BookNextHit)->Unit(benchmark::kMillisecond)->Iterations(50);

// "Agg. righe contenenti.." over the whole novel: a name of about a hundred hits, and "Lucia",
// whose scan stops when the index is full (200 entries).
void BM_BookKeywordScan(benchmark::State &state)
{
    ShownBook shown;
    AppState &s = shown.s;
    const QString word = state.range(0) == 0 ? QStringLiteral("Perpetua") : QStringLiteral("Lucia");
    for (auto _ : state) {
        state.PauseTiming();
        shown.book.SetIndexEntries({});
        s.book.curPage = 1;
        ShowPages(shown.book, PageTurn::PairFromCurPage);
        state.ResumeTiming();
        ScanForIndex(shown.book, IndexScan::Keyword, word);
        QApplication::processEvents();
    }
    state.counters["entries"] = static_cast<double>(controls(shown.book).indexByPage->count());
}
BENCHMARK(BM_BookKeywordScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenBookAfterRemovingLineEnds(benchmark::State &state)
{
    QTemporaryDir config;
    BenchHost user(config.path() + u'/', MsgAnswer::Yes); // "the whole text?" Yes
    AppState s;
    EditorWindow editor(s, user);
    editor.Load();
    editor.show();
    while (!editor.windowHandle() || !editor.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    controls(editor).editorBox->SetText(novel());
    EditCommand(editor, EditItem::RemoveLfCr);
    // The reader looks at the joined text before asking for the book: the editor has shown it.
    const auto settle = [] {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    settle();
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        editor.action(BookItem::Open)->trigger(); // "Apri"
        while (!editor.bookWindow() ||
               !editor.bookWindow()->Caption().contains(QStringLiteral("(Pagine: ")))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        pages = s.book.pageCount;
        state.PauseTiming();
        editor.CloseBookWindow();
        s.book.pageCount = 0; // as the edit left it: the next book is laid out anew
        settle();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["chars"] = static_cast<double>(s.editor.workText.size());
}
BENCHMARK(BM_OpenBookAfterRemovingLineEnds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
