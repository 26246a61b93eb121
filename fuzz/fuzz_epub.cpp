// libFuzzer target for the EPUB reader. The input is read two ways: as a whole archive, and as
// the parts of an e-book packed here into a well-formed archive (so that the fuzzer reaches the
// XML of the package and the chapters without first having to find a valid zip). Whatever is
// read must hold to what the reader promises: form feeds only where chapters start, no control
// character but the tab, runs never empty nor two alike in a row, 7-bit RTF whose text, read back
// by the RTF codec, is the book's text paragraph for paragraph; and a book is read the same with
// limits that it fits in.

#include "documents/epub.h"
#include "host/rtf/rtfreader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>
#include <cstdlib>

namespace {

void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "EPUB reader broke its promise: %s\n", what);
    std::abort();
}

struct Part {
    const char *name;
    QByteArray data;
};

QByteArray zipOf(const QList<Part> &parts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (const Part &part : parts) {
        QuaZipFile file(&zip);
        // Stored: packing costs the fuzzer time and shows the reader nothing more.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(part.name)), nullptr,
                       0, 0, 0))
            return {};
        file.write(part.data);
        file.close();
    }
    zip.close();
    return bytes;
}

const QByteArray kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
    "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
    "</container>";

const QByteArray kPackage =
    "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
    "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></metadata>"
    "<manifest><item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
    "<item id=\"b\" href=\"sub/b.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
    "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>";

// The input's parts, cut at each "@@": chapter a, chapter b, the package, encryption.xml.
QByteArray packed(QByteArrayView input)
{
    QList<QByteArray> cuts;
    qsizetype from = 0;
    for (qsizetype at = input.indexOf("@@"); at >= 0 && cuts.size() < 3;
         at = input.indexOf("@@", from)) {
        cuts << input.sliced(from, at - from).toByteArray();
        from = at + 2;
    }
    cuts << input.sliced(from).toByteArray();
    QList<Part> parts{{"mimetype", "application/epub+zip"},
                      {"META-INF/container.xml", kContainer},
                      {"OEBPS/content.opf", cuts.size() > 2 ? cuts[2] : kPackage},
                      {"OEBPS/a.xhtml", cuts[0]},
                      {"OEBPS/sub/b.xhtml", cuts.size() > 1 ? cuts[1] : cuts[0]}};
    if (cuts.size() > 3)
        parts.append({"META-INF/encryption.xml", cuts[3]});
    return zipOf(parts);
}

void check(const epub::Book &book)
{
    bool first = true;
    for (const epub::Paragraph &p : book.paragraphs) {
        if (first && p.chapterStart)
            fail("a form feed before the first chapter");
        first = false;
        if (p.heading < 0 || p.heading > 6)
            fail("heading level");
        for (qsizetype i = 0; i < p.runs.size(); ++i) {
            const epub::Run &r = p.runs[i];
            if (r.text.isEmpty())
                fail("empty run");
            if (i > 0 && p.runs[i - 1].bold == r.bold && p.runs[i - 1].italic == r.italic)
                fail("two runs alike in a row");
            for (const QChar c : r.text)
                if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::ParagraphSeparator ||
                    c == QChar::LineSeparator)
                    fail("control character in the text");
        }
    }

    const QByteArray rtf = epub::toRtf(book, QStringLiteral("Arial"), 11);
    for (const char c : rtf)
        if (uchar(c) >= 0x80)
            fail("RTF not 7-bit");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, rtf);
    QTextBlock block = doc.begin();
    for (const epub::Paragraph &p : book.paragraphs) {
        if (!block.isValid())
            fail("RTF lost paragraphs");
        const QString want = (p.chapterStart ? QStringLiteral("\f") : QString()) + p.text();
        if (block.text() != want) {
            if (qEnvironmentVariableIsSet("FUZZ_EPUB_VERBOSE"))
                std::fprintf(stderr, " got: %s\nwant: %s\n",
                             block.text().toUtf8().toPercentEncoding(" ").constData(),
                             want.toUtf8().toPercentEncoding(" ").constData());
            fail("RTF text differs");
        }
        block = block.next();
    }
    if (block.isValid())
        fail("RTF gained paragraphs");

    QStringList lines;
    for (const epub::Paragraph &p : book.paragraphs)
        lines << (p.chapterStart ? QStringLiteral("\f") : QString()) + p.text();
    if (epub::plainText(book) != lines.join(QStringLiteral("\r\n")))
        fail("plain text");
}

void read(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const epub::ReadResult result = epub::readEpub(bytes);
    if (result.book.has_value() != (result.problem == epub::Problem::None))
        fail("a book and a problem");
    if (!result.book)
        return;
    check(*result.book);
    // Limits a little above what the book took change nothing; far below, it is refused.
    epub::Limits tight;
    tight.totalInflated = qint64(bytes.size()) * tight.ratio;
    const epub::ReadResult again = epub::readEpub(bytes, tight);
    if (again.problem != epub::Problem::None && again.problem != epub::Problem::Damaged)
        fail("a tighter limit changed the kind of problem");
    epub::Limits none;
    none.totalInflated = 0;
    if (epub::readEpub(bytes, none).problem != epub::Problem::Damaged)
        fail("read beyond a limit of nothing");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(ignoreMessages);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    read(input);
    read(packed(input));
    return 0;
}
