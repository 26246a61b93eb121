#pragma once

#include <QString>

class Form1;

// The File menu of the editor: one command for all its items, by index.
//   0 "Apri ...", 1 "Salva", 2 "Salva con nome ...", 3 "Salva sel. con nome ...",
//   4 "Salva come RTF", 5 "Nuovo testo", 6 "Nuovo RTF", 7 "Apri Biblioteca",
//   8 "Copia sel. in appunti", 9 "Copia tutto  in appunti", 10 "Importa da appunti",
//   11 "Inserisci file", 13 "Fine", 15 the recent-file entry, and 55, which opens DocPath
//   without a dialog (OpenCurrent).
// A command has one failure path: a cancelled dialog ends it silently; any other failure shows
// "Il file <DocPath> non è un file valido di testo" and captions the window
// "<DocPath> File non valido".
void FileCommand(Form1 &form, int index);

inline constexpr int kOpenCurrent = 55;

// Adds the File menu's items 0 to 13 to the editor's File menu, above the recent-file entry.
void buildFileMenu(Form1 &form);

// Fills the "Elementi" frame with its labels and buttons.
void buildElementiFrame(Form1 &form);

// The editor received the focus: a file picked in the library window is opened now.
void takeLibraryChoice(Form1 &form);

// Before the current document is left: when it was changed since it was opened, created or
// saved, asks whether to save it. False when the user cancels (or cancels the save).
bool confirmLeaveDocument(Form1 &form);

inline const QString kFileFilter = QStringLiteral(
    "Tutti i testi(*.txt-*.rtf)|*.txt;*.rtf|Testi TXT(*.txt)|*.txt|Testi RTF(*.rtf)|*.rtf|Tutti(*.*)|*.*");
