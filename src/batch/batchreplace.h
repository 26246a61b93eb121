#pragma once

#include "batch/batchdocument.h"

#include <QString>

// paginor-batch replace --find TEXT --with TEXT [--match-case] [-o OUTPUT] [--] INPUT
//
// Opens INPUT ("-": standard input) as "Apri" does, replaces every occurrence of the --find text as
// "Cambia" with "Cambia tutti" does (case ignored unless --match-case), and writes the result as
// "Salva" would after "Sì" to keeping the page references and index: to OUTPUT, plain or RTF by its
// name, or plain to standard output without -o or with "-". The replace-all message goes to
// standard error.
//
// Exit status: 0 done; 1 INPUT cannot be read or OUTPUT cannot be written; 2 bad arguments.
int runBatchReplace(const BatchArgs &args);

// TEXT of --find and --with: "\r", "\n", "\f" and "\\" stand for CR, LF, form feed and a
// backslash, as the find panel's labels put those characters in its boxes; any other backslash
// stays as it is.
QString unescapeReplaceText(const QString &text);
