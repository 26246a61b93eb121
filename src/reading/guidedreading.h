#pragma once

class EditorView;

// Guided reading of the editor's text: a passage at a time, by period (a block of at least 200
// characters running on to the next line end, repeated in the reading box) or by display line
// (repeated in the reading line), the next one on command or on the reading timer.
//
// Positions are counted as in the editor's Text, where a line end is two characters; a passage
// may start or end between the CR and the LF of a line end, and is shown in the editor as near
// to that as its selection can stand.

// The items of the "Leggi" menu, by their numbers.
enum class ReadItem { ByPeriod = 1, ByLine = 2, Timed = 3, Stop = 4 };
// The reading buttons, by their numbers: Stop is rightmost.
enum class ReadButton { Stop = 0, Next = 1, Pause = 2, Faster = 3, Slower = 4 };

void ReadCommand(EditorView &editor, ReadItem item);
void ReadingButtonClick(EditorView &editor, ReadButton button);
// A key pressed in the editor: the down arrow advances the reading while its buttons show.
void ReadingKeyDown(EditorView &editor, int keyCode);
// A tick of the reading timer. A tick that comes while a step runs (or while the end of the
// reading is being announced) is dropped.
void ReadingTimerTick(EditorView &editor);

void ReadNextPeriod(EditorView &editor);
void ReadNextLine(EditorView &editor);
