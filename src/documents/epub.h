#pragma once

#include "documents/epubbook.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// E-books in the EPUB format (2 and 3, without DRM) read as a rich text document: the chapters in
// the reading order of the package's spine, each with its headings, paragraphs, italics and bold,
// line breaks and lists. Pictures, styles and links are left out.
//
// An e-book comes from anywhere, so the whole book is read in memory from the bytes given, and
// nothing of it ever reaches the file system: a path inside the archive ("../x", "/etc/x") only
// names another entry of the same archive, or nothing. What a damaged or hostile file could make
// large is bounded (see Limits); XML entities are never fetched from outside the document, and a
// document whose entities expand beyond its own size is refused.
namespace epub {

enum class Problem {
    None,
    Damaged,   // not a readable EPUB: broken archive, missing or malformed parts, limits passed
    Protected, // its chapters are encrypted (DRM)
};

struct ReadResult {
    std::optional<Book> book; // set when problem is None
    Problem problem = Problem::None;
    QString detail; // for a damaged book, what is wrong (Italian, for the message)
};

// True when bytes begin as the EPUB container format asks: a zip archive whose first entry is
// the stored file "mimetype" holding "application/epub+zip".
bool hasEpubSignature(QByteArrayView bytes);
// True when bytes begin as any zip archive does.
bool looksLikeZip(QByteArrayView bytes);
// True when the file name ends in ".epub", in any case.
bool isEpubName(const QString &path);

// Reads the e-book held in bytes.
ReadResult readEpub(QByteArrayView bytes, const Limits &limits = Limits());

// The message that refuses a file named path with problem (not None), detail included.
QString refusalMessage(const ReadResult &result, const QString &path);

// The book's text as the editor's Text holds it: paragraphs joined by CR LF, a form feed at the
// start of each chapter but the first.
QString plainText(const Book &book);

// The book as RTF source: the body in fontName at points, headings bold and larger, and page
// breaks (\page) where chapters start. Every character is written as RTF escapes where it needs
// them, so the source is 7-bit.
QByteArray toRtf(const Book &book, const QString &fontName, double points);

} // namespace epub
