#include "rtfreader.h"

#include "rtfcodepage.h"
#include "rtfimage.h"
#include "rtfkeywords.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace rtf {

QString imageResourceName(const QByteArray &bytes)
{
    return QStringLiteral("rtfimage:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

bool isRtfSource(QByteArrayView data)
{
    qsizetype i = 0;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

namespace {

using namespace detail;

// Real files nest a dozen groups; beyond this the reader keeps counting braces but stops
// keeping a formatting state per group.
constexpr int kMaxDepth = 1000;
constexpr int kMaxWordLength = 32;
constexpr int kDefaultHalfPoints = 24;
constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch

enum class Dest : std::uint8_t { Text, FontTable, ColorTable, Picture };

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

size_t qHash(const CharProps &p, size_t seed = 0)
{
    const int flags = int(p.bold) | int(p.italic) << 1 | int(p.underline) << 2 | int(p.strike) << 3;
    return qHashMulti(seed, p.font, p.halfPoints, p.fore, p.back, flags);
}

struct GroupState {
    CharProps chars;
    Qt::Alignment align = Qt::AlignLeft;
    bool alignGiven = false; // false: paragraphs keep the alignment of the cursor's block
    int uc = 1;
    Dest dest = Dest::Text;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

struct Picture {
    enum Kind { None, Png, Jpeg, Other } kind = None;
    QByteArray data;
    int pendingNibble = -1;
    int picW = 0, picH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isPlainAscii(char c)
{
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

int clampToInt(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

class Reader {
public:
    Reader(QTextCursor &cursor, QByteArrayView source)
        : m_cursor(cursor), m_p(source.data()), m_end(source.data() + source.size())
    {
        m_stack.reserve(64);
        m_stack.emplace_back();
        m_baseAlignment = cursor.blockFormat().alignment();
        m_lastAlignment = m_baseAlignment;
    }

    void run()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '{') {
                ++m_p;
                openGroup();
            } else if (c == '}') {
                ++m_p;
                closeGroup();
            } else if (c == '\\') {
                ++m_p;
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                ++m_p;
            } else {
                textBytes();
            }
        }
        finish();
    }

private:
    GroupState &state() { return m_stack.back(); }

    // ---- Groups

    void openGroup()
    {
        endOfByteRun();
        m_star = false;
        m_skip = 0;
        if (int(m_stack.size()) >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_stack.back());
    }

    void closeGroup()
    {
        endOfByteRun();
        m_star = false;
        m_skip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() == 1)
            return; // a surplus '}': read on, as if the group had not been closed
        const Dest closing = state().dest;
        if (closing == Dest::FontTable && m_stack.size() <= m_fontGroupDepth)
            commitFont(); // a font entry written as a group may omit its ';'
        m_stack.pop_back();
        if (closing == Dest::Picture && state().dest != Dest::Picture)
            finishPicture();
    }

    // Consumes the rest of the current group without reading it, for destinations that
    // hold no text. Only \binN needs care: its data may hold braces.
    void skipRestOfGroup()
    {
        m_star = false;
        long long depth = 1;
        while (m_p < m_end) {
            const char c = *m_p++;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0) {
                    --m_p;
                    return; // the '}' closes the group through run()
                }
            } else if (c == '\\' && m_p < m_end) {
                if (isLetter(*m_p)) {
                    const char *word = m_p;
                    while (m_p < m_end && isLetter(*m_p))
                        ++m_p;
                    const bool isBin = m_p - word == 3 && std::string_view(word, 3) == "bin";
                    const long long param = readParameter(nullptr);
                    if (isBin)
                        skipBytes(param);
                } else {
                    ++m_p;
                }
            }
        }
    }

    // ---- Tokens

    // Reads the optional numeric parameter of a control word and its space delimiter.
    // Digits beyond what fits are read and dropped, the value saturating.
    long long readParameter(bool *present)
    {
        bool negative = false;
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && m_p[1] >= '0' && m_p[1] <= '9') {
            negative = true;
            ++m_p;
        }
        long long value = 0;
        bool any = false;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            any = true;
            if (value < 100'000'000'000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (present)
            *present = any;
        return negative ? -value : value;
    }

    void skipBytes(long long count)
    {
        const long long left = m_end - m_p;
        m_p += std::clamp<long long>(count, 0, left);
    }

    void controlSequence()
    {
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_p;
        if (c == '\'') {
            int value = -1;
            if (m_p < m_end && hexValue(*m_p) >= 0) {
                value = hexValue(*m_p++);
                if (m_p < m_end && hexValue(*m_p) >= 0)
                    value = value * 16 + hexValue(*m_p++);
            }
            if (m_star) {
                skipRestOfGroup();
                return;
            }
            if (value >= 0)
                byteChar(static_cast<unsigned char>(value));
            return;
        }
        endOfByteRun();
        if (c == '*') {
            m_star = true;
            return;
        }
        if (m_star) {
            skipRestOfGroup();
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textUnit(char16_t(c));
            break;
        case '~':
            textUnit(0x00A0);
            break;
        case '-':
            textUnit(0x00AD);
            break;
        case '_':
            textUnit(0x2011);
            break;
        case '\t':
            textUnit(u'\t');
            break;
        case '\r':
        case '\n':
            if (state().dest == Dest::Text)
                paragraphBreak();
            break;
        default:
            break;
        }
    }

    void controlWord()
    {
        const char *word = m_p;
        while (m_p < m_end && isLetter(*m_p))
            ++m_p;
        const auto length = m_p - word;
        bool hasParam = false;
        const long long param = readParameter(&hasParam);
        const Keyword kw = length <= kMaxWordLength
                               ? lookupKeyword(std::string_view(word, size_t(length)))
                               : Keyword{};
        endOfByteRun();
        if (m_star) {
            m_star = false;
            if (kw.kind != Kw::ShapePicture) {
                skipRestOfGroup();
                return;
            }
        }
        if (m_skip > 0) {
            // A control word stands for one character of a \u fallback.
            --m_skip;
            if (kw.kind == Kw::Bin)
                skipBytes(param);
            return;
        }
        act(kw, hasParam, param);
    }

    // Plain bytes of text: printable ASCII in bulk where possible.
    void textBytes()
    {
        if (m_star) {
            skipRestOfGroup();
            return;
        }
        const Dest dest = state().dest;
        if (dest == Dest::Text && m_skip == 0 && asciiIsItself()) {
            const char *start = m_p;
            while (m_p < m_end && isPlainAscii(*m_p))
                ++m_p;
            if (m_p > start) {
                endOfByteRun();
                appendLatin1(start, m_p - start);
                return;
            }
        } else if (dest == Dest::Picture) {
            while (m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}')
                pictureHexDigit(*m_p++);
            return;
        }
        const auto b = static_cast<unsigned char>(*m_p++);
        if (b < 0x20 && b != '\t')
            return; // stray control bytes (RichEdit ends its files with a NUL) are not text
        byteChar(b);
    }

    // One byte of text, from the file or from \'hh.
    void byteChar(unsigned char b)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (state().dest) {
        case Dest::Text:
            if (isMultiByte()) {
                if (!m_pendingBytes.isEmpty() && m_pendingCodePage != m_codePage)
                    endOfByteRun();
                m_pendingCodePage = m_codePage;
                m_pendingBytes.append(char(b));
            } else {
                textUnit(m_decoder.decodeByte(m_codePage, b));
            }
            break;
        case Dest::FontTable:
            if (b == ';')
                commitFont();
            else
                m_fontNameBytes.append(char(b));
            break;
        case Dest::ColorTable:
            if (b == ';')
                commitColor();
            break;
        case Dest::Picture:
            pictureHexDigit(char(b));
            break;
        }
    }

    // Decodes the multi-byte characters gathered so far; called before every token that is
    // not a byte of text, so lead and trail bytes written as \'hh\'hh stay together.
    void endOfByteRun()
    {
        if (m_pendingBytes.isEmpty())
            return;
        QString decoded;
        m_decoder.decode(m_pendingCodePage, m_pendingBytes.constData(),
                         size_t(m_pendingBytes.size()), decoded);
        m_pendingBytes.clear();
        for (QChar ch : std::as_const(decoded))
            textUnit(ch.unicode());
    }

    // ---- Code pages

    bool isMultiByte()
    {
        updateCodePage();
        return m_codePageIsMulti;
    }

    // False where plain ASCII bytes need decoding too: multi-byte code pages (trail bytes)
    // and symbol fonts.
    bool asciiIsItself()
    {
        updateCodePage();
        return !m_codePageIsMulti && m_codePage != kSymbolCodePage;
    }

    void updateCodePage()
    {
        const int font = state().chars.font < 0 ? m_defaultFont : state().chars.font;
        if (font == m_codePageFont && m_codePageValid)
            return;
        m_codePageFont = font;
        m_codePageValid = true;
        const auto found = m_fonts.constFind(font);
        m_codePage = found != m_fonts.cend() && found->codePage ? found->codePage : m_ansiCodePage;
        m_codePageIsMulti = m_decoder.isMultiByte(m_codePage);
    }

    void invalidateCodePage() { m_codePageValid = false; }

    bool isSymbolFont()
    {
        updateCodePage();
        return m_codePage == kSymbolCodePage;
    }

    // ---- Control words

    void act(Keyword kw, bool hasParam, long long param)
    {
        GroupState &s = state();
        const bool on = !hasParam || param != 0;
        const int p = clampToInt(param);
        switch (kw.kind) {
        case Kw::Unknown:
            break;
        case Kw::SkipDestination:
            skipRestOfGroup();
            break;
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::Picture:
            enterDestination(kw.kind);
            break;
        case Kw::ShapePicture:
            if (s.dest != Dest::Text)
                skipRestOfGroup();
            break;
        case Kw::Ansi:
            setAnsiCodePage(1252);
            break;
        case Kw::Mac:
            setAnsiCodePage(10000);
            break;
        case Kw::Pc:
            setAnsiCodePage(437);
            break;
        case Kw::Pca:
            setAnsiCodePage(850);
            break;
        case Kw::AnsiCodePage:
            if (p > 0)
                setAnsiCodePage(p);
            break;
        case Kw::DefaultFont:
            m_defaultFont = p;
            invalidateCodePage();
            m_formats.clear();
            break;
        case Kw::FontCharset:
            if (s.dest == Dest::FontTable && !m_fontCodePageGiven)
                m_fontCodePage = codePageForCharset(p);
            break;
        case Kw::FontCodePage:
            if (s.dest == Dest::FontTable && p > 0) {
                m_fontCodePage = p;
                m_fontCodePageGiven = true;
            }
            break;
        case Kw::Red:
            m_colorRed = std::clamp(p, 0, 255);
            m_colorGiven = true;
            break;
        case Kw::Green:
            m_colorGreen = std::clamp(p, 0, 255);
            m_colorGiven = true;
            break;
        case Kw::Blue:
            m_colorBlue = std::clamp(p, 0, 255);
            m_colorGiven = true;
            break;
        case Kw::Plain:
            s.chars = CharProps{};
            break;
        case Kw::Font:
            if (s.dest == Dest::FontTable) {
                commitFont();
                m_fontNumber = p;
                m_fontGroupDepth = m_stack.size();
                m_fontCodePage = 0;
                m_fontCodePageGiven = false;
            } else {
                s.chars.font = p;
            }
            break;
        case Kw::FontSize:
            s.chars.halfPoints = hasParam ? std::clamp(p, 2, 3276) : kDefaultHalfPoints;
            break;
        case Kw::Bold:
            s.chars.bold = on;
            break;
        case Kw::Italic:
            s.chars.italic = on;
            break;
        case Kw::Underline:
            s.chars.underline = on;
            break;
        case Kw::UnderlineNone:
            s.chars.underline = false;
            break;
        case Kw::Strike:
            s.chars.strike = on;
            break;
        case Kw::ForeColor:
            s.chars.fore = std::max(p, 0);
            break;
        case Kw::BackColor:
            s.chars.back = std::max(p, 0);
            break;
        case Kw::UnicodeSkip:
            s.uc = std::clamp(p, 0, 0xFFFF);
            break;
        case Kw::Pard:
        case Kw::AlignLeft:
        case Kw::AlignJustify:
            setAlignment(Qt::AlignLeft);
            break;
        case Kw::AlignRight:
            setAlignment(Qt::AlignRight);
            break;
        case Kw::AlignCenter:
            setAlignment(Qt::AlignHCenter);
            break;
        case Kw::Par:
            if (s.dest == Dest::Text)
                paragraphBreak();
            break;
        case Kw::Line:
            if (s.dest == Dest::Text) {
                paragraphBreak();
                m_paragraphHasContent = true; // still the same paragraph for a \sect
            }
            break;
        case Kw::Section:
            // Writers put \sect after the \par of the section's last paragraph.
            if (s.dest == Dest::Text && (m_paragraphHasContent || m_pendingCell))
                paragraphBreak();
            break;
        case Kw::Tab:
            textUnit(u'\t');
            break;
        case Kw::Page:
            textUnit(0x000C);
            break;
        case Kw::Cell:
            if (s.dest == Dest::Text) {
                emitPendingCell();
                m_pendingCell = true;
            }
            break;
        case Kw::Row:
            if (s.dest == Dest::Text) {
                m_pendingCell = false;
                paragraphBreak();
            }
            break;
        case Kw::Unicode:
            unicodeChar(param);
            break;
        case Kw::Bin:
            if (s.dest == Dest::Picture) {
                const long long n = std::clamp<long long>(param, 0, m_end - m_p);
                m_picture.data.append(m_p, qsizetype(n));
                m_p += n;
            } else {
                skipBytes(param);
            }
            break;
        case Kw::Symbol:
            textUnit(kw.symbol);
            break;
        case Kw::PngBlip:
            m_picture.kind = Picture::Png;
            break;
        case Kw::JpegBlip:
            m_picture.kind = Picture::Jpeg;
            break;
        case Kw::OtherBlip:
            m_picture.kind = Picture::Other;
            break;
        case Kw::PicW:
            m_picture.picW = p;
            break;
        case Kw::PicH:
            m_picture.picH = p;
            break;
        case Kw::PicWGoal:
            m_picture.goalW = p;
            break;
        case Kw::PicHGoal:
            m_picture.goalH = p;
            break;
        case Kw::PicScaleX:
            m_picture.scaleX = p;
            break;
        case Kw::PicScaleY:
            m_picture.scaleY = p;
            break;
        }
    }

    void setAlignment(Qt::Alignment align)
    {
        GroupState &s = state();
        s.align = align;
        s.alignGiven = true;
        if (s.dest == Dest::Text)
            m_lastAlignment = align;
    }

    void setAnsiCodePage(int codePage)
    {
        m_ansiCodePage = codePage;
        invalidateCodePage();
    }

    void enterDestination(Kw kind)
    {
        GroupState &s = state();
        // A table or picture inside anything but text, or beyond the nesting limit where the
        // group has no state of its own, is not read.
        if (s.dest != Dest::Text || m_overflow > 0 || m_stack.size() == 1) {
            skipRestOfGroup();
            return;
        }
        if (kind == Kw::FontTable) {
            s.dest = Dest::FontTable;
            m_fontNumber = INT_MIN;
        } else if (kind == Kw::ColorTable) {
            s.dest = Dest::ColorTable;
            m_colors.clear();
            m_colorGiven = false;
            m_formats.clear();
        } else {
            s.dest = Dest::Picture;
            m_picture = Picture{};
        }
    }

    // ---- Tables

    void decodeFontNameBytes()
    {
        const int codePage = m_fontCodePage ? m_fontCodePage : m_ansiCodePage;
        m_decoder.decode(codePage, m_fontNameBytes.constData(), size_t(m_fontNameBytes.size()),
                         m_fontName);
        m_fontNameBytes.clear();
    }

    void appendFontNameUnit(char16_t u)
    {
        decodeFontNameBytes();
        m_fontName.append(QChar(u));
    }

    void commitFont()
    {
        if (m_fontNumber != INT_MIN) {
            decodeFontNameBytes();
            const QString name = m_fontName.trimmed();
            if (!name.isEmpty() || !m_fonts.contains(m_fontNumber))
                m_fonts.insert(m_fontNumber, FontEntry{name, m_fontCodePage});
            invalidateCodePage();
            m_formats.clear();
        }
        m_fontNumber = INT_MIN;
        m_fontGroupDepth = 0;
        m_fontName.clear();
        m_fontNameBytes.clear();
    }

    void commitColor()
    {
        m_colors.push_back(m_colorGiven ? QColor(m_colorRed, m_colorGreen, m_colorBlue) : QColor());
        m_colorRed = m_colorGreen = m_colorBlue = 0;
        m_colorGiven = false;
    }

    // ---- Text

    void unicodeChar(long long value)
    {
        m_skip = state().uc;
        if (value < 0)
            value += 65536;
        if (value < 0 || value > 0xFFFF)
            return;
        auto unit = char16_t(value);
        if (unit >= 0xF020 && unit <= 0xF0FF && isSymbolFont())
            unit = symbolToUnicode(static_cast<unsigned char>(unit - 0xF000));
        if (state().dest != Dest::Text) {
            if (state().dest == Dest::FontTable)
                textUnit(unit);
            return;
        }
        if (QChar::isHighSurrogate(unit)) {
            dropLoneSurrogate();
            m_highSurrogate = unit;
            return;
        }
        if (QChar::isLowSurrogate(unit)) {
            if (m_highSurrogate) {
                const char16_t pair[2] = {m_highSurrogate, unit};
                m_highSurrogate = 0;
                appendUnits(pair, 2);
            } else {
                textUnit(0xFFFD);
            }
            return;
        }
        textUnit(unit);
    }

    void dropLoneSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            const char16_t replacement = 0xFFFD;
            appendUnits(&replacement, 1);
        }
    }

    // One character of text in the current destination.
    void textUnit(char16_t u)
    {
        switch (state().dest) {
        case Dest::Text:
            break;
        case Dest::FontTable:
            if (u == ';')
                commitFont();
            else
                appendFontNameUnit(u);
            return;
        case Dest::ColorTable:
            if (u == ';')
                commitColor();
            return;
        case Dest::Picture:
            return;
        }
        dropLoneSurrogate();
        switch (u) {
        case 0:
        case u'\r':
        case u'\n':
            return; // line ends in the source are not text; paragraphs come from \par
        case QChar::ObjectReplacementCharacter:
        case 0xFDD0:
        case 0xFDD1:
            return; // the document's own marks for objects and frames
        case 0x2028:
        case 0x2029:
            paragraphBreak();
            return;
        default:
            appendUnits(&u, 1);
        }
    }

    void appendLatin1(const char *text, qsizetype length)
    {
        dropLoneSurrogate();
        startRun();
        m_run.append(QLatin1StringView(text, length));
    }

    void appendUnits(const char16_t *units, qsizetype count)
    {
        startRun();
        m_run.append(reinterpret_cast<const QChar *>(units), count);
    }

    // Opens a run in the current formatting, ending the previous one if it differs.
    void startRun()
    {
        emitPendingCell();
        m_paragraphHasContent = true;
        m_lastAlignment = currentAlignment();
        const CharProps &props = state().chars;
        if (m_run.isEmpty()) {
            m_runProps = props;
        } else if (!(m_runProps == props)) {
            flushRun();
            m_runProps = props;
        }
    }

    // A cell's tab is written when something follows in the same row, so a row does not end
    // with a tab.
    void emitPendingCell()
    {
        if (!m_pendingCell)
            return;
        m_pendingCell = false;
        const char16_t tab = u'\t';
        appendUnits(&tab, 1);
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, charFormat(m_runProps));
        m_run.resize(0);
    }

    void paragraphBreak()
    {
        dropLoneSurrogate();
        emitPendingCell();
        flushRun();
        applyAlignment(currentAlignment());
        m_paragraphHasContent = false;
        m_lastAlignment = currentAlignment();
        m_cursor.insertBlock(m_cursor.blockFormat(), charFormat(state().chars));
    }

    // Paragraphs that the source gives no alignment keep that of the block the insertion
    // started in.
    Qt::Alignment currentAlignment()
    {
        const GroupState &s = state();
        return s.alignGiven ? s.align : m_baseAlignment;
    }

    void applyAlignment(Qt::Alignment align)
    {
        QTextBlockFormat format = m_cursor.blockFormat();
        if (format.alignment() == align)
            return;
        format.setAlignment(align);
        m_cursor.setBlockFormat(format);
    }

    const QTextCharFormat &charFormat(const CharProps &props)
    {
        auto found = m_formats.constFind(props);
        if (found != m_formats.cend())
            return *found;
        QTextCharFormat format;
        format.setFontFamilies({fontFamily(props.font)});
        format.setFontPointSize(props.halfPoints / 2.0);
        format.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(props.italic);
        format.setFontUnderline(props.underline);
        format.setFontStrikeOut(props.strike);
        const QColor fore = tableColor(props.fore);
        if (fore.isValid())
            format.setForeground(fore);
        const QColor back = tableColor(props.back);
        if (back.isValid())
            format.setBackground(back);
        return *m_formats.insert(props, format);
    }

    QString fontFamily(int font) const
    {
        auto found = m_fonts.constFind(font < 0 ? m_defaultFont : font);
        if (found == m_fonts.cend() || found->name.isEmpty())
            found = m_fonts.constFind(m_defaultFont);
        if (found == m_fonts.cend() || found->name.isEmpty())
            return QStringLiteral("Times New Roman");
        return found->name;
    }

    QColor tableColor(int index) const
    {
        return index > 0 && index < int(m_colors.size()) ? m_colors[size_t(index)] : QColor();
    }

    // ---- Pictures

    void pictureHexDigit(char c)
    {
        const int v = hexValue(c);
        if (v < 0)
            return;
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = v;
        } else {
            m_picture.data.append(char(m_picture.pendingNibble << 4 | v));
            m_picture.pendingNibble = -1;
        }
    }

    void finishPicture()
    {
        Picture picture = std::move(m_picture);
        m_picture = Picture{};
        if ((picture.kind != Picture::Png && picture.kind != Picture::Jpeg) ||
            picture.data.isEmpty() || state().dest != Dest::Text)
            return;
        const QString name = imageResourceName(picture.data);
        m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), picture.data);

        QTextImageFormat format;
        format.merge(charFormat(state().chars));
        format.setName(name);
        format.setProperty(ImageBytes, picture.data);
        format.setProperty(ImageKind, picture.kind == Picture::Png ? QStringLiteral("png")
                                                                   : QStringLiteral("jpeg"));
        format.setProperty(ImagePicW, picture.picW);
        format.setProperty(ImagePicH, picture.picH);
        if (picture.goalW > 0)
            format.setProperty(ImageGoalW, picture.goalW);
        if (picture.goalH > 0)
            format.setProperty(ImageGoalH, picture.goalH);
        format.setProperty(ImageScaleX, picture.scaleX);
        format.setProperty(ImageScaleY, picture.scaleY);
        const double width = displaySize(picture.goalW, picture.picW, picture.scaleX);
        const double height = displaySize(picture.goalH, picture.picH, picture.scaleY);
        if (width > 0)
            format.setWidth(width);
        if (height > 0)
            format.setHeight(height);

        startRun();
        flushRun();
        m_cursor.insertImage(format);
    }

    // Pixels on screen: the goal size in twips when given, else the picture's own pixels.
    static double displaySize(int goalTwips, int pixels, int scalePercent)
    {
        const double scale = scalePercent > 0 && scalePercent <= 10000 ? scalePercent / 100.0 : 1;
        const double base = goalTwips > 0 ? goalTwips / kTwipsPerPixel : pixels;
        const double size = base * scale;
        return size > 0 && size < 100000 ? size : 0;
    }

    // ---- End

    void finish()
    {
        endOfByteRun();
        dropLoneSurrogate();
        emitPendingCell();
        flushRun();
        // The last paragraph has no \par, and the groups that gave its alignment may have
        // closed: it keeps the alignment in force at its last text or alignment word.
        applyAlignment(m_lastAlignment);
    }

    QTextCursor &m_cursor;
    const char *m_p;
    const char *m_end;

    std::vector<GroupState> m_stack;
    int m_overflow = 0;
    bool m_star = false;
    int m_skip = 0; // characters of a \u fallback still to skip

    CodePageDecoder m_decoder;
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    int m_codePage = 1252;
    int m_codePageFont = INT_MIN;
    bool m_codePageValid = false;
    bool m_codePageIsMulti = false;
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 1252;

    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = INT_MIN;
    size_t m_fontGroupDepth = 0;
    int m_fontCodePage = 0;
    bool m_fontCodePageGiven = false;
    QByteArray m_fontNameBytes;
    QString m_fontName;

    std::vector<QColor> m_colors;
    int m_colorRed = 0, m_colorGreen = 0, m_colorBlue = 0;
    bool m_colorGiven = false;

    QString m_run;
    CharProps m_runProps;
    QHash<CharProps, QTextCharFormat> m_formats;
    char16_t m_highSurrogate = 0;
    bool m_pendingCell = false;
    bool m_paragraphHasContent = false;
    Qt::Alignment m_baseAlignment;
    Qt::Alignment m_lastAlignment;

    Picture m_picture;
};

} // namespace

void insertRtf(QTextCursor &cursor, QByteArrayView source)
{
    if (cursor.isNull())
        return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Reader(cursor, source).run();
    cursor.endEditBlock();
}

} // namespace rtf
