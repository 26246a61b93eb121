// Start-up to a shown editor window, settings file present, on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup
#include "benchhost.h"
#include "state/appstate.h"
#include "state/settings.h"
#include "windows/form1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_StartupToShownEditor(benchmark::State &state)
{
    QTemporaryDir dir;
    AppState settingsState;
    settingsState.WinDir = dir.path() + u'/';
    applySettings(settingsState, defaultSettings(16777215));
    SaveSettings(settingsState);
    // With a settings file in place start-up asks no question.
    BenchHost host(settingsState.WinDir, MsgAnswer::Ok);
    for (auto _ : state) {
        AppState app;
        Form1 form(app, host);
        form.Load();
        form.show();
        benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(&form));
    }
}
BENCHMARK(BM_StartupToShownEditor)->Unit(benchmark::kMillisecond);

} // namespace
