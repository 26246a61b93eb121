#pragma once

#include "batch/batchdocument.h"

// paginor-batch edit ITEM [--answer TEXT] [--yes|--no] [-o OUTPUT] [--] INPUT
//
// Opens INPUT ("-": standard input) as "Apri" does, applies item ITEM of the Edit menu, given by
// its number (0 to 13) or its name (editItemRows; --help lists them), to the whole text as after
// "Sì" to "Vuoi modificare tutto il testo?", with TEXT as the reply to the item's input box (its
// default reply without --answer) and --yes/--no as the reply to "Vuoi anche trasformare i mark?"
// (No without either), and writes the result as "Salva" would after "Sì" to keeping the page
// references and index: to OUTPUT, plain or RTF by its name, or plain to standard output when
// OUTPUT is "-" or not given. After "--" every argument is a file name.
//
// Exit status: 0 done; 1 INPUT cannot be read or OUTPUT cannot be written; 2 bad arguments; 3 the
// item would show a message (written to standard error; nothing is written).
int runBatchEdit(const BatchArgs &args);
