// The "Cerca" menu on the shown editor: "Cambia tutti" and "Evidenzia" of a common letter in a
// novel, and "Prossimo" walking the hits of a word through a 10 MB text. Run on the offscreen
// platform, or on a real screen (QT_QPA_PLATFORM=xcb, with a window manager):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_find
// Each timed step ends once the editor has taken the change in (the event loop has run).
#include "benchhost.h"
#include "editing/findreplace.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "state/appstate.h"
#include "windowcontrols.h"
#include "windows/editorwindow.h"
#include "windows/findpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

QString novel()
{
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
    f.open(QIODevice::ReadOnly);
    return host::decodeText(f.readAll()).text;
}

// Every question is answered OK or Yes, and the word asked for is "e".
class FindHost : public BenchHost {
public:
    FindHost() : BenchHost(QDir::tempPath() + QStringLiteral("/"), MsgAnswer::Yes) {}
    QString InputBox(const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("e");
    }
};

struct ShownEditor {
    FindHost user;
    AppState app;
    EditorWindow form{app, user};
    QString text;
    explicit ShownEditor(const QString &shownText) : text(shownText)
    {
        form.resize(1200, 800);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        reload();
    }
    // The text given back to the editor, laid out and with nothing to undo, as after opening it.
    void reload()
    {
        RichTextBox::FreshHistory fresh(*controls(form).editorBox);
        controls(form).editorBox->SetText(text);
        QApplication::processEvents();
    }
    // A command of the "Cerca" menu, up to the editor taking its change in.
    void run(FindItem item)
    {
        FindCommand(form, item);
        QApplication::processEvents();
    }
};

void BM_ReplaceAllInEditor(benchmark::State &state)
{
    ShownEditor editor(novel());
    for (auto _ : state) {
        state.PauseTiming();
        editor.reload();
        controls(*controls(editor.form).findPanel).replaceAllCheck->setChecked(true);
        controls(*controls(editor.form).findPanel).wholeWordCheck->setChecked(true);
        editor.app.find.searchText = QStringLiteral("e");
        editor.app.find.replaceText = QStringLiteral("E");
        editor.app.find.replaceArmed = true;
        state.ResumeTiming();
        editor.run(FindItem::FindNext);
    }
    state.counters["hits"] = static_cast<double>(editor.text.count(u'e'));
}
BENCHMARK(BM_ReplaceAllInEditor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HighlightInEditor(benchmark::State &state)
{
    ShownEditor editor(novel());
    for (auto _ : state) {
        state.PauseTiming();
        editor.reload();
        state.ResumeTiming();
        editor.run(FindItem::Highlight);
    }
}
BENCHMARK(BM_HighlightInEditor)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Prossimo" on a 10 MB text, one hit per iteration, from the start to past the end; the text
// is laid out first, as it is a little while after opening.
void BM_NextHit10MB(benchmark::State &state)
{
    const QString one = novel();
    QString text;
    while (text.size() < 10'000'000)
        text += one;
    ShownEditor editor(text);
    controls(editor.form).editorBox->GetLineFromChar(controls(editor.form).editorBox->TextLength());
    QApplication::processEvents();
    controls(*controls(editor.form).findPanel).searchBox->setText(QStringLiteral("Renzo"));
    for (auto _ : state) {
        FindPanelClick(editor.form, FindButton::Next);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_NextHit10MB)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
