#pragma once

#include <QString>

class EditorView;
class BookView;
struct AppState;
class HostServices;

// The items of the editor's "Libro" menu, numbered as the menu lists them.
enum class BookItem {
    Open = 0,         // "Apri": the current layout
    Refresh = 1,      // a fresh automatic layout
    ManualPaging = 2, // "Impaginazione manuale"
    Sample = 3,       // "Campione"
};

// Copies the editor's text into editor.workText and the index into the book window, and brings the
// book window up maximized; its activation does the rest.
void BookCommand(EditorView &editor, BookItem item);
// Set > "Libro" > "Carattere".
void ChooseBookFont(EditorView &editor);

// Asks "Righe per pagina" with the current value as the default: the number the answer starts
// with. takeLinesPerPage keeps it when it rounds to a number of lines the book can hold.
double askLinesPerPage(HostServices &host, const AppState &state);
void takeLinesPerPage(AppState &state, double answer);
// Set > "Libro" > "Righe per pagina": the book is laid out afresh next time it opens.
void AskBookLinesPerPage(EditorView &editor);
