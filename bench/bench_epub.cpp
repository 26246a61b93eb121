// Opening an EPUB e-book: I promessi sposi (1.5 MB of text) made into an EPUB by pandoc, chapters
// as headings. The goal: "Apri ..." shows its first page in under a second.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_epub
// Needs pandoc (scripts/setup installs it); without it every benchmark says so and stops.
#include "benchhost.h"
#include "documents/epub.h"
#include "documents/filecommand.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "novelepub.h"
#include "state/appstate.h"
#include "state/settings.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString epub = dir.filePath(QStringLiteral("promessi_sposi.epub"));
    QString config = dir.filePath(QStringLiteral("config/"));
    QByteArray bytes;
    bool made = false;
    Fixture()
    {
        QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
        f.open(QIODevice::ReadOnly);
        made = makeNovelEpub(host::decodeText(f.readAll()).text, QStringLiteral("I promessi sposi"),
                             epub);
        if (made) {
            QFile book(epub);
            book.open(QIODevice::ReadOnly);
            bytes = book.readAll();
        }
        AppState settings;
        settings.folders.settingsDir = config;
        QDir().mkpath(config);
        applySettings(settings, defaultSettings(16777215));
        SaveSettings(settings);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

bool skipWithoutBook(benchmark::State &state)
{
    if (fixture().made)
        return false;
    state.SkipWithError("pandoc is missing: no EPUB to open");
    return true;
}

// The archive read and its chapters made paragraphs.
void BM_ReadEpub(benchmark::State &state)
{
    if (skipWithoutBook(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(epub::readEpub(fixture().bytes).book->paragraphs.size());
    state.SetBytesProcessed(state.iterations() * fixture().bytes.size());
}

// The book made RTF and loaded into a shown box, up to its first paint.
void BM_OpenEpubInBox(benchmark::State &state)
{
    if (skipWithoutBook(state))
        return;
    for (auto _ : state) {
        RichTextBox box;
        box.resize(800, 600);
        box.show();
        AppState app;
        openDocumentInto(box, app, fixture().epub);
        QApplication::processEvents();
        benchmark::DoNotOptimize(box.TextLength());
    }
}

// "Apri ..." on the shown editor, from the file chosen up to the first paint of the opened book:
// what the reader waits for.
void BM_EditorOpenEpub(benchmark::State &state)
{
    if (skipWithoutBook(state))
        return;
    BenchHost user(fixture().config, MsgAnswer::No);
    user.file = fixture().epub;
    AppState app;
    EditorWindow form(app, user);
    form.Load();
    form.resize(1400, 900);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    for (auto _ : state) {
        FileCommand(form, FileItem::Open);
        QApplication::processEvents();
    }
    controls(form).editorBox->document()->setModified(false);
}

// "Libro" > "Apri" on the opened e-book, up to pages 1 and 2 shown (the time), and up to the
// whole book laid out (the counter "laidOut_ms").
void BM_BookFirstPairEpub(benchmark::State &state)
{
    if (skipWithoutBook(state))
        return;
    BenchHost user(fixture().config, MsgAnswer::No);
    user.file = fixture().epub;
    AppState app;
    EditorWindow editor(app, user);
    editor.Load();
    editor.show();
    (void)QTest::qWaitForWindowExposed(&editor);
    FileCommand(editor, FileItem::Open);
    QApplication::processEvents();
    double laidOut = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        editor.action(BookItem::Open)->trigger(); // "Apri"
        auto firstPage = [&editor] {
            if (!editor.bookWindow())
                return QString();
            return controls(*editor.bookWindow()).pageBoxes[0]->Text();
        };
        while (!firstPage().startsWith(QStringLiteral("I promessi sposi")))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        while (!editor.bookWindow()->Caption().contains(QStringLiteral("(Pagine: ")))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        laidOut = clock.nsecsElapsed() / 1e6;
        pages = app.book.pageCount;
        state.PauseTiming();
        editor.CloseBookWindow();
        app.book.pageCount = 0;
        state.ResumeTiming();
    }
    state.counters["laidOut_ms"] = laidOut;
    state.counters["pages"] = pages;
    controls(editor).editorBox->document()->setModified(false);
}

BENCHMARK(BM_ReadEpub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEpubInBox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorOpenEpub)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BookFirstPairEpub)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
