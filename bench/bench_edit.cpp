// Costs of the Edit menu's items on book-sized texts. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_edit
// Each item runs on the corpus texts repeated to 2.5, 5, 10 and 20 MB, so the growth with the
// text's size shows; the editor benchmarks add taking the text out of the control and putting
// it back, as the menu does.
#include "editing/edititems.h"
#include "editing/markup.h"
#include "editing/spacecase.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The corpus texts one after the other, repeated until there are at least chars characters.
QString corpusText(qsizetype chars)
{
    static const QString all = [] {
        QString s;
        const QDir dir(QStringLiteral(PAGINOR_CORPUS "/texts"));
        for (const QString &name :
             dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                s += host::decodeText(f.readAll()).text;
        }
        return s;
    }();
    QString out;
    out.reserve(chars + all.size());
    while (out.size() < chars)
        out += all;
    out.truncate(chars);
    return out;
}

// What each item gets to work on: verses need room for their numbers at line starts, and the
// mark-up item needs tags.
QString inputFor(EditItem item, qsizetype chars)
{
    QString text = corpusText(chars);
    if (item == EditItem::NumberVerses) {
        EditProgress none;
        text = indentLines(text, 7, none).value_or(text);
    } else if (item == EditItem::Markup) {
        text.replace(QStringLiteral(".\r\n"), QStringLiteral(".</i>\r\n<I>"));
        text.replace(QStringLiteral(", "), QStringLiteral(",<br> "));
    }
    return text;
}

QString answerFor(EditItem item)
{
    const auto q = editItemQuestion(item);
    return q ? q->defaultAnswer : QString();
}

constexpr qsizetype kMB = 1'000'000;

void BM_Item(benchmark::State &state)
{
    const auto item = static_cast<EditItem>(state.range(0));
    const QString text = inputFor(item, state.range(1) * kMB / 2);
    const QString work = text + u' ';
    const QString answer = answerFor(item);
    for (auto _ : state) {
        EditProgress progress;
        if (item == EditItem::Markup) {
            const MarkupPlan plan = planMarkup(text, 0, text.size(), true, progress);
            benchmark::DoNotOptimize(plan.text.size());
        } else {
            const WorkTextOutcome out = transformWorkText(item, work, answer, progress);
            benchmark::DoNotOptimize(out.text.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Every item, at 2.5, 5, 10 and 20 MB (range(1) is twice the megabytes).
void itemArgs(benchmark::internal::Benchmark *b)
{
    for (int item = 0; item <= static_cast<int>(EditItem::DosAccents); ++item) {
        for (const int halfMB : {5, 10, 20, 40})
            b->Args({item, halfMB});
    }
}
BENCHMARK(BM_Item)->Apply(itemArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

// As the menu runs an item on the whole text of the editor: Text taken out, the item, the text
// put back (item 1 edits the control in place).
void BM_ItemInEditor(benchmark::State &state)
{
    const auto item = static_cast<EditItem>(state.range(0));
    const QString text = inputFor(item, state.range(1) * kMB / 2);
    const QString answer = answerFor(item);
    RichTextBox box;
    for (auto _ : state) {
        state.PauseTiming();
        box.SetText(text);
        state.ResumeTiming();
        EditProgress progress;
        if (item == EditItem::Markup) {
            applyMarkupPlan(box, planMarkup(box.Text(), 0, box.TextLength(), true, progress));
        } else {
            const WorkTextOutcome out =
                transformWorkText(item, box.Text() + u' ', answer, progress);
            box.SetText(out.text);
        }
        benchmark::DoNotOptimize(box.TextLength());
    }
}
BENCHMARK(BM_ItemInEditor)
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({4, 20})
    ->Args({9, 20})
    ->Args({1, 5})
    ->Args({1, 10})
    ->Args({1, 40})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
