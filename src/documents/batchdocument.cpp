/*
 * Runs the batch convert and sidecar commands, which open a document as the editor does and then
 * either write it out again or print its sidecar as JSON. optionsBefore splits the arguments at
 * "--", every failure goes through batchFailure to standard error, and output goes through
 * writeBatchOutput. needWidgets starts the widget application only where a RichTextBox is built,
 * which a conversion from plain text to plain text never needs.
 */
#include "documents/batchdocument.h"

#include "documents/documentkind.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace {

QString encodingName(host::TextEncoding encoding)
{
    // Each known encoding has its lowercase name, and any other value gives an empty name.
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

} // namespace

QString savedSidecar(const AppState &state)
{
    // The index is read from slot 1, so it counts only when its first entry is set.
    if (state.PageCount == 0 && state.IndexItem[1].isEmpty())
        return QString();
    return BuildSidecar(state).text();
}

QStringList optionsBefore(const QStringList &args, QStringList &names)
{
    // Only the first "--" splits: ["a", "--", "-x", "--"] returns ["a"] and leaves ["-x", "--"] in
    // names.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    if (end < 0) {
        names.clear();
        return args;
    }
    names = args.mid(end + 1);
    return args.first(end);
}

void needWidgets()
{
    if (QCoreApplication::instance())
        return;
    // The count and names are static because the application keeps referring to argc and argv for
    // as long as it lives.
    static int argc = 1;
    static char name[] = "paginor-batch";
    static char *argv[] = {name, nullptr};
    // The engine lays text out with real fonts but never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // It lives as long as the process: the command's controls are gone by the time it ends.
    new QApplication(argc, argv);
}

int batchFailure(const QString &line, int status)
{
    QTextStream(stderr) << line << '\n';
    return status;
}

QString cannotReadMessage(const QString &path)
{
    return QStringLiteral("Impossibile leggere il file ") + path;
}

int writeBatchOutput(const QString &output, const QByteArray &bytes)
{
    if (output == QLatin1String("-"))
        return host::writeStandardOutput(bytes)
                   ? 0
                   : batchFailure(QStringLiteral("Impossibile scrivere sullo standard output"), 1);
    // Each of replaceFile's results maps to exit status 0 or 1.
    switch (host::replaceFile(output, bytes)) {
    case host::WriteResult::Written:
        return 0;
    case host::WriteResult::NotRegularFile:
        return batchFailure(QStringLiteral("Impossibile scrivere su ") + output +
                                QStringLiteral(": non è un file regolare (per lo standard output "
                                               "si indica -)"),
                            1);
    case host::WriteResult::Failed:
        break;
    }
    return batchFailure(QStringLiteral("Impossibile scrivere il file ") + output, 1);
}

int runBatchConvert(const QStringList &args)
{
    QStringList names;
    // "--" itself is dropped, and arguments before it count as files too, so "IN -- OUT" and "IN
    // OUT" mean the same.
    const QStringList files = optionsBefore(args, names) + names; // no options: all are files
    if (files.size() != 2)
        return batchFailure(QStringLiteral("Uso: paginor-batch convert [--] IN OUT"), 2);
    const QString &input = files[0];
    const QString &output = files[1];
    std::optional<DocumentFile> file = readDocumentFile(input);
    if (!file)
        return batchFailure(cannotReadMessage(input), 1);
    AppState state;
    // Standard output always gets plain text, whatever the input holds.
    const bool richOutput = output != QLatin1String("-") && isRichTextName(output);
    if (!file->rich && !richOutput) {
        // Plain text to plain text needs no control: the text the control would hold is the
        // decoded text with its sidecar cut off.
        ReadSidecar(state, file->plain.text);
        return writeBatchOutput(
            output, plainDocumentBytes(file->plain.text, savedSidecar(state), file->plain.form));
    }
    needWidgets();
    RichTextBox box;
    // The box and state take in the document here, and savedSidecar then builds the sidecar from
    // this state.
    loadDocumentInto(box, state, std::move(*file));
    host::TextFileForm form;
    return writeBatchOutput(output, documentBytes(box, richOutput, savedSidecar(state), form));
}

int runBatchSidecar(const QStringList &args)
{
    QStringList names;
    const QStringList files = optionsBefore(args, names) + names;
    if (files.size() != 1)
        return batchFailure(QStringLiteral("Uso: paginor-batch sidecar [--] FILE"), 2);
    AppState state;
    needWidgets();
    RichTextBox box;
    const OpenedDocument opened = openDocumentInto(box, state, files[0]);
    if (!opened.read)
        return batchFailure(cannotReadMessage(files[0]), 1);
    QJsonArray pageEnd;
    // Page ends are taken from slot 1 up to PageCount.
    for (int p = 1; p <= state.PageCount; ++p)
        pageEnd.append(state.PageEnd[p]);
    QJsonArray index;
    // Index entries are taken from slot 1 and stop at the first empty one.
    for (int n = 1; n < int(state.IndexItem.size()) && !state.IndexItem[n].isEmpty(); ++n)
        index.append(state.IndexItem[n]);
    const QJsonObject out{
        {QStringLiteral("textLength"), box.TextLength()},
        {QStringLiteral("sidecarLength"), qint64(opened.sidecar.length)},
        {QStringLiteral("pageCount"), state.PageCount},
        {QStringLiteral("pageEnd"), pageEnd},
        {QStringLiteral("linesPerPage"), state.LinesPerPage},
        {QStringLiteral("bookFontSize"), state.BookFontSize},
        {QStringLiteral("bookFontBold"), state.BookFontBold},
        {QStringLiteral("bookmarkPage"), state.BookmarkPage},
        {QStringLiteral("index"), index},
        {QStringLiteral("encoding"), encodingName(box.FileForm().encoding)},
        {QStringLiteral("rich"), opened.rich},
    };
    // The JSON is compact, on one line ended by a newline, and the exit status is 0 whatever
    // fwrite manages.
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
