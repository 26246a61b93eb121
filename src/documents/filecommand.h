#pragma once

#include <QString>

class EditorView;

// The items of the editor's File menu, numbered as the menu lists them.
enum class FileItem {
    Open = 0,          // "Apri ..."
    Save = 1,          // "Salva"
    SaveAs = 2,        // "Salva con nome ..."
    SaveSelection = 3, // "Salva sel. con nome ..."
    SaveAsRtf = 4,     // "Salva come RTF"
    NewText = 5,       // "Nuovo testo"
    NewRtf = 6,        // "Nuovo RTF"
    OpenLibrary = 7,   // "Apri Biblioteca"
    CopySelection = 8, // "Copia sel. in appunti"
    CopyAll = 9,       // "Copia tutto  in appunti"
    Paste = 10,        // "Importa da appunti"
    InsertFile = 11,   // "Inserisci file"
    Separator = 12,
    Quit = 13, // "Fine"
    RecentSeparator = 14,
    Recent = 15,      // the recent-file entry
    OpenCurrent = 55, // opens document.path without a dialog
};

// The File menu's command. A command has one failure path: a cancelled dialog ends it silently;
// any other failure shows "Il file <DocPath> non è un file valido di testo" and captions the
// window "<DocPath> File non valido".
void FileCommand(EditorView &editor, FileItem item);

// Opens path as "Apri ..." opens the file chosen in its dialog (a file dropped on the editor):
// first the question about the current document's changes, then the same steps.
void openDocumentFile(EditorView &editor, const QString &path);
// Opens a document of the "Recenti" list as the recent-file entry opens the one it names: first
// the question about the current document's changes; then the entry names path.
void openRecentDocument(EditorView &editor, const QString &path);

// The editor received the focus: a file picked in the library window is opened now.
void takeLibraryChoice(EditorView &editor);

// Before the current document is left: when it was changed since it was opened, created or
// saved, asks whether to save it. False when the user cancels (or cancels the save).
bool confirmLeaveDocument(EditorView &editor);

inline const QString kFileFilter =
    QStringLiteral("Tutti i testi(*.txt-*.rtf)|*.txt;*.rtf|Testi TXT(*.txt)|*.txt|Testi "
                   "RTF(*.rtf)|*.rtf|Tutti(*.*)|*.*");
// The filter of the dialogs that open a file, which may be an e-book (never saved to).
inline const QString kOpenFileFilter = QStringLiteral(
    "Tutti i testi(*.txt-*.rtf-*.epub)|*.txt;*.rtf;*.epub|Testi TXT(*.txt)|*.txt|Testi "
    "RTF(*.rtf)|*.rtf|Libri EPUB(*.epub)|*.epub|Tutti(*.*)|*.*");

// The name and the prompt text of a new, empty editor.
inline constexpr const char *kNewTextPrompt = "Immettere qui il testo da creare";
inline constexpr const char *kNewTextName = "Nuovo testo.txt";
