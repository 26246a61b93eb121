#pragma once

#include "batch/batchdocument.h"

// paginor-batch index (--keyword WORD | --form-feeds) [the layout options of paginate] [--] INPUT
//
// Opens INPUT ("-": standard input) as the editor does, lays it out as paginate does, and, starting
// from the index saved with INPUT (as the book window does), runs the book window's index scan of
// the lines holding WORD (or of the lines after form feeds) from page 1. Prints
// {"pageCount": N, "entries": [...]} on standard output: the whole index, saved entries and new
// ones, in the index's order. A scan that fills the index (200 entries) stops and says so on
// standard error.
// Exit status: 0 done; 1 INPUT cannot be read or the output cannot be written; 2 bad arguments.
int runBatchIndex(const BatchArgs &args);
