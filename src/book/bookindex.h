#pragma once

#include "state/booklimits.h"

#include <QString>
#include <QStringList>

class BookView;
struct AppState;

// The book's index: entries "Pag. 012 - text" tied to the page where the text stands, listed by
// page or alphabetically, added from the page boxes' selections or by scans of the text, and
// followed back to their pages.

// The "Indice" menu's commands but the scans (which are searches of the text).
void ShowIndexAlphabetically(BookView &book);
// The selections of both page boxes added as entries; then the index by page is shown.
void AddSelectionsToIndex(BookView &book);
void CorrectIndexEntry(BookView &book);
void RemoveIndexEntries(BookView &book);

// Copies the index list into book.indexItem from cell 1 up; the cells after it are emptied.
void StoreIndex(BookView &book);
// The index as book.indexItem stores it: cells 1, 2, ... up to the first empty one.
QStringList storedIndex(const AppState &state);

// The order of the index by page: by the page each entry leads to (entryPage), entries of one
// page as the alphabetical list orders them. A sorted list box alone would put "Pag. 1006" before
// "Pag. 279".
bool indexBefore(const QString &a, const QString &b);
// The order of the alphabetical list: as a sorted list box orders text, case ignored first.
bool alphabeticalBefore(const QString &a, const QString &b);

// "Pag. " + the page with at least three digits + " - " + text.
QString indexEntry(int page, const QString &text);
// The entry of a selection on page: every CR and LF a blank, blanks at either end removed.
QString selectionEntry(int page, const QString &selected);
// The text of the line entry for a hit at hitStart (0-based) in pageText: from the hit up to the
// first line feed from skip characters after it (the page's end when there is none: a page shows
// no line end after its last line), cut before a CR or LF, and to 35 characters and " ..." when
// longer than 40 (lengths in UTF-16 units; a character outside the Basic Multilingual Plane that
// the cut would split goes whole).
QString lineEntryText(const QString &pageText, int hitStart, int skip);
// The alphabetical form of an entry: its text after the 11th character, two blanks, and its
// first 9 characters.
QString alphabeticalForm(const QString &entry);

// Where an entry leads: its page and the text to select on it ("" selects nothing).
struct IndexJump {
    int page = 0;
    QString text;
};
IndexJump entryJump(const QString &entry);             // an entry of the list by page
IndexJump alphabeticalJump(const QString &alphabetic); // an entry of the alphabetical list
// The page an entry of the list by page leads to: the number its 5 characters from the 5th
// (1-based) start with, rounded; 0 for an entry that holds none there (free text after a
// correction).
int entryPage(const QString &entry);
// Shows the jump's page on the left and selects the first occurrence of its text there; a page
// beyond the book shows the book's last pages.
void JumpToIndexEntry(BookView &book, const IndexJump &jump);

// Adds entry to the index list, or says once (when *refused is false) that the index is full.
// False when it was refused.
bool addIndexEntry(BookView &book, const QString &entry, bool *refused = nullptr);
