#pragma once

#include "host/hostservices.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;

// The host services of the running program: Qt dialogs in Italian, the system clipboard.
class QtHostServices : public HostServices {
public:
    explicit QtHostServices(QStringList arguments);

    // Dialogs belong to the program's active window (the book's questions to the book); this one
    // (the editor) is their owner when no window of the program is active.
    void setDialogParent(QWidget *parent) { m_parent = parent; }

    MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons, const QString &title) override;
    QString InputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    std::optional<QString> ShowOpen(const FileDialog &request) override;
    std::optional<QString> ShowSave(const FileDialog &request) override;
    bool ShowFont(FontChoice &choice) override;
    bool ShowColor(int32_t &color) override;
    bool ShowBookPrint(const BookPrintRequest &request, BookPrintChoice &choice) override;
    bool ShowPrint(QPrinter &printer) override;
    void ClipboardClear() override;
    void ClipboardSetText(const QString &text) override;
    QString ClipboardGetText() override;
    void SetMousePointer(MousePointer pointer) override;
    QString ConfigDir() override;
    QString CurrentDir() override;
    QString CommandLine() override;
    double ScreenWidth() override;
    double ScreenHeight() override;

private:
    // The window a dialog belongs to, or none while no window of the program is shown (the
    // dialog then stands in the middle of the screen).
    QWidget *dialogParent();

    QStringList m_arguments;
    QWidget *m_parent = nullptr;
    // The owner of the last dialog: right after a dialog closes, the window system may not have
    // given the focus back to the window that asked, and its next question belongs to it too.
    QPointer<QWidget> m_lastOwner;
    MousePointer m_pointer = MousePointer::Default;
};

// The window with the frame the window manager gave it, as the window system tells it now: the
// widget's own copy is refreshed only by a move event, and a window manager may place or frame a
// window without one reaching it.
QRect frameOnScreen(const QWidget &window);

// Gives dialog the request's filters ("Caption(*.a)|*.a;*.b|...": each caption is shown as it is,
// and selects the files its patterns match) and its proposed file name.
void prepareFileDialog(QFileDialog &dialog, const HostServices::FileDialog &request);
