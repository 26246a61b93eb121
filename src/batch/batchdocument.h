#pragma once

#include "documents/opensave.h"
#include "state/appstate.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// paginor-batch commands that open and save documents as the editor's File menu does, and what
// every batch command shares: its command line, its files and its output.
//
// Each run* returns the exit status, which means the same in every command: 0 done; 1 a file
// could not be read or written (one Italian line on standard error says which); 2 bad arguments
// (a line saying what is wrong, then the command's usage, on standard error). edit alone adds 3:
// the Edit item answered with a message.

// A command's arguments after its name, as the command line gave them: bytes, so that a file name
// reaches the file system exactly as given, valid UTF-8 or not.
using BatchArgs = QList<QByteArray>;

// The arguments of main() after the program's name.
BatchArgs batchArguments(int argc, char *argv[]);

// convert IN OUT: opens IN as "Apri" does and saves it to OUT as "Salva" does after "Sì" to
// keeping the page references and index: RTF when OUT's name ends in .rtf, else plain text in
// IN's own encoding and line ends. IN "-" is standard input, OUT "-" standard output (plain text).
int runBatchConvert(const BatchArgs &args);

// sidecar FILE: opens FILE ("-": standard input) as "Apri" does and prints what its book sidecar
// holds, as JSON on standard output.
int runBatchSidecar(const BatchArgs &args);

// The command line of one batch command, read by QCommandLineParser. -h and --help print the
// command's help on standard output; "--" ends the options, so that any file name can be given
// after it; a lone "-" is a file name (standard input or output); an option named by one letter
// is written with one dash, the others with two (one is accepted too). An option given twice
// keeps its last value.
class BatchCommandLine {
public:
    // help: the command's help, in Italian, starting with its usage, which ends at the first
    // empty line; the lines every command's help ends with are added to it.
    explicit BatchCommandLine(const QString &help);

    // An option taking a value when valueName is given, else a flag.
    void addOption(const QStringList &names, const QString &valueName = QString());

    // Reads args. Nothing: the command runs. Else the status to exit with: 0 once --help printed
    // the help, 2 once a mistyped or incomplete option was refused (see refuse).
    std::optional<int> parse(const BatchArgs &args);

    bool isSet(const QString &name) const;
    // The value the option was given last, decoded as text (UTF-8, as QFile::decodeName does);
    // nothing when it was not given.
    std::optional<QString> text(const QString &name) const;
    // The same as bytes, as the command line gave them (for a file name).
    std::optional<QByteArray> bytes(const QString &name) const;
    // Of the flags, the one given last; nothing when none was.
    std::optional<QString> lastOf(const QStringList &flags) const;
    // The arguments that are not options, in order, as the command line gave them.
    BatchArgs positional() const;

    // Prints line, then the command's usage, on standard error, and returns 2.
    int refuse(const QString &line) const;
    // refuse for a command that takes one file and was given count.
    int refuseFileCount(qsizetype count) const;

private:
    QString whatIsWrong(const BatchArgs &args) const;

    QCommandLineParser m_parser;
    QHash<QString, bool> m_takesValue; // every option's names: whether it takes a value
    QString m_help;
};

// What "Salva" puts after the text after "Sì" to keeping the page references and index: the
// book sidecar of state, or "" when state holds no pages and no index.
QString savedSidecar(const AppState &state);

// A file name as messages show it: decoded as UTF-8, with any byte that is not UTF-8 shown as
// U+FFFD. (The name itself is never decoded on its way to the file system.)
QString shownName(const QByteArray &name);

// The document named name ("-": standard input) read as readDocumentFile reads it. Nothing, after
// the line cannotReadMessage(name) on standard error, when it cannot be read, or after the line
// that refuses it when it is an e-book that cannot be read (damaged, or protected by DRM).
std::optional<DocumentFile> readBatchDocument(const QByteArray &name);

// Whether output names an RTF file (standard output, "-", is plain text).
bool isRichOutput(const QByteArray &output);

// Writes bytes to output ("-": standard output) and returns the exit status: 0, or 1 with a line
// on standard error saying why output could not be written. An e-book (a name ending in .epub) is
// never written.
int writeBatchOutput(const QByteArray &output, const QByteArray &bytes);

// object on standard output, as one line of JSON; the exit status as writeBatchOutput.
int printJson(const QJsonObject &object);

// Starts the widget application that controls and fonts need, the first time a command needs
// one: a plain text read, changed and written needs none, and starting it costs more than that.
void needWidgets();

// Prints line on standard error and returns status.
int batchFailure(const QString &line, int status);

// The line that says a document could not be read.
QString cannotReadMessage(const QByteArray &name);
