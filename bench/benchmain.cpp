// main() of the benchmark programs: Qt on the offscreen platform unless told otherwise, then
// Google Benchmark.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // glibc maps blocks above a threshold that grows up to 32 MB afresh each time, and reuses
    // smaller ones: big texts would pay for new pages and small ones not. Mapping every block of
    // a megabyte or more makes each size pay as a single run of the program does.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
