#pragma once

#include "state/appstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// paginor-batch commands that open and save documents as the editor's File menu does, and what
// the batch commands share for it. Each run* returns the exit status: 0 done, 1 a file could not
// be read or written (one Italian line on standard error), 2 bad usage.

// convert IN OUT: opens IN as "Apri" does and saves it to OUT as "Salva" does after "Sì" to
// keeping the page references and index: RTF when OUT's name ends in .rtf, else plain text in
// IN's own encoding and line ends. OUT "-" is standard output (plain text).
int runBatchConvert(const QStringList &args);

// sidecar FILE: opens FILE as "Apri" does and prints what its book sidecar holds, as JSON on
// standard output.
int runBatchSidecar(const QStringList &args);

// What "Salva" puts after the text after "Sì" to keeping the page references and index: the
// book sidecar of state, or "" when state holds no pages and no index.
QString savedSidecar(const AppState &state);

// The arguments of a command split at the first "--": after it every argument is a file name,
// even one starting with "-". Returns the arguments before it; the rest go to names.
QStringList optionsBefore(const QStringList &args, QStringList &names);

// Writes bytes to output ("-": standard output) and returns the exit status: 0, or 1 with a line
// on standard error saying why output could not be written.
int writeBatchOutput(const QString &output, const QByteArray &bytes);

// Starts the widget application that controls and fonts need, the first time a command needs
// one: a plain text read, changed and written needs none, and starting it costs more than that.
void needWidgets();

// Prints line on standard error and returns status.
int batchFailure(const QString &line, int status);

// The line that says a document could not be read.
QString cannotReadMessage(const QString &path);
