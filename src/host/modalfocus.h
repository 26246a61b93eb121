#pragma once

class QWidget;

// A modal box keeps the keyboard while it is open. The window manager may hand the X focus to a
// window the box blocks (the hand-back after the box before it closed, arriving late) and decline
// the box's own request for it; the reader's keys would then go nowhere. On X the box takes the
// focus back itself, as a client may among its own windows; elsewhere this does nothing.
void keepKeyboardWithBox(QWidget &box);
