#pragma once

class Form1;
class Form2;

// The editor's book commands: the "Libro" menu and Set > "Libro".
void buildBookMenus(Form1 &form);

// "Libro" items by index: 0 "Apri" (the current layout), 1 "Refresh" (a fresh automatic layout),
// 2 "Impaginazione manuale", 3 "Campione". Copies the editor's text into WorkText and the index
// into the book window, and brings the book window up maximized; its activation does the rest.
void BookCommand(Form1 &form, int index);
// "Apri Libro" of the "Elementi" frame: the book as "Apri" opens it.
void OpenBook(Form1 &form);
// Set > "Libro" > "Carattere" and "Righe per pagina".
void ChooseBookFont(Form1 &form);
void AskBookLinesPerPage(Form1 &form);

// The book window, created hidden (and loaded) with the editor's geometry when it does not exist.
Form2 &bookWindow(Form1 &form);
// Closes the book window if it exists (its closing stores the index and moves the caret).
void closeBookWindow(Form1 &form);
