// Start-up to a shown editor window, settings file present, and the help window opening, on the
// offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup
#include "benchhost.h"
#include "state/appstate.h"
#include "state/settings.h"
#include "windows/editorwindow.h"
#include "windows/helpwindow.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_StartupToShownEditor(benchmark::State &state)
{
    QTemporaryDir dir;
    AppState settingsState;
    settingsState.folders.settingsDir = dir.path() + u'/';
    applySettings(settingsState, defaultSettings(16777215));
    SaveSettings(settingsState);
    // With a settings file in place start-up asks no question.
    BenchHost host(settingsState.folders.settingsDir, MsgAnswer::Ok);
    for (auto _ : state) {
        AppState app;
        EditorWindow form(app, host);
        form.Load();
        form.show();
        benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(&form));
    }
}
BENCHMARK(BM_StartupToShownEditor)->Unit(benchmark::kMillisecond);

// Help > "Indice": the help window made and shown on its contents, the first time in the program
// (its store made and the pages registered) and afterwards (the store kept between runs).
void BM_HelpWindowOpens(benchmark::State &state)
{
    QStandardPaths::setTestModeEnabled(true);
    for (auto _ : state) {
        HelpWindow &help = HelpWindow::Show(HelpWindow::Place::Contents);
        benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(&help));
        state.PauseTiming();
        delete &help;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HelpWindowOpens)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
