/*
 * Formats the editor's status-line and caption texts from numbers the editor passes, adding 1 to
 * the 0-based line, first line and caret before printing them.
 */
#include "editing/statusline.h"

#include "state/appstate.h"
#include "state/numbertext.h"

QString caretStatusText(int32_t line, int32_t lineCount, int32_t caret)
{
    return QStringLiteral("Il cursore si trova a riga: ") + QString::number(line + 1) +
           QStringLiteral(" di ") + QString::number(lineCount) + QStringLiteral(" righe") +
           QStringLiteral(" e su car ") + QString::number(caret + 1);
}

QString readingStatusText(int32_t firstLine, int32_t lastLine, int32_t lineCount)
{
    // lastLine is printed as passed, without the 1 added to firstLine: firstLine 4 and lastLine 7
    // read "da riga 5 a riga7".
    return QStringLiteral(" Lettura da riga ") + QString::number(firstLine + 1) +
           QStringLiteral(" a riga") + QString::number(lastLine) + QStringLiteral(" di ") +
           QString::number(lineCount) + QStringLiteral(" righe");
}

QString editorCaption(int32_t textLength, const QString &docPath)
{
    return numberWithSign(textLength) + QStringLiteral("  L=") + docPath;
}

QString editorCaption(int32_t textLength, const AppState &state)
{
    QString caption = editorCaption(textLength, state.document.path);
    if (state.document.ebook && !state.document.ebook->title.isEmpty())
        caption += QStringLiteral(" - ") + state.document.ebook->title;
    return caption;
}
