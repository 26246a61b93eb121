#pragma once

// What the files of RichTextBox share and no one else uses.

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <cstdint>
#include <optional>

class QTextBlock;
class QTextCursor;

namespace host::detail {

// The characters QTextCursor::insertText takes for paragraph breaks (U+2029, U+FDD0, U+FDD1).
bool takenForBreak(QChar c);
// Whether c may be a stand-in: only its format tells whether it is one.
bool isStandIn(QChar c);
// The character a stand-in of this format stands for; none when the format is no stand-in's.
std::optional<QChar> stoodFor(const QTextCharFormat &format);
// Inserts text at the cursor as Text is to read it: line ends (CR LF, lone CR or LF) as paragraph
// breaks, the characters taken for breaks as their stand-ins.
void insertPlain(QTextCursor &cursor, const QString &text, QTextCharFormat format);
// out holds the characters of block from document position from on: its stand-ins are turned
// back into the characters they stand for.
void restoreStoodFor(const QTextBlock &block, int from, QString &out);

// Widens the cursor's selection so that neither end falls between the halves of a surrogate pair.
void wholeCharacters(QTextCursor &cursor);

// Colours as the program's properties give them: red + 256 green + 65536 blue.
inline int32_t toColor(const QColor &c)
{
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

inline QColor fromColor(int32_t color)
{
    const auto v = static_cast<uint32_t>(color);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The bytes of RTF source given as a string (see SetTextRTF).
inline QByteArray sourceBytes(const QString &source)
{
    // RTF source is ASCII; a string holding wider characters came from elsewhere as text.
    for (QChar c : source) {
        if (c.unicode() > 0xFF)
            return source.toUtf8();
    }
    return source.toLatin1();
}

} // namespace host::detail
