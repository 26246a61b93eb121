/*
 * Implements the scripted dialogs. Each dialog method puts its cancel result into the output
 * first, then calls take. take records the dialog and pops the front answer only if it holds the
 * type that this dialog expects; otherwise it fails the test, and the cancel result stays in the
 * output.
 */
#include "scriptedhost.h"

#include <QPrinter>
#include <QTest>

template <typename T> bool ScriptedHost::take(const Dialog &dialog, T &out)
{
    m_dialogs.append(dialog);
    // An answer of the wrong type is not consumed and stays at the front of the queue for the next
    // dialog.
    if (m_answers.empty() || !std::holds_alternative<T>(m_answers.front())) {
        const QByteArray what = (QStringLiteral("unexpected dialog ") + dialog.kind +
                                 QStringLiteral(": ") + dialog.prompt)
                                    .toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        return false;
    }
    out = std::get<T>(std::move(m_answers.front()));
    m_answers.pop_front();
    return true;
}

MsgAnswer ScriptedHost::MsgBox(const QString &prompt, MsgButtons buttons, const QString &title)
{
    // The fallback is Ok with only an Ok button, and Cancel otherwise.
    MsgAnswer answer = buttons == MsgButtons::OkOnly ? MsgAnswer::Ok : MsgAnswer::Cancel;
    take({QStringLiteral("MsgBox"), prompt, title, buttons}, answer);
    return answer;
}

QString ScriptedHost::InputBox(const QString &prompt, const QString &title, const QString &)
{
    QString answer;
    take({QStringLiteral("InputBox"), prompt, title}, answer);
    return answer;
}

std::optional<QString> ScriptedHost::ShowOpen(const FileDialog &request)
{
    FileAnswer a;
    take({QStringLiteral("ShowOpen"), request.filter, request.title}, a);
    return a.path;
}

std::optional<QString> ScriptedHost::ShowSave(const FileDialog &request)
{
    FileAnswer a;
    take({QStringLiteral("ShowSave"), request.filter, request.title}, a);
    return a.path;
}

bool ScriptedHost::ShowFont(FontChoice &choice)
{
    FontAnswer a;
    if (!take({QStringLiteral("ShowFont"), choice.name, QString()}, a) || !a.font)
        return false;
    choice = *a.font;
    return true;
}

bool ScriptedHost::ShowColor(int32_t &color)
{
    ColorAnswer a;
    if (!take({QStringLiteral("ShowColor"), QString::number(color), QString()}, a) || !a.color)
        return false;
    color = *a.color;
    return true;
}

bool ScriptedHost::ShowBookPrint(const BookPrintRequest &request, BookPrintChoice &choice)
{
    bookPrintRequests.append(request);
    BookPrintAnswer a;
    // The recorded prompt is the range shown and the last page: shownFirst 3, shownLast 5 and
    // lastPage 12 give "3-5 di 12".
    const QString pages = QStringLiteral("%1-%2 di %3")
                              .arg(request.shownFirst)
                              .arg(request.shownLast)
                              .arg(request.lastPage);
    if (!take({QStringLiteral("ShowBookPrint"), pages, request.title}, a) || !a.choice)
        return false;
    choice = *a.choice;
    return true;
}

bool ScriptedHost::ShowPrint(QPrinter &printer)
{
    PrinterAnswer a;
    if (!take({QStringLiteral("ShowPrint"), printer.docName(), QString()}, a) || !a.pdfPath)
        return false;
    // Printing then goes into a PDF at the queued path instead of to a device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*a.pdfPath);
    return true;
}
