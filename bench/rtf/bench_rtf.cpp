// Reading and writing a 5 MB RTF file. The source is the 4.6 MB novel LibreOffice wrote
// (tests/fixtures/corpus/rtf-bench), with paragraphs from its start repeated before the
// end until it passes 5 MB. Set PAGINOR_RTF_BENCH_SAVE=path to keep that file, for timing
// other programs on the same input (see compare_with_libreoffice.sh).

#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr qsizetype kTargetSize = 5'000'000;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_rtf";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// Brace depth change over text, counting escaped braces as text.
int depthChange(QByteArrayView text)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '{')
            ++depth;
        else if (text[i] == '}')
            --depth;
    }
    return depth;
}

QByteArray fiveMegabyteSource()
{
    QFile file(QStringLiteral(PAGINOR_RTF_BENCH_SOURCE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", PAGINOR_RTF_BENCH_SOURCE);
    QByteArray source = file.readAll();

    // LibreOffice starts every paragraph with "\n\par \pard" at the document's top level, so
    // a slice between two of them is whole paragraphs.
    const QByteArray boundary = "\n\\par \\pard";
    const qsizetype start = source.indexOf(boundary);
    const qsizetype end = source.indexOf(boundary, start + (kTargetSize - source.size()) + 1000);
    const qsizetype close = source.lastIndexOf('}');
    if (start < 0 || end < 0 || close < 0)
        qFatal("unexpected benchmark source");
    const QByteArray slice = source.mid(start, end - start);
    if (depthChange(slice) != 0)
        qFatal("benchmark slice is not whole groups");
    source.insert(close, slice);

    if (const QByteArray save = qgetenv("PAGINOR_RTF_BENCH_SAVE"); !save.isEmpty()) {
        QFile out(QString::fromLocal8Bit(save));
        if (out.open(QIODevice::WriteOnly))
            out.write(source);
    }
    return source;
}

const QByteArray &benchSource()
{
    ensureApplication();
    static const QByteArray source = fiveMegabyteSource();
    return source;
}

void BM_ReadRtf(benchmark::State &state)
{
    const QByteArray &source = benchSource();
    for (auto _ : state) {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        QTextCursor cursor(&doc);
        rtf::insertRtf(cursor, source);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * source.size());
    state.counters["source_bytes"] = double(source.size());
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the editor reads: undo kept, so the insertion is one step that can be taken back.
void BM_ReadRtfWithUndo(benchmark::State &state)
{
    const QByteArray &source = benchSource();
    for (auto _ : state) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        rtf::insertRtf(cursor, source);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}
BENCHMARK(BM_ReadRtfWithUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteRtf(benchmark::State &state)
{
    const QByteArray &source = benchSource();
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, source);
    qsizetype written = 0;
    for (auto _ : state) {
        const QByteArray rtf = rtf::writeRtf(doc);
        written = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.SetBytesProcessed(state.iterations() * written);
    state.counters["written_bytes"] = double(written);
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
