#include "editing/batchedit.h"

#include "documents/documentkind.h"
#include "editing/edititems.h"
#include "editing/markup.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

struct Request {
    int item = -1;
    std::optional<QString> answer;
    bool transform = false;
    QString input;
    QString output; // empty: standard output
};

int fail(const QString &line, int status)
{
    QTextStream(stderr) << line << '\n';
    return status;
}

const QString kUsage =
    QStringLiteral("Uso: paginor-batch edit VOCE [--answer TESTO] [--yes|--no] FILE [-o USCITA]");

std::optional<Request> parse(const QStringList &args, QString &error)
{
    Request r;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--answer") || a == QLatin1String("-o")) {
            if (i + 1 >= args.size()) {
                error = kUsage;
                return std::nullopt;
            }
            (a == QLatin1String("-o") ? r.output : r.answer.emplace()) = args[++i];
        } else if (a == QLatin1String("--yes") || a == QLatin1String("--no")) {
            r.transform = a == QLatin1String("--yes");
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        error = kUsage;
        return std::nullopt;
    }
    bool ok = false;
    r.item = positional[0].toInt(&ok);
    if (!ok || r.item < 0 || r.item > edititem::kLastAsking) {
        error = QStringLiteral("Voce del menu Edit inesistente: ") + positional[0] +
                QStringLiteral(" (da 0 a 13)");
        return std::nullopt;
    }
    r.input = positional[1];
    return r;
}

bool writeOut(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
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
int editInBox(const Request &r)
{
    RichTextBox box;
    if (loadDocumentFile(box, r.input) == LoadedAs::Nothing)
        return fail(QStringLiteral("Impossibile leggere il file ") + r.input, 2);
    EditProgress progress;
    if (r.item == edititem::Markup) {
        applyMarkupPlan(box, planMarkup(box.Text(), 0, box.TextLength(), r.transform, progress));
    } else {
        const WorkTextOutcome outcome =
            transformWorkText(r.item, box.Text() + u' ', answerOf(r), progress);
        if (outcome.kind == WorkTextOutcome::Message)
            return fail(outcome.message, 3);
        if (outcome.kind == WorkTextOutcome::Written)
            box.SetText(outcome.text);
    }
    if (r.output.isEmpty()) {
        host::TextFileForm form = box.FileForm();
        return writeOut(host::encodeText(box.Text(), form)) ? 0 : 1;
    }
    if (!saveDocumentFile(box, r.output))
        return fail(QStringLiteral("Impossibile scrivere il file ") + r.output, 1);
    return 0;
}

} // namespace

int runBatchEdit(const QStringList &args)
{
    QString error;
    const std::optional<Request> r = parse(args, error);
    if (!r)
        return fail(error, 2);
    if (!QFileInfo(r->input).isFile())
        return fail(QStringLiteral("Impossibile leggere il file ") + r->input, 2);
    if (r->item == edititem::Markup || holdsRtfSource(r->input) || isRichTextName(r->output))
        return editInBox(*r);

    // A plain text needs no control: read, changed and written as the control would do it.
    QFile file(r->input);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Impossibile leggere il file ") + r->input, 2);
    host::DecodedText decoded = host::decodeText(file.readAll());
    file.close();
    EditProgress progress;
    QString &work = decoded.text;
    work += u' '; // in place: a book is not copied once more
    WorkTextOutcome outcome = transformWorkText(r->item, work, answerOf(*r), progress);
    work.chop(1);
    if (outcome.kind == WorkTextOutcome::Message)
        return fail(outcome.message, 3);
    // The control would make every lone CR or LF a line end. A text read from a file has none,
    // and only item 3 looking for a CR or an LF can make one.
    const bool mayBreakPairs = r->item == edititem::BreakAfter &&
                               (answerOf(*r).contains(u'\r') || answerOf(*r).contains(u'\n'));
    if (outcome.kind == WorkTextOutcome::Written)
        work.clear();
    const QString text = outcome.kind != WorkTextOutcome::Written ? work
                         : mayBreakPairs ? host::normalizeLineEnds(outcome.text)
                                         : outcome.text;
    const QByteArray bytes = host::encodeText(text, decoded.form);
    if (r->output.isEmpty())
        return writeOut(bytes) ? 0 : 1;
    if (!host::writeFileAtomically(r->output, bytes))
        return fail(QStringLiteral("Impossibile scrivere il file ") + r->output, 1);
    return 0;
}
