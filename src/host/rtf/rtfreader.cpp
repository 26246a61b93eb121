/*
 * Parses RTF bytes in one forward pass and hands text, breaks, character and paragraph formatting
 * and pictures to a builder. run() passes each byte to group, control or text handling. A stack of
 * GroupState copies the parent's state on '{' and drops it on '}', and the top state's destination
 * decides whether a character becomes document text, part of a font name, a colour-table separator
 * or picture data. Bytes of multi-byte code pages are gathered and decoded together at the next
 * token that is not a text byte. Finished font-table entries fill a font-number-to-code-page map,
 * which decides how later bytes decode; insertRtf and readRtfText run the same Reader with
 * different builders.
 */
#include "rtfreader.h"

#include "rtfbuilder.h"
#include "rtfcodepage.h"
#include "rtfkeywords.h"
#include "rtftables.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace rtf {

namespace {

// Blanks and line ends before "{\rtf" are no part of the document.
QByteArrayView skipLeadingBlanks(QByteArrayView data)
{
    qsizetype i = 0;
    // Only space, tab, CR and LF count; for "\r\n {\rtf1" three bytes are skipped and the view
    // starts at '{'.
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i);
}

} // namespace

bool isRtfSource(QByteArrayView data)
{
    // Only the prefix is checked: a source with no closing brace still counts.
    return skipLeadingBlanks(data).startsWith("{\\rtf");
}

namespace {

using namespace detail;

// Real files nest a dozen groups; beyond this the reader keeps counting braces but stops
// keeping a formatting state per group.
constexpr int kMaxDepth = 1000;
// Longer control words are still consumed in full with their parameter, but they are looked up as
// Kw::Unknown without calling lookupKeyword.
constexpr int kMaxWordLength = 32;

// Where the characters of the current group go; kept per group, so closing a \fonttbl, \colortbl
// or \pict group returns to the parent's destination.
enum class Dest : std::uint8_t { Text, FontTable, ColorTable, Picture };

struct GroupState {
    CharProps chars;
    ParaProps para;
    int uc = 1;
    Dest dest = Dest::Text;
};

// -1 marks a byte that is not a hex digit; callers use it to end a \'h escape early and to drop
// spaces and line ends from picture data.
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

// Bytes that stand for themselves in a single-byte code page and need no token handling: 0x20 to
// 0x7E, except the three RTF specials.
bool isPlainAscii(char c)
{
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

// readParameter stops adding digits once the value reaches 10^11, so a parameter stays below
// 10^12; for "\fs99999999999" this gives INT_MAX, which FontSize then clamps to 3276.
int clampToInt(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Builder: DocumentBuilder, or TextBuilder for the text alone; both take the same calls.
template <class Builder> class Reader {
public:
    // The stack starts with one state for the document level; closeGroup never pops it, so state()
    // always has an element.
    Reader(Builder &builder, QByteArrayView source)
        : m_builder(builder), m_p(source.data()), m_end(source.data() + source.size())
    {
        m_stack.reserve(64);
        m_stack.emplace_back();
    }

    // Each branch consumes at least one byte (textBytes and the control handlers advance m_p
    // themselves), so the loop always ends. Bare CR and LF are not text in RTF and are dropped.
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
        // Flushes multi-byte bytes still pending at the end of the data, then lets the builder
        // finish.
        finish();
    }

private:
    GroupState &state() { return m_stack.back(); }

    // ---- Groups

    void openGroup()
    {
        // Pending multi-byte bytes are decoded first, under the formatting of the group they were
        // written in.
        endOfByteRun();
        m_star = false;
        m_skip = 0;
        // Beyond kMaxDepth groups are only counted, and their content uses the deepest state kept.
        // closeGroup decrements this count before it pops anything, so opens and closes stay
        // matched.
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
        // The destination is read before the pop because the closing group's destination decides
        // whether a font entry or a picture ends.
        const Dest closing = state().dest;
        if (closing == Dest::FontTable && m_font.endsWithGroup(m_stack.size()))
            commitFont(); // a font entry written as a group may omit its ';'
        m_stack.pop_back();
        // Groups nested inside \pict share Dest::Picture, so the picture ends only when the group
        // it returns to is not a picture. It is appended only when that group is text, and it is
        // reset either way.
        if (closing == Dest::Picture && state().dest != Dest::Picture) {
            if (state().dest == Dest::Text)
                m_builder.appendPicture(m_picture, state().chars, state().para);
            m_picture = Picture{};
        }
    }

    // Consumes the rest of the current group without reading it, for destinations that
    // hold no text. Only \binN needs care: its data may hold braces.
    void skipRestOfGroup()
    {
        m_star = false;
        // Depth counts from the current group; at 0 the closing brace is left unread.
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
                // A control word is read together with its parameter so that \binN can skip its N
                // raw bytes. In "{\*\foo \bin3 {}x}" the three bytes "{}x" are skipped without
                // changing the depth, and the last '}' ends the group.
                if (isLetter(*m_p)) {
                    const char *word = m_p;
                    while (m_p < m_end && isLetter(*m_p))
                        ++m_p;
                    const bool isBin = m_p - word == 3 && std::string_view(word, 3) == "bin";
                    const long long param = readParameter(nullptr);
                    if (isBin)
                        skipBytes(param);
                } else {
                    // A control symbol's one character is skipped, so "\{" and "\}" leave the
                    // depth alone.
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
        // A '-' counts only when a digit follows it, so in "\foo-" the '-' stays as text.
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && m_p[1] >= '0' && m_p[1] <= '9') {
            negative = true;
            ++m_p;
        }
        long long value = 0;
        bool any = false;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            any = true;
            // The largest value reached is 99,999,999,999 * 10 + 9, which is far below the range
            // of long long.
            if (value < 100'000'000'000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        // Only one space is the delimiter; any further spaces are text.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        // present tells "\b" (no digits, on) apart from "\b0" (off).
        if (present)
            *present = any;
        return negative ? -value : value;
    }

    void skipBytes(long long count)
    {
        const long long left = m_end - m_p;
        // A negative count skips nothing, and a count past the end stops at m_end.
        m_p += std::clamp<long long>(count, 0, left);
    }

    void controlSequence()
    {
        // A backslash as the last byte of the data is dropped.
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_p;
        // \' reads at most two hex digits: "\'4x" gives 4, and "\'x" gives -1, so no character is
        // made. This path does not call endOfByteRun, so lead and trail bytes written as \'hh\'hh
        // stay in one run.
        if (c == '\'') {
            int value = -1;
            if (m_p < m_end && hexValue(*m_p) >= 0) {
                value = hexValue(*m_p++);
                if (m_p < m_end && hexValue(*m_p) >= 0)
                    value = value * 16 + hexValue(*m_p++);
            }
            // A hex byte right after \* makes the group ignorable, like an unknown word.
            if (m_star) {
                skipRestOfGroup();
                return;
            }
            if (value >= 0)
                byteChar(static_cast<unsigned char>(value));
            return;
        }
        // Any other control symbol ends a pending multi-byte run.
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
        // Escaped specials stand for themselves; \~, \- and \_ become no-break space, soft hyphen
        // and non-breaking hyphen.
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
        // A backslash followed by a line end ends the paragraph like \par.
        case '\r':
        case '\n':
            if (state().dest == Dest::Text)
                m_builder.endParagraph(state().chars, state().para);
            break;
        // Other control symbols are passed over.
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
        // Words longer than kMaxWordLength count as unknown without a lookup.
        const Keyword kw = length <= kMaxWordLength
                               ? lookupKeyword(std::string_view(word, size_t(length)))
                               : Keyword{};
        // Pending bytes are decoded after the word is read but before it acts, so a \fN or \plain
        // that follows them does not change their formatting.
        endOfByteRun();
        // After \*, only \shppict is read; any other word, known or not, makes the rest of its
        // group skipped.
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
            // A \binN inside a fallback also skips its data, so the binary bytes are not read as
            // text.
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
        // The bulk path needs the text destination, no fallback still to skip, and a code page in
        // which ASCII bytes are themselves.
        if (dest == Dest::Text && m_skip == 0 && asciiIsItself()) {
            const char *start = m_p;
            while (m_p < m_end && isPlainAscii(*m_p))
                ++m_p;
            // When no plain ASCII byte comes first (a byte of 0x80 or more, or a control byte),
            // the byte falls through to the single-byte path below.
            if (m_p > start) {
                endOfByteRun();
                m_builder.appendLatin1(QLatin1StringView(start, m_p - start), state().chars,
                                       state().para);
                return;
            }
        } else if (dest == Dest::Picture) {
            // Picture hex is read up to the next token; spaces and line ends among the digits are
            // dropped by pictureHexDigit.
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
        // Each byte counts as one fallback character, including one byte of a multi-byte
        // character.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (state().dest) {
        case Dest::Text:
            if (isMultiByte()) {
                // Bytes of two code pages are never decoded together: the older run is flushed
                // first.
                if (!m_pendingBytes.isEmpty() && m_pendingCodePage != m_codePage)
                    endOfByteRun();
                m_pendingCodePage = m_codePage;
                m_pendingBytes.append(char(b));
            } else {
                // In a single-byte code page each byte is decoded at once.
                textUnit(m_decoder.decodeByte(m_codePage, b));
            }
            break;
        case Dest::FontTable:
            // Font-table bytes are kept undecoded until the entry knows its code page; ';' ends
            // the entry.
            if (b == ';')
                commitFont();
            else
                m_font.appendByte(char(b));
            break;
        case Dest::ColorTable:
            // The colour table uses only ';' as text; other bytes are ignored.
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
        // Each UTF-16 unit of the result goes through textUnit, so a character outside the BMP
        // arrives as two units.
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
        // A negative font number means the document default from \deffN.
        const int font = state().chars.font < 0 ? m_defaultFont : state().chars.font;
        // The result is cached per font, and the cache is cleared whenever the document code page,
        // the default font or a font-table entry changes.
        if (font == m_codePageFont && m_codePageValid)
            return;
        m_codePageFont = font;
        m_codePageValid = true;
        // value() gives 0 for a font missing from the table, and a stored 0 also means the
        // document's code page. After \ansicpg932, an unlisted \f5 therefore decodes in code page
        // 932.
        const int fontCodePage = m_fontCodePages.value(font);
        m_codePage = fontCodePage ? fontCodePage : m_ansiCodePage;
        m_codePageIsMulti = m_decoder.isMultiByte(m_codePage);
    }

    void invalidateCodePage() { m_codePageValid = false; }

    bool isSymbolFont()
    {
        updateCodePage();
        return m_codePage == kSymbolCodePage;
    }

    // ---- Control words

    // Each group of control words has a handler, which answers whether the word is one of its own;
    // a word of no group (Kw::Unknown) is passed over.
    void act(Keyword kw, bool hasParam, long long param)
    {
        const int p = clampToInt(param);
        [[maybe_unused]] const bool known =
            characterWord(kw.kind, hasParam, p) || textWord(kw, param) || paragraphWord(kw.kind) ||
            documentWord(kw.kind, p) || destinationWord(kw.kind) || pictureWord(kw.kind, p);
    }

    bool destinationWord(Kw kind)
    {
        switch (kind) {
        case Kw::SkipDestination:
            skipRestOfGroup();
            return true;
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::Picture:
            enterDestination(kind);
            return true;
        case Kw::ShapePicture:
            // In text, \shppict is read as ordinary content, so the \pict inside it is read;
            // elsewhere its group is skipped.
            if (state().dest != Dest::Text)
                skipRestOfGroup();
            return true;
        default:
            return false;
        }
    }

    // The document's code page and default font, and the entries of the font and colour tables.
    bool documentWord(Kw kind, int p)
    {
        const GroupState &s = state();
        switch (kind) {
        // The character-set words fix the document code page: \ansi 1252, \mac 10000, \pc 437,
        // \pca 850.
        case Kw::Ansi:
            setAnsiCodePage(1252);
            return true;
        case Kw::Mac:
            setAnsiCodePage(10000);
            return true;
        case Kw::Pc:
            setAnsiCodePage(437);
            return true;
        case Kw::Pca:
            setAnsiCodePage(850);
            return true;
        case Kw::AnsiCodePage:
            // A zero or negative \ansicpg is ignored.
            if (p > 0)
                setAnsiCodePage(p);
            return true;
        case Kw::DefaultFont:
            m_defaultFont = p;
            m_builder.setDefaultFont(p);
            invalidateCodePage();
            return true;
        case Kw::FontCharset:
            // \fcharset and \cpg matter only inside the font table.
            if (s.dest == Dest::FontTable)
                m_font.setCharset(p);
            return true;
        case Kw::FontCodePage:
            if (s.dest == Dest::FontTable)
                m_font.setCodePage(p);
            return true;
        case Kw::Red:
            // The components are stored in any destination, but only a ';' in the colour table
            // commits them; entering the table resets the entry.
            m_color.setRed(p);
            return true;
        case Kw::Green:
            m_color.setGreen(p);
            return true;
        case Kw::Blue:
            m_color.setBlue(p);
            return true;
        default:
            return false;
        }
    }

    bool characterWord(Kw kind, bool hasParam, int p)
    {
        GroupState &s = state();
        // Toggle words: "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !hasParam || p != 0;
        switch (kind) {
        case Kw::Plain:
            s.chars = CharProps{};
            return true;
        case Kw::Font:
            // In the font table, \fN ends the entry before it and opens entry N at the current
            // group depth.
            if (s.dest == Dest::FontTable) {
                commitFont();
                m_font.open(p, m_stack.size());
            } else {
                s.chars.font = p;
            }
            return true;
        case Kw::FontSize:
            // \fs with no parameter restores the default size; for example \fs24 gives 24
            // half-points, which is 12 pt.
            s.chars.halfPoints = hasParam ? std::clamp(p, 2, 3276) : kDefaultHalfPoints;
            return true;
        case Kw::Bold:
            s.chars.bold = on;
            return true;
        case Kw::Italic:
            s.chars.italic = on;
            return true;
        case Kw::Underline:
            s.chars.underline = on;
            return true;
        case Kw::UnderlineNone:
            s.chars.underline = false;
            return true;
        case Kw::Strike:
            s.chars.strike = on;
            return true;
        case Kw::ForeColor:
            // Negative colour indexes become 0.
            s.chars.fore = std::max(p, 0);
            return true;
        case Kw::BackColor:
            s.chars.back = std::max(p, 0);
            return true;
        case Kw::UnicodeSkip:
            s.uc = std::clamp(p, 0, 0xFFFF);
            return true;
        default:
            return false;
        }
    }

    bool paragraphWord(Kw kind)
    {
        switch (kind) {
        // \pard resets only the alignment here, to left.
        case Kw::Pard:
        case Kw::AlignLeft:
        case Kw::AlignJustify:
            setAlignment(Qt::AlignLeft);
            return true;
        case Kw::AlignRight:
            setAlignment(Qt::AlignRight);
            return true;
        case Kw::AlignCenter:
            setAlignment(Qt::AlignHCenter);
            return true;
        default:
            return false;
        }
    }

    // Breaks, characters and binary data.
    bool textWord(Keyword kw, long long param)
    {
        const GroupState &s = state();
        switch (kw.kind) {
        case Kw::Par:
            // Breaks reach the builder only in the text destination; in tables and pictures they
            // are dropped.
            if (s.dest == Dest::Text)
                m_builder.endParagraph(s.chars, s.para);
            return true;
        case Kw::Line:
            if (s.dest == Dest::Text)
                m_builder.endLine(s.chars, s.para);
            return true;
        case Kw::Section:
            if (s.dest == Dest::Text)
                m_builder.endSection(s.chars, s.para);
            return true;
        case Kw::Tab:
            textUnit(u'\t');
            return true;
        case Kw::Page:
            textUnit(0x000C);
            return true;
        case Kw::Cell:
            if (s.dest == Dest::Text)
                m_builder.endCell(s.chars, s.para);
            return true;
        case Kw::Row:
            if (s.dest == Dest::Text)
                m_builder.endRow(s.chars, s.para);
            return true;
        case Kw::Unicode:
            unicodeChar(param);
            return true;
        case Kw::Bin:
            if (s.dest == Dest::Picture) {
                // In a picture the next N raw bytes are picture data, clamped to what is left of
                // the source; elsewhere they are skipped.
                const long long n = std::clamp<long long>(param, 0, m_end - m_p);
                m_picture.data.append(m_p, qsizetype(n));
                m_p += n;
            } else {
                skipBytes(param);
            }
            return true;
        case Kw::Symbol:
            textUnit(kw.symbol);
            return true;
        default:
            return false;
        }
    }

    bool pictureWord(Kw kind, int p)
    {
        switch (kind) {
        // m_picture is reset when a \pict group is entered, so values set outside a picture do not
        // carry into one.
        case Kw::PngBlip:
            m_picture.kind = Picture::Png;
            return true;
        case Kw::JpegBlip:
            m_picture.kind = Picture::Jpeg;
            return true;
        case Kw::OtherBlip:
            m_picture.kind = Picture::Other;
            return true;
        case Kw::PicW:
            m_picture.picW = p;
            return true;
        case Kw::PicH:
            m_picture.picH = p;
            return true;
        case Kw::PicWGoal:
            m_picture.goalW = p;
            return true;
        case Kw::PicHGoal:
            m_picture.goalH = p;
            return true;
        case Kw::PicScaleX:
            m_picture.scaleX = p;
            return true;
        case Kw::PicScaleY:
            m_picture.scaleY = p;
            return true;
        default:
            return false;
        }
    }

    void setAlignment(Qt::Alignment align)
    {
        GroupState &s = state();
        s.para.align = align;
        s.para.alignGiven = true;
        // The builder hears of the alignment only in text; in other destinations it is just kept
        // in the group state.
        if (s.dest == Dest::Text)
            m_builder.noteAlignment(s.para);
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
            // Text before the first \fN of the table belongs to no entry.
            m_font.closeWithoutFont();
        } else if (kind == Kw::ColorTable) {
            s.dest = Dest::ColorTable;
            // A second \colortbl replaces the first table's colours.
            m_builder.clearColors();
            m_color = ColorEntry{};
        } else {
            s.dest = Dest::Picture;
            m_picture = Picture{};
            // A digit left over from an earlier picture cannot pair with this picture's first
            // digit.
            m_pictureNibble = -1;
        }
    }

    // ---- Tables

    void commitFont()
    {
        // take gives nothing when no \fN is open, as for a ';' before the first entry.
        if (const std::optional<FontEntry::Font> font = m_font.take(m_decoder, m_ansiCodePage)) {
            m_builder.setFontName(font->number, font->name);
            // A later entry with the same number replaces the earlier code page.
            m_fontCodePages.insert(font->number, font->codePage);
            invalidateCodePage();
        }
    }

    void commitColor() { m_builder.addColor(m_color.take()); }

    // ---- Text

    void unicodeChar(long long value)
    {
        // The fallback count is set even when the value is dropped, so the fallback is still
        // skipped.
        m_skip = state().uc;
        if (value < 0)
            value += 65536;
        if (value < 0 || value > 0xFFFF)
            return;
        auto unit = char16_t(value);
        // In a symbol font, private-use U+F020 to U+F0FF is mapped through symbolToUnicode by its
        // low byte.
        if (unit >= 0xF020 && unit <= 0xF0FF && isSymbolFont())
            unit = symbolToUnicode(static_cast<unsigned char>(unit - 0xF000));
        if (state().dest == Dest::Text || state().dest == Dest::FontTable)
            textUnit(unit);
    }

    // One character of text in the current destination.
    void textUnit(char16_t u)
    {
        switch (state().dest) {
        case Dest::Text:
            break;
        case Dest::FontTable:
            // In the font table ';' ends the entry and any other character joins the name; in the
            // colour table only ';' counts.
            if (u == ';')
                commitFont();
            else
                m_font.appendCharacter(u, m_decoder, m_ansiCodePage);
            return;
        case Dest::ColorTable:
            if (u == ';')
                commitColor();
            return;
        case Dest::Picture:
            return;
        }
        m_builder.appendCharacter(u, state().chars, state().para);
    }

    // ---- Pictures

    void pictureHexDigit(char c)
    {
        const int v = hexValue(c);
        if (v < 0)
            return;
        // Digits pair high nibble first: "8" then "9" gives 0x89. A lone last digit adds nothing.
        if (m_pictureNibble < 0) {
            m_pictureNibble = v;
        } else {
            m_picture.data.append(char(m_pictureNibble << 4 | v));
            m_pictureNibble = -1;
        }
    }

    // ---- End

    void finish()
    {
        endOfByteRun();
        m_builder.finish();
    }

    Builder &m_builder;
    // m_p is the read position and m_end is one past the last byte; every read checks m_p against
    // m_end.
    const char *m_p;
    const char *m_end;

    std::vector<GroupState> m_stack;
    // Groups still open beyond kMaxDepth that have no state of their own.
    int m_overflow = 0;
    // Set by \*; cleared by the next control word or brace, or when a skip begins.
    bool m_star = false;
    int m_skip = 0; // characters of a \u fallback still to skip

    CodePageDecoder m_decoder;
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    int m_codePage = 1252;
    // No font matches INT_MIN, and m_codePageValid starts false, so the first updateCodePage
    // computes the code page.
    int m_codePageFont = INT_MIN;
    bool m_codePageValid = false;
    bool m_codePageIsMulti = false;
    // The bytes of a multi-byte run not yet decoded, with the code page they were read in.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 1252;

    QHash<int, int> m_fontCodePages; // 0: the document's code page
    FontEntry m_font;
    ColorEntry m_color;

    Picture m_picture;
    int m_pictureNibble = -1; // the first hex digit of a byte, until the second comes
};

} // namespace

void insertRtf(QTextCursor &cursor, QByteArrayView source)
{
    // A null cursor makes no edit.
    if (cursor.isNull())
        return;
    // One edit block covers the removal and the insertion, so both undo as one step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    DocumentBuilder builder(cursor);
    Reader(builder, skipLeadingBlanks(source)).run();
    cursor.endEditBlock();
}

QString readRtfText(QByteArrayView source)
{
    TextBuilder builder;
    // The text is hardly ever longer than its source (a CR LF stands for at least two bytes, a
    // character for one or more): room for all of it at once, rather than a copy at each growth.
    builder.reserve(source.size());
    Reader(builder, skipLeadingBlanks(source)).run();
    return builder.take();
}

} // namespace rtf
