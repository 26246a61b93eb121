#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing plain-text files: encoding detection, line ends, atomic saving.

namespace host {

enum class TextEncoding { Utf8, Windows1252 };

// How a text file was stored, so that saving can write it back the same way.
struct TextFileForm {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false; // a UTF-8 BOM stood at the start
    bool lfOnly = false;        // line ends were lone LFs (and no CR at all)
};

struct DecodedText {
    QString text; // every line end is CR LF
    TextFileForm form;
};

// UTF-8 when the bytes are valid UTF-8 holding a multi-byte sequence or a BOM (which is
// dropped); else Windows-1252, whose five undefined bytes become U+0081, U+008D, U+008F,
// U+0090 and U+009D, so every byte survives a round trip. Lone CR and lone LF become CR LF.
DecodedText decodeText(const QByteArray &bytes);

// Decoded Windows-1252 with the five undefined bytes kept, no line-end change.
QString decodeWindows1252(QByteArrayView bytes);
// The byte of c in Windows-1252, or -1 when Windows-1252 has no byte for it.
int windows1252Byte(QChar c);

// Text (CR LF line ends) in the given form. A text that Windows-1252 cannot hold is written
// as UTF-8, and the form is updated to say so.
QByteArray encodeText(const QString &text, TextFileForm &form);

// Every lone CR and lone LF made into CR LF.
QString normalizeLineEnds(const QString &text);

// Writes to a temporary file in the same folder, flushes it, then renames it over path.
// Returns false, leaving any old file untouched, when something fails.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace host
