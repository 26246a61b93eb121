#pragma once

#include <cstdint>

class RichTextBox;

// Puts the editor's caret at pos (0-based, in the editor's Text), empties the selection and
// scrolls the caret into view. pos is clamped first, and the clamped value is written back:
// 0 or less becomes 0; beyond length - 3 it becomes length - 2, the end of the last line of a
// text that ends with a line end.
void ShowCaretAt(RichTextBox &rtb, int32_t &pos);
