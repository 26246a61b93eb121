#pragma once

// What the files of RichTextBox share and no one else uses.

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <cstdint>
#include <optional>

class QTextCursor;
class QTextDocument;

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

// Walks the paragraphs of a document along increasing positions of its Text (see richtextbox.h),
// each step from one paragraph to the next costing the same however long the document is.
class BlockWalker {
public:
    explicit BlockWalker(const QTextDocument &document);
    // The document position of Text position pos (clamped at 0; a position between the CR and
    // the LF of a line end is that of the CR), which is not before the one asked last.
    int docPos(int32_t pos);
    // The paragraph of the position asked last, its number, and where its text starts and ends
    // (the end is its paragraph break).
    const QTextBlock &block() const { return m_block; }
    int number() const { return m_number; }
    int start() const { return m_start; }
    int textEnd() const { return m_start + m_length - 1; }

private:
    QTextBlock m_block;
    int m_blocks = 0;
    int m_number = 0;
    int m_start = 0;
    int m_length = 0;
};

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
