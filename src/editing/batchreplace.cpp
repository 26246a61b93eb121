/*
 * Runs the batch replace command: parse turns the arguments into a Request, the input document is
 * read, every match of the find text is replaced, and the bytes go to the output ("-" by default).
 * A rich input, or an output whose name is rich text, goes through RichTextBox. A plain text has
 * its sidecar cut off first, and the state restored from it is handed to savedSidecar when the
 * bytes are built. The replacement count goes to stderr only after a successful write.
 */
#include "editing/batchreplace.h"

#include "documents/batchdocument.h"
#include "documents/documentkind.h"
#include "documents/opensave.h"
#include "editing/findreplace.h"
#include "host/richtextbox.h"

#include <QTextStream>
#include <optional>

namespace {

// find is optional so a missing --find can be told apart from a given one; an empty with is valid,
// so its presence is tracked by withGiven in parse.
struct Request {
    std::optional<QString> find;
    QString with;
    bool matchCase = false;
    QString input;
    QString output = QStringLiteral("-");
};

const QString kUsage = QStringLiteral("Uso: paginor-batch replace --find TESTO --with TESTO "
                                      "[--match-case] [-o USCITA] [--] FILE");

std::optional<Request> parse(const QStringList &args, QString &error)
{
    Request r;
    QStringList positional;
    const QStringList options = optionsBefore(args, positional);
    QStringList before;
    bool withGiven = false;
    // Each of --find, --with and -o takes the next argument, and a repeated flag keeps its last
    // value; a flag with nothing after it is a usage error.
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &a = options[i];
        if (a == QLatin1String("--find") || a == QLatin1String("--with") ||
            a == QLatin1String("-o")) {
            if (i + 1 >= options.size()) {
                error = kUsage;
                return std::nullopt;
            }
            const QString &value = options[++i];
            if (a == QLatin1String("--find")) {
                r.find = unescapeReplaceText(value);
            } else if (a == QLatin1String("--with")) {
                r.with = unescapeReplaceText(value);
                withGiven = true;
            } else {
                r.output = value;
            }
        } else if (a == QLatin1String("--match-case")) {
            r.matchCase = true;
        } else {
            before << a;
        }
    }
    // Arguments that are not flags stand before the positional ones, so "--find a --with b x.txt"
    // leaves only "x.txt" here.
    positional = before + positional;
    if (!r.find || !withGiven || positional.size() != 1) {
        error = kUsage;
        return std::nullopt;
    }
    // The check runs after unescaping, so "\\" passes (it becomes one backslash) while an empty
    // --find is refused.
    if (r.find->isEmpty()) {
        error = QStringLiteral("Il testo da cercare (--find) è vuoto");
        return std::nullopt;
    }
    r.input = positional.first();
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
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int runBatchReplace(const QStringList &args)
{
    QString error;
    const std::optional<Request> r = parse(args, error);
    if (!r)
        return batchFailure(error, 2);
    std::optional<DocumentFile> file = readDocumentFile(r->input);
    if (!file)
        return batchFailure(cannotReadMessage(r->input), 2);

    AppState state;
    // Output to "-" is never rich.
    const bool richOutput = r->output != QLatin1String("-") && isRichTextName(r->output);
    qsizetype count = 0;
    QByteArray bytes;
    if (file->rich || richOutput) {
        // Through the editor's control, so the formatting is read, kept and written as the
        // program does.
        needWidgets();
        RichTextBox box;
        loadDocumentInto(box, state, std::move(*file));
        // All ranges are found in the unchanged text and replaced in one call, and their number is
        // the count.
        const std::vector<TextRange> ranges = replaceAllRanges(box.Text(), *r->find, r->matchCase);
        box.ReplaceRanges(ranges, r->with, false);
        count = static_cast<qsizetype>(ranges.size());
        host::TextFileForm form;
        bytes = documentBytes(box, richOutput, savedSidecar(state), form);
    } else {
        // A plain text needs no control: the editor would hold exactly this text afterwards.
        QString &text = file->plain.text;
        // The sidecar is cut off before replacing, so its markers and numbers are never matched.
        ReadSidecar(state, text);
        const QString replaced =
            replaceAllInText(std::move(text), *r->find, r->with, r->matchCase, count);
        bytes = plainDocumentBytes(replaced, savedSidecar(state), file->plain.form);
    }
    const int status = writeBatchOutput(r->output, bytes);
    // Only the document goes to the output; the count message goes to stderr.
    if (status == 0)
        QTextStream(stderr) << replacedMessage(*r->find, r->with, count) << '\n';
    return status;
}
