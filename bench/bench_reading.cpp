// Guided reading on the shown editor: one step of period reading and of line reading on a 10 MB
// text, near its start, in its middle and in its last lines. The text is laid out first, as it
// is a little while after opening. Run on the offscreen platform, or on a real screen
// (QT_QPA_PLATFORM=xcb, with a window manager):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_reading
#include "benchhost.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "reading/guidedreading.h"
#include "state/appstate.h"
#include "windowcontrols.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

struct ReadingEditor {
    BenchHost user{QDir::tempPath() + QStringLiteral("/"), MsgAnswer::Ok};
    AppState app;
    EditorWindow form{app, user};
    ReadingEditor()
    {
        QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
        f.open(QIODevice::ReadOnly);
        const QString one = host::decodeText(f.readAll()).text;
        QString text;
        while (text.size() < 10'000'000)
            text += one;
        form.resize(1200, 800);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        controls(form).editorBox->SetText(text);
        controls(form).editorBox->GetLineFromChar(controls(form).editorBox->TextLength());
        QApplication::processEvents();
    }
};

ReadingEditor &editor()
{
    static ReadingEditor e;
    return e;
}

// Where a step starts: range(0) per mille of the text, or (1000) its last lines.
int32_t startOf(benchmark::State &state, int32_t backFromEnd)
{
    const int32_t n = controls(editor().form).editorBox->TextLength();
    return state.range(0) >= 1000 ? n - backFromEnd
                                  : static_cast<int32_t>(int64_t(n) * state.range(0) / 1000);
}

void BM_PeriodStep10MB(benchmark::State &state)
{
    ReadingEditor &e = editor();
    const int32_t start = startOf(state, 300);
    for (auto _ : state) {
        e.app.reading.active = true;
        e.app.reading.start = start;
        ReadNextPeriod(e.form);
        QApplication::processEvents();
    }
    ReadCommand(e.form, ReadItem::Stop);
}
BENCHMARK(BM_PeriodStep10MB)->Arg(1)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LineStep10MB(benchmark::State &state)
{
    ReadingEditor &e = editor();
    const int32_t start = startOf(state, 120);
    e.form.Reading().ShowReadingButtons(5);
    for (auto _ : state) {
        e.app.reading.start = start;
        e.app.reading.length = 0;
        ReadNextLine(e.form);
        QApplication::processEvents();
    }
    ReadCommand(e.form, ReadItem::Stop);
}
BENCHMARK(BM_LineStep10MB)->Arg(1)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
