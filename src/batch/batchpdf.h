#pragma once

#include "batch/batchdocument.h"

// paginor-batch pdf [the layout options of paginate] [--sheet a5|a4-pair] [--pages FROM-TO] [--]
// IN OUT: opens IN ("-": standard input) as "Apri" does, lays it out as paginate does, and writes
// the book to OUT ("-": standard output) as a PDF, as "Esporta PDF ..." makes it: page N of the
// book on sheet N (a5), or pages 2k - 1 and 2k side by side on sheet k (a4-pair), titled with IN's
// name, with the entries of the index saved with IN as bookmarks. Returns the exit status: 0
// done, 1 IN cannot be read, OUT cannot be written or the book has no pages, 2 bad usage.
int runBatchPdf(const BatchArgs &args);
