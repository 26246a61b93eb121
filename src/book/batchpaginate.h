#pragma once

#include <QStringList>

// paginor-batch paginate [--lines N] [--font NAME] [--size N] [--bold|--no-bold] [--width TWIPS]
// [--pages] INPUT: lays INPUT out as the book window does and prints the page end table as JSON
// on standard output. Returns the exit status: 0 done, 1 the file cannot be read, 2 bad usage.
int runBatchPaginate(const QStringList &args);
