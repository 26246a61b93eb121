#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The Edit items written as their descriptions give them: a loop that searches, changes the
// working text and searches again, with 1-based positions and string functions that count from 1.
// Slow on a book, and kept only to check the fast functions against.
//
// Each takes the working text as the Edit frame makes it (one space appended) and returns it as
// the item leaves it, before the frame removes the trailing spaces.
namespace slow {

QString removeLineEnds(QString w);                             // item 0
QString removeLineBreaks(QString w);                           // item 2
QString breakLinesAfter(QString w, const QString &f);          // item 3
QString collapseSpaces(QString w);                             // item 4
QString indentLines(QString w, int64_t n);                     // item 5
QString unindentLines(QString w);                              // item 6
QString doubleLineEnds(QString w);                             // item 7
QString collapseLineEnds(QString w);                           // item 8
QString capitaliseLines(QString w);                            // item 11
std::optional<QString> numberVerses(QString w, int64_t every); // item 12
QString convertDosAccents(QString w);                          // item 13

// Item 1 on a text whose characters carry format bits (1 bold, 2 underline, 4 italic), as the
// control would do it: Find, the caret put at the tag, the tag deleted, the stretch formatted.
// A tag that follows another one is handled in the same run.
struct MarkedText {
    QString text;
    std::vector<uint8_t> bits; // one per character of text
};
void markup(MarkedText &t, int32_t start, int32_t endPos, bool transform);

} // namespace slow
