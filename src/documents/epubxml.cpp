/*
 * Builds a table of HTML's named characters, rewrites references to them as numeric ones, and
 * wraps QXmlStreamReader with a size guard. The constructor hands the rewritten bytes to the
 * reader but takes its budget from the original byte count. next() adds the length of each text
 * run and each attribute value to a running total, and once the total passes the budget it raises
 * one error and from then on reports Invalid. elementText reads through next(), so the guard also
 * covers text gathered that way.
 */
#include "documents/epubxml.h"

#include <QHash>
#include <array>

namespace epub {

namespace {

// HTML's names for U+00A0 to U+00FF, in order.
constexpr std::array<const char *, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct Named {
    const char *name;
    char32_t code;
};

// The other named characters that books use.
constexpr Named kOtherNames[] = {
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},
    {"Alpha", 0x391},   {"alpha", 0x3B1},   {"beta", 0x3B2},    {"gamma", 0x3B3},
    {"delta", 0x3B4},   {"pi", 0x3C0},      {"Omega", 0x3A9},   {"omega", 0x3C9},
    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},    {"ndash", 0x2013},
    {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030},
    {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"oline", 0x203E},  {"frasl", 0x2044},  {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},
    {"harr", 0x2194},   {"minus", 0x2212},  {"infin", 0x221E},  {"ne", 0x2260},
    {"le", 0x2264},     {"ge", 0x2265},     {"loz", 0x25CA},    {"spades", 0x2660},
    {"clubs", 0x2663},  {"hearts", 0x2665}, {"diams", 0x2666},
};

const QHash<QByteArray, char32_t> &entityTable()
{
    // Built once, on the first call. Latin-1 entry i maps to 0xA0 + i, so index 9, "copy", gives
    // 0xA9.
    static const QHash<QByteArray, char32_t> table = [] {
        QHash<QByteArray, char32_t> t;
        for (size_t i = 0; i < kLatin1Names.size(); ++i)
            t.insert(QByteArray(kLatin1Names[i]), char32_t(0xA0 + i));
        for (const Named &n : kOtherNames)
            t.insert(QByteArray(n.name), n.code);
        return t;
    }();
    return table;
}

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The longest name the table holds, and a little more.
constexpr qsizetype kLongestName = 8;

} // namespace

// 0 doubles as "not found", since no table entry maps to 0; XML's own names such as amp are not in
// the table and so also give 0.
char32_t htmlEntity(QByteArrayView name)
{
    return entityTable().value(name.toByteArray(), 0);
}

QByteArray withNumericEntities(const QByteArray &xml)
{
    // UTF-16 and UTF-32 documents start with a byte-order mark or a zero byte.
    if (xml.size() >= 2 &&
        (xml[0] == '\0' || xml[1] == '\0' || uchar(xml[0]) == 0xFE || uchar(xml[0]) == 0xFF))
        return xml;
    // A document with no '&' is returned as it is, without building a copy.
    qsizetype amp = xml.indexOf('&');
    if (amp < 0)
        return xml;
    QByteArray out;
    out.reserve(xml.size());
    qsizetype copied = 0;
    // Each search starts one byte past the last '&', so a skipped '&' leaves the scan unchanged.
    for (; amp >= 0; amp = xml.indexOf('&', amp + 1)) {
        qsizetype end = amp + 1;
        // The check runs before each step, so at most nine name bytes are taken; a longer name
        // then stops on a non-';' byte and is left as written.
        while (end < xml.size() && end - amp <= kLongestName && isNameByte(xml[end]))
            ++end;
        // Skipped here: no ';' after the name, a non-name byte before it, or an empty name as in
        // "&;".
        if (end >= xml.size() || xml[end] != ';' || end == amp + 1)
            continue;
        const char32_t code = htmlEntity(QByteArrayView(xml).sliced(amp + 1, end - amp - 1));
        if (code == 0)
            continue;
        // The bytes since the last replacement are copied before each new one, e.g. "a&eacute;b"
        // becomes "a&#233;b".
        out.append(xml.constData() + copied, amp - copied);
        out.append("&#");
        out.append(QByteArray::number(uint(code)));
        out.append(';');
        copied = end + 1;
    }
    // The tail after the last replacement, or the whole input when nothing matched.
    out.append(xml.constData() + copied, xml.size() - copied);
    return out;
}

XmlReader::XmlReader(const QByteArray &xml)
    : m_reader(withNumericEntities(xml)), m_budget(xml.size())
{
    m_reader.setNamespaceProcessing(true);
    m_reader.setEntityExpansionLimit(kEntityExpansionLimit);
}

void XmlReader::count(qsizetype characters)
{
    m_used += characters;
    // The flag makes the error be raised only once, however far the count goes past the budget.
    if (m_used > m_budget && !m_overgrown) {
        m_overgrown = true;
        m_reader.raiseError(QStringLiteral("entities grow the document beyond its size"));
    }
}

QXmlStreamReader::TokenType XmlReader::next()
{
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    switch (token) {
    case QXmlStreamReader::Characters:
        count(m_reader.text().size());
        break;
    case QXmlStreamReader::StartElement:
        for (const QXmlStreamAttribute &a : m_reader.attributes())
            count(a.value().size());
        break;
    default:
        break;
    }
    // Once overgrown, every later token is reported as Invalid, whatever the reader returned.
    return m_overgrown ? QXmlStreamReader::Invalid : token;
}

QString XmlReader::elementText()
{
    QString text;
    // Depth starts at 1 because the element's start tag is already read; the loop ends at its
    // matching end tag, so "<p>a<i>b</i>c</p>" yields "abc".
    for (int depth = 1; depth > 0 && !atEnd();) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += m_reader.text();
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace epub
