// Opening and saving documents as the File menu does. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_documents
#include "core/appstate.h"
#include "documents/opensave.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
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
    QString rich = dir.filePath(QStringLiteral("libro.rtf"));
    Fixture()
    {
        host::writeFileAtomically(plain, repeatedFile("texts/promessi_sposi.txt", 10'000'000));
        host::writeFileAtomically(rich, bigRtf());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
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

void BM_OpenPlain10MB(benchmark::State &s) { open(s, fixture().plain); }
void BM_OpenRtf5MB(benchmark::State &s) { open(s, fixture().rich); }
void BM_SavePlain10MB(benchmark::State &s) { save(s, fixture().plain, false); }
void BM_SaveRtf5MB(benchmark::State &s) { save(s, fixture().rich, true); }
void BM_ReadPlain10MBBytesOnly(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(fixture().plain);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
}

BENCHMARK(BM_OpenPlain10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRtf5MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavePlain10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveRtf5MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPlain10MBBytesOnly)->Unit(benchmark::kMillisecond);

} // namespace
