/*
 * Runs the "replace" batch command. parse turns the command line into a Request or an exit status,
 * and runBatchReplace then takes one of three paths. A case-matched plain file, read from disk and
 * going to plain output, is changed as raw bytes. Any other input is read as the editor reads it
 * and changed either in a RichTextBox, when the input or the output is rich, or as plain text with
 * its sidecar kept apart. Every path writes through writeBatchOutput and prints the replace-all
 * message only when that write returns 0.
 */
#include "batch/batchreplace.h"

#include "batch/batchdocument.h"
#include "documents/epub.h"
#include "documents/opensave.h"
#include "editing/byteedit.h"
#include "editing/findreplace.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"

#include <QTextStream>
#include <optional>
#include <variant>

namespace {

// find and with hold the text after unescapeReplaceText; input and output are names as given, with
// "-" for the standard streams.
struct Request {
    QString find;
    QString with;
    bool matchCase = false;
    QByteArray input;
    QByteArray output = "-";
};

// Shown by BatchCommandLine for -h; its options match those declared in parse.
const char *kHelp =
    "Uso: paginor-batch replace --find TESTO --with TESTO [--match-case] [-o USCITA] [--] FILE\n"
    "\n"
    "Apre FILE come \"Apri\", cambia ogni TESTO cercato come \"Cambia\" con \"Cambia tutti\" e\n"
    "scrive il risultato come \"Salva\", riferimenti delle pagine e indice compresi, su USCITA\n"
    "(RTF se il nome finisce in .rtf) o sullo standard output; il messaggio di \"Cambia tutti\"\n"
    "va sullo standard error. Nei due TESTO \\r \\n \\f \\\\ stanno per CR, LF, salto pagina e\n"
    "barra inversa.\n"
    "\n"
    "Opzioni:\n"
    "  --find TESTO     il testo cercato (non vuoto)\n"
    "  --with TESTO     il testo che lo sostituisce (anche vuoto)\n"
    "  --match-case     distingue le maiuscole dalle minuscole\n"
    "  -o USCITA        il file scritto (- = standard output, come senza -o)\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

// The request, or the exit status when there is none to run.
std::variant<Request, int> parse(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kHelp));
    line.addOption({QStringLiteral("find")}, QStringLiteral("TESTO"));
    line.addOption({QStringLiteral("with")}, QStringLiteral("TESTO"));
    line.addOption({QStringLiteral("o")}, QStringLiteral("USCITA"));
    line.addOption({QStringLiteral("match-case")});
    // A value here means the command line settled the outcome by itself, so that status is
    // returned as it is.
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const std::optional<QString> find = line.text(QStringLiteral("find"));
    const std::optional<QString> with = line.text(QStringLiteral("with"));
    // Both options must be given, but only --find is later required to be non-empty.
    if (!find || !with)
        return line.refuse(QStringLiteral("Servono --find e --with"));
    const BatchArgs positional = line.positional();
    if (positional.size() != 1)
        return line.refuseFileCount(positional.size());
    Request r;
    r.find = unescapeReplaceText(*find);
    // Each escape pair becomes one character, so a non-empty --find never unescapes to empty; this
    // refuses only an empty argument.
    if (r.find.isEmpty())
        return line.refuse(QStringLiteral("Il testo da cercare (--find) è vuoto"));
    r.with = unescapeReplaceText(*with);
    r.matchCase = line.isSet(QStringLiteral("match-case"));
    r.input = positional.first();
    // Without -o the output is "-", the same as writing "-o -".
    r.output = line.bytes(QStringLiteral("o")).value_or("-");
    return r;
}

} // namespace

QString unescapeReplaceText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'\\' && (next == u'r' || next == u'n' || next == u'f' || next == u'\\')) {
            out += next == u'r'   ? QChar(13)
                   : next == u'n' ? QChar(10)
                   : next == u'f' ? QChar(12)
                                  : u'\\';
            // Skips the escape letter that was just consumed.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int runBatchReplace(const BatchArgs &args)
{
    const std::variant<Request, int> parsed = parse(args);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const Request *r = &std::get<Request>(parsed);
    // With the case matched, a plain text file of one byte a character or of UTF-8 is changed as
    // bytes, as it lies; any other goes on to the decoded text, read again.
    if (r->matchCase && r->input != "-" && !isRichOutput(r->output) &&
        !epub::isEpubName(shownName(r->input))) {
        // If the file cannot be read here, control falls through to readBatchDocument, which
        // reports the failure with status 1.
        if (std::optional<QByteArray> bytes = host::readRegularFile(r->input)) {
            qsizetype count = 0;
            // RTF or zip content, or a false result from replaceBytes, also falls through; the
            // count left by that attempt is not used.
            if (!rtf::isRtfSource(*bytes) && !epub::looksLikeZip(*bytes) &&
                replaceBytes(*bytes, r->find, r->with, count)) {
                const int status = writeBatchOutput(r->output, *bytes);
                if (status == 0)
                    QTextStream(stderr) << replacedMessage(r->find, r->with, count) << '\n';
                return status;
            }
        }
    }
    // The fallback path starts from a fresh read of the same input.
    std::optional<DocumentFile> file = readBatchDocument(r->input);
    if (!file)
        return 1;

    AppState state;
    const bool richOutput = isRichOutput(r->output);
    qsizetype count = 0;
    QByteArray bytes;
    // Rich input, or output whose name asks for RTF, goes through the control even when the source
    // is plain.
    if (file->rich || richOutput) {
        // Through the editor's control, so the formatting is read, kept and written as the
        // program does.
        needWidgets();
        RichTextBox box;
        loadDocumentInto(box, state, std::move(*file));
        // Ranges are found on the control's text, and their number is the count reported.
        const std::vector<TextRange> ranges = replaceAllRanges(box.Text(), r->find, r->matchCase);
        box.ReplaceRanges(ranges, r->with, false);
        count = static_cast<qsizetype>(ranges.size());
        // A default TextFileForm is passed here, while the plain path below reuses the form the
        // file was read with.
        host::TextFileForm form;
        bytes = documentBytes(box, richOutput, savedSidecar(state), form);
    } else {
        // A plain text needs no control: the editor would hold exactly this text afterwards.
        QString &text = file->plain.text;
        // The sidecar is read from the text before replacing, so matches are sought in the
        // document's text alone and savedSidecar(state) adds the sidecar back to the output.
        ReadSidecar(state, text);
        const QString replaced =
            replaceAllInText(std::move(text), r->find, r->with, r->matchCase, count);
        bytes = plainDocumentBytes(replaced, savedSidecar(state), file->plain.form);
    }
    // Both the control and the plain-text paths end here with the same write and message.
    const int status = writeBatchOutput(r->output, bytes);
    if (status == 0)
        QTextStream(stderr) << replacedMessage(r->find, r->with, count) << '\n';
    return status;
}
