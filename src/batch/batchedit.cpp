#include "batch/batchedit.h"

#include "batch/batchdocument.h"
#include "documents/epub.h"
#include "documents/opensave.h"
#include "editing/byteedit.h"
#include "editing/edititems.h"
#include "editing/markup.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"
#include "host/textcodec.h"

#include <optional>
#include <variant>

namespace {

struct Request {
    EditItem item = EditItem::RemoveEols;
    std::optional<QString> answer;
    bool transform = false;
    QByteArray input;
    QByteArray output = "-";
};

const char *kHelp =
    "Uso: paginor-batch edit VOCE [--answer TESTO] [--yes|--no] [-o USCITA] [--] FILE\n"
    "\n"
    "Apre FILE come \"Apri\" e applica a tutto il testo la voce VOCE del menu Edit, data col suo\n"
    "numero o col suo nome (le voci sono qui sotto), come dopo \"Sì\" a \"Vuoi modificare\n"
    "tutto il testo?\"; scrive il risultato come \"Salva\", riferimenti delle pagine e indice\n"
    "compresi, su USCITA (RTF se il nome finisce in .rtf) o sullo standard output. Se la voce\n"
    "risponde con un messaggio, lo scrive sullo standard error, non scrive nulla ed esce con 3.\n"
    "\n"
    "Voci:\n"
    "%1"
    "\n"
    "Opzioni:\n"
    "  --answer TESTO   la risposta alla domanda della voce (senza: la risposta proposta)\n"
    "  --yes, --no      la risposta a \"Vuoi anche trasformare i mark?\" (senza: No)\n"
    "  -o USCITA        il file scritto (- = standard output, come senza -o)\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

// The help, listing the items the command runs: number, name and caption (blanks as shown).
QString help()
{
    QString items;
    for (const EditItemRow &row : editItemRows()) {
        if (row.name) {
            items += QStringLiteral("  %1  %2 \"%3\"\n")
                         .arg(static_cast<int>(row.item), 2)
                         .arg(QString::fromUtf8(row.name), -19)
                         .arg(QString::fromUtf8(row.caption));
        }
    }
    return QString::fromUtf8(kHelp).arg(items);
}

// The item word names: its number (0 to 13) or its name.
std::optional<EditItem> itemNamed(const QByteArray &word)
{
    bool ok = false;
    const int number = word.toInt(&ok);
    if (!ok)
        return editItemNamed(QString::fromUtf8(word));
    if (number < 0 || number > static_cast<int>(kLastAskingEditItem))
        return std::nullopt;
    return static_cast<EditItem>(number);
}

// The request, or the exit status when there is none to run.
std::variant<Request, int> parse(const BatchArgs &args)
{
    BatchCommandLine line(help());
    line.addOption({QStringLiteral("answer")}, QStringLiteral("TESTO"));
    line.addOption({QStringLiteral("o")}, QStringLiteral("USCITA"));
    line.addOption({QStringLiteral("yes")});
    line.addOption({QStringLiteral("no")});
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const BatchArgs positional = line.positional();
    if (positional.size() != 2)
        return line.refuse(positional.size() < 2 ? QStringLiteral("Servono la VOCE e il FILE")
                                                 : QStringLiteral("Un FILE solo"));
    Request r;
    const std::optional<EditItem> item = itemNamed(positional[0]);
    if (!item)
        return line.refuse(QStringLiteral("Voce del menu Edit inesistente: ") +
                           shownName(positional[0]) + QStringLiteral(" (da 0 a 13)"));
    r.item = *item;
    r.answer = line.text(QStringLiteral("answer"));
    r.transform =
        line.lastOf({QStringLiteral("yes"), QStringLiteral("no")}) == QStringLiteral("yes");
    r.input = positional[1];
    r.output = line.bytes(QStringLiteral("o")).value_or("-");
    return r;
}

QString answerOf(const Request &r)
{
    if (r.answer)
        return *r.answer;
    const auto q = editItemQuestion(r.item);
    return q ? q->defaultAnswer : QString();
}

// A rich document, the mark-up item or an RTF output go through the editor's control, so the
// formatting is read, kept and written as the program does.
int editInBox(const Request &r, DocumentFile &&file)
{
    needWidgets();
    RichTextBox box;
    AppState state;
    loadDocumentInto(box, state, std::move(file));
    EditProgress progress;
    if (r.item == EditItem::Markup) {
        applyMarkupPlan(box, planMarkup(box.Text(), 0, box.TextLength(), r.transform, progress));
    } else {
        const WorkTextOutcome outcome =
            transformWorkText(r.item, box.Text() + u' ', answerOf(r), progress);
        if (outcome.kind == WorkTextOutcome::Message)
            return batchFailure(outcome.message, 3);
        if (outcome.kind == WorkTextOutcome::Written)
            box.SetText(outcome.text);
    }
    host::TextFileForm form;
    return writeBatchOutput(r.output,
                            documentBytes(box, isRichOutput(r.output), savedSidecar(state), form));
}

} // namespace

int runBatchEdit(const BatchArgs &args)
{
    const std::variant<Request, int> parsed = parse(args);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const Request *r = &std::get<Request>(parsed);
    // A plain text file of one byte a character or of UTF-8, for an item whose work is local, is
    // changed as bytes, as it lies; any other goes on to the decoded text, read again.
    if (editsBytes(r->item) && r->input != "-" && !isRichOutput(r->output) &&
        !epub::isEpubName(shownName(r->input))) {
        if (std::optional<QByteArray> bytes = host::readRegularFile(r->input)) {
            if (!rtf::isRtfSource(*bytes) && !epub::looksLikeZip(*bytes) &&
                editBytes(r->item, *bytes))
                return writeBatchOutput(r->output, *bytes);
        }
    }
    std::optional<DocumentFile> file = readBatchDocument(r->input);
    if (!file)
        return 1;
    if (r->item == EditItem::Markup || file->rich || isRichOutput(r->output))
        return editInBox(*r, std::move(*file));

    // A plain text needs no control: read, changed and written as the control would do it.
    AppState state;
    QString &work = file->plain.text;
    ReadSidecar(state, work);
    EditProgress progress;
    work += u' '; // in place: a book is not copied once more
    WorkTextOutcome outcome = transformWorkText(r->item, std::move(work), answerOf(*r), progress);
    work.chop(1);
    if (outcome.kind == WorkTextOutcome::Message)
        return batchFailure(outcome.message, 3);
    // The control would make every lone CR or LF a line end. A text read from a file has none,
    // and only item 3 looking for a CR or an LF can make one.
    const bool mayBreakPairs = r->item == EditItem::BreakAfter &&
                               (answerOf(*r).contains(u'\r') || answerOf(*r).contains(u'\n'));
    if (outcome.kind == WorkTextOutcome::Written)
        work.clear();
    const QString text = outcome.kind != WorkTextOutcome::Written ? work
                         : mayBreakPairs ? host::normalizeLineEnds(outcome.text)
                                         : outcome.text;
    return writeBatchOutput(r->output,
                            plainDocumentBytes(text, savedSidecar(state), file->plain.form));
}
