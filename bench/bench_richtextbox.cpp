// Costs of the rich text control on book-sized texts. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_richtextbox
// or on a real screen (QT_QPA_PLATFORM=xcb) for the shown-editor cases.
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// The novel of the corpus repeated until it has at least chars characters.
QString bookText(qsizetype chars)
{
    static const QString novel = [] {
        QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
        f.open(QIODevice::ReadOnly);
        return host::decodeText(f.readAll()).text;
    }();
    QString out;
    while (out.size() < chars)
        out += novel;
    return out.left(chars);
}

void prepare(RichTextBox &box, const QString &text)
{
    box.SetSelFontName(QStringLiteral("Liberation Sans"));
    box.SetSelFontSize(10);
    box.SetWidth(9000);
    box.SetRightMargin(8100);
    box.SetText(text);
}

// As the editor is once its idle-time layout has reached the end.
void layOutFully(RichTextBox &box)
{
    benchmark::DoNotOptimize(box.GetLineFromChar(box.TextLength()));
}

void BM_SetText5MB(benchmark::State &state)
{
    const QString text = bookText(5'000'000);
    for (auto _ : state) {
        RichTextBox box;
        prepare(box, text);
        benchmark::DoNotOptimize(box.TextLength());
    }
}
BENCHMARK(BM_SetText5MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTextAfterChange5MB(benchmark::State &state)
{
    RichTextBox box;
    prepare(box, bookText(5'000'000));
    layOutFully(box);
    int32_t pos = 0;
    for (auto _ : state) {
        box.SetSelStart(pos = (pos + 7919) % box.TextLength());
        box.SetSelText(QStringLiteral("x"));
        const QString text = box.Text();
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_ReadTextAfterChange5MB)->Unit(benchmark::kMicrosecond);

void BM_Find5MB(benchmark::State &state)
{
    RichTextBox box;
    prepare(box, bookText(5'000'000) + QStringLiteral("ago nel pagliaio"));
    for (auto _ : state)
        benchmark::DoNotOptimize(box.Find(QStringLiteral("AGO NEL PAGLIAIO"), 0, 0));
}
BENCHMARK(BM_Find5MB)->Unit(benchmark::kMillisecond);

void BM_GetLineFromCharNearEnd2MB(benchmark::State &state)
{
    RichTextBox box;
    prepare(box, bookText(2'000'000));
    layOutFully(box);
    QRandomGenerator rng(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(box.GetLineFromChar(box.TextLength() - 1 - rng.bounded(20000)));
}
BENCHMARK(BM_GetLineFromCharNearEnd2MB)->Unit(benchmark::kMicrosecond);

void BM_FirstGetLineFromChar2MB(benchmark::State &state)
{
    const QString text = bookText(2'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        RichTextBox box;
        prepare(box, text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(box.GetLineFromChar(box.TextLength() - 1));
    }
}
BENCHMARK(BM_FirstGetLineFromChar2MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor as the window shows it: a shown box that takes a whole text, answers the status
// line (a count of at most 32767 lines, given now or once counted) and paints its first page.
struct ShownEditor {
    QMainWindow window;
    RichTextBox *box = new RichTextBox(&window);

    ShownEditor()
    {
        window.setCentralWidget(box);
        window.resize(1000, 700);
        box->SetSelFontName(QStringLiteral("Liberation Sans"));
        box->SetSelFontSize(10);
        window.show();
        QApplication::processEvents();
        box->SetRightMargin(0.9 * box->Width());
    }

    void showStatusLine()
    {
        benchmark::DoNotOptimize(box->CountedLineFromChar(box->TextLength() - 2, INT16_MAX));
        benchmark::DoNotOptimize(box->GetLineFromChar(box->SelStart() + 1));
    }

    void paint()
    {
        QApplication::processEvents();
        box->viewport()->repaint();
    }
};

void BM_ShowText(benchmark::State &state)
{
    const QString text = bookText(state.range(0) * 1'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<ShownEditor>();
        state.ResumeTiming();
        editor->box->SetText(text);
        editor->showStatusLine();
        editor->paint();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowText)->Arg(10)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShowRtf2MParagraphs(benchmark::State &state)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (int i = 0; i < 2'000'000; ++i)
        rtf += QStringLiteral("Paragrafo %1 di prova.\\par\n").arg(i);
    rtf += u'}';
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<ShownEditor>();
        state.ResumeTiming();
        editor->box->SetTextRTF(rtf);
        editor->showStatusLine();
        editor->paint();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowRtf2MParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A click near the end of a 10 MB text the editor has laid out, after an edit there.
void BM_StatusLineAfterEditNearEnd10MB(benchmark::State &state)
{
    ShownEditor editor;
    editor.box->SetText(bookText(10'000'000));
    layOutFully(*editor.box);
    QRandomGenerator rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        editor.box->SetSelStart(editor.box->TextLength() - 1 - rng.bounded(20000));
        editor.box->SetSelText(QStringLiteral("\r\n"));
        QApplication::processEvents(); // as between two clicks of the user
        state.ResumeTiming();
        editor.showStatusLine();
    }
}
BENCHMARK(BM_StatusLineAfterEditNearEnd10MB)->Unit(benchmark::kMillisecond);

// Where the editor window starts laying out only what is seen, as it does.
constexpr qsizetype kEditorSeenOnlyFrom = 2'000'000;

// A key pressed and released in the box, as the keyboard sends it.
void pressKey(QWidget *box, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
              const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(box, &release);
}

// A key typed at the end of a big text after Ctrl+End, until it is drawn; the program keeps a
// copy of the text as opened (as the editor does), so the text cannot be changed in place.
void BM_KeyAtEnd(benchmark::State &state)
{
    ShownEditor editor;
    editor.box->SetSeenOnlyLayoutFrom(kEditorSeenOnlyFrom);
    editor.box->SetText(bookText(state.range(0) * 1'000'000));
    const QString held = editor.box->Text();
    editor.paint();
    pressKey(editor.box, Qt::Key_End, Qt::ControlModifier);
    editor.paint();
    for (auto _ : state) {
        pressKey(editor.box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        editor.paint();
    }
    benchmark::DoNotOptimize(held.size());
}
BENCHMARK(BM_KeyAtEnd)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);

// A key typed in the middle of a big text, and Text read once after twenty keys.
void BM_KeysInTheMiddleThenText(benchmark::State &state)
{
    ShownEditor editor;
    editor.box->SetSeenOnlyLayoutFrom(kEditorSeenOnlyFrom);
    editor.box->SetText(bookText(state.range(0) * 1'000'000));
    editor.box->SetSelStart(editor.box->TextLength() / 2);
    editor.box->ScrollToCaret();
    editor.paint();
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            pressKey(editor.box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            editor.paint();
        }
        benchmark::DoNotOptimize(editor.box->Text().size());
    }
}
BENCHMARK(BM_KeysInTheMiddleThenText)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A 20 MB text without a line end, shown: a repaint (the blinking caret's), then a key typed.
void BM_OneLine20MB(benchmark::State &state)
{
    QString text = bookText(20'000'000);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    ShownEditor editor;
    editor.box->SetSeenOnlyLayoutFrom(kEditorSeenOnlyFrom);
    editor.box->SetText(text);
    editor.paint();
    for (auto _ : state) {
        editor.paint();
        if (state.range(0) == 1)
            pressKey(editor.box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        editor.paint();
    }
}
BENCHMARK(BM_OneLine20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_10000InsertionsIn1MB(benchmark::State &state)
{
    const QString text = bookText(1'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        RichTextBox box;
        prepare(box, text);
        layOutFully(box);
        QRandomGenerator rng(7);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            box.SetSelStart(static_cast<int32_t>(rng.bounded(box.TextLength())));
            box.SetSelText(QStringLiteral("z"));
        }
        benchmark::DoNotOptimize(box.TextLength());
    }
}
BENCHMARK(BM_10000InsertionsIn1MB)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
