#pragma once

#include "host/textrange.h"

#include <QString>
#include <QStringView>
#include <vector>

class EditorView;
class HostServices;
struct AppState;

// The editor's "Cerca" menu and its panel "Cerca - Cambia": searching the editor's Text from the
// caret, replacing the hit found or every hit, and colouring every occurrence of a word.

// The items of the "Cerca" menu, in order.
enum class FindItem {
    OpenPanel = 0,   // "Cerca - Cambia"
    FindNext = 1,    // "Segue Cerca"
    ReplaceNext = 2, // "Segua Cambia": as FindNext, and the panel comes back after a hit
    Highlight = 3,   // "Evidenzia"
};
// The panel's buttons, in order.
enum class FindButton { Find = 0, Replace = 1, Next = 2, Close = 3 };

void FindCommand(EditorView &editor, FindItem item);
void FindPanelClick(EditorView &editor, FindButton button);
// The labels "EOL", "LF", "CR" and "FF" (0 to 3): CR LF, LF, CR or form feed appended to the box
// that had the focus last (the replacement box before either had it).
void ControlCharacterClick(EditorView &editor, int index);
QString controlCharacters(int index);

// A search for state.find.searchText that reached the end of the text without a hit asks "Vuoi
// cercare da capo?" (after the phrase and "Fino alla fine non si trova"); true when the answer
// is Yes.
bool askSearchFromStart(HostServices &host, const AppState &state);

// What "Cambia tutti" replaces in text: every occurrence of what, from the first character, left
// to right, each search going on after the hit before (so none overlap). A range never starts or
// ends inside a line end or a surrogate pair: it takes the whole character, as the editor does.
std::vector<TextRange> replaceAllRanges(QStringView text, QStringView what, bool matchCase);
// text with every range of replaceAllRanges replaced by with as the editor holds it
// (RichTextBox::AssignedText); count receives the number of replacements. A text moved in is
// rewritten in place where it can be.
QString replaceAllInText(QString text, QStringView what, const QString &with, bool matchCase,
                         qsizetype &count);
// The message after "Cambia tutti".
QString replacedMessage(const QString &what, const QString &with, qsizetype count);
// Where "Evidenzia" colours: every occurrence of what, case ignored, each search starting one
// character after the previous hit (so overlapping occurrences count).
std::vector<TextRange> highlightRanges(QStringView text, QStringView what);
