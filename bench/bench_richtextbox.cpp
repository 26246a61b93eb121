// Costs of the rich text control on book-sized texts. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_richtextbox
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <QFile>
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
