#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

// Progress of a long Edit transformation. The loops report every hit; the display is told only
// when the value has moved on by a visible step, so reporting costs nothing on a big text.
//
// Positions are 1-based positions in the working text, as the Edit items count them; the
// display's maximum is 10 + length / 10 and its value position / 10 (rounded half to even).
class EditProgress {
public:
    // Told the new maximum and value; a maximum of -1 leaves the maximum as it is.
    using Display = std::function<void(int32_t maximum, int32_t value)>;

    EditProgress() = default;
    explicit EditProgress(Display display) : m_display(std::move(display)) {}

    // A hit at 1-based position pos of a working text now length characters long.
    void hit(qsizetype pos, qsizetype length)
    {
        if (m_display && pos >= m_next)
            show(pos, length);
    }
    // The value back to 0, as at the start of a pass.
    void restart();
    // Tells the display maximum and value as they are, whatever the step.
    void show(qsizetype pos, qsizetype length);

private:
    Display m_display;
    qsizetype m_next = 0;
};

// The working text without the spaces (code 32 only) that end it; a text handed over (moved)
// is cut in place, without a copy.
QString trimTrailingSpaces(QString text);
// The text without the spaces (code 32 only) that start it.
QStringView trimLeadingSpaces(QStringView text);
