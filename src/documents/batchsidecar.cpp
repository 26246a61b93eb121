/*
 * For the sidecar command, prints the page ends, index and book settings read from one document as
 * a single line of compact JSON. The argument list must be exactly the file name, with no "--"
 * handling.
 */
#include "documents/batchsidecar.h"

#include "documents/opensave.h"
#include "host/richtextbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

int runBatchSidecar(const QStringList &args)
{
    if (args.size() != 1) {
        QTextStream(stderr) << "Uso: paginor-batch sidecar FILE\n";
        return 2;
    }
    AppState state;
    RichTextBox box;
    const OpenedDocument opened = openDocumentInto(box, state, args[0]);
    if (!opened.read) {
        QTextStream(stderr) << "Impossibile leggere il file " << args[0] << '\n';
        return 1;
    }
    QJsonArray pageEnd;
    // Page ends run from slot 1 to PageCount, and index entries from slot 1 to the first empty
    // one.
    for (int p = 1; p <= state.PageCount; ++p)
        pageEnd.append(state.PageEnd[p]);
    QJsonArray index;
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
        {QStringLiteral("encoding"), box.FileForm().encoding == host::TextEncoding::Utf8
                                         ? QStringLiteral("utf-8")
                                         : QStringLiteral("windows-1252")},
        {QStringLiteral("rich"), opened.rich},
    };
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    // The status is 0 once the JSON has been handed to fwrite.
    return 0;
}
