// Start-up to a shown editor window, settings file present, on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup
#include "core/appstate.h"
#include "core/form1.h"
#include "core/settings.h"
#include "host/hostservices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Answers nothing: with a settings file in place start-up asks no question.
class QuietHost : public HostServices {
public:
    explicit QuietHost(QString dir) : m_dir(std::move(dir)) {}
    int MsgBox(const QString &, int, const QString &) override { return kOk; }
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> ShowOpen(const FileDialog &) override { return std::nullopt; }
    std::optional<QString> ShowSave(const FileDialog &) override { return std::nullopt; }
    bool ShowFont(FontChoice &) override { return false; }
    bool ShowColor(int32_t &) override { return false; }
    void ClipboardClear() override {}
    void ClipboardSetText(const QString &) override {}
    QString ClipboardGetText() override { return {}; }
    void SetMousePointer(int) override {}
    QString ConfigDir() override { return m_dir; }
    QString CurrentDir() override { return QStringLiteral("/tmp"); }
    QString CommandLine() override { return {}; }
    double ScreenWidth() override { return 1920 * 15.0; }
    double ScreenHeight() override { return 1080 * 15.0; }

private:
    QString m_dir;
};

void BM_StartupToShownEditor(benchmark::State &state)
{
    QTemporaryDir dir;
    AppState settingsState;
    settingsState.WinDir = dir.path() + u'/';
    applySettings(settingsState, defaultSettings(16777215));
    SaveSettings(settingsState);
    QuietHost host(settingsState.WinDir);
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
