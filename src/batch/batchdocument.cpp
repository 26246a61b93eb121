/*
 * Shared plumbing for the batch commands, plus the convert and sidecar commands. Each command
 * builds a BatchCommandLine with its help, calls parse, and stops on the status it returns; it
 * then reads its files from positional(), bytes() or text(), and refuses bad usage through refuse,
 * which exits with status 2. Files are read by readBatchDocument and written by writeBatchOutput.
 * Both treat "-" as a standard stream and report any failure on one line of standard error with
 * status 1. needWidgets creates a QApplication only when a RichTextBox is about to be built, so
 * convert's text path runs without one.
 */
#include "batch/batchdocument.h"

#include "documents/documentkind.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The end of every command's help.
const char *kHelpEnd =
    "\n"
    "Il file - è lo standard input (o, come uscita, lo standard output); un file che si chiama\n"
    "- si indica con ./-. Dopo -- ogni argomento è un nome di file, anche se comincia con -.\n"
    "\n"
    "Stato d'uscita: 0 fatto; 1 un file non si è potuto leggere o scrivere; 2 argomenti\n"
    "sbagliati.\n";

const char *kConvertHelp =
    "Uso: paginor-batch convert [--] IN OUT\n"
    "\n"
    "Legge IN come l'editor apre un documento e lo salva in OUT come \"Salva\", riferimenti\n"
    "delle pagine e indice compresi: come RTF se il nome di OUT finisce in .rtf, come testo\n"
    "altrimenti (nella codifica e con i fine riga di IN).\n"
    "IN può essere un libro EPUB (2 o 3, senza DRM): se ne leggono i capitoli nell'ordine di\n"
    "lettura, ciascuno dopo un salto pagina (form feed). Un EPUB non viene mai scritto.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

const char *kSidecarHelp =
    "Uso: paginor-batch sidecar [--] FILE\n"
    "\n"
    "Legge FILE come \"Apri\" e stampa in JSON i riferimenti delle pagine e l'indice salvati in\n"
    "fondo al documento, con la lunghezza del testo, la codifica e il formato.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

// The name printed in the sidecar JSON; a value outside the four listed cases gives an empty
// string.
QString encodingName(host::TextEncoding encoding)
{
    switch (encoding) {
    case host::TextEncoding::Utf8:
        return QStringLiteral("utf-8");
    case host::TextEncoding::Windows1252:
        return QStringLiteral("windows-1252");
    case host::TextEncoding::Utf16LE:
        return QStringLiteral("utf-16le");
    case host::TextEncoding::Utf16BE:
        return QStringLiteral("utf-16be");
    }
    return QString();
}

// Only the exact bytes "-" count, so "./-" reaches the file system as an ordinary name.
bool isStandardStream(const QByteArray &name)
{
    return name == "-";
}

} // namespace

// argv[0] is left out, and every other argument is kept as its raw bytes with no decoding.
BatchArgs batchArguments(int argc, char *argv[])
{
    BatchArgs args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    return args;
}

// Every command's help ends with the same paragraph about "-", "--" and exit statuses. Because
// single-dash words are read as long options, "-help" works like "--help".
BatchCommandLine::BatchCommandLine(const QString &help) : m_help(help + QString::fromUtf8(kHelpEnd))
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption({QStringLiteral("h"), QStringLiteral("help")});
}

// Records, for each spelling of the option, whether it takes a value; whatIsWrong needs this to
// tell an unknown option from a missing or unwanted value.
void BatchCommandLine::addOption(const QStringList &names, const QString &valueName)
{
    m_parser.addOption(QCommandLineOption(names, QString(), valueName));
    for (const QString &name : names)
        m_takesValue.insert(name, !valueName.isEmpty());
}

// Returns a status when the command must stop (2 for bad arguments, or the write status after
// printing help) and nullopt when it may go on. Latin-1 maps bytes 0 to 255 one to one, so
// toLatin1 later gives back exactly the bytes that fromLatin1 read.
std::optional<int> BatchCommandLine::parse(const BatchArgs &args)
{
    // Each byte read as the Latin-1 character of the same number: the parser sees every argument
    // whole, and names and values come back as the very bytes given.
    QStringList strings{QStringLiteral("paginor-batch")};
    for (const QByteArray &arg : args)
        strings << QString::fromLatin1(arg);
    if (!m_parser.parse(strings))
        return refuse(whatIsWrong(args));
    if (m_parser.isSet(QStringLiteral("help")))
        return writeBatchOutput("-", m_help.toUtf8());
    return std::nullopt;
}

// Walks the arguments the way the parser does: it stops at "--" and skips plain words and a lone
// "-". For example, "--lines" as the last argument gives "Manca il valore dell'opzione --lines",
// and "--pages=3" on a flag gives "non vuole un valore". If nothing is found, a generic line is
// returned.
QString BatchCommandLine::whatIsWrong(const BatchArgs &args) const
{
    // The parser's own words are English: the argument it stumbled on is found again here, read
    // as it reads it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray &arg = args[i];
        if (arg == "--")
            break;
        if (!arg.startsWith('-') || arg.size() == 1)
            continue;
        const qsizetype equals = arg.indexOf('=');
        const QByteArray given = equals < 0 ? arg : arg.left(equals);
        // One or two leading dashes are stripped, so "-h" and "--help" both find their entry.
        const QString name = QString::fromLatin1(given.mid(given.startsWith("--") ? 2 : 1));
        const auto known = m_takesValue.constFind(name);
        if (known == m_takesValue.constEnd())
            return QStringLiteral("Opzione sconosciuta: ") + shownName(given);
        if (*known && equals < 0) {
            if (i + 1 == args.size())
                return QStringLiteral("Manca il valore dell'opzione ") + shownName(given);
            // The next argument is this option's value, even if it starts with "-" (as in "--find
            // -x"), so it is skipped rather than checked as an option.
            ++i;
        } else if (!*known && equals >= 0) {
            return QStringLiteral("L'opzione ") + shownName(given) +
                   QStringLiteral(" non vuole un valore");
        }
    }
    return QStringLiteral("Argomenti non validi");
}

bool BatchCommandLine::isSet(const QString &name) const
{
    return m_parser.isSet(name);
}

// When an option is given twice, the last value wins: "--size 10 --size 12" yields "12", returned
// as the original bytes.
std::optional<QByteArray> BatchCommandLine::bytes(const QString &name) const
{
    const QStringList values = m_parser.values(name);
    if (values.isEmpty())
        return std::nullopt;
    return values.last().toLatin1();
}

// The same value decoded the way file names are decoded.
std::optional<QString> BatchCommandLine::text(const QString &name) const
{
    const std::optional<QByteArray> value = bytes(name);
    if (!value)
        return std::nullopt;
    return QFile::decodeName(*value);
}

// optionNames lists options in the order they were given, so searching from the end makes the
// later of two opposing flags win: "--bold --no-bold" gives "no-bold".
std::optional<QString> BatchCommandLine::lastOf(const QStringList &flags) const
{
    const QStringList found = m_parser.optionNames();
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (flags.contains(*it))
            return *it;
    }
    return std::nullopt;
}

BatchArgs BatchCommandLine::positional() const
{
    BatchArgs args;
    for (const QString &arg : m_parser.positionalArguments())
        args << arg.toLatin1();
    return args;
}

// Prints the given line, then the help up to its first blank line (the usage paragraph), or the
// whole help if it has no blank line, and returns 2.
int BatchCommandLine::refuse(const QString &line) const
{
    const qsizetype end = m_help.indexOf(QStringLiteral("\n\n"));
    QTextStream(stderr) << line << '\n' << m_help.left(end < 0 ? m_help.size() : end) << '\n';
    return 2;
}

// A count of 0 gives "Manca il FILE"; a count of 3 gives "Un FILE solo, non 3".
int BatchCommandLine::refuseFileCount(qsizetype count) const
{
    return refuse(count == 0 ? QStringLiteral("Manca il FILE")
                             : QStringLiteral("Un FILE solo, non ") + QString::number(count));
}

// A document with no pages and an empty first index item gets no sidecar at all, rather than an
// empty one.
QString savedSidecar(const AppState &state)
{
    if (state.book.pageCount == 0 && state.book.indexItem[1].isEmpty())
        return QString();
    return BuildSidecar(state).text();
}

QString shownName(const QByteArray &name)
{
    return QFile::decodeName(name);
}

// On failure the reason is printed and nullopt returned, leaving the caller to return 1. An ebook
// that refused() reports is dropped the same way, and standard input is named "(standard input)"
// in its message.
std::optional<DocumentFile> readBatchDocument(const QByteArray &name)
{
    std::optional<DocumentFile> file;
    if (isStandardStream(name)) {
        if (std::optional<QByteArray> bytes = host::readStandardInput())
            file = documentFromBytes(std::move(*bytes));
    } else {
        file = readDocumentFile(name);
    }
    if (!file) {
        batchFailure(cannotReadMessage(name), 1);
    } else if (file->refused()) {
        batchFailure(epub::refusalMessage(*file->ebook, isStandardStream(name)
                                                            ? QStringLiteral("(standard input)")
                                                            : shownName(name)),
                     1);
        file.reset();
    }
    return file;
}

// Standard output always receives text; a file receives RTF only when isRichTextName accepts its
// name.
bool isRichOutput(const QByteArray &output)
{
    return !isStandardStream(output) && isRichTextName(shownName(output));
}

// Creates the application at most once per process. argc and argv are static because QApplication
// keeps references to them for its whole life. The offscreen platform is set only when the user
// has not chosen one.
void needWidgets()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "paginor-batch";
    static char *argv[] = {name, nullptr};
    // The engine lays text out with real fonts but never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // It lives as long as the process: the command's controls are gone by the time it ends.
    new QApplication(argc, argv);
}

// Returns the status it was given, so callers can write "return batchFailure(...)".
int batchFailure(const QString &line, int status)
{
    QTextStream(stderr) << line << '\n';
    return status;
}

QString cannotReadMessage(const QByteArray &name)
{
    if (isStandardStream(name))
        return QStringLiteral("Impossibile leggere lo standard input");
    return QStringLiteral("Impossibile leggere il file ") + shownName(name);
}

// The EPUB name check comes before replaceFile, so an EPUB named as output is never touched. A
// name that is not a regular file gets a hint to use "-" instead.
int writeBatchOutput(const QByteArray &output, const QByteArray &bytes)
{
    if (isStandardStream(output))
        return host::writeStandardOutput(bytes)
                   ? 0
                   : batchFailure(QStringLiteral("Impossibile scrivere sullo standard output"), 1);
    if (epub::isEpubName(shownName(output)))
        return batchFailure(QStringLiteral("Impossibile scrivere su ") + shownName(output) +
                                QStringLiteral(": un libro EPUB non viene mai scritto (si indichi "
                                               "un file .rtf o .txt)"),
                            1);
    switch (host::replaceFile(output, bytes)) {
    case host::WriteResult::Written:
        return 0;
    case host::WriteResult::NotRegularFile:
        return batchFailure(QStringLiteral("Impossibile scrivere su ") + shownName(output) +
                                QStringLiteral(": non è un file regolare (per lo standard output "
                                               "si indica -)"),
                            1);
    case host::WriteResult::Failed:
        break;
    }
    return batchFailure(QStringLiteral("Impossibile scrivere il file ") + shownName(output), 1);
}

// Prints the JSON on one compact line ending in a newline, on standard output.
int printJson(const QJsonObject &object)
{
    return writeBatchOutput("-", QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

// Takes one of two paths. Plain text out from a non-ebook source needs no control: ReadSidecar
// removes the sidecar from the text and loads it into state, and savedSidecar rebuilds it for the
// output. Rich output or an EPUB source goes through a RichTextBox, as the editor's "Salva" does.
int runBatchConvert(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kConvertHelp));
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const BatchArgs files = line.positional();
    if (files.size() != 2)
        return line.refuse(QStringLiteral("Servono due file: IN e OUT"));
    const QByteArray &input = files[0];
    const QByteArray &output = files[1];
    std::optional<DocumentFile> file = readBatchDocument(input);
    if (!file)
        return 1;
    AppState state;
    const bool richOutput = isRichOutput(output);
    if (!richOutput && !file->ebook) {
        // Text out needs no control: the text the control would hold is the decoded text, or the
        // RTF's text as the control reads it back, with its sidecar cut off; RTF read in is
        // written out in the form the control gives a document read from RTF.
        QString text;
        host::TextFileForm form;
        if (file->rich) {
            text = rtf::readRtfText(file->rtfSource);
        } else {
            text = std::move(file->plain.text);
            form = file->plain.form;
        }
        // The text has already been moved out; releasing the file frees the source bytes before
        // the output is built.
        file.reset();
        ReadSidecar(state, text);
        return writeBatchOutput(output, plainDocumentBytes(text, savedSidecar(state), form));
    }
    needWidgets();
    RichTextBox box;
    loadDocumentInto(box, state, std::move(*file));
    host::TextFileForm form;
    return writeBatchOutput(output, documentBytes(box, richOutput, savedSidecar(state), form));
}

// needWidgets must run before the RichTextBox is constructed. Pages and index items start at index
// 1: with pageCount 3, pageEnd lists pageEnd[1] to pageEnd[3], and the index stops at the first
// empty item.
int runBatchSidecar(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kSidecarHelp));
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const BatchArgs files = line.positional();
    if (files.size() != 1)
        return line.refuseFileCount(files.size());
    AppState state;
    needWidgets();
    RichTextBox box;
    std::optional<DocumentFile> file = readBatchDocument(files[0]);
    if (!file)
        return 1;
    const OpenedDocument opened = loadDocumentInto(box, state, std::move(*file));
    QJsonArray pageEnd;
    for (int p = 1; p <= state.book.pageCount; ++p)
        pageEnd.append(state.book.pageEnd[p]);
    QJsonArray index;
    for (int n = 1; n < int(state.book.indexItem.size()) && !state.book.indexItem[n].isEmpty(); ++n)
        index.append(state.book.indexItem[n]);
    return printJson({
        {QStringLiteral("textLength"), box.TextLength()},
        {QStringLiteral("sidecarLength"), qint64(opened.sidecar.length)},
        {QStringLiteral("pageCount"), state.book.pageCount},
        {QStringLiteral("pageEnd"), pageEnd},
        {QStringLiteral("linesPerPage"), state.settings.linesPerPage},
        {QStringLiteral("bookFontSize"), state.settings.bookFontSize},
        {QStringLiteral("bookFontBold"), flag(state.settings.bookFontBold)},
        {QStringLiteral("bookmarkPage"), state.book.bookmarkPage},
        {QStringLiteral("index"), index},
        {QStringLiteral("encoding"), encodingName(box.FileForm().encoding)},
        {QStringLiteral("rich"), opened.rich},
    });
}
