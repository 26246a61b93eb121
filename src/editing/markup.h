#pragma once

#include "editing/editprogress.h"
#include "host/textrange.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class RichTextBox;

// Item 1 of the Edit menu: mark-up tags (from a '<' to the next '>') removed from the editor's
// text, and with Transform the text from a tag starting "<B", "<U" or "<I" (in any case) to the
// next "</" made bold, underlined or italic.
//
// The item is worked out on the text first and then applied to the control in one batch, so the
// rest of a rich document keeps its formatting and a book with many tags costs one pass.

enum MarkKind { MarkBold = 0, MarkUnderline = 1, MarkItalic = 2 };

struct MarkupPlan {
    QString text; // the Text afterwards
    // The tags, as ranges of the Text before, in increasing order.
    std::vector<TextRange> removed;
    // By MarkKind, ranges of the Text afterwards, increasing and apart from one another.
    std::array<std::vector<TextRange>, 3> formatted;
};

// The tags of text whose '<' stands from start up to endPos (0-based; a '<' at endPos counts).
// endPos does not move back as tags go, so the tags just after it that fit in the deleted length
// are reached too. A tag that follows another one directly goes in the same run.
MarkupPlan planMarkup(const QString &text, int32_t start, int32_t endPos, bool transform,
                      EditProgress &progress);

// Applies a plan made on rtb's Text: the tags deleted and the ranges formatted in place, as one
// undo step. The caret is left where the edits leave it.
void applyMarkupPlan(RichTextBox &rtb, const MarkupPlan &plan);
