#pragma once

#include "editing/editprogress.h"

#include <QString>
#include <cstdint>
#include <optional>

// The space, case, verse and accent items of the Edit menu as plain functions. Like those of
// lineends.h, each takes the working text as the Edit frame makes it (one space appended), adds
// what the item appends and returns the new working text, before the frame's trailing-space
// trim, exactly as the item's loop would leave it.

// Item 4: every run of spaces (code 32) becomes one space.
QString collapseSpaces(const QString &work, EditProgress &progress);

// Item 5: count spaces inserted after every LF; a negative count inserts nothing. Nothing when
// the result would be too long for the editor to hold.
std::optional<QString> indentLines(const QString &work, int64_t count, EditProgress &progress);

// Item 6: the spaces that follow every LF are removed.
QString unindentLines(const QString &work, EditProgress &progress);

// Items 9 and 10: the whole text in upper or lower case, accented letters included.
QString upperCaseAll(const QString &work);
QString lowerCaseAll(const QString &work);

// Item 11: after every LF the first character at or above code 65 ('A') is put in upper case;
// the search for the next LF goes on after it.
QString capitaliseLines(const QString &work, EditProgress &progress);

// Item 12: the count of every every-th line (the first line is line 1, never numbered) is written
// at the start of that line over as many spaces. Nothing when such a line does not start with
// enough spaces: the caller shows kVerseSpacesMessage and leaves the text as it was. every is
// not 0; a negative value counts as its opposite.
std::optional<QString> numberVerses(const QString &work, int64_t every, EditProgress &progress);
// Shown when item 5's answer would make the text longer than the editor can hold.
inline const QString kIndentTooLongMessage =
    QStringLiteral("Troppi spazi: il testo supererebbe la lunghezza massima che l'editor può "
                   "contenere. Indica un numero più piccolo.");
inline const QString kVerseSpacesMessage =
    QStringLiteral("Bisogna prima inserire un congruo numero di spazi ad inizio verso");

// Item 13: the letters of the DOS code pages read as Windows-1252 (em dash, ellipsis, code
// 141, S caron, bullet, low quotation mark) become ù, à, ì, è, ò, é.
QString convertDosAccents(const QString &work, EditProgress &progress);
