#pragma once

// The document side of the RTF reader: text, breaks and pictures in the formatting the
// parser is in when it meets them become runs, paragraphs and images at a QTextCursor.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

namespace rtf::detail {

constexpr int kDefaultHalfPoints = 24; // \fs24: 12 pt, when a file gives no size

struct CharProps {
    int font = -1; // font number in the table; -1: the \deff font
    int halfPoints = kDefaultHalfPoints;
    int fore = 0; // colour table index; 0: automatic
    int back = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharProps &) const = default;
};

size_t qHash(const CharProps &p, size_t seed = 0);

struct ParaProps {
    Qt::Alignment align = Qt::AlignLeft;
    bool alignGiven = false; // false: the paragraph keeps the alignment of the cursor's block
};

struct Picture {
    enum Kind { None, Png, Jpeg, Other } kind = None;
    QByteArray data;
    int picW = 0, picH = 0;   // \picw, \pich: pixels for PNG and JPEG
    int goalW = 0, goalH = 0; // \picwgoal, \pichgoal: twips; 0 when not given
    int scaleX = 100, scaleY = 100;
};

// What a character of the source's text becomes in the document (surrogates aside).
enum class CharUse { Text, Dropped, ParagraphEnd };
// NUL, CR and LF (line ends in the source are not text: paragraphs come from \par) and the
// document's own marks for objects and frames are dropped; U+2028 and U+2029 end the paragraph.
CharUse charUse(char16_t u);

class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextCursor &cursor);

    // The font and colour tables as the file defines them; runs name fonts and colours by
    // their numbers there. A font number with no name falls back to the \deff font, and
    // that to Times New Roman.
    void setFontName(int number, const QString &name);
    void setDefaultFont(int number);
    void clearColors();
    void addColor(const QColor &color); // invalid: "automatic"

    // One character of text. Characters the document keeps for its own use (object and
    // frame marks), NUL, CR and LF are dropped; U+2028 and U+2029 end the paragraph; the
    // halves of a surrogate pair are joined, and a half without its partner becomes U+FFFD.
    void appendCharacter(char16_t u, const CharProps &chars, const ParaProps &para);
    // Printable ASCII, in bulk.
    void appendLatin1(QLatin1StringView text, const CharProps &chars, const ParaProps &para);
    // A PNG or JPEG picture as one object character; other kinds are left out.
    void appendPicture(const Picture &picture, const CharProps &chars, const ParaProps &para);

    void endParagraph(const CharProps &chars, const ParaProps &para); // \par
    // \line: a paragraph break here, though RTF's paragraph goes on.
    void endLine(const CharProps &chars, const ParaProps &para);
    // \sect, \column: end the paragraph unless nothing was written in it yet.
    void endSection(const CharProps &chars, const ParaProps &para);
    // \cell: a tab, written only when the row goes on, so rows do not end with a tab.
    void endCell(const CharProps &chars, const ParaProps &para);
    void endRow(const CharProps &chars, const ParaProps &para);
    // An alignment word in the text: the last paragraph keeps it even if its group closes.
    void noteAlignment(const ParaProps &para);

    // Writes what is pending and gives the last paragraph its alignment (unless it joins text
    // that was there).
    void finish();

private:
    Qt::Alignment alignmentOf(const ParaProps &para) const;
    void startRun(const CharProps &chars, const ParaProps &para);
    void appendUnits(const char16_t *units, qsizetype count, const CharProps &chars,
                     const ParaProps &para);
    void dropLoneSurrogate(const CharProps &chars, const ParaProps &para);
    void emitPendingCell(const CharProps &chars, const ParaProps &para);
    void flushRun();
    void applyAlignment(Qt::Alignment align);
    const QTextCharFormat &charFormat(const CharProps &props);
    QString fontFamily(int font) const;
    QColor tableColor(int index) const;

    QTextCursor &m_cursor;
    // The paragraph the source goes into already has text before, or after, the cursor: a
    // paragraph of the source that joins that text keeps the paragraph's alignment.
    bool m_textBefore;
    bool m_textAfter;
    bool m_firstParagraph = true;
    QHash<int, QString> m_fontNames;
    int m_defaultFont = 0;
    std::vector<QColor> m_colors;
    QHash<CharProps, QTextCharFormat> m_formats;

    QString m_run;
    CharProps m_runProps;
    char16_t m_highSurrogate = 0;
    bool m_pendingCell = false;
    bool m_paragraphHasContent = false;
    Qt::Alignment m_baseAlignment;
    Qt::Alignment m_lastAlignment;
};

// The text DocumentBuilder's calls make of an empty document, as RichTextBox::Text reads it
// back (every paragraph break a CR LF, a picture U+FFFC), with no document: the same calls, with
// formatting and alignment left out.
class TextBuilder {
public:
    void setFontName(int, const QString &) {}
    void setDefaultFont(int) {}
    void clearColors() {}
    void addColor(const QColor &) {}

    void appendCharacter(char16_t u, const CharProps &, const ParaProps &);
    void appendLatin1(QLatin1StringView text, const CharProps &, const ParaProps &);
    void appendPicture(const Picture &picture, const CharProps &, const ParaProps &);
    void endParagraph(const CharProps &, const ParaProps &);
    void endLine(const CharProps &chars, const ParaProps &para);
    void endSection(const CharProps &chars, const ParaProps &para);
    void endCell(const CharProps &, const ParaProps &);
    void endRow(const CharProps &chars, const ParaProps &para);
    void noteAlignment(const ParaProps &) {}
    void finish();

    void reserve(qsizetype size) { m_text.reserve(size); }
    QString take() { return std::move(m_text); }

private:
    void startRun();
    void dropLoneSurrogate();
    void emitPendingCell();

    QString m_text;
    char16_t m_highSurrogate = 0;
    bool m_pendingCell = false;
    bool m_paragraphHasContent = false;
};

} // namespace rtf::detail
