#pragma once

#include "host/hostservices.h"

#include <QList>
#include <QString>
#include <deque>
#include <variant>

// Host services for tests: each dialog takes the next queued answer and is recorded. A dialog
// that finds no answer queued fails the running test (and is answered as if cancelled).
class ScriptedHost : public HostServices {
public:
    struct Dialog {
        QString kind; // "MsgBox", "InputBox", "ShowOpen", "ShowSave", "ShowFont", "ShowColor",
                      // "ShowBookPrint" (prompt: the request's pages), "ShowPrint"
        QString prompt;
        QString title;
        MsgButtons buttons = MsgButtons::OkOnly;
    };

    // Answers, consumed in order.
    void queueMsgBox(MsgAnswer answer) { m_answers.emplace_back(answer); }
    void queueInputBox(const QString &text) { m_answers.emplace_back(text); }
    void queueFile(const std::optional<QString> &path) { m_answers.emplace_back(FileAnswer{path}); }
    void queueFont(const std::optional<FontChoice> &font)
    {
        m_answers.emplace_back(FontAnswer{font});
    }
    void queueColor(const std::optional<int32_t> &color)
    {
        m_answers.emplace_back(ColorAnswer{color});
    }

    // The book print dialog's answer: a choice, or nothing for cancel.
    void queueBookPrint(const std::optional<BookPrintChoice> &choice)
    {
        m_answers.emplace_back(BookPrintAnswer{choice});
    }
    // The print dialog's answer: the printer prints into the PDF file pdfPath; nothing cancels.
    void queuePrinter(const std::optional<QString> &pdfPath)
    {
        m_answers.emplace_back(PrinterAnswer{pdfPath});
    }

    const QList<Dialog> &dialogs() const { return m_dialogs; }
    QList<BookPrintRequest> bookPrintRequests; // what each book print dialog was asked
    bool allAnswersUsed() const { return m_answers.empty(); }

    QString configDir;
    QString currentDir = QStringLiteral("/tmp");
    QString commandLine;
    double screenWidth = 1024 * 15.0;
    double screenHeight = 768 * 15.0;
    QString clipboard;
    MousePointer pointer = MousePointer::Default;

    MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons, const QString &title) override;
    QString InputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    std::optional<QString> ShowOpen(const FileDialog &request) override;
    std::optional<QString> ShowSave(const FileDialog &request) override;
    bool ShowFont(FontChoice &choice) override;
    bool ShowColor(int32_t &color) override;
    bool ShowBookPrint(const BookPrintRequest &request, BookPrintChoice &choice) override;
    bool ShowPrint(QPrinter &printer) override;
    void ClipboardClear() override { clipboard.clear(); }
    void ClipboardSetText(const QString &text) override { clipboard = text; }
    QString ClipboardGetText() override { return clipboard; }
    void SetMousePointer(MousePointer p) override { pointer = p; }
    QString ConfigDir() override { return configDir; }
    QString CurrentDir() override { return currentDir; }
    QString CommandLine() override { return commandLine; }
    double ScreenWidth() override { return screenWidth; }
    double ScreenHeight() override { return screenHeight; }

private:
    struct FileAnswer {
        std::optional<QString> path;
    };
    struct FontAnswer {
        std::optional<FontChoice> font;
    };
    struct ColorAnswer {
        std::optional<int32_t> color;
    };
    struct BookPrintAnswer {
        std::optional<BookPrintChoice> choice;
    };
    struct PrinterAnswer {
        std::optional<QString> pdfPath;
    };
    using Answer = std::variant<MsgAnswer, QString, FileAnswer, FontAnswer, ColorAnswer,
                                BookPrintAnswer, PrinterAnswer>;

    // Records the dialog and takes the next answer into out if it is of type T; otherwise the
    // test fails and out keeps the cancel answer it holds.
    template <typename T> bool take(const Dialog &dialog, T &out);

    std::deque<Answer> m_answers;
    QList<Dialog> m_dialogs;
};
