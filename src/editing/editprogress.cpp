/*
 * Implements the throttled reporting of EditProgress and the trimming of spaces from working
 * texts.
 */
#include "editing/editprogress.h"

#include "state/numbertext.h"

#include <algorithm>

namespace {
// About a hundred steps over the text, and never a step for every character.
constexpr qsizetype kMinStep = 4096;
} // namespace

void EditProgress::restart()
{
    // Setting m_next to 0 makes the next hit report. The display gets value 0 with maximum -1, so
    // its maximum is kept.
    m_next = 0;
    if (m_display)
        m_display(-1, 0);
}

void EditProgress::show(qsizetype pos, qsizetype length)
{
    // The next report comes at least 4096 positions later, or a hundredth of the length for texts
    // over 409600 characters: every 10000 for a million. m_next moves on even without a display.
    m_next = pos + std::max(kMinStep, length / 100);
    if (!m_display)
        return;
    const auto maximum = static_cast<int32_t>(roundHalfEven(10 + static_cast<double>(length) / 10));
    const auto value = static_cast<int32_t>(roundHalfEven(static_cast<double>(pos) / 10));
    // The value is capped at the maximum: position 2000 in a 1000-character text would give 200
    // but is shown as 110.
    m_display(maximum, std::min(value, maximum));
}

QString trimTrailingSpaces(QString text)
{
    qsizetype end = text.size();
    // Only code 32 is cut, and a text of nothing but spaces becomes empty.
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

QStringView trimLeadingSpaces(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.mid(start);
}
