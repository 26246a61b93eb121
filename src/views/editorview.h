#pragma once

#include <QString>
#include <cstdint>

struct AppState;
class BookView;
class FindPanelView;
class ReadingView;
class HostServices;
class QColor;
class RichTextBox;

// What the editor's commands need of the editor window. The window implements it; a command
// never reaches for the window's controls, so a test can drive it with a real RichTextBox and a
// view of its own.
class EditorView {
public:
    virtual ~EditorView() = default;

    virtual AppState &state() = 0;
    virtual HostServices &host() = 0;

    // The editor itself.
    virtual RichTextBox &Editor() = 0;
    // A hidden box a command may load and empty again (an RTF file to insert goes through it).
    virtual RichTextBox &ScratchBox() = 0;
    // The find panel's box showing what was last copied ("Copia tutto", the quick menu).
    virtual RichTextBox &ClipboardBox() = 0;

    // The window's caption; UpdateCaption writes the document's (its length and document.path).
    virtual void SetCaption(const QString &caption) = 0;
    virtual void UpdateCaption() = 0;
    // The status line: its text and its background.
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetStatusColor(const QColor &color) = 0;
    // The progress bar over the status line: shown from 0 of maximum, moved, hidden.
    virtual void ShowProgress(int32_t maximum) = 0;
    virtual void SetProgress(int32_t maximum, int32_t value) = 0;
    virtual void HideProgress() = 0;
    // Paints the window now, while a command keeps the event loop waiting.
    virtual void RepaintNow() = 0;

    // Recomputes the layout and writes the status line.
    virtual void LayoutEditor() = 0;
    // The find panel "Cerca - Cambia".
    virtual FindPanelView &FindPanel() = 0;
    // Ends period reading and stops the reading timer: the reading box goes.
    virtual void StopReading() = 0;
    // The reading box, line, buttons and timer of guided reading.
    virtual ReadingView &Reading() = 0;
    // What a click in the editor does, for the mouse button pressed last.
    virtual void EditorClick() = 0;
    // Set > "Testo" and Set > "RTF" offered or not.
    virtual void EnableFormatMenus(bool text, bool rich) = 0;

    // The File menu's recent-file entry: shown naming path, and the path it names.
    virtual void ShowRecentEntry(const QString &path) = 0;
    virtual QString RecentEntry() const = 0;
    // The name the file dialogs propose next, as the last one chosen.
    virtual QString &DialogFileName() = 0;

    // The "Elementi" frame: its title and four lines, shown over the editor.
    struct Elementi {
        QString title;
        QString lines[4];
    };
    virtual void ShowElementi(const Elementi &elementi) = 0;
    // The frame gone: the document it summed up is left.
    virtual void HideElementi() = 0;

    // The library window, shown or brought forward; it does not wait for the user.
    virtual void ShowLibrary() = 0;
    // The book window, created hidden when it does not exist yet.
    virtual BookView &Book() = 0;
    // Closes the editor, which asks about a changed document and shuts the program down.
    virtual void CloseEditor() = 0;
};
