/*
 * Gathers font- and colour-table entries while the reader meets their parts. A FontEntry holds a
 * font's number, code page and name between its \fN and its end; it decodes name bytes only when a
 * character or the end of the entry arrives, so they use the entry's final code page. A ColorEntry
 * keeps clamped components until take() returns the colour and resets the entry.
 */
#include "rtftables.h"

#include <algorithm>

namespace rtf::detail {

void FontEntry::open(int number, std::size_t groupDepth)
{
    m_number = number;
    m_groupDepth = groupDepth;
    m_codePage = 0;
    m_codePageGiven = false;
}

void FontEntry::setCharset(int charset)
{
    // A code page from \cpg wins over \fcharset whichever comes first.
    if (!m_codePageGiven)
        m_codePage = codePageForCharset(charset);
}

void FontEntry::setCodePage(int codePage)
{
    // A zero or negative \cpg is ignored.
    if (codePage <= 0)
        return;
    m_codePage = codePage;
    m_codePageGiven = true;
}

void FontEntry::decodeName(CodePageDecoder &decoder, int ansiCodePage)
{
    // An entry with code page 0 decodes its name in the document's code page.
    const int codePage = m_codePage ? m_codePage : ansiCodePage;
    decoder.decode(codePage, m_nameBytes.constData(), std::size_t(m_nameBytes.size()), m_name);
    m_nameBytes.clear();
}

void FontEntry::appendCharacter(char16_t u, CodePageDecoder &decoder, int ansiCodePage)
{
    decodeName(decoder, ansiCodePage);
    m_name.append(QChar(u));
}

std::optional<FontEntry::Font> FontEntry::take(CodePageDecoder &decoder, int ansiCodePage)
{
    std::optional<Font> font;
    // INT_MIN means no entry is open, so take returns nothing.
    if (m_number != INT_MIN) {
        decodeName(decoder, ansiCodePage);
        font = Font{m_number, m_name.trimmed(), m_codePage};
    }
    m_number = INT_MIN;
    m_groupDepth = 0;
    m_name.clear();
    m_nameBytes.clear();
    return font;
}

void ColorEntry::setRed(int value)
{
    m_red = std::clamp(value, 0, 255);
    m_given = true;
}

void ColorEntry::setGreen(int value)
{
    m_green = std::clamp(value, 0, 255);
    m_given = true;
}

void ColorEntry::setBlue(int value)
{
    m_blue = std::clamp(value, 0, 255);
    m_given = true;
}

QColor ColorEntry::take()
{
    // With no component given, the result is an invalid QColor.
    const QColor color = m_given ? QColor(m_red, m_green, m_blue) : QColor();
    *this = ColorEntry{};
    return color;
}

} // namespace rtf::detail
