#pragma once

#include <QString>

class EditorView;

// The quick menu a right click opens over the editor: five actions on the selection.
enum class QuickItem { Copy = 0, Cut = 1, Paste = 2, Delete = 3, Search = 4 };

// The item's caption, padded with blanks so that the items stand one under the other; the
// search item's caption before it names a text.
QString quickMenuCaption(QuickItem item);
// The search item's caption naming text: "Cerca " and the text, cut to its first 22 characters
// and ".." when longer than 25.
QString quickSearchCaption(const QString &text);
// What the search item names: the selection, or find.searchText when nothing is selected.
QString quickSearchText(EditorView &editor);
// Copy, cut, paste, delete, or search the selection (or find.searchText) from two characters after
// the selection's start. What is copied is also shown in the find panel's copy box.
void QuickMenuAction(EditorView &editor, QuickItem item);
