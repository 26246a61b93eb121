#pragma once

// The entries of the font and colour tables, gathered while the reader meets their parts.

#include "rtfcodepage.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <climits>
#include <cstddef>
#include <optional>

namespace rtf::detail {

// The entry of the font table being read: \fN opens it, \fcharsetN or \cpgN gives its code page,
// and its text up to ';' is its name. A font written as a group of its own may end with the group.
class FontEntry {
public:
    struct Font {
        int number = 0;
        QString name;     // blanks around it trimmed
        int codePage = 0; // 0: the document's
    };

    // \fN; groupDepth is the depth of the group it stands in. Any entry before it was taken.
    void open(int number, std::size_t groupDepth);
    // The table starts: what comes before its first \fN belongs to no font.
    void closeWithoutFont() { m_number = INT_MIN; }
    // A group of stackSize groups (counting itself) closes: whether that ends the entry.
    bool endsWithGroup(std::size_t stackSize) const { return stackSize <= m_groupDepth; }
    void setCharset(int charset); // leaves a code page \cpg gave alone
    void setCodePage(int codePage);
    void appendByte(char b) { m_nameBytes.append(b); }
    // A character of the name; the bytes before it are decoded first, in the entry's code page
    // (ansiCodePage, the document's, when it gave none).
    void appendCharacter(char16_t u, CodePageDecoder &decoder, int ansiCodePage);
    // Ends the entry: its font, when one was open. The code page stays until the next \fN.
    std::optional<Font> take(CodePageDecoder &decoder, int ansiCodePage);

private:
    void decodeName(CodePageDecoder &decoder, int ansiCodePage);

    int m_number = INT_MIN;
    std::size_t m_groupDepth = 0;
    int m_codePage = 0;
    bool m_codePageGiven = false;
    QByteArray m_nameBytes;
    QString m_name;
};

// The entry of the colour table being read: \redN, \greenN and \blueN (0 to 255), up to ';'.
class ColorEntry {
public:
    void setRed(int value);
    void setGreen(int value);
    void setBlue(int value);
    // Ends the entry: its colour, or no valid colour (the text's own) when it gave no component.
    QColor take();

private:
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_given = false;
};

} // namespace rtf::detail
