#include "host/textcodec.h"

#include "host/bigbuffer.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace host {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> cp1252Table()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    return t;
}
constexpr std::array<char16_t, 256> kCp1252 = cp1252Table();

// Eight bytes, or four UTF-16 units, at a time: most of a text is runs of plain ASCII letters.
constexpr uint64_t kByteOnes = 0x0101010101010101, kByteHigh = 0x8080808080808080;
constexpr uint64_t kUnitOnes = 0x0001000100010001, kUnitHigh = 0x8000800080008000;

inline uint64_t load64(const void *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
// True when one of the bytes (or units, with the unit masks) of v equals c.
inline bool holds(uint64_t v, uint64_t c, uint64_t ones, uint64_t high)
{
    const uint64_t x = v ^ (ones * c);
    return ((x - ones) & ~x & high) != 0;
}
inline bool holdsLineEndByte(uint64_t v)
{
    return holds(v, '\r', kByteOnes, kByteHigh) || holds(v, '\n', kByteOnes, kByteHigh);
}
inline bool holdsLineEndUnit(uint64_t v)
{
    return holds(v, '\r', kUnitOnes, kUnitHigh) || holds(v, '\n', kUnitOnes, kUnitHigh);
}

// A text of units characters, to be written, with one unit to spare: the working copy of a
// text gets a blank appended, which then needs no copy of the whole book.
QString newText(qsizetype units)
{
    QString out;
    out.reserve(units + 1);
    out.resize(units);
    preferHugePages(out.data(), units * 2);
    return out;
}

QByteArray newBytes(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    preferHugePages(out.data(), size);
    return out;
}

// What one scan of the bytes learns before anything is decoded.
struct Scan {
    bool utf8 = true;        // valid UTF-8 (no overlong forms, surrogates, or beyond U+10FFFF)
    bool multiByte = false;  // holds a UTF-8 sequence of two bytes or more
    qsizetype utf8Units = 0; // UTF-16 units of the text decoded as UTF-8
    qsizetype loneEnds = 0;  // lone CRs and lone LFs, each of which grows by one unit
    bool hasCr = false;
    bool hasLf = false;
    // How far the decoded text runs ahead of its bytes: the most that twice the units decoded
    // exceeds the bytes read, at any point of the UTF-8 decoding. Decoding in place needs the
    // bytes to lie that far behind the start of the text.
    qsizetype utf8Lead = 0;
};

// Counts the line-end character c at position i of n elements read by at(), so that a CR LF
// pair is counted once.
template <typename At>
inline void countLineEnd(char16_t c, qsizetype i, qsizetype n, At at, Scan &s)
{
    if (c == u'\r') {
        s.hasCr = true;
        if (i + 1 >= n || at(i + 1) != u'\n')
            ++s.loneEnds;
    } else {
        s.hasLf = true;
        if (i == 0 || at(i - 1) != u'\r')
            ++s.loneEnds;
    }
}

// The length of the valid UTF-8 sequence that starts at p[i] with a byte of 0x80 or more, and
// its code point; 0 when it is not valid.
inline int utf8Sequence(const unsigned char *p, qsizetype i, qsizetype n, char32_t &cp)
{
    const unsigned char c = p[i];
    int extra;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + extra >= n)
        return 0;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = p[i + k];
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

Scan scanBytes(const unsigned char *p, qsizetype n)
{
    Scan s;
    const auto at = [p](qsizetype k) { return char16_t(p[k]); };
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            const uint64_t v = load64(p + i);
            // Once the text is not UTF-8, only line ends matter.
            if ((!s.utf8 || !(v & kByteHigh)) && !holdsLineEndByte(v)) {
                s.utf8Units += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80 || !s.utf8) {
            if (c == '\r' || c == '\n')
                countLineEnd(c, i, n, at, s);
            ++s.utf8Units;
            ++i;
            continue;
        }
        char32_t cp;
        const int length = utf8Sequence(p, i, n, cp);
        if (length == 0) {
            s.utf8 = false; // the same byte is counted again as Windows-1252
            continue;
        }
        // Only a sequence of three bytes decodes to fewer bytes than it takes: the lead is
        // highest just before one.
        if (length == 3)
            s.utf8Lead = std::max(s.utf8Lead, 2 * (s.utf8Units + s.loneEnds) - i);
        s.multiByte = true;
        s.utf8Units += cp >= 0x10000 ? 2 : 1;
        i += length;
    }
    s.utf8Lead = std::max(s.utf8Lead, 2 * (s.utf8Units + s.loneEnds) - n);
    return s;
}

// Writes a line-end character met at position i and returns the position of the last element
// it used: CR LF for a CR (taking the LF after it), or for an LF alone. Like every step of the
// decoders below, it reads what it uses before it writes, so that bytes decoded in place are
// read before the text overwrites them.
template <typename At>
inline qsizetype putLineEnd(char16_t c, qsizetype i, qsizetype n, At at, char16_t *&o)
{
    const qsizetype last = (c == u'\r' && i + 1 < n && at(i + 1) == u'\n') ? i + 1 : i;
    *o++ = u'\r';
    *o++ = u'\n';
    return last;
}

// Eight ASCII bytes without line ends, widened; false when the next eight are not such.
inline bool copyAsciiRun(const unsigned char *p, qsizetype &i, qsizetype n, char16_t *&o)
{
    if (i + 8 > n)
        return false;
    unsigned char run[8];
    std::memcpy(run, p + i, 8);
    const uint64_t v = load64(run);
    if ((v & kByteHigh) || holdsLineEndByte(v))
        return false;
    for (int k = 0; k < 8; ++k)
        o[k] = run[k];
    o += 8;
    i += 8;
    return true;
}

// The decoders write the text from o on. The bytes may lie in the same memory, as far behind o
// as the scan's lead (see decodeInPlace).
void decodeUtf8(const unsigned char *p, qsizetype n, char16_t *o)
{
    const auto at = [p](qsizetype k) { return char16_t(p[k]); };
    qsizetype i = 0;
    while (i < n) {
        if (copyAsciiRun(p, i, n, o))
            continue;
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c == '\r' || c == '\n')
                i = putLineEnd(c, i, n, at, o);
            else
                *o++ = c;
            ++i;
            continue;
        }
        char32_t cp = 0;
        i += utf8Sequence(p, i, n, cp); // valid, as the scan found
        if (cp >= 0x10000) {
            *o++ = char16_t(0xD7C0 + (cp >> 10));
            *o++ = char16_t(0xDC00 | (cp & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
    }
}

void decodeCp1252(const unsigned char *p, qsizetype n, char16_t *o)
{
    const auto at = [p](qsizetype k) { return char16_t(p[k]); };
    qsizetype i = 0;
    while (i < n) {
        if (copyAsciiRun(p, i, n, o))
            continue;
        const unsigned char c = p[i];
        if (c == '\r' || c == '\n')
            i = putLineEnd(c, i, n, at, o);
        else
            *o++ = kCp1252[c];
        ++i;
    }
}

DecodedText decodeUtf16(const unsigned char *p, qsizetype n, bool bigEndian)
{
    const qsizetype count = n / 2;
    const auto at = [p, bigEndian](qsizetype k) {
        return bigEndian ? char16_t((p[2 * k] << 8) | p[2 * k + 1])
                         : char16_t(p[2 * k] | (p[2 * k + 1] << 8));
    };
    Scan s;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = at(i);
        if (c == u'\r' || c == u'\n')
            countLineEnd(c, i, count, at, s);
    }
    DecodedText result;
    result.form = {bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE, true,
                   s.hasLf && !s.hasCr};
    result.text = newText(count + s.loneEnds);
    char16_t *o = reinterpret_cast<char16_t *>(result.text.data());
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = at(i);
        if (c == u'\r' || c == u'\n')
            i = putLineEnd(c, i, count, at, o);
        else
            *o++ = c;
    }
    return result;
}

// The parts of a text to encode, read one after the other.
class Parts {
public:
    Parts(const QStringView *begin, const QStringView *end) : m_begin(begin), m_end(end) {}
    qsizetype size() const
    {
        qsizetype n = 0;
        for (QStringView p : *this)
            n += p.size();
        return n;
    }
    // True when the unit after position i of part k is an LF (in the next non-empty part, when
    // i is the last of its own).
    bool lfAfter(const QStringView *part, qsizetype i) const
    {
        if (i + 1 < part->size())
            return (*part)[i + 1] == u'\n';
        for (++part; part != m_end; ++part) {
            if (!part->isEmpty())
                return part->front() == u'\n';
        }
        return false;
    }
    const QStringView *begin() const { return m_begin; }
    const QStringView *end() const { return m_end; }

private:
    const QStringView *m_begin;
    const QStringView *m_end;
};

// Four ASCII units (and no CR, when the CRs of CR LF pairs are dropped), narrowed; false when
// the next four are not such.
inline bool copyAsciiUnits(const char16_t *d, qsizetype &i, qsizetype n, bool lfOnly, char *&o)
{
    if (i + 4 > n)
        return false;
    const uint64_t v = load64(d + i);
    if ((v & 0xFF80FF80FF80FF80) || (lfOnly && holds(v, '\r', kUnitOnes, kUnitHigh)))
        return false;
    for (int k = 0; k < 4; ++k)
        o[k] = char(d[i + k]);
    o += 4;
    i += 4;
    return true;
}

// Windows-1252 bytes, or nothing when a character has none.
std::optional<QByteArray> encodeCp1252(const Parts &parts, bool lfOnly)
{
    QByteArray out = newBytes(parts.size());
    char *o = out.data();
    for (const QStringView *part = parts.begin(); part != parts.end(); ++part) {
        const char16_t *d = part->utf16();
        const qsizetype n = part->size();
        qsizetype i = 0;
        while (i < n) {
            if (copyAsciiUnits(d, i, n, lfOnly, o))
                continue;
            const char16_t u = d[i];
            if (!(lfOnly && u == u'\r' && parts.lfAfter(part, i))) {
                const int b =
                    (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? u : windows1252Byte(QChar(u));
                if (b < 0)
                    return std::nullopt;
                *o++ = char(b);
            }
            ++i;
        }
    }
    out.truncate(o - out.data());
    return out;
}

QByteArray encodeUtf8(const Parts &parts, bool lfOnly, bool byteOrderMark)
{
    const qsizetype total = parts.size();
    // Room for a text of few accents; more is made as it is needed.
    QByteArray out = newBytes(total + total / 16 + 64);
    char *o = out.data();
    // Room for at least bytes more.
    const auto reserve = [&out, &o](qsizetype bytes) {
        const qsizetype used = o - out.data();
        if (out.size() - used < bytes) {
            out.resize(std::max(used + bytes, out.size() + out.size() / 2));
            o = out.data() + used;
        }
    };
    if (byteOrderMark) {
        std::memcpy(o, "\xEF\xBB\xBF", 3);
        o += 3;
    }
    const auto put3 = [&o](char32_t cp) {
        *o++ = char(0xE0 | (cp >> 12));
        *o++ = char(0x80 | ((cp >> 6) & 0x3F));
        *o++ = char(0x80 | (cp & 0x3F));
    };
    char16_t high = 0; // a high surrogate waiting for its low half, maybe in the next part
    constexpr qsizetype kChunk = 4096;
    for (const QStringView *part = parts.begin(); part != parts.end(); ++part) {
        const char16_t *d = part->utf16();
        const qsizetype n = part->size();
        qsizetype i = 0;
        while (i < n) {
            // A unit writes at most 6 bytes: a waiting lone high half, then its own 3.
            reserve(6 * kChunk + 8);
            const qsizetype chunkEnd = std::min(n, i + kChunk);
            while (i < chunkEnd) {
                if (!high && copyAsciiUnits(d, i, chunkEnd, lfOnly, o))
                    continue;
                const char16_t u = d[i++];
                if (high && (u < 0xDC00 || u > 0xDFFF)) {
                    put3(0xFFFD); // half a character cannot be UTF-8
                    high = 0;
                }
                if (u < 0x80) {
                    if (!(lfOnly && u == u'\r' && parts.lfAfter(part, i - 1)))
                        *o++ = char(u);
                } else if (u < 0x800) {
                    *o++ = char(0xC0 | (u >> 6));
                    *o++ = char(0x80 | (u & 0x3F));
                } else if (u >= 0xD800 && u <= 0xDBFF) {
                    high = u;
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    if (!high) {
                        put3(0xFFFD);
                        continue;
                    }
                    const char32_t cp = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (u - 0xDC00);
                    high = 0;
                    *o++ = char(0xF0 | (cp >> 18));
                    *o++ = char(0x80 | ((cp >> 12) & 0x3F));
                    *o++ = char(0x80 | ((cp >> 6) & 0x3F));
                    *o++ = char(0x80 | (cp & 0x3F));
                } else {
                    put3(u);
                }
            }
        }
    }
    if (high) {
        reserve(3);
        put3(0xFFFD);
    }
    out.truncate(o - out.data());
    return out;
}

QByteArray encodeUtf16(const Parts &parts, bool lfOnly, bool bigEndian, bool byteOrderMark)
{
    QByteArray out = newBytes(2 * parts.size() + 2);
    char *o = out.data();
    const auto put = [&o, bigEndian](char16_t u) {
        *o++ = char(bigEndian ? u >> 8 : u & 0xFF);
        *o++ = char(bigEndian ? u & 0xFF : u >> 8);
    };
    if (byteOrderMark)
        put(0xFEFF);
    for (const QStringView *part = parts.begin(); part != parts.end(); ++part) {
        const char16_t *d = part->utf16();
        const qsizetype n = part->size();
        for (qsizetype i = 0; i < n; ++i) {
            if (!(lfOnly && d[i] == u'\r' && parts.lfAfter(part, i)))
                put(d[i]);
        }
    }
    out.truncate(o - out.data());
    return out;
}

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString out = newText(bytes.size());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes)
        *o++ = kCp1252[static_cast<unsigned char>(c)];
    return out;
}

int windows1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == u)
            return 0x80 + k;
    }
    return -1;
}

QString normalizeLineEnds(const QString &text)
{
    const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const auto at = [d](qsizetype k) { return d[k]; };
    Scan s;
    for (qsizetype i = 0; i < n; ++i) {
        if (i + 4 <= n && !holdsLineEndUnit(load64(d + i))) {
            i += 3;
            continue;
        }
        if (d[i] == u'\r' || d[i] == u'\n')
            countLineEnd(d[i], i, n, at, s);
    }
    if (s.loneEnds == 0)
        return text;
    QString out = newText(n + s.loneEnds);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == u'\r' || d[i] == u'\n')
            i = putLineEnd(d[i], i, n, at, o);
        else
            *o++ = d[i];
    }
    return out;
}

namespace {

bool isUtf16(const unsigned char *p, qsizetype n)
{
    return n >= 2 && n % 2 == 0 &&
           ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
}

// How bytes that are not UTF-16 decode, as one scan finds it.
struct Decoding {
    bool utf8 = false;
    qsizetype skip = 0;  // bytes of a UTF-8 byte-order mark
    qsizetype units = 0; // of the text
    qsizetype lead = 0;  // see Scan::utf8Lead
    TextFileForm form;

    void run(const unsigned char *p, qsizetype n, char16_t *o) const
    {
        if (utf8)
            decodeUtf8(p + skip, n - skip, o);
        else
            decodeCp1252(p, n, o);
    }
};

Decoding planDecoding(const unsigned char *p, qsizetype n)
{
    const Scan s = scanBytes(p, n);
    Decoding d;
    const bool utf8Mark = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    d.utf8 = s.utf8 && (s.multiByte || utf8Mark);
    if (d.utf8) {
        d.skip = utf8Mark ? 3 : 0;
        // The mark decodes to one unit, which is not part of the text; the lead counted with it
        // is the larger one.
        d.units = s.utf8Units - d.skip / 3 + s.loneEnds;
        d.lead = s.utf8Lead;
        d.form = {TextEncoding::Utf8, utf8Mark, s.hasLf && !s.hasCr};
    } else {
        // Every byte is one unit, and a lone line end two: the lead only grows.
        d.units = n + s.loneEnds;
        d.lead = n + 2 * s.loneEnds;
        d.form = {TextEncoding::Windows1252, false, s.hasLf && !s.hasCr};
    }
    return d;
}

// Decodes the n bytes that lie in text's own memory from byte offset at on, into text from its
// start: the text takes the place of its bytes, so a book is never held twice. The text is made
// longer first (the bytes moved to its end) when its bytes do not lie far enough behind its start.
DecodedText decodeInPlace(QString &&text, qsizetype at, qsizetype n)
{
    const auto bytesAt = [&text, &at] {
        return reinterpret_cast<const unsigned char *>(text.constData()) + at;
    };
    if (isUtf16(bytesAt(), n)) // rare enough to be decoded into new memory
        return decodeText(QByteArrayView(bytesAt(), n));
    const Decoding d = planDecoding(bytesAt(), n);
    const qsizetype units = std::max(d.units, (d.lead + n + 1) / 2);
    if (units > text.size()) { // then also at < d.lead, as at is 2 * text.size() - n
        text.resize(units);
        char *const bytes = reinterpret_cast<char *>(text.data());
        std::memmove(bytes + 2 * units - n, bytes + at, size_t(n));
        at = 2 * units - n;
    }
    d.run(bytesAt(), n, reinterpret_cast<char16_t *>(text.data()));
    // Keep one unit to spare, as newText does, and give the rest back.
    text.resize(d.units + 1);
    text.squeeze();
    text.resize(d.units);
    return {std::move(text), d.form};
}

} // namespace

namespace {

// The bytes of v equal to c, each as its high bit.
inline uint64_t bytesEqual(uint64_t v, unsigned char c)
{
    const uint64_t x = v ^ (kByteOnes * c);
    return ~(((x & ~kByteHigh) + ~kByteHigh) | x) & kByteHigh;
}

// Whether bytes are valid UTF-8 (checked up to the first fault), and whether they hold a
// sequence of more than one byte.
std::pair<bool, bool> checkUtf8(const unsigned char *p, qsizetype n)
{
    bool multiByte = false;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n && !(load64(p + i) & kByteHigh)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const int length = utf8Sequence(p, i, n, cp);
        if (length == 0)
            return {false, multiByte};
        multiByte = true;
        i += length;
    }
    return {true, multiByte};
}

struct LineEndCount {
    qsizetype cr = 0, lf = 0, pairs = 0;
};

// How many bytes of a mask made by bytesEqual are set (a multiplication: the bit count is a
// library call where the processor's instruction is not assumed).
inline qsizetype countMarked(uint64_t mask)
{
    return qsizetype(((mask >> 7) * kByteOnes) >> 56);
}

// CRs, LFs and CR LF pairs, eight bytes at a time.
LineEndCount countLineEnds(const unsigned char *p, qsizetype n)
{
    LineEndCount c;
    qsizetype i = 0;
    bool crBefore = false; // the byte before i is a CR
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = load64(p + i);
        const uint64_t cr = bytesEqual(v, '\r'), lf = bytesEqual(v, '\n');
        if (!(cr | lf)) {
            crBefore = false;
            continue;
        }
        c.cr += countMarked(cr);
        c.lf += countMarked(lf);
        // Little-endian: the byte after a byte is the next higher one.
        c.pairs += countMarked((cr << 8) & lf) + ((lf & 0x80) && crBefore);
        crBefore = (cr >> 63) != 0;
    }
    for (; i < n; ++i) {
        c.cr += p[i] == '\r';
        c.lf += p[i] == '\n';
        c.pairs += p[i] == '\n' && i > 0 && p[i - 1] == '\r';
    }
    return c;
}

} // namespace

std::optional<TextBytesForm> textBytesForm(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (isUtf16(p, n))
        return std::nullopt;
    const auto [utf8, multiByte] = checkUtf8(p, n);
    const LineEndCount ends = countLineEnds(p, n);
    const bool utf8Mark = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    TextBytesForm result;
    result.form.lfOnly = ends.lf > 0 && ends.cr == 0;
    if (utf8 && (multiByte || utf8Mark)) {
        result.form.encoding = TextEncoding::Utf8;
        result.form.byteOrderMark = utf8Mark;
    } else {
        result.form.encoding = TextEncoding::Windows1252;
    }
    result.uniformLineEnds = (ends.cr == ends.pairs && ends.lf == ends.pairs) || result.form.lfOnly;
    return result;
}

DecodedText decodeText(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (isUtf16(p, n))
        return decodeUtf16(p + 2, n - 2, p[0] == 0xFE);
    const Decoding d = planDecoding(p, n);
    DecodedText result{newText(d.units), d.form};
    d.run(p, n, reinterpret_cast<char16_t *>(result.text.data()));
    return result;
}

std::optional<TextFile> readTextFile(const QString &path, bool (*isRaw)(QByteArrayView))
{
    return readTextFile(QFile::encodeName(path), isRaw);
}

std::optional<TextFile> readTextFile(const QByteArray &nativeName, bool (*isRaw)(QByteArrayView))
{
    QString text;
    qsizetype at = 0;
    QByteArray grown;
    const std::optional<qsizetype> n = readRegularFile(
        nativeName,
        [&text, &at](qsizetype size) {
            // The bytes go to the end of room for their text, with a line end added every 16
            // characters; a text that needs more is given more once its bytes are scanned.
            const qsizetype units = size + size / 16 + 64;
            text = newText(units);
            at = 2 * units - size;
            return reinterpret_cast<char *>(text.data()) + at;
        },
        grown);
    if (!n)
        return std::nullopt;
    const QByteArrayView bytes(reinterpret_cast<const char *>(text.constData()) + at, *n);
    TextFile file;
    if (!grown.isEmpty()) {
        const QByteArray all = bytes.toByteArray() + grown;
        text.clear();
        file.raw = isRaw(all);
        if (file.raw)
            file.bytes = all;
        else
            file.decoded = decodeText(all);
    } else {
        file.raw = isRaw(bytes);
        if (file.raw)
            file.bytes = bytes.toByteArray();
        else
            file.decoded = decodeInPlace(std::move(text), at, *n);
    }
    return file;
}

QByteArray encodeText(std::initializer_list<QStringView> list, TextFileForm &form)
{
    const Parts units(list.begin(), list.end());
    switch (form.encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        form.byteOrderMark = true;
        return encodeUtf16(units, form.lfOnly, form.encoding == TextEncoding::Utf16BE, true);
    case TextEncoding::Windows1252:
        if (std::optional<QByteArray> bytes = encodeCp1252(units, form.lfOnly))
            return std::move(*bytes);
        form.encoding = TextEncoding::Utf8;
        form.byteOrderMark = false;
        break;
    case TextEncoding::Utf8:
        break;
    }
    return encodeUtf8(units, form.lfOnly, form.byteOrderMark);
}

namespace {

// The parts of a text cut into slices of about kSliceUnits units each, for an encoding a slice at a
// time. A slice never ends between a CR and the LF after it, nor between the halves of a surrogate
// pair, so each slice encodes as it does within the whole text.
class Slices {
public:
    static constexpr qsizetype kSliceUnits = 512 * 1024;

    explicit Slices(std::span<const QStringView> parts) : m_parts(parts) {}

    // The next slice, as views into the parts; empty once the text is done.
    const std::vector<QStringView> &next()
    {
        m_slice.clear();
        qsizetype room = kSliceUnits;
        char16_t last = 0;
        while (m_part < m_parts.size()) {
            const QStringView part = m_parts[m_part].sliced(m_at);
            if (part.isEmpty()) {
                ++m_part;
                m_at = 0;
                continue;
            }
            // Once the slice is full, only what keeps a pair whole goes on into it.
            const bool pairOpen = last == u'\r' || QChar::isHighSurrogate(last);
            if (room <= 0 && !pairOpen)
                break;
            const qsizetype take = room > 0 ? std::min(room, part.size()) : 1;
            m_slice.push_back(part.first(take));
            last = part[take - 1].unicode();
            room -= take;
            m_at += take;
        }
        return m_slice;
    }

private:
    std::span<const QStringView> m_parts;
    std::size_t m_part = 0;
    qsizetype m_at = 0; // units of m_parts[m_part] already sliced
    std::vector<QStringView> m_slice;
};

} // namespace

bool encodeTextTo(std::span<const QStringView> parts, TextFileForm &form, ByteSink &sink)
{
    if (form.encoding == TextEncoding::Windows1252) {
        Slices slices(parts);
        bool held = true;
        for (const std::vector<QStringView> *s = &slices.next(); !s->empty(); s = &slices.next()) {
            const std::optional<QByteArray> bytes =
                encodeCp1252(Parts(s->data(), s->data() + s->size()), form.lfOnly);
            if (!bytes) {
                held = false;
                break;
            }
            if (!sink.put(*bytes))
                return false;
        }
        if (held)
            return true;
        // Written again whole, as encodeText writes such a text.
        if (!sink.restart())
            return false;
        form.encoding = TextEncoding::Utf8;
        form.byteOrderMark = false;
    }
    const bool utf16 =
        form.encoding == TextEncoding::Utf16LE || form.encoding == TextEncoding::Utf16BE;
    if (utf16)
        form.byteOrderMark = true;
    Slices slices(parts);
    bool first = true;
    for (const std::vector<QStringView> *s = &slices.next(); first || !s->empty();
         s = &slices.next()) {
        const Parts units(s->data(), s->data() + s->size());
        const bool mark = first && form.byteOrderMark;
        const QByteArray bytes =
            utf16 ? encodeUtf16(units, form.lfOnly, form.encoding == TextEncoding::Utf16BE, mark)
                  : encodeUtf8(units, form.lfOnly, mark);
        if (!sink.put(bytes))
            return false;
        first = false;
    }
    return true;
}

} // namespace host
