#pragma once

#include "host/fileio.h" // the files themselves are read and written there

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>
#include <span>

// Plain-text files in memory: encoding detection, decoding and encoding, line ends. Each of
// decoding and encoding reads its input once and writes its output once, with no copy between.

namespace host {

enum class TextEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

// How a text file was stored, so that saving can write it back the same way.
struct TextFileForm {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false; // a byte-order mark stood at the start (always, for UTF-16)
    bool lfOnly = false;        // line ends were lone LFs (and no CR at all)
};

struct DecodedText {
    QString text; // every line end is CR LF
    TextFileForm form;
};

// A file starting with FF FE or FE FF (and of an even length) is UTF-16 of that byte order.
// Otherwise UTF-8 when the bytes are valid UTF-8 holding a multi-byte sequence or a UTF-8
// byte-order mark (both marks are dropped from the text); else Windows-1252, whose five
// undefined bytes become U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte survives a
// round trip. Lone CR and lone LF become CR LF.
DecodedText decodeText(QByteArrayView bytes);

// How decodeText would read bytes, found without decoding them.
struct TextBytesForm {
    TextFileForm form;
    // Every line end of the bytes is one the text holds as it is (CR LF) or, in an LF-only
    // form, every one is a lone LF: the bytes then hold the text's characters in the order the
    // text holds them, each line end as the form writes it.
    bool uniformLineEnds = false;
};
// Nothing for UTF-16 (whose bytes are not the text's one for one).
std::optional<TextBytesForm> textBytesForm(QByteArrayView bytes);

struct TextFile {
    bool raw = false;    // the bytes are kept as they are (see readTextFile)
    QByteArray bytes;    // raw: the file's bytes
    DecodedText decoded; // not raw: the text, decoded as decodeText does it
};

// The regular file at path (see readRegularFile), decoded as decodeText does it, or kept as it is
// when isRaw says so of its bytes. The bytes are read into the far end of the memory their text
// will fill and decoded forward from its start, so that a book is never held twice. Nothing when
// the file cannot be read.
std::optional<TextFile> readTextFile(const QString &path, bool (*isRaw)(QByteArrayView));
// The same for a native file name (see fileio.h), whose bytes reach the file system unchanged.
std::optional<TextFile> readTextFile(const QByteArray &nativeName, bool (*isRaw)(QByteArrayView));

// Decoded Windows-1252 with the five undefined bytes kept, no line-end change.
QString decodeWindows1252(QByteArrayView bytes);
// The byte of c in Windows-1252, or -1 when Windows-1252 has no byte for it.
int windows1252Byte(QChar c);

// The parts, one after the other, as the bytes of a file in the given form: CR LF pairs become
// LF for an LF-only form. A text that Windows-1252 cannot hold is written as UTF-8 (without a
// byte-order mark), and the form is updated to say so.
QByteArray encodeText(std::initializer_list<QStringView> parts, TextFileForm &form);
inline QByteArray encodeText(QStringView text, TextFileForm &form)
{
    return encodeText({text}, form);
}

// The bytes encodeText makes of the parts, one after the other, handed to sink a slice at a time
// (a few hundred kilobytes each), so that a book is never held encoded whole. When the text turns
// out to need UTF-8, the sink is told to start again and given the UTF-8 bytes. False when the
// sink refused a slice: what it holds is then no whole text.
bool encodeTextTo(std::span<const QStringView> parts, TextFileForm &form, ByteSink &sink);

// Every lone CR and lone LF made into CR LF (text itself, shared, when it has none).
QString normalizeLineEnds(const QString &text);

} // namespace host
