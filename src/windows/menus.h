#pragma once

#include <QList>

class EditorView;
class QAction;
class QMenu;

// The editor's menus filled with their items, each calling its command on editor with the item's
// number.

// The File menu's items up to "Fine", put before the action before (the recent-file entry's
// separator). Returns them in the order of their numbers.
QList<QAction *> buildFileMenu(QMenu &menu, QAction *before, EditorView &editor);
// File > "Recenti", put before the action before: the recent documents that still exist, the most
// recent first, each opened as the recent-file entry opens its own, and "Svuota elenco". It is
// filled afresh whenever the File menu opens, and offered only while it lists a document.
QMenu *buildRecentMenu(QMenu &file, QAction *before, EditorView &editor);
// The Edit menu's eighteen items in order; one is a separator, "Appone FF" has F2.
void buildEditMenu(QMenu &menu, EditorView &editor);
// The "Cerca" menu's four items in order (Ctrl+F, F3, F4, Ctrl+E).
QList<QAction *> buildFindMenu(QMenu &menu, EditorView &editor);
// The "Leggi" menu's four items in order, numbered from 1.
QList<QAction *> buildReadMenu(QMenu &menu, EditorView &editor);
// Set > "Testo" (the plain text's font and colours) and Set > "RTF" (formatting).
void buildLookMenus(QMenu &text, QMenu &rtf, EditorView &editor);
// The "Libro" menu (book) and Set > "Libro" (bookSettings).
void buildBookMenus(QMenu &book, QMenu &bookSettings, EditorView &editor);
