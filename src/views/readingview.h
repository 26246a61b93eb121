#pragma once

#include <QString>
#include <cstdint>

class RichTextBox;

// What guided reading needs of the editor window besides the editor: the reading box and the
// reading line under the editor, the five reading buttons and the reading timer.
class ReadingView {
public:
    virtual ~ReadingView() = default;

    // The box that repeats the passage of period reading, shown in the lower half of the text
    // area or hidden.
    virtual RichTextBox &ReadingBox() = 0;
    virtual void ShowReadingBox(bool shown) = 0;
    // The line that repeats the line being read; hiding it empties it. Formatting it gives it
    // the colour and font, and the height of one line of that font.
    virtual void ShowReadingLine(bool shown) = 0;
    virtual void FormatReadingLine(int32_t color, const QString &font, double points,
                                   bool bold) = 0;
    virtual void SetReadingLine(const QString &text) = 0;
    // Reading buttons 0 to count - 1 shown in front of the status line; 0 hides them all.
    virtual void ShowReadingButtons(int count) = 0;
    virtual bool ReadingButtonsShown() const = 0;

    // The reading timer: its ticks run the next step of timed reading.
    virtual bool TimerEnabled() const = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual int TimerInterval() const = 0; // ms
    virtual void SetTimerInterval(int ms) = 0;
};
