/*
 * Reads an EPUB archive into a Book of paragraphs and renders that book as plain text or RTF.
 * readBook checks encryption.xml, finds the package through container.xml, reads the package's
 * reading order and turns each chapter into paragraphs, marking where later chapters start. A
 * failure anywhere along the way throws a Refusal, which readEpub turns into a problem and a
 * detail for refusalMessage. looksLikeZip and hasEpubSignature look only at the first bytes of the
 * file.
 */
#include "documents/epub.h"

#include "documents/epubarchive.h"
#include "documents/epubxhtml.h"
#include "documents/epubxml.h"
#include "state/booklimits.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace epub {

namespace {

const QString kContainerName = QStringLiteral("META-INF/container.xml");
const QString kEncryptionName = QStringLiteral("META-INF/encryption.xml");
const QString kPackageType = QStringLiteral("application/oebps-package+xml");

// The two ways the container format allows for fonts, which scramble the start of a font file
// and protect nothing else. Any other algorithm encrypts content: DRM.
const QSet<QString> &fontObfuscations()
{
    static const QSet<QString> names{QStringLiteral("http://www.idpf.org/2008/embedding"),
                                     QStringLiteral("http://ns.adobe.com/pdf/enc#RC")};
    return names;
}

// The book window never ends its first page within the first kFirstPageSearchStart characters of
// the text, so a form feed there would start no page: a shorter first part is made up with empty
// lines.

// Why a book cannot be read; thrown from anywhere in the reading and caught at its top.
struct Refusal {
    // Protected carries no detail. Damaged carries the clause that refusalMessage puts after its
    // colon.
    Problem problem;
    QString detail;
};

// Because it is noreturn, the switch cases in readPart and readBook can end in this call with no
// break.
[[noreturn]] void damaged(const QString &detail)
{
    throw Refusal{Problem::Damaged, detail};
}

// The name inside the archive that href, a relative URL, names from the folder base ("" or ending
// in "/"). Nothing for a URL with a scheme, an absolute path, or one that climbs out of the
// archive: such a reference names no part of the book.
std::optional<QString> resolve(const QString &base, const QString &href)
{
    QString path = href;
    // The query and fragment are cut first, so "a.xhtml#ch2" names a.xhtml.
    const auto cut =
        std::find_if(path.cbegin(), path.cend(), [](QChar c) { return c == u'?' || c == u'#'; });
    path.truncate(cut - path.cbegin());
    const qsizetype colon = path.indexOf(u':');
    // A colon before the first slash, or anywhere when there is no slash, marks a scheme:
    // "mailto:x" is refused and "a/b:c" is kept.
    if (colon >= 0 && (path.indexOf(u'/') < 0 || colon < path.indexOf(u'/')))
        return std::nullopt; // a scheme: outside the book
    // Decoding comes after the scheme test, so an encoded "%2E%2E" still goes through the ".."
    // check below.
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty() || path.startsWith(u'/'))
        return std::nullopt;
    QStringList parts = base.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : path.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        // Base "OEBPS/Text/" with "../Images/p.png" gives "OEBPS/Images/p.png". With base "" the
        // same href climbs out and gives nothing.
        if (part == u"..") {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
        } else {
            parts.append(part);
        }
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

QString folderOf(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    // "OEBPS/content.opf" gives "OEBPS/", and a name with no slash gives the root, "".
    return slash < 0 ? QString() : name.left(slash + 1);
}

QByteArray readPart(Archive &archive, const QString &name, const QString &missing)
{
    Archive::Entry entry = archive.read(name);
    // A missing part throws with the caller's own message, and a damaged one falls through to the
    // general message below.
    switch (entry.error) {
    case Archive::ReadError::None:
        return std::move(entry.bytes);
    case Archive::ReadError::Missing:
        damaged(missing);
    case Archive::ReadError::TooBig:
        damaged(QStringLiteral("il file ") + name +
                QStringLiteral(" estratto dall'archivio sarebbe troppo grande"));
    case Archive::ReadError::Damaged:
        break;
    }
    damaged(QStringLiteral("il file ") + name + QStringLiteral(" nell'archivio è danneggiato"));
}

void checkXml(const XmlReader &xml, const QString &name)
{
    if (xml.overgrown())
        damaged(QStringLiteral("le entità XML di ") + name +
                QStringLiteral(" lo fanno crescere oltre misura"));
    if (xml.hasError())
        damaged(QStringLiteral("il file ") + name + QStringLiteral(" non è XML valido"));
}

// The names of the entries encryption.xml lists; a book whose list encrypts anything by other
// means than font obfuscation is protected.
QSet<QString> encryptedEntries(const QByteArray &bytes)
{
    QSet<QString> names;
    XmlReader xml(bytes);
    bool protectedContent = false;
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamReader &r = xml.reader();
        // A method outside the font list marks the book protected. The refusal waits until the
        // whole file has been parsed and checked, so bad XML is reported as damage first.
        if (r.name() == u"EncryptionMethod") {
            const QString algorithm = r.attributes().value(QStringLiteral("Algorithm")).toString();
            if (!fontObfuscations().contains(algorithm.trimmed()))
                protectedContent = true;
        } else if (r.name() == u"CipherReference") {
            const QString uri = r.attributes().value(QStringLiteral("URI")).toString();
            // URIs are resolved from the archive root, and one that names nothing in the book is
            // dropped.
            if (const std::optional<QString> name = resolve(QString(), uri))
                names.insert(*name);
        }
    }
    checkXml(xml, kEncryptionName);
    if (protectedContent)
        throw Refusal{Problem::Protected, QString()};
    return names;
}

// The package document container.xml names.
QString packageName(const QByteArray &bytes)
{
    XmlReader xml(bytes);
    QString found;
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.reader().name() != u"rootfile")
            continue;
        const QXmlStreamAttributes a = xml.reader().attributes();
        const QString path = a.value(QStringLiteral("full-path")).toString();
        const QString type = a.value(QStringLiteral("media-type")).toString();
        // The first rootfile is a fallback; a later one with the package media type replaces it
        // and ends the search. With no rootfile at all, found stays empty and the book counts as
        // damaged.
        if (found.isEmpty() || type == kPackageType) {
            found = path;
            if (type == kPackageType)
                break;
        }
    }
    checkXml(xml, kContainerName);
    const std::optional<QString> name = resolve(QString(), found);
    if (!name)
        damaged(kContainerName + QStringLiteral(" non indica il pacchetto del libro"));
    return *name;
}

struct Package {
    QString title;
    QStringList authors;
    QStringList spine; // the names of the chapters, in reading order
};

bool isContentType(const QString &mediaType, const QString &name)
{
    // A stated media type decides on its own, and the extension counts only when none is given.
    if (!mediaType.isEmpty())
        return mediaType == u"application/xhtml+xml" || mediaType == u"text/html";
    return name.endsWith(QStringLiteral(".xhtml"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
}

Package readPackage(const QByteArray &bytes, const QString &name, const Limits &limits)
{
    struct Item {
        QString href;
        QString mediaType;
    };
    QHash<QString, Item> manifest;
    QList<QString> spineIds; // linear ones only
    Package package;
    XmlReader xml(bytes);
    bool inMetadata = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.next();
        const QXmlStreamReader &r = xml.reader();
        if (token == QXmlStreamReader::EndElement && r.name() == u"metadata")
            inMetadata = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"metadata") {
            inMetadata = true;
        } else if (inMetadata && r.name() == u"title") {
            const QString title = xml.elementText().simplified();
            // The first non-empty title is kept, and every non-empty creator becomes an author.
            if (package.title.isEmpty())
                package.title = title;
        } else if (inMetadata && r.name() == u"creator") {
            const QString author = xml.elementText().simplified();
            if (!author.isEmpty())
                package.authors << author;
        } else if (r.name() == u"item") {
            const QString id = a.value(QStringLiteral("id")).toString();
            // When an id repeats, the first item wins.
            if (!manifest.contains(id))
                manifest.insert(id, {a.value(QStringLiteral("href")).toString(),
                                     a.value(QStringLiteral("media-type")).toString().trimmed()});
        } else if (r.name() == u"itemref") {
            // Parts out of the reading order (notes, pictures shown on request) are left out.
            if (a.value(QStringLiteral("linear")).trimmed() != u"no")
                spineIds << a.value(QStringLiteral("idref")).toString();
            // The limit is checked after each itemref and counts only the linear ones.
            if (spineIds.size() > limits.chapters)
                damaged(QStringLiteral("l'ordine di lettura ha troppe parti"));
        }
    }
    checkXml(xml, name);
    const QString base = folderOf(name);
    // Chapters are resolved only after the whole package has been parsed, so the order of manifest
    // and spine in the file does not matter.
    for (const QString &id : spineIds) {
        const auto item = manifest.constFind(id);
        if (item == manifest.constEnd())
            damaged(QStringLiteral("l'indice di lettura nomina la parte ") + id +
                    QStringLiteral(", che il pacchetto non elenca"));
        const std::optional<QString> chapter = resolve(base, item->href);
        if (!chapter)
            damaged(QStringLiteral("il capitolo ") + item->href +
                    QStringLiteral(" sta fuori dal libro"));
        // A part that is not XHTML or HTML is skipped without error, and the book is damaged only
        // when nothing is left.
        if (isContentType(item->mediaType, *chapter))
            package.spine << *chapter;
    }
    if (package.spine.isEmpty())
        damaged(QStringLiteral("il libro non ha capitoli di testo"));
    return package;
}

// Empty lines at either end of a chapter, from index first of paragraphs, are left out.
void trimChapter(QList<Paragraph> &paragraphs, qsizetype first)
{
    auto isEmpty = [](const Paragraph &p) {
        for (const Run &r : p.runs)
            if (!r.text.isEmpty())
                return false;
        return true;
    };
    // Trailing empty paragraphs go first, down to first. Paragraphs before first belong to earlier
    // chapters and are never touched.
    while (paragraphs.size() > first && isEmpty(paragraphs.back()))
        paragraphs.removeLast();
    qsizetype leading = 0;
    while (first + leading < paragraphs.size() && isEmpty(paragraphs[first + leading]))
        ++leading;
    paragraphs.remove(first, leading);
}

Book readBook(QByteArrayView bytes, const Limits &limits)
{
    Archive archive(bytes, limits);
    if (!archive.open())
        damaged(archive.problem());
    QSet<QString> encrypted;
    if (archive.contains(kEncryptionName))
        encrypted = encryptedEntries(readPart(archive, kEncryptionName, QString()));
    const QString packagePath =
        packageName(readPart(archive, kContainerName, QStringLiteral("manca ") + kContainerName));
    const Package package = readPackage(
        readPart(archive, packagePath, QStringLiteral("manca il pacchetto ") + packagePath),
        packagePath, limits);

    Book book;
    book.title = package.title;
    book.authors = package.authors;
    qsizetype firstChapterStart = -1;
    for (const QString &chapter : package.spine) {
        // Either a listing in encryption.xml or the archive's own flag for the entry refuses the
        // whole book.
        if (encrypted.contains(chapter) || archive.isEncrypted(chapter))
            throw Refusal{Problem::Protected, QString()};
        const QByteArray xhtml =
            readPart(archive, chapter, QStringLiteral("manca il capitolo ") + chapter);
        const qsizetype first = book.paragraphs.size();
        switch (readChapter(xhtml, book.paragraphs)) {
        case ChapterError::None:
            break;
        case ChapterError::Overgrown:
            damaged(QStringLiteral("le entità XML di ") + chapter +
                    QStringLiteral(" lo fanno crescere oltre misura"));
        case ChapterError::Malformed:
            damaged(QStringLiteral("il capitolo ") + chapter +
                    QStringLiteral(" non è XHTML valido"));
        }
        trimChapter(book.paragraphs, first);
        // A chapter left empty after trimming adds nothing and gets no chapter mark.
        if (book.paragraphs.size() == first)
            continue; // a picture alone, or nothing
        // The chapter that starts the text at index 0 gets no mark, and every later one starts a
        // page.
        if (first > 0) {
            book.paragraphs[first].chapterStart = true;
            if (firstChapterStart < 0)
                firstChapterStart = first;
        }
    }
    if (book.paragraphs.isEmpty())
        damaged(QStringLiteral("il libro non contiene testo"));
    if (firstChapterStart > 0) {
        qsizetype before = 0;
        for (qsizetype i = 0; i < firstChapterStart; ++i)
            before += book.paragraphs[i].text().size() + 2;
        // Each empty line added counts 2 characters, so the shortfall is halved and rounded up: 7
        // characters short gives (7 + 1) / 2 = 4 lines, or 8 characters, and none short gives (0 +
        // 1) / 2 = 0.
        const qsizetype lines = (std::max<qsizetype>(kFirstPageSearchStart - before, 0) + 1) / 2;
        // The lines go in before the first marked paragraph, which moves its form feed past the
        // search start.
        book.paragraphs.insert(firstChapterStart, lines, Paragraph{});
    }
    return book;
}

// RTF: characters outside 7-bit ASCII as \uN with a ? for readers that do not know it.
void appendRtfText(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u";
            out += QByteArray::number(int(int16_t(u)));
            out += '?';
        }
    }
}

} // namespace

bool looksLikeZip(QByteArrayView bytes)
{
    // Accepts either a local file header or the end record of an empty archive.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

bool hasEpubSignature(QByteArrayView bytes)
{
    // The fixed local header is 30 bytes, with the method at 8, the name length at 26 and the
    // extra length at 28, all little-endian. The 38-byte minimum also covers the 8-byte name
    // compared below.
    constexpr qsizetype kNameAt = 30;
    if (!bytes.startsWith("PK\x03\x04") || bytes.size() < kNameAt + 8)
        return false;
    auto le16 = [&bytes](qsizetype at) {
        return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8);
    };
    const int nameLength = le16(26);
    const int extraLength = le16(28);
    const QByteArrayView type("application/epub+zip");
    const qsizetype dataAt = kNameAt + nameLength + extraLength;
    // The first entry must be stored uncompressed (method 0), be named mimetype, and hold the EPUB
    // media type right after its extra field.
    return le16(8) == 0 && nameLength == 8 && bytes.sliced(kNameAt, 8) == "mimetype" &&
           bytes.size() >= dataAt + type.size() && bytes.sliced(dataAt, type.size()) == type;
}

bool isEpubName(const QString &path)
{
    return path.endsWith(QStringLiteral(".epub"), Qt::CaseInsensitive);
}

ReadResult readEpub(QByteArrayView bytes, const Limits &limits)
{
    ReadResult result;
    try {
        result.book = readBook(bytes, limits);
    } catch (const Refusal &refusal) {
        result.problem = refusal.problem;
        result.detail = refusal.detail;
    }
    return result;
}

QString refusalMessage(const ReadResult &result, const QString &path)
{
    // Any problem other than Protected is reported as damage, together with its detail.
    if (result.problem == Problem::Protected)
        return QStringLiteral("Il libro EPUB ") + path +
               QStringLiteral(" è protetto da DRM e non si può aprire.");
    return QStringLiteral("Il libro EPUB ") + path +
           QStringLiteral(" è danneggiato e non si può aprire: ") + result.detail +
           QStringLiteral(".");
}

QString plainText(const Book &book)
{
    QString text;
    for (const Paragraph &p : book.paragraphs) {
        // Paragraphs are joined with CRLF, and a chapter start puts a form feed at the start of
        // its line: "A" followed by a chapter "B" gives "A\r\n\fB".
        if (&p != &book.paragraphs.front())
            text += QStringLiteral("\r\n");
        if (p.chapterStart)
            text += u'\f';
        text += p.text();
    }
    return text;
}

QByteArray toRtf(const Book &book, const QString &fontName, double points)
{
    // The table is indexed by heading level from 0 to 6, where 0 is body text.
    static constexpr double kHeadingScale[] = {1.0, 1.5, 1.3, 1.15, 1.0, 1.0, 1.0};
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    QString name = fontName;
    // A semicolon ends a font-table entry, so any semicolon in the name is removed.
    name.remove(u';');
    appendRtfText(out, name);
    out += ";}}\n";
    for (const Paragraph &p : book.paragraphs) {
        const int heading = std::clamp(p.heading, 0, 6);
        // Sizes are in half-points: 12 points at level 1 give 12 * 2 * 1.5 = 36, so \fs36.
        const long halfPoints = std::lround(points * 2 * kHeadingScale[heading]);
        out += "\\pard\\plain\\f0\\fs";
        out += QByteArray::number(qlonglong(halfPoints));
        if (heading > 0)
            out += "\\b";
        out += ' ';
        if (p.chapterStart)
            out += "\\page ";
        for (const Run &r : p.runs) {
            // In a heading the whole paragraph is already bold, so a run's own bold is dropped
            // while italic is kept.
            const bool bold = r.bold && heading == 0;
            if (bold || r.italic) {
                out += '{';
                out += bold ? "\\b" : "";
                out += r.italic ? "\\i" : "";
                out += ' ';
                appendRtfText(out, r.text);
                out += '}';
            } else {
                appendRtfText(out, r.text);
            }
        }
        // \par separates paragraphs, so the last one has none.
        if (&p != &book.paragraphs.back())
            out += "\\par\n";
    }
    out += "}\n";
    return out;
}

} // namespace epub
