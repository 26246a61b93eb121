#pragma once

#include "editing/edititems.h"

#include <cstdint>

class EditorView;

// The Edit menu's handler and the frame every item runs in. Positions are 0-based positions in
// the editor's Text.

// Runs an item of the Edit menu on the editor: on the selection, or, once the user agrees, on the
// whole text. A message box or an input box may be shown through the host.
void EditCommand(EditorView &editor, EditItem item);

// The frame's steps, in the order the items use them.
// Fills editor.workText from the selection (editor.useSelection 1) or the whole text and appends
// one space; false when the selection is empty.
bool TakeWorkText(EditorView &editor);
// Hourglass pointer and the progress bar shown over the status line.
void StartProgress(EditorView &editor);
// Writes editor.workText, without its trailing spaces, over the selection or the whole text, and
// empties it.
void PutBackWorkText(EditorView &editor);
// editor.useSelection back to 0, the default pointer, the progress bar hidden and the caret back at
// savedPos with nothing selected.
void FinishEditCommand(EditorView &editor, int32_t savedPos);

// A left click in the editor while the end-of-line-by-click mode is on: mode 1 puts a line end
// at the caret, mode 2 removes the one next to it.
void ApplyEolClick(EditorView &editor);
