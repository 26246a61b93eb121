// Opening and saving documents as the File menu does. Run on the offscreen platform, or on a real
// screen (QT_QPA_PLATFORM=xcb, with a window manager) for the editor's own paint:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_documents
// The texts are the corpus books repeated: 10 MB and 50 MB plain text, a 5 MB RTF.
#include "appearance/appearance.h"
#include "benchhost.h"
#include "documents/filecommand.h"
#include "documents/opensave.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "state/appstate.h"
#include "state/settings.h"
#include "windowcontrols.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

QByteArray repeatedFile(const char *name, qsizetype bytes)
{
    QFile f(QString::fromUtf8(PAGINOR_CORPUS "/") + QString::fromUtf8(name));
    f.open(QIODevice::ReadOnly);
    const QByteArray one = f.readAll();
    QByteArray out;
    while (out.size() < bytes)
        out += one;
    return out;
}

// A 5 MB RTF: the novel's RTF with its body repeated inside the one document group.
QByteArray bigRtf()
{
    QFile f(QStringLiteral(PAGINOR_CORPUS "/rtf-bench/promessi_sposi_libreoffice.rtf"));
    f.open(QIODevice::ReadOnly);
    QByteArray rtf = f.readAll();
    const qsizetype bodyStart = rtf.indexOf("\\pard");
    const QByteArray body = rtf.mid(bodyStart, rtf.lastIndexOf('}') - bodyStart);
    rtf.chop(rtf.size() - rtf.lastIndexOf('}'));
    while (rtf.size() < 5'000'000)
        rtf += body;
    return rtf + '}';
}

struct Fixture {
    QTemporaryDir dir;
    QString plain = dir.filePath(QStringLiteral("libro.txt"));
    QString plain50 = dir.filePath(QStringLiteral("libro50.txt"));
    QString rich = dir.filePath(QStringLiteral("libro.rtf"));
    QString config = dir.filePath(QStringLiteral("config/"));
    Fixture()
    {
        host::writeFileAtomically(plain, repeatedFile("texts/promessi_sposi.txt", 10'000'000));
        host::writeFileAtomically(plain50, repeatedFile("texts/promessi_sposi.txt", 50'000'000));
        host::writeFileAtomically(rich, bigRtf());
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

// The editor started and shown, every file dialog picking path and every question answered
// answer; the document opened in it when open is set. Left unchanged, so nothing is asked at
// the end.
struct ShownEditor {
    BenchHost user;
    AppState app;
    EditorWindow form{app, user};
    ShownEditor(const QString &path, MsgAnswer answer, bool open) : user(fixture().config, answer)
    {
        user.file = path;
        form.Load();
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        if (open)
            run(FileItem::Open);
    }
    ~ShownEditor() { controls(form).editorBox->document()->setModified(false); }
    // A File command, up to the editor's first paint afterwards.
    void run(FileItem item)
    {
        FileCommand(form, item);
        QApplication::processEvents();
    }
};

// "Apri ..." on the shown editor, up to the first paint of the opened text; then, when save is
// set, "Salva" of the same document (only the saves are timed then). The question about the page
// references is answered No.
void editorOpenOrSave(benchmark::State &state, const QString &path, bool save)
{
    ShownEditor editor(path, MsgAnswer::No, save);
    for (auto _ : state)
        editor.run(save ? FileItem::Save : FileItem::Open);
}

void open(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        RichTextBox box;
        box.resize(800, 600);
        box.show();
        AppState app;
        openDocumentInto(box, app, path);
        QApplication::processEvents(); // first paint of the shown editor
        benchmark::DoNotOptimize(box.TextLength());
    }
}

void save(benchmark::State &state, const QString &path, bool rich)
{
    RichTextBox box;
    AppState app;
    openDocumentInto(box, app, path);
    const QString out = path + QStringLiteral(".out");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeDocument(box, out, rich, QString()));
}

// Reading, decoding and encoding alone: what the file side adds to the control's own work.
void decodeEncode(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        std::optional<DocumentFile> file = readDocumentFile(path);
        benchmark::DoNotOptimize(plainDocumentBytes(file->plain.text, QString(), file->plain.form));
    }
}

// Ctrl+End then Ctrl+Home on the shown editor, 1400 x 900, holding the 50 MB text, each up to
// its paint: the text is laid out only where it is seen.
void BM_EditorEndAndBack50MB(benchmark::State &s)
{
    ShownEditor editor(fixture().plain50, MsgAnswer::No, true);
    editor.form.resize(1400, 900);
    QApplication::processEvents();
    RichTextBox &box = *controls(editor.form).editorBox;
    for (auto _ : s) {
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
    }
}

void BM_EditorOpen10MB(benchmark::State &s)
{
    editorOpenOrSave(s, fixture().plain, false);
}
void BM_EditorSave10MB(benchmark::State &s)
{
    editorOpenOrSave(s, fixture().plain, true);
}
void BM_EditorOpen50MB(benchmark::State &s)
{
    editorOpenOrSave(s, fixture().plain50, false);
}
void BM_EditorSave50MB(benchmark::State &s)
{
    editorOpenOrSave(s, fixture().plain50, true);
}
void BM_OpenPlain10MB(benchmark::State &s)
{
    open(s, fixture().plain);
}
void BM_OpenRtf5MB(benchmark::State &s)
{
    open(s, fixture().rich);
}
void BM_SavePlain10MB(benchmark::State &s)
{
    save(s, fixture().plain, false);
}
void BM_SaveRtf5MB(benchmark::State &s)
{
    save(s, fixture().rich, true);
}
void BM_ReadDecodeEncode10MB(benchmark::State &s)
{
    decodeEncode(s, fixture().plain);
}
void BM_ReadDecodeEncode50MB(benchmark::State &s)
{
    decodeEncode(s, fixture().plain50);
}

// Set > "Testo" > "Caratteri" on a shown 10 MB plain text, and Set > "RTF" > "Carattere" on the
// whole of a 5 MB RTF document: the dialog hands back what it was given, and the look is applied
// to the whole text all the same; up to the editor's first paint afterwards.
void wholeTextFont(benchmark::State &state, const QString &path, bool rich)
{
    ShownEditor editor(path, MsgAnswer::Yes, true);
    for (auto _ : state) {
        controls(editor.form).editorBox->SetSelStart(0);
        if (rich)
            RtfFontCommand(editor.form);
        else
            TextFontCommand(editor.form);
        QApplication::processEvents();
    }
}
void BM_TextFont10MB(benchmark::State &s)
{
    wholeTextFont(s, fixture().plain, false);
}
void BM_RtfFontWhole5MB(benchmark::State &s)
{
    wholeTextFont(s, fixture().rich, true);
}
BENCHMARK(BM_TextFont10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RtfFontWhole5MB)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_EditorOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorSave10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorOpen50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EditorSave50MB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EditorEndAndBack50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenPlain10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRtf5MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavePlain10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveRtf5MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDecodeEncode10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDecodeEncode50MB)->Unit(benchmark::kMillisecond);

} // namespace
