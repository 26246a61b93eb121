#include "editing/batchedit.h"

#include "documents/batchdocument.h"
#include "documents/documentkind.h"
#include "documents/opensave.h"
#include "editing/edititems.h"
#include "editing/markup.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <optional>

namespace {

struct Request {
    EditItem item = EditItem::RemoveEols;
    std::optional<QString> answer;
    bool transform = false;
    QString input;
    QString output = QStringLiteral("-");
};

const QString kUsage = QStringLiteral(
    "Uso: paginor-batch edit VOCE [--answer TESTO] [--yes|--no] [-o USCITA] [--] FILE");

std::optional<Request> parse(const QStringList &args, QString &error)
{
    Request r;
    QStringList positional;
    const QStringList options = optionsBefore(args, positional);
    QStringList before;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &a = options[i];
        if (a == QLatin1String("--answer") || a == QLatin1String("-o")) {
            if (i + 1 >= options.size()) {
                error = kUsage;
                return std::nullopt;
            }
            (a == QLatin1String("-o") ? r.output : r.answer.emplace()) = options[++i];
        } else if (a == QLatin1String("--yes") || a == QLatin1String("--no")) {
            r.transform = a == QLatin1String("--yes");
        } else {
            before << a;
        }
    }
    positional = before + positional;
    if (positional.size() != 2) {
        error = kUsage;
        return std::nullopt;
    }
    bool ok = false;
    const int item = positional[0].toInt(&ok);
    if (!ok || item < 0 || item > static_cast<int>(kLastAskingEditItem)) {
        error = QStringLiteral("Voce del menu Edit inesistente: ") + positional[0] +
                QStringLiteral(" (da 0 a 13)");
        return std::nullopt;
    }
    r.item = static_cast<EditItem>(item);
    r.input = positional[1];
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
    const bool richOutput = r.output != QLatin1String("-") && isRichTextName(r.output);
    host::TextFileForm form;
    return writeBatchOutput(r.output, documentBytes(box, richOutput, savedSidecar(state), form));
}

} // namespace

int runBatchEdit(const QStringList &args)
{
    QString error;
    const std::optional<Request> r = parse(args, error);
    if (!r)
        return batchFailure(error, 2);
    std::optional<DocumentFile> file = readDocumentFile(r->input);
    if (!file)
        return batchFailure(cannotReadMessage(r->input), 2);
    if (r->item == EditItem::Markup || file->rich ||
        (r->output != QLatin1String("-") && isRichTextName(r->output)))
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
