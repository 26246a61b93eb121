/*
 * Decodes RTF text bytes into UTF-16 for a given Windows code page, and maps each \fcharsetN to a
 * code page. Windows-1252 and the Symbol font use the built-in tables below. Every other code page
 * goes to iconv. Single-byte pages are decoded through a 128-entry table that is filled byte by
 * byte on first use. Multi-byte pages are converted a whole string at a time. CodePageDecoder
 * caches one iconv descriptor per code page and reuses it, so it resets the descriptor's state
 * before each conversion.
 */
#include "rtfcodepage.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace rtf::detail {

namespace {

// Stands for any byte that iconv cannot turn into exactly one UTF-16 unit, and for each byte that
// decode() skips.
constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kCp1252Upper = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Symbol font from 0x20 on; 0 marks a glyph without a Unicode character.
constexpr std::array<char16_t, 224> kSymbol = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0, 0, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x232A, 0x222B,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The iconv name for a Windows code page number. Pages iconv spells differently are listed in the
// switch; the rest are built from the number.
std::string iconvName(int codePage)
{
    switch (codePage) {
    case 10000:
        return "MACINTOSH";
    case 10007:
        return "MAC-CYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 20127:
        return "ASCII";
    case 20932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    case 1361:
        return "JOHAB";
    default:
        break;
    }
    // The 28591..28606 range maps onto ISO-8859-1..16; for example, 28592 gives "ISO-8859-2".
    // Anything else becomes "CP" plus the number, so 1251 gives "CP1251".
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

} // namespace

// Charsets missing from the switch return 0. decodeByte() then reads bytes as Windows-1252.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: // ANSI
        return 1252;
    case 2:
        return kSymbolCodePage;
    case 77: // Mac Roman
        return 10000;
    case 128: // Shift JIS
        return 932;
    case 129: // Hangul
        return 949;
    case 130: // Johab
        return 1361;
    case 134: // GB2312
        return 936;
    case 136: // Big5
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255: // OEM
        return 850;
    default:
        return 0;
    }
}

char16_t symbolToUnicode(unsigned char b)
{
    // kSymbol starts at 0x20, so byte b is at index b - 0x20. Bytes below 0x20 and zero entries
    // fall through to U+F000 + b. For example, byte 0x60 holds 0 and gives U+F060.
    const char16_t u = b >= 0x20 ? kSymbol[b - 0x20] : 0;
    return u ? u : char16_t(0xF000 + b);
}

char16_t cp1252ToUnicode(unsigned char b)
{
    // Only 0x80..0x9F differ from Latin-1; byte 0x9F reads index 0x1F. Every other byte already
    // equals its code point.
    if (b >= 0x80 && b < 0xA0)
        return kCp1252Upper[b - 0x80];
    return b;
}

int unicodeToCp1252High(char16_t u)
{
    // ASCII never needs a high byte.
    if (u < 0x80)
        return -1;
    // Latin-1's upper range is identical in Windows-1252.
    if (u >= 0xA0 && u <= 0xFF)
        return u;
    // A linear search of the 32 entries. Code points in 0x80..0x9F that the table does not hold,
    // such as U+0080, fall through to -1.
    for (std::size_t i = 0; i < kCp1252Upper.size(); ++i) {
        if (kCp1252Upper[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

// One UTF-16 unit for each byte 0x80..0xFF, indexed by b - 0x80. ASCII is never stored.
struct CodePageDecoder::Table {
    std::array<char16_t, 128> upper{};
};

struct CodePageDecoder::Converter {
    // -1 is iconv_open's failure value, so the destructor closes only a descriptor that was really
    // opened.
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

bool CodePageDecoder::isMultiByte(int codePage)
{
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 20932:
    case 51949:
    case 54936:
    case 65001:
        // A multi-byte page counts as such only when iconv can open it. Otherwise decode() goes
        // byte by byte and ends up with Windows-1252 values.
        return converter(codePage) != nullptr;
    default:
        return false;
    }
}

CodePageDecoder::Converter *CodePageDecoder::converter(int codePage)
{
    // A failed iconv_open is cached as a null entry, so an unknown code page is not reopened on
    // every call.
    auto found = m_converters.find(codePage);
    if (found != m_converters.end())
        return found->second.get();
    auto conv = std::make_unique<Converter>();
    conv->cd = iconv_open("UTF-16LE", iconvName(codePage).c_str());
    Converter *result = conv->cd == reinterpret_cast<iconv_t>(-1) ? nullptr : conv.get();
    m_converters.emplace(codePage, result ? std::move(conv) : nullptr);
    return result;
}

const CodePageDecoder::Table &CodePageDecoder::table(int codePage)
{
    auto found = m_tables.find(codePage);
    if (found != m_tables.end())
        return *found->second;
    auto tbl = std::make_unique<Table>();
    // For 1252, or when iconv cannot open the page, the table keeps the Windows-1252 values seeded
    // below.
    Converter *conv = codePage == 1252 ? nullptr : converter(codePage);
    for (int b = 0x80; b < 0x100; ++b) {
        char16_t u = cp1252ToUnicode(static_cast<unsigned char>(b));
        if (conv) {
            // Resets the shift state so that a byte left pending from the previous iteration
            // cannot join with this one.
            iconv(conv->cd, nullptr, nullptr, nullptr, nullptr);
            char in = static_cast<char>(b);
            char *inPtr = &in;
            std::size_t inLeft = 1;
            char16_t outUnits[4] = {};
            char *outPtr = reinterpret_cast<char *>(outUnits);
            std::size_t outLeft = sizeof outUnits;
            const std::size_t rc = iconv(conv->cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // A byte is accepted only when it produced exactly one UTF-16 unit (two bytes of
            // output). An error, no output, or more than one unit gives U+FFFD.
            u = (rc == std::size_t(-1) || outLeft != sizeof outUnits - 2) ? kReplacement
                                                                          : outUnits[0];
        }
        tbl->upper[b - 0x80] = u;
    }
    return *m_tables.emplace(codePage, std::move(tbl)).first->second;
}

char16_t CodePageDecoder::decodeByte(int codePage, unsigned char b)
{
    // Symbol is checked before the ASCII shortcut because it remaps bytes below 0x80 too.
    if (codePage == kSymbolCodePage)
        return symbolToUnicode(b);
    if (b < 0x80)
        return b;
    // Code page 0 means no code page was given, and it is read as Windows-1252.
    if (codePage == 1252 || codePage == 0)
        return cp1252ToUnicode(b);
    // Here b is at least 0x80, so b & 0x7F equals b - 0x80.
    return table(codePage).upper[b & 0x7F];
}

void CodePageDecoder::decode(int codePage, const char *bytes, std::size_t size, QString &out)
{
    // A null converter here means either a single-byte page or a multi-byte page iconv lacks; both
    // take the per-byte path.
    Converter *conv = isMultiByte(codePage) ? converter(codePage) : nullptr;
    if (!conv) {
        for (std::size_t i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            out.append(QChar(decodeByte(codePage, b)));
        }
        return;
    }
    // Clears any state left on the shared descriptor by an earlier string.
    iconv(conv->cd, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(bytes);
    std::size_t inLeft = size;
    char16_t buffer[512];
    // E2BIG only means the 512-unit buffer filled up. The loop then drains it and calls iconv
    // again with the remaining input.
    while (inLeft > 0) {
        char *outPtr = reinterpret_cast<char *>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(conv->cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = rc == std::size_t(-1) ? errno : 0;
        // Output produced before an error is appended first, so the text ahead of a bad byte is
        // kept.
        const auto produced = qsizetype((sizeof buffer - outLeft) / sizeof(char16_t));
        out.append(reinterpret_cast<const QChar *>(buffer), produced);
        if (err == EILSEQ || err == EINVAL) {
            // A byte that starts no character, or a lead byte cut off at the end.
            out.append(QChar(kReplacement));
            // Skips just the offending byte and resets the state, then conversion resumes at the
            // next byte.
            ++inPtr;
            --inLeft;
            iconv(conv->cd, nullptr, nullptr, nullptr, nullptr);
        } else if (err != 0 && err != E2BIG) {
            // Any other iconv error stops decoding, and the bytes not yet converted are not
            // appended.
            break;
        }
    }
}

} // namespace rtf::detail
