#pragma once

// Windows code pages as RTF uses them: \ansicpgN, \cpgN and the code page implied by a
// font's \fcharsetN. Windows-1252 is built in; every other code page goes through iconv.

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace rtf::detail {

// Windows' number for the code page of symbol fonts (\fcharset2): their bytes are glyph
// numbers of the Symbol font, decoded here to the Unicode characters those glyphs show.
constexpr int kSymbolCodePage = 42;

// Code page that RTF's \fcharsetN stands for; 0 when the charset names no code page
// (DEFAULT_CHARSET and unknown values), so the document's code page applies.
int codePageForCharset(int charset);

// The character the Symbol font draws for byte b. Glyphs with no Unicode equivalent (the
// pieces of big brackets and integrals) go to the private-use U+F0xx, as Windows does.
char16_t symbolToUnicode(unsigned char b);

// The Unicode character Windows-1252 gives to byte b. The five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 … U+009D, as the program's text files do.
char16_t cp1252ToUnicode(unsigned char b);

// The Windows-1252 byte for u, or -1 when Windows-1252 has none (or u is below 0x80,
// where the byte would be u itself).
int unicodeToCp1252High(char16_t u);

// Decodes byte strings in any code page. Single-byte code pages are turned into a table
// on first use; multi-byte ones (932, 936, 949, 950, …) are converted through iconv as a
// whole so that lead and trail bytes pair up. A code page iconv does not know is read as
// Windows-1252. Not thread-safe: one decoder per reader.
class CodePageDecoder {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // True when a character of codePage may take more than one byte.
    bool isMultiByte(int codePage);
    // The character of one byte in a single-byte code page.
    char16_t decodeByte(int codePage, unsigned char b);
    // Appends the decoding of bytes[0, size) to out. Bytes that do not form a character
    // become U+FFFD, one per byte skipped.
    void decode(int codePage, const char *bytes, std::size_t size, QString &out);

private:
    struct Table;
    struct Converter;
    const Table &table(int codePage);
    Converter *converter(int codePage);

    std::unordered_map<int, std::unique_ptr<Table>> m_tables;
    std::unordered_map<int, std::unique_ptr<Converter>> m_converters;
};

} // namespace rtf::detail
