#pragma once

#include "state/appstate.h"

#include <QString>
#include <cstdint>
#include <optional>

class RichTextBox;

// The 0-based range of page p in the editor's text, both ends included: from the cell before it
// plus 1 (0 for page 1 and below) to its own cell. Nothing when the page does not exist (its cell
// holds 0, or p lies outside the table).
struct PageRange {
    int32_t start = 0;
    int32_t last = 0;
};
std::optional<PageRange> pageRange(const AppState &state, int page);

// A page as the plain way shows it: the characters from start to last (fewer at the end of the
// text), without the line feeds, carriage returns, form feeds and spaces at either edge.
// trimmedAtStart counts those removed from the start.
struct PlainPage {
    QString text;
    int16_t trimmedAtStart = 0;
};
PlainPage plainPageText(const QString &text, int32_t start, int32_t last);

// Gives box the book font at its caret, for the text assigned next.
void giveBookFont(RichTextBox &box, const AppState &state);
