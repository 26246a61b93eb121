#pragma once

#include <QStringList>

// paginor-batch index (--keyword WORD | --form-feeds) [the layout options of paginate] [--] INPUT
//
// Opens INPUT as the editor does, lays it out as paginate does, runs the book window's index
// scan of the lines holding WORD (or of the lines after form feeds) from page 1, and prints
// {"pageCount": N, "entries": [...]} on standard output, the entries in the index's order.
// Exit status: 0 done; 1 INPUT cannot be read; 2 bad arguments.
int runBatchIndex(const QStringList &args);
