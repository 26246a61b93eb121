#include "editing/byteedit.h"

#include "host/textcodec.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using uchar8 = unsigned char;

// Eight bytes at a time: most of a text is runs of plain ASCII.
constexpr uint64_t kByteOnes = 0x0101010101010101, kByteHigh = 0x8080808080808080;

inline uint64_t load64(const char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// True when one of the eight bytes of v is c.
inline bool holdsByte(uint64_t v, uchar8 c)
{
    const uint64_t x = v ^ (kByteOnes * c);
    return ((x - kByteOnes) & ~x & kByteHigh) != 0;
}

// The text between the byte-order mark and the end, and how it stores its characters.
struct Bytes {
    char *d = nullptr;
    qsizetype n = 0;
    bool utf8 = false;
    bool lfOnly = false;
    // A line end as the file stores it: CR LF, or LF in an LF-only file. Every LF of the bytes
    // ends one (see host::TextBytesForm::uniformLineEnds).
    std::string_view lineEnd() const { return lfOnly ? std::string_view("\n") : "\r\n"; }
    const char *lf(qsizetype from) const
    {
        return static_cast<const char *>(std::memchr(d + from, '\n', size_t(n - from)));
    }
    // The position of the first LF at or after from, or n.
    qsizetype nextLf(qsizetype from) const
    {
        const char *p = lf(from);
        return p ? p - d : n;
    }
    bool lineEndAt(qsizetype i) const
    {
        if (lfOnly)
            return i < n && d[i] == '\n';
        return i + 1 < n && d[i] == '\r' && d[i + 1] == '\n';
    }
};

// The new bytes of a text written over its old ones, which are read ahead of them, as long as
// they do not overtake what is still to be read; then in new memory. Only a case change can make
// a character longer.
class Output {
public:
    explicit Output(char *d) : m_d(d) {}

    // Puts len bytes, once the input is read up to consumed (and total bytes long).
    void put(const char *s, qsizetype len, qsizetype consumed, qsizetype total)
    {
        if (!m_spilled && m_k + len > consumed) {
            m_spill.reserve(total + total / 8 + 64);
            m_spill.append(m_d, m_k);
            m_spilled = true;
        }
        if (m_spilled) {
            m_spill.append(s, len);
        } else {
            std::memmove(m_d + m_k, s, size_t(len));
            m_k += len;
        }
    }
    void putByte(char c)
    {
        if (m_spilled)
            m_spill.append(c);
        else
            m_d[m_k++] = c;
    }
    // Leaves in bytes its first base bytes, then what was put.
    void finish(QByteArray &bytes, qsizetype base)
    {
        if (m_spilled) {
            m_spill.prepend(bytes.constData(), base);
            bytes = std::move(m_spill);
        } else {
            bytes.truncate(base + m_k);
        }
    }

private:
    char *m_d;
    qsizetype m_k = 0;
    QByteArray m_spill;
    bool m_spilled = false;
};

// The marker of a sidecar anywhere in the bytes: reading the sidecar needs the decoded text.
bool mayHoldSidecar(const char *d, qsizetype n)
{
    // Both markers start with '*', which a text seldom holds.
    static constexpr std::string_view kIndex = "* INDICE * ",
                                      kReferences = "* RIFERIMENTI PAGINE * ";
    for (const char *star = d;
         (star = static_cast<const char *>(std::memchr(star, '*', size_t(d + n - star)))); ++star) {
        const std::string_view rest(star, size_t(d + n - star));
        if (rest.starts_with(kIndex) || rest.starts_with(kReferences))
            return true;
    }
    return false;
}

// Item 0. A line end becomes a space unless the character written before it ends a sentence or
// the one after it opens a quotation; the LFs left are all in kept line ends.
qsizetype removeLineEnds(const Bytes &b)
{
    char *d = b.d;
    const qsizetype n = b.n;
    const std::string_view end = b.lineEnd();
    const auto endsSentence = [&](qsizetype k) {
        const uchar8 c = uchar8(d[k - 1]);
        if (c == '.' || c == '>' || c == '"')
            return true;
        if (b.utf8)
            return c == 0xBB && k >= 2 && uchar8(d[k - 2]) == 0xC2; // U+00BB
        return c == 0xBB;
    };
    const auto opensQuote = [&](qsizetype q) {
        if (q >= n)
            return false;
        const uchar8 c = uchar8(d[q]);
        if (c == '<' || c == '"')
            return true;
        if (b.utf8)
            return c == 0xC2 && q + 1 < n && uchar8(d[q + 1]) == 0xAB; // U+00AB
        return c == 0xAB;
    };
    qsizetype k = 0, i = 0;
    for (const char *lf; (lf = b.lf(i));) {
        const qsizetype next = lf - d + 1;
        const qsizetype start = next - qsizetype(end.size());
        std::memmove(d + k, d + i, size_t(start - i));
        k += start - i;
        if ((k > 0 && endsSentence(k)) || opensQuote(next)) {
            std::memcpy(d + k, end.data(), end.size());
            k += qsizetype(end.size());
        } else {
            d[k++] = ' ';
        }
        i = next;
    }
    std::memmove(d + k, d + i, size_t(n - i));
    return k + (n - i);
}

// Item 2: every CR and LF removed; they stand only in line ends.
qsizetype removeLineBreaks(const Bytes &b)
{
    const qsizetype endSize = qsizetype(b.lineEnd().size());
    qsizetype k = 0, i = 0;
    for (const char *lf; (lf = b.lf(i));) {
        const qsizetype start = lf - b.d + 1 - endSize;
        std::memmove(b.d + k, b.d + i, size_t(start - i));
        k += start - i;
        i = start + endSize;
    }
    std::memmove(b.d + k, b.d + i, size_t(b.n - i));
    return k + (b.n - i);
}

// Item 4: every run of spaces becomes one.
qsizetype collapseSpaces(const Bytes &b)
{
    char *d = b.d;
    const qsizetype n = b.n;
    qsizetype k = 0, i = 0;
    for (const void *pair; (pair = memmem(d + i, size_t(n - i), "  ", 2));) {
        const qsizetype first = static_cast<const char *>(pair) - d;
        std::memmove(d + k, d + i, size_t(first + 1 - i));
        k += first + 1 - i;
        i = first + 1;
        while (i < n && d[i] == ' ')
            ++i;
    }
    std::memmove(d + k, d + i, size_t(n - i));
    return k + (n - i);
}

// Item 6: the spaces after every line end removed.
qsizetype unindentLines(const Bytes &b)
{
    char *d = b.d;
    const qsizetype n = b.n;
    qsizetype k = 0, i = 0;
    for (const char *lf; (lf = b.lf(i));) {
        const qsizetype next = lf - d + 1;
        std::memmove(d + k, d + i, size_t(next - i));
        k += next - i;
        i = next;
        while (i < n && d[i] == ' ')
            ++i;
    }
    std::memmove(d + k, d + i, size_t(n - i));
    return k + (n - i);
}

// The end of the run of line ends whose first one ends at next (just past its LF).
qsizetype runEnd(const Bytes &b, qsizetype next)
{
    const qsizetype endSize = qsizetype(b.lineEnd().size());
    while (b.lineEndAt(next))
        next += endSize;
    return next;
}

// Item 7: every run of line ends gets one more. The bytes grow by as much, and are moved from
// the end backwards, so the text is held once.
void doubleLineEnds(QByteArray &bytes, qsizetype base, Bytes b)
{
    const std::string_view end = b.lineEnd();
    const qsizetype endSize = qsizetype(end.size());
    qsizetype runs = 0;
    for (qsizetype i = 0; (i = b.nextLf(i)) < b.n;) {
        ++runs;
        i = runEnd(b, i + 1);
    }
    if (runs == 0)
        return;
    const qsizetype n = b.n;
    bytes.resize(base + n + runs * endSize);
    char *d = bytes.data() + base;
    qsizetype r = n, w = n + runs * endSize;
    while (r > 0) {
        const char *lf = static_cast<const char *>(memrchr(d, '\n', size_t(r)));
        if (!lf)
            break;
        const qsizetype stop = lf - d + 1;
        qsizetype start = stop - endSize;
        // Every LF ends a line end, so the run is read back line end by line end.
        while (start >= endSize && d[start - 1] == '\n')
            start -= endSize;
        std::memmove(d + w - (r - stop), d + stop, size_t(r - stop));
        w -= r - stop;
        for (qsizetype c = (stop - start) / endSize + 1; c > 0; --c) {
            w -= endSize;
            std::memcpy(d + w, end.data(), end.size());
        }
        r = start;
    }
}

// Item 8: every run of line ends becomes one.
qsizetype collapseLineEnds(const Bytes &b)
{
    char *d = b.d;
    qsizetype k = 0, i = 0;
    for (const char *lf; (lf = b.lf(i));) {
        const qsizetype next = lf - d + 1;
        std::memmove(d + k, d + i, size_t(next - i));
        k += next - i;
        i = runEnd(b, next);
    }
    std::memmove(d + k, d + i, size_t(b.n - i));
    return k + (b.n - i);
}

// The Windows-1252 byte of each byte's character changed by change, or -1 when there is none
// single one.
using ByteMap = std::array<int, 256>;
template <typename Change> ByteMap cp1252Map(Change change)
{
    ByteMap map{};
    for (int c = 0; c < 256; ++c) {
        const char b = char(c);
        const QString changed = change(host::decodeWindows1252(QByteArrayView(&b, 1)));
        map[c] = changed.size() == 1 ? host::windows1252Byte(changed[0]) : -1;
    }
    return map;
}

// Whether any byte of b is one that map has no byte for.
bool holdsUnmapped(const Bytes &b, const ByteMap &map)
{
    for (int c = 0; c < 256; ++c) {
        if (map[c] < 0 && std::memchr(b.d, c, size_t(b.n)))
            return true;
    }
    return false;
}

// The UTF-8 bytes of one code point.
int putUtf8(char32_t cp, char *o)
{
    if (cp < 0x80) {
        o[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = char(0xC0 | (cp >> 6));
        o[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = char(0xE0 | (cp >> 12));
        o[1] = char(0x80 | ((cp >> 6) & 0x3F));
        o[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    o[0] = char(0xF0 | (cp >> 18));
    o[1] = char(0x80 | ((cp >> 12) & 0x3F));
    o[2] = char(0x80 | ((cp >> 6) & 0x3F));
    o[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// The code point of the valid UTF-8 sequence at p, and its length.
int readUtf8(const char *p, char32_t &cp)
{
    const uchar8 c = uchar8(p[0]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    cp = c & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        cp = (cp << 6) | (uchar8(p[k]) & 0x3F);
    return length;
}

// The UTF-8 bytes of what change makes of each code point, worked out once for each one met.
template <typename Change> class Utf8Changes {
public:
    explicit Utf8Changes(Change change) : m_change(change) {}

    std::string_view of(char32_t cp)
    {
        if (cp >= 0x10000) {
            m_wide = encode(m_change(QString::fromUcs4(&cp, 1)));
            return m_wide;
        }
        if (!m_known)
            m_known = std::make_unique<std::array<int32_t, 0x10000>>();
        int32_t &at = (*m_known)[cp];
        if (at == 0) {
            const std::string bytes = encode(m_change(QString(QChar(char16_t(cp)))));
            at = int32_t(m_pool.size() << 5 | bytes.size()) + 1;
            m_pool += bytes;
        }
        const int32_t v = at - 1;
        return std::string_view(m_pool).substr(size_t(v >> 5), size_t(v & 31));
    }

private:
    static std::string encode(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        return std::string(utf8.constData(), size_t(utf8.size()));
    }
    Change m_change;
    std::unique_ptr<std::array<int32_t, 0x10000>> m_known;
    std::string m_pool;
    std::string m_wide;
};

// Items 9 and 10: every character in upper or lower case, as change makes it of a whole text.
template <typename Change>
bool changeCase(QByteArray &bytes, qsizetype base, const Bytes &b, Change change)
{
    if (!b.utf8) {
        const ByteMap map = cp1252Map(change);
        if (holdsUnmapped(b, map))
            return false;
        for (qsizetype i = 0; i < b.n; ++i)
            b.d[i] = char(map[uchar8(b.d[i])]);
        return true;
    }
    std::array<int, 128> ascii{};
    for (int c = 0; c < 128; ++c) {
        const QString changed = change(QString(QChar(char16_t(c))));
        ascii[c] = changed.size() == 1 && changed[0].unicode() < 128 ? changed[0].unicode() : -1;
    }
    Utf8Changes<Change> changes(change);
    Output out(b.d);
    for (qsizetype i = 0; i < b.n;) {
        const uchar8 c = uchar8(b.d[i]);
        if (c < 0x80 && ascii[c] >= 0) {
            out.putByte(char(ascii[c]));
            ++i;
            continue;
        }
        char32_t cp;
        const int length = readUtf8(b.d + i, cp);
        const std::string_view changed = changes.of(cp);
        i += length;
        out.put(changed.data(), qsizetype(changed.size()), i, b.n);
    }
    out.finish(bytes, base);
    return true;
}

// Item 11: after every LF, the first character at or above 'A' in upper case (QChar::toUpper,
// one UTF-16 unit: the half of a pair stays as it is).
bool capitaliseLines(QByteArray &bytes, qsizetype base, const Bytes &b)
{
    const auto upper = [](const QString &s) { return QString(s[0].toUpper()); };
    if (!b.utf8) {
        const ByteMap map = cp1252Map(upper);
        // Only the first letter of a line changes; a byte without an upper case anywhere is
        // enough to leave the whole text to the decoded path.
        if (holdsUnmapped(b, map))
            return false;
        for (qsizetype i = 0; (i = b.nextLf(i)) < b.n;) {
            while (i < b.n && uchar8(b.d[i]) < 65)
                ++i;
            if (i < b.n)
                b.d[i] = char(map[uchar8(b.d[i])]);
            ++i;
        }
        return true;
    }
    // Every byte at or above 65 starts a character at or above 'A'.
    Utf8Changes changes(
        [](const QString &s) { return s.size() == 1 ? QString(s[0].toUpper()) : s; });
    Output out(b.d);
    qsizetype i = 0;
    for (qsizetype q; (q = b.nextLf(i)) < b.n;) {
        while (q < b.n && uchar8(b.d[q]) < 65)
            ++q;
        if (q >= b.n)
            break;
        out.put(b.d + i, q - i, q, b.n);
        char32_t cp;
        const int length = readUtf8(b.d + q, cp);
        const std::string_view changed = changes.of(cp);
        i = q + length;
        out.put(changed.data(), qsizetype(changed.size()), i, b.n);
    }
    out.put(b.d + i, b.n - i, b.n, b.n);
    out.finish(bytes, base);
    return true;
}

// Item 13: the six letters of the DOS code pages read as Windows-1252 become accented letters.
qsizetype convertDosAccents(const Bytes &b)
{
    char *d = b.d;
    const qsizetype n = b.n;
    if (!b.utf8) {
        static constexpr std::array<std::pair<uchar8, uchar8>, 6> kAccents{{
            {0x97, 0xF9}, // em dash -> ù
            {0x85, 0xE0}, // ellipsis -> à
            {0x8D, 0xEC}, // 141 -> ì
            {0x8A, 0xE8}, // S caron -> è
            {0x95, 0xF2}, // bullet -> ò
            {0x82, 0xE9}, // low quotation mark -> é
        }};
        std::array<uchar8, 256> map;
        for (int c = 0; c < 256; ++c)
            map[c] = uchar8(c);
        for (const auto &[found, letter] : kAccents)
            map[found] = letter;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            if (!(load64(d + i) & kByteHigh))
                continue;
            for (int k = 0; k < 8; ++k)
                d[i + k] = char(map[uchar8(d[i + k])]);
        }
        for (; i < n; ++i)
            d[i] = char(map[uchar8(d[i])]);
        return n;
    }
    // In UTF-8 every letter put in is two bytes, no longer than the one it replaces.
    qsizetype k = 0, i = 0;
    while (i < n) {
        if (i + 8 <= n && !(load64(d + i) & kByteHigh)) {
            std::memmove(d + k, d + i, 8);
            k += 8;
            i += 8;
            continue;
        }
        const uchar8 c = uchar8(d[i]);
        if (c < 0x80) {
            d[k++] = d[i++];
            continue;
        }
        char32_t cp;
        const int length = readUtf8(d + i, cp);
        char32_t letter = 0;
        switch (cp) {
        case 0x2014:
            letter = 0x00F9;
            break;
        case 0x2026:
            letter = 0x00E0;
            break;
        case 0x008D:
            letter = 0x00EC;
            break;
        case 0x0160:
            letter = 0x00E8;
            break;
        case 0x2022:
            letter = 0x00F2;
            break;
        case 0x201A:
            letter = 0x00E9;
            break;
        default:
            break;
        }
        if (letter) {
            k += putUtf8(letter, d + k);
        } else {
            std::memmove(d + k, d + i, size_t(length));
            k += length;
        }
        i += length;
    }
    return k;
}

} // namespace

bool editsBytes(EditItem item)
{
    using enum EditItem;
    switch (item) {
    case RemoveEols:
    case RemoveLfCr:
    case CollapseSpaces:
    case Unindent:
    case DoubleEols:
    case CollapseEols:
    case Upper:
    case Lower:
    case Capitalise:
    case DosAccents:
        return true;
    default:
        return false;
    }
}

namespace {

// The text of bytes when they can be changed as they are, and the size of their byte-order mark.
std::optional<Bytes> textOf(QByteArray &bytes, qsizetype &base)
{
    const std::optional<host::TextBytesForm> form = host::textBytesForm(bytes);
    if (!form || !form->uniformLineEnds || mayHoldSidecar(bytes.constData(), bytes.size()))
        return std::nullopt;
    base = form->form.byteOrderMark ? 3 : 0;
    Bytes b;
    b.d = bytes.data() + base;
    b.n = bytes.size() - base;
    b.utf8 = form->form.encoding == host::TextEncoding::Utf8;
    b.lfOnly = form->form.lfOnly;
    return b;
}

// The bytes of text in the encoding of b; nothing when it has none for a character.
std::optional<QByteArray> encodedAs(const Bytes &b, const QString &text)
{
    if (b.utf8)
        return text.toUtf8();
    QByteArray out;
    for (const QChar c : text) {
        const int byte = host::windows1252Byte(c);
        if (byte < 0)
            return std::nullopt;
        out += char(byte);
    }
    return out;
}

} // namespace

bool replaceBytes(QByteArray &bytes, const QString &what, const QString &with, qsizetype &count)
{
    count = 0;
    const auto plain = [](const QString &text) {
        return std::none_of(text.cbegin(), text.cend(),
                            [](QChar c) { return c == u'\r' || c == u'\n' || c.isSurrogate(); });
    };
    if (what.isEmpty() || !plain(what) || !plain(with))
        return false;
    qsizetype base = 0;
    const std::optional<Bytes> text = textOf(bytes, base);
    if (!text)
        return false;
    const std::optional<QByteArray> found = encodedAs(*text, what);
    const std::optional<QByteArray> put = encodedAs(*text, with);
    if (!found || !put)
        return false;
    char *d = text->d;
    const qsizetype n = text->n, m = found->size(), k = put->size();
    const auto next = [&](qsizetype from) {
        const void *hit = memmem(d + from, size_t(n - from), found->constData(), size_t(m));
        return hit ? static_cast<const char *>(hit) - d : n;
    };
    if (k <= m) {
        // Shorter or as long: written over the text as it is read.
        qsizetype w = 0, done = 0;
        for (qsizetype h; (h = next(done)) < n; ++count) {
            std::memmove(d + w, d + done, size_t(h - done));
            w += h - done;
            std::memcpy(d + w, put->constData(), size_t(k));
            w += k;
            done = h + m;
        }
        std::memmove(d + w, d + done, size_t(n - done));
        bytes.truncate(base + w + (n - done));
        return true;
    }
    // Longer: the hits are counted, the bytes grown by as much and rewritten from the end.
    std::vector<qsizetype> hits;
    for (qsizetype h = 0; (h = next(h)) < n; h += m)
        hits.push_back(h);
    count = qsizetype(hits.size());
    if (hits.empty())
        return true;
    bytes.resize(base + n + count * (k - m));
    d = bytes.data() + base;
    qsizetype r = n, w = n + count * (k - m);
    for (auto h = hits.rbegin(); h != hits.rend(); ++h) {
        const qsizetype after = *h + m;
        std::memmove(d + w - (r - after), d + after, size_t(r - after));
        w -= r - after;
        w -= k;
        std::memcpy(d + w, put->constData(), size_t(k));
        r = *h;
    }
    return true;
}

bool editBytes(EditItem item, QByteArray &bytes)
{
    if (!editsBytes(item))
        return false;
    qsizetype base = 0;
    const std::optional<Bytes> text = textOf(bytes, base);
    if (!text)
        return false;
    const Bytes &b = *text;

    using enum EditItem;
    qsizetype n = b.n;
    switch (item) {
    case RemoveEols:
        n = removeLineEnds(b);
        break;
    case RemoveLfCr:
        n = removeLineBreaks(b);
        break;
    case CollapseSpaces:
        n = collapseSpaces(b);
        break;
    case Unindent:
        n = unindentLines(b);
        break;
    case DoubleEols:
        doubleLineEnds(bytes, base, b);
        n = bytes.size() - base;
        break;
    case CollapseEols:
        n = collapseLineEnds(b);
        break;
    case Upper:
    case Lower: {
        using Change = QString (*)(const QString &);
        const Change change = item == Upper ? Change([](const QString &s) { return s.toUpper(); })
                                            : Change([](const QString &s) { return s.toLower(); });
        if (!changeCase(bytes, base, b, change))
            return false;
        n = bytes.size() - base;
        break;
    }
    case Capitalise:
        if (!capitaliseLines(bytes, base, b))
            return false;
        n = bytes.size() - base;
        break;
    case DosAccents:
        n = convertDosAccents(b);
        break;
    default:
        return false;
    }
    // The frame's trailing spaces go, those of the text among them.
    const char *d = bytes.constData() + base;
    while (n > 0 && d[n - 1] == ' ')
        --n;
    bytes.truncate(base + n);
    return true;
}
