/*
 * Exercises the EPUB reader and the way the editor, its file commands and the batch program treat
 * e-books. Helpers in the anonymous namespace build every book in memory: an EbookPlan describes
 * chapters, spine and extra entries, packageOf and partsOf turn it into the package document and
 * archive entries, and zipOf packs them with QuaZip. This way each case, sound or broken, comes
 * from readable source rather than from stored files. The bytes then go straight to
 * epub::readEpub, or are written to a temporary folder for readDocumentFile, loadDocumentInto and
 * FileCommand, or are given to the batch program run as a child process. pathsStayInsideTheBook
 * changes the process-wide current folder and sets it back before any check.
 */
#include "documents/epub.h"
#include "documents/filecommand.h"
#include "documents/opensave.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "novelepub.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "statefolder.h"
#include "testfiles.h"
#include "testviews.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// --- e-books made here, part by part ---------------------------------------------------------

struct ZipPart {
    // Path of the entry inside the archive, taken without any check, so a name can hold ".." to
    // see how the reader treats such entries.
    QString name;
    QByteArray data;
    // True writes the entry uncompressed (zip method 0, level 0); false deflates it (method 8) at
    // level 6.
    bool stored = false;
    // When non-null, QuaZip encrypts the entry with this password, which gives a chapter protected
    // by the zip itself.
    const char *password = nullptr;
};

// Packs the parts into a zip held wholly in memory, in the order given. If the archive cannot be
// opened or an entry cannot be added, qFatal ends the whole run, because no check could mean
// anything on a half-made book.
QByteArray zipOf(const QList<ZipPart> &parts)
{
    QByteArray bytes;
    // The buffer writes into bytes, so the archive ends up in the array that is returned.
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot make a zip");
    for (const ZipPart &part : parts) {
        QuaZipFile file(&zip);
        // 0 and 8 are the zip format's stored and deflated methods; a stored entry gets level 0
        // and a deflated one level 6.
        const int method = part.stored ? 0 : 8;
        const int level = part.stored ? 0 : 6;
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.name), part.password, 0, method,
                       level))
            qFatal("cannot add %s", qPrintable(part.name));
        file.write(part.data);
        file.close();
    }
    // Closing writes the central directory at the archive's end; until then bytes holds only the
    // entries.
    zip.close();
    return bytes;
}

// One content document of a plan: its manifest id, its place, its bytes, whether the spine marks
// it linear, and whether it is put into the archive at all.
struct Chapter {
    QString id;
    QString href;     // from the package's folder
    QByteArray xhtml; // the whole document
    bool linear = true;
    bool inZip = true; // false: named by the package, missing from the archive
};

// Everything needed to build one book. The defaults give a valid EPUB 3 with one title and one
// author and the package in OEBPS/; each case changes only the fields it needs.
struct EbookPlan {
    int version = 3;
    QString title = QStringLiteral("Il libro");
    QStringList authors{QStringLiteral("Anna Autrice")};
    QList<Chapter> chapters; // in the archive and the manifest in this order
    QStringList spine;       // ids in reading order; empty: the chapters' order
    QList<ZipPart> extra;    // more entries, after the chapters
    // Written into the package unescaped, so it can hold entity references such as &e;.
    QByteArray titleXml;     // the title element's content as written, in place of title
    QString packageFolder = QStringLiteral("OEBPS/");
    // Lets a case put an internal DTD, with entity declarations, before the package root.
    QByteArray packageDoctype; // put before the package element
};

// toHtmlEscaped turns &, <, > and double quotes into references, which is enough for element text
// and for attribute values in double quotes; the result is then encoded as UTF-8.
QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// An XHTML content document of the EPUB version given around body.
QByteArray xhtml(const QByteArray &body, int version = 3)
{
    // EPUB 2 chapters get the XHTML 1.1 doctype and EPUB 3 ones the bare HTML doctype, so the
    // reader has to resolve named entities such as &eacute; under both.
    const QByteArray doctype = version == 2 ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                              "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                                            : "<!DOCTYPE html>\n";
    // The head's title "Capitolo" and its style never show up in the expected texts, so only body
    // content becomes text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
           "<head><title>Capitolo</title><style>p { margin: 0 }</style></head>\n<body>" +
           body + "</body>\n</html>\n";
}

// Writes the package document: metadata, a manifest that names the navigation file and every
// chapter whether or not it is in the archive, and a spine. titleXml is used as written when set.
// Otherwise the escaped title is used, and no dc:title is written when title is a null QString; an
// empty but non-null title still gives an empty element.
QByteArray packageOf(const EbookPlan &plan)
{
    QByteArray opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plan.packageDoctype +
                     "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"" +
                     (plan.version == 2 ? "2.0" : "3.0") +
                     "\" unique-identifier=\"id\">\n"
                     "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                     "<dc:identifier id=\"id\">urn:uuid:1234</dc:identifier>\n";
    if (!plan.titleXml.isEmpty())
        opf += "<dc:title>" + plan.titleXml + "</dc:title>\n";
    else if (!plan.title.isNull())
        opf += "<dc:title>" + xmlEscaped(plan.title) + "</dc:title>\n";
    for (const QString &author : plan.authors)
        opf += "<dc:creator>" + xmlEscaped(author) + "</dc:creator>\n";
    opf += "<dc:language>it</dc:language>\n</metadata>\n<manifest>\n";
    // EPUB 2 books list an NCX and name it in the spine's toc attribute; EPUB 3 books list a nav
    // document that carries the nav property.
    if (plan.version == 2)
        opf += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    else
        opf += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
               "properties=\"nav\"/>\n";
    for (const Chapter &c : plan.chapters)
        opf += "<item id=\"" + c.id.toUtf8() + "\" href=\"" + xmlEscaped(c.href) +
               "\" media-type=\"application/xhtml+xml\"/>\n";
    opf += "</manifest>\n<spine" + QByteArray(plan.version == 2 ? " toc=\"ncx\"" : "") + ">\n";
    // With no spine given, the reading order is the chapters' order. In chaptersFollowTheSpine
    // this puts the notes chapter, appended last, into the spine, marked linear="no".
    QStringList order = plan.spine;
    if (order.isEmpty())
        for (const Chapter &c : plan.chapters)
            order << c.id;
    for (const QString &id : order) {
        // An id that matches no chapter stays linear and is still written, so a spine can name
        // parts that do not exist. If two chapters share an id, the last one decides.
        bool linear = true;
        for (const Chapter &c : plan.chapters)
            if (c.id == id)
                linear = c.linear;
        opf += "<itemref idref=\"" + id.toUtf8() + "\"" + (linear ? "" : " linear=\"no\"") + "/>\n";
    }
    return opf + "</spine>\n</package>\n";
}

// Lists the archive entries in writing order: mimetype first and stored, as the EPUB container
// format expects, then container.xml pointing at the package, the package, the navigation file,
// the chapters that are in the archive, and last the extra entries.
QList<ZipPart> partsOf(const EbookPlan &plan)
{
    const QString opfName = plan.packageFolder + QStringLiteral("content.opf");
    QList<ZipPart> parts{
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n"
         "<rootfile full-path=\"" +
             opfName.toUtf8() +
             "\" media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n"},
        {opfName, packageOf(plan)},
    };
    // Version 3 gets a minimal nav document. Every other version gets an NCX that is a single
    // empty element, just enough for a package that names one.
    if (plan.version == 3)
        parts.append({plan.packageFolder + QStringLiteral("nav.xhtml"),
                      xhtml("<nav epub:type=\"toc\"><ol><li>Indice</li></ol></nav>")});
    else
        parts.append({plan.packageFolder + QStringLiteral("toc.ncx"), "<ncx/>"});
    for (const Chapter &c : plan.chapters)
        if (c.inZip)
            parts.append({plan.packageFolder + c.href, c.xhtml});
    parts.append(plan.extra);
    return parts;
}

// The archive bytes of a plan in one call.
QByteArray ebookOf(const EbookPlan &plan)
{
    return zipOf(partsOf(plan));
}

// A book of chapters, one per body, with ids c1, c2, ... in files c1.xhtml, c2.xhtml, ...
EbookPlan bookOf(const QList<QByteArray> &bodies, int version = 3)
{
    EbookPlan plan;
    plan.version = version;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        // i counts from 0 and the ids from 1, so the first body becomes c1 in c1.xhtml.
        const QString id = QStringLiteral("c") + QString::number(i + 1);
        plan.chapters.append({id, id + QStringLiteral(".xhtml"), xhtml(bodies[i], version)});
    }
    return plan;
}

// What a chapter of one paragraph of body reads as (the first chapter, no form feed).
QString textOfBody(const QByteArray &body)
{
    // A refusal becomes the text "<refused: detail>". A table-driven comparison then fails showing
    // why, instead of dereferencing an empty book.
    const epub::ReadResult read = epub::readEpub(ebookOf(bookOf({body})));
    if (!read.book)
        return QStringLiteral("<refused: ") + read.detail + u'>';
    return epub::plainText(*read.book);
}

// Scripted answers, and the name each save dialog proposed.
class SaveNamesHost : public ScriptedHost {
public:
    // The fileName each save dialog was opened with, in order, recorded before the scripted answer
    // is taken.
    QStringList proposed;
    std::optional<QString> ShowSave(const FileDialog &request) override
    {
        proposed << request.fileName;
        return ScriptedHost::ShowSave(request);
    }
};

// paginor-batch with args, its settings in a folder of their own.
ProgramRun batch(const QStringList &args)
{
    // The temporary folder serves as both XDG config and state home, so the program starts from
    // empty settings and leaves none behind. It is removed when the function returns, after the
    // process has ended.
    QTemporaryDir config;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), config.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PAGINOR_BATCH), args);
    // Waits up to 600000 ms, ten minutes. The exit code and the whole standard output and error
    // are then gathered into a ProgramRun.
    p.waitForFinished(600000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The index entries of `paginor-batch index --form-feeds path`.
QStringList formFeedEntries(const QString &path)
{
    // The program prints JSON, and the entries are the strings of its "entries" array. A failed
    // run only logs its standard error; output that is not such JSON gives an empty list, which
    // the callers' count checks then catch.
    const ProgramRun run = batch({QStringLiteral("index"), QStringLiteral("--form-feeds"), path});
    QStringList entries;
    if (run.status != 0)
        qWarning("%s", run.err.constData());
    for (const QJsonValue &v : QJsonDocument::fromJson(run.out).object()[u"entries"].toArray())
        entries << v.toString();
    return entries;
}

// Splits text into runs of word characters. The Unicode option keeps letters such as ò inside
// words, while punctuation, blanks, line ends and form feeds fall away, so two texts can be
// compared word for word whatever their layout. The expression is static and is compiled once.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(text))
        words << m.captured();
    return words;
}

// A first part long enough that the form feed after it already falls past the first 30 characters.
// The reader then adds no padding, and expected texts can begin with it as written (see
// shortFirstPartLeavesRoomForThePageBreak).
const QByteArray kLongFirst =
    "<h1>Frontespizio</h1><p>Una prima parte abbastanza lunga da stare sola.</p>";

} // namespace

// Registering the two types with QMetaType lets QTest::addColumn and QFETCH carry them in data
// rows.
Q_DECLARE_METATYPE(epub::Problem)
Q_DECLARE_METATYPE(epub::Limits)

class TestEpub : public QObject {
    Q_OBJECT
private slots:
    // Each slot ending in _data fills a table with QTest::newRow. QTest then runs the slot of the
    // same name without the suffix once per row, and QFETCH reads that row's columns.
    void chaptersFollowTheSpine_data();
    void chaptersFollowTheSpine();
    void xhtmlBecomesLines_data();
    void xhtmlBecomesLines();
    void italicAndBoldAreKept();
    void shortFirstPartLeavesRoomForThePageBreak();
    void fontObfuscationAloneOpens();
    void refusedBooks_data();
    void refusedBooks();
    void pathsStayInsideTheBook_data();
    void pathsStayInsideTheBook();
    void rtfReadsBackAsTheBook();
    void opensAsTheEditorOpensIt();
    void whichFilesAreEbooks_data();
    void whichFilesAreEbooks();
    void openedEbookIsSavedUnderANewName();
    void refusedEbookChangesNothing_data();
    void refusedEbookChangesNothing();
    void ebookInsertedAtTheCaret();
    void saveNeverWritesOverAnEbook_data();
    void saveNeverWritesOverAnEbook();
    void batchConvertsAndIndexesEbooks();
    void novelMadeByPandocKeepsItsWords();
};

void TestEpub::chaptersFollowTheSpine_data()
{
    // Paragraphs of the expected text are joined by a blank line (\r\n\r\n), and each chapter
    // after the first starts after "\r\n\f".
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("spine");
    QTest::addColumn<QString>("expected");

    // EPUB 2 chapters use the XHTML 1.1 DTD, whose entities are never fetched; EPUB 3 ones use
    // HTML's names without declaring them. Both are read as the characters they name.
    const QString one = QStringLiteral("Uno\r\n\r\nSi chiam\u00f2 Renzo.");
    // &nbsp; stays U+00A0; it is not turned into an ordinary blank.
    const QString two = QStringLiteral("Due\r\n\r\nCos\u00ec\u00a0fu.");
    const QString three = QStringLiteral("Tre\r\n\r\nPerch\u00e9 no?");
    // front already ends in "\r\n\f", so the expected strings put no separator after it.
    const QString front =
        QStringLiteral("Frontespizio\r\n\r\nUna prima parte abbastanza lunga da stare sola.\r\n\f");
    for (int version : {2, 3}) {
        const QByteArray v = QByteArray::number(version);
        QTest::newRow("EPUB " + v + ", files in reading order")
            << version << QStringList{}
            << front + one + QStringLiteral("\r\n\f") + two + QStringLiteral("\r\n\f") + three;
        // Spine ids refer to the renamed chapters: c0 is the first part and c3 is Tre, so the text
        // reads front, Tre, Uno, Due although the files and the manifest are in order.
        QTest::newRow("EPUB " + v + ", spine against the file order")
            << version << QStringList{"c0", "c3", "c1", "c2"}
            << front + three + QStringLiteral("\r\n\f") + one + QStringLiteral("\r\n\f") + two;
    }
}

void TestEpub::chaptersFollowTheSpine()
{
    QFETCH(int, version);
    QFETCH(QStringList, spine);
    QFETCH(QString, expected);
    // The first part plus three short chapters whose accented letters come only from named
    // entities.
    EbookPlan plan =
        bookOf({kLongFirst, "<h1>Uno</h1><p>Si chiam&ograve; Renzo.</p>",
                "<h1>Due</h1><p>Cos&igrave;&nbsp;fu.</p>", "<h1>Tre</h1><p>Perch&eacute; no?</p>"},
               version);
    // Renaming to c0..c3 separates ids from file names: the files stay c1.xhtml to c4.xhtml, so
    // only following the spine gives the row's order.
    plan.chapters[0].id = QStringLiteral("c0");
    for (qsizetype i = 1; i < plan.chapters.size(); ++i)
        plan.chapters[i].id = QStringLiteral("c") + QString::number(i);
    plan.spine = spine;
    plan.title = QStringLiteral("  I promessi\n sposi ");
    plan.authors = QStringList{QStringLiteral("Alessandro Manzoni")};
    // A part out of the reading order (notes shown on request) is not read.
    plan.chapters.append({QStringLiteral("notes"), QStringLiteral("notes.xhtml"),
                          xhtml("<p>Nota fuori dal testo.</p>", version), false});

    const epub::ReadResult read = epub::readEpub(ebookOf(plan));
    QCOMPARE(read.problem, epub::Problem::None);
    QVERIFY(read.book);
    QCOMPARE(epub::plainText(*read.book), expected);
    QCOMPARE(read.book->title, QStringLiteral("I promessi sposi"));
    QCOMPARE(read.book->authors, QStringList{QStringLiteral("Alessandro Manzoni")});
    // The first part's <h1> gives its first paragraph heading level 1.
    QCOMPARE(read.book->paragraphs[0].heading, 1);
}

void TestEpub::xhtmlBecomesLines_data()
{
    // Each body is read as the only chapter of a book, so no form feed appears; every line end in
    // the expected text is \r\n.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // Headings, paragraphs, a paragraph inside a div and a bare blockquote each become one block.
    QTest::newRow("blocks, a blank line between them")
        << QByteArray("<h2>Capitolo</h2><p>Uno.</p><div><p>Due.</p></div><blockquote>Tre."
                      "</blockquote>")
        << QStringLiteral("Capitolo\r\n\r\nUno.\r\n\r\nDue.\r\n\r\nTre.");
    // Runs of blanks, tabs and line ends become one space, blanks at a block's edges go, and the
    // spaces inside <i> merge with the ones around it: "\n   a \n\t b  <i> c </i>d\n" gives "a b c
    // d".
    QTest::newRow("blanks and line ends collapse as a browser shows them")
        << QByteArray("<p>\n   a \n\t b  <i> c </i>d\n</p>") << QStringLiteral("a b c d");
    // One <br/> ends a line and two in a row leave an empty line. A break at the very end of a
    // paragraph adds nothing, so "tre" and "quattro" are apart only by the usual blank line.
    QTest::newRow("line breaks, an empty line for two")
        << QByteArray("<p>uno<br/>due<br/><br/>tre<br/></p><p>quattro</p>")
        << QStringLiteral("uno\r\ndue\r\n\r\ntre\r\n\r\nquattro");
    // Unordered items start with a bullet, ordered ones with their number counted from start (3,
    // then 4), and a nested list is indented one tab. The empty item gives no line, and a blank
    // line sets the list apart from the paragraph after it.
    QTest::newRow("lists, numbered and nested")
        << QByteArray("<ul><li>mela</li><li>pera<ol start=\"3\"><li>x</li><li><p>y</p></li>"
                      "</ol></li><li></li></ul><p>fine</p>")
        << QStringLiteral("• mela\r\n• pera\r\n\t3. x\r\n\t4. y\r\n\r\nfine");
    // Inside <pre> blanks are kept as written, and its \n becomes \r\n.
    QTest::newRow("preformatted lines keep their blanks")
        << QByteArray("<pre>a  b\n  c</pre>") << QStringLiteral("a  b\r\n  c");
    // One line per row, with each cell trimmed, so " 2 " gives "2".
    QTest::newRow("table rows, cells apart by tabs")
        << QByteArray("<table><tr><th>A</th><td>1</td></tr><tr><td>B</td><td> 2 </td></tr>"
                      "</table>")
        << QStringLiteral("A\t1\r\nB\t2");
    // Images with their alt text, scripts, page-break markers and SVG text all give nothing. The
    // blank between the span and the svg is what keeps "testo" and "fine" apart.
    QTest::newRow("pictures, scripts and page numbers left out")
        << QByteArray("<p>testo<img src=\"a.png\" alt=\"figura\"/><script>x()</script>"
                      "<span epub:type=\"pagebreak\" title=\"5\">5</span> <svg xmlns="
                      "\"http://www.w3.org/2000/svg\"><text>disegno</text></svg>fine</p>")
        << QStringLiteral("testo fine");
    // The soft hyphen &#173;, the control &#x7f; and the noncharacter &#xFDD0; vanish, while the
    // line separator &#x2028; becomes a blank, so "pa", "ro", "le" join into "parole".
    QTest::newRow("soft hyphens and controls dropped, separators are blanks")
        << QByteArray("<p>pa&#173;ro&#x7f;le&#x2028;vere&#xFDD0;</p>")
        << QStringLiteral("parole vere");
    // HTML's names such as &eacute; and &mdash;, XML's own &amp; and &lt;, and decimal references
    // all resolve to characters.
    QTest::newRow("characters named by HTML and by XML")
        << QByteArray("<p>perch&eacute;&nbsp;s&igrave; &mdash; &amp; &lt; &#8364;</p>")
        << QStringLiteral("perch\u00e9\u00a0s\u00ec \u2014 & < \u20ac");
    // A character written as raw UTF-8 and the same one as a hexadecimal reference read alike;
    // beyond the BMP it takes a surrogate pair in QString.
    QTest::newRow("characters beyond the BMP")
        << QByteArray("<p>\xf0\x9f\x98\x80 &#x1F600;</p>") << QStringLiteral("😀 😀");
}

void TestEpub::xhtmlBecomesLines()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(textOfBody(body), expected);
}

void TestEpub::italicAndBoldAreKept()
{
    // Italic comes from <i>, <em> or font-style: italic, and bold from <b>, <strong> or
    // font-weight:700. font-style:normal on <em> cancels the italic, so " f " merges with the
    // blanks around it into one plain run.
    const epub::ReadResult read = epub::readEpub(ebookOf(bookOf(
        {"<h2>Titolo <em>vero</em></h2><p>a <i>b</i> <b>c</b> <span style=\"font-style: "
         "italic\">d</span> <strong><i>e</i></strong> <em style=\"font-style:normal\">f</em> "
         "<span style=\"font-weight:700\">g</span></p>"})));
    QVERIFY(read.book);
    const QList<epub::Paragraph> &p = read.book->paragraphs;
    // Three paragraphs: the heading, an empty one with no runs between the heading and the text,
    // and the body paragraph.
    QCOMPARE(p.size(), 3);
    QCOMPARE(p[0].heading, 2);
    using epub::Run;
    // Runs hold text, bold, italic in that order, as {"c", true, false} from <b> shows; heading
    // runs carry no bold, because the heading level stands for it.
    QCOMPARE(p[0].runs, (QList<Run>{{QStringLiteral("Titolo "), false, false},
                                    {QStringLiteral("vero"), false, true}}));
    QCOMPARE(p[1].runs, QList<Run>{});
    QCOMPARE(p[2].heading, 0);
    // Neighbouring pieces with the same looks form one run, while each change of bold or italic
    // starts a new one.
    QCOMPARE(p[2].runs, (QList<Run>{{QStringLiteral("a "), false, false},
                                    {QStringLiteral("b"), false, true},
                                    {QStringLiteral(" "), false, false},
                                    {QStringLiteral("c"), true, false},
                                    {QStringLiteral(" "), false, false},
                                    {QStringLiteral("d"), false, true},
                                    {QStringLiteral(" "), false, false},
                                    {QStringLiteral("e"), true, true},
                                    {QStringLiteral(" f "), false, false},
                                    {QStringLiteral("g"), true, false}}));
}

void TestEpub::shortFirstPartLeavesRoomForThePageBreak()
{
    // The book window ends no page within the first 30 characters: a form feed there would not
    // give the first chapter a page of its own, nor an entry of "Agg. righe dopo FF".
    const epub::ReadResult read =
        epub::readEpub(ebookOf(bookOf({"<p>Emma</p>", "<h1>Uno</h1><p>Testo.</p>"})));
    // "Emma" alone is shorter than 30 characters, so the reader pads the first part.
    QVERIFY(read.book);
    const QString text = epub::plainText(*read.book);
    QVERIFY2(text.startsWith(QStringLiteral("Emma\r\n\r\n")), qPrintable(text));
    QCOMPARE(text.count(u'\f'), 1);
    // With exactly one form feed at index 29 or later, and nothing before it but "Emma" once
    // trimmed, the padding is only blanks or line ends.
    QVERIFY(text.indexOf(u'\f') >= 29);
    QVERIFY(text.endsWith(QStringLiteral("\r\n\fUno\r\n\r\nTesto.")));
    QCOMPARE(text.left(text.indexOf(u'\f')).trimmed(), QStringLiteral("Emma"));
}

void TestEpub::fontObfuscationAloneOpens()
{
    // One short chapter plus a 2000-byte font named in encryption.xml.
    EbookPlan plan = bookOf({"<p>Testo con un carattere incorporato.</p>"});
    // The first EncryptedData covers a font that is in the archive, the second a font that is
    // absent, under another algorithm; neither names a chapter, and the book opens with its whole
    // text.
    plan.extra = {
        {QStringLiteral("OEBPS/fonts/libro.otf"), QByteArray(2000, 'x')},
        {QStringLiteral("META-INF/encryption.xml"),
         "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
         "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">\n"
         "<enc:EncryptedData><enc:EncryptionMethod "
         "Algorithm=\"http://www.idpf.org/2008/embedding\"/>"
         "<enc:CipherData><enc:CipherReference URI=\"OEBPS/fonts/libro.otf\"/></enc:CipherData>"
         "</enc:EncryptedData>\n"
         "<enc:EncryptedData><enc:EncryptionMethod Algorithm=\"http://ns.adobe.com/pdf/enc#RC\"/>"
         "<enc:CipherData><enc:CipherReference URI=\"OEBPS/fonts/altro.otf\"/></enc:CipherData>"
         "</enc:EncryptedData>\n</encryption>\n"},
    };
    const epub::ReadResult read = epub::readEpub(ebookOf(plan));
    QCOMPARE(read.problem, epub::Problem::None);
    QCOMPARE(epub::plainText(*read.book), QStringLiteral("Testo con un carattere incorporato."));
}

void TestEpub::refusedBooks_data()
{
    // An empty detail matches any message, since every QString contains the empty string.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<epub::Limits>("limits");
    QTest::addColumn<epub::Problem>("problem");
    QTest::addColumn<QString>("detail"); // a part of the detail

    // Default-built Limits are the reader's own defaults; only two rows lower one of them.
    const epub::Limits limits;
    const epub::Problem damaged = epub::Problem::Damaged;
    const QByteArray good = ebookOf(bookOf({kLongFirst, "<p>Secondo capitolo.</p>"}));

    // Half an archive has lost its central directory, and the detail names the zip.
    QTest::newRow("zip cut in half")
        << good.left(good.size() / 2) << limits << damaged << QStringLiteral("zip");
    QByteArray flipped = good;
    // XOR with 0x5a changes each of the 40 bytes that end 20 bytes before the archive's end.
    for (qsizetype i = good.size() - 60; i < good.size() - 20; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a); // the archive's directory
    QTest::newRow("zip directory scrambled") << flipped << limits << damaged << QString();
    QTest::newRow("zip signature and nothing else")
        << QByteArray("PK\x03\x04") + QByteArray(300, '\x01') << limits << damaged << QString();
    {
        // A chapter's packed bytes changed: its checksum no longer matches.
        QList<ZipPart> parts = partsOf(bookOf({kLongFirst}));
        // Storing the chapter keeps its text readable in the archive, so indexOf finds it in the
        // entry data. Changing "s" to "S" then leaves the recorded checksum wrong. parts.last() is
        // the chapter because this plan has no extra entries.
        parts.last().stored = true;
        QByteArray bytes = zipOf(parts);
        const qsizetype at = bytes.indexOf("stare sola");
        bytes[at] = 'S';
        QTest::newRow("chapter checksum wrong") << bytes << limits << damaged << QString();
    }
    {
        QList<ZipPart> parts = partsOf(bookOf({kLongFirst}));
        // Index 1 is container.xml, right after mimetype.
        parts.removeAt(1);
        QTest::newRow("no container.xml")
            << zipOf(parts) << limits << damaged << QStringLiteral("META-INF/container.xml");
    }
    {
        EbookPlan plan = bookOf({kLongFirst, "<p>Due.</p>", "<p>Tre.</p>"});
        // c2 stays in the manifest and the spine; the detail names it by its full path in the
        // archive, package folder included.
        plan.chapters[1].inZip = false;
        QTest::newRow("a chapter missing") << ebookOf(plan) << limits << damaged
                                           << QStringLiteral("manca il capitolo OEBPS/c2.xhtml");
    }
    // The unclosed <i> makes the chapter's XML not well-formed, and the detail names the file.
    QTest::newRow("chapter not well-formed")
        << ebookOf(bookOf({kLongFirst, "<p>senza <i>fine</p>"})) << limits << damaged
        << QStringLiteral("OEBPS/c2.xhtml");
    // An image with an empty alt is the book's only content, so it has no text and is refused.
    QTest::newRow("no text at all")
        << ebookOf(bookOf({"<p><img src=\"copertina.png\" alt=\"\"/></p>"})) << limits << damaged
        << QStringLiteral("testo");
    {
        // encryption.xml names a chapter, c2.xhtml, under a cipher algorithm, so the problem is
        // Protected, not Damaged.
        EbookPlan plan = bookOf({kLongFirst, "<p>Cifrato.</p>"});
        plan.extra = {
            {QStringLiteral("META-INF/encryption.xml"),
             "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
             "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
             "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
             "<enc:CipherData><enc:CipherReference URI=\"OEBPS/c2.xhtml\"/></enc:CipherData>"
             "</enc:EncryptedData></encryption>"},
        };
        QTest::newRow("DRM: encryption.xml encrypts a chapter")
            << ebookOf(plan) << limits << epub::Problem::Protected << QString();
    }
    {
        QList<ZipPart> parts = partsOf(bookOf({kLongFirst, "<p>Con parola d'ordine.</p>"}));
        // Encryption by the zip itself, on the last part (the second chapter), is Protected too.
        parts.last().password = "segreta";
        QTest::newRow("DRM: a chapter encrypted by the zip itself")
            << zipOf(parts) << limits << epub::Problem::Protected << QString();
    }
    {
        // 20 MB of blanks pack into some 20 kB: a thousand times over.
        const QByteArray huge = "<p>" + QByteArray(20'000'000, ' ') + "x</p>";
        // Read under the default limits.
        QTest::newRow("zip bomb: a chapter past 100 times its packed size")
            << ebookOf(bookOf({kLongFirst, huge})) << limits << damaged
            << QStringLiteral("troppo grande");
    }
    {
        // Text that packs as text does, but more of it than the limit on the whole book.
        QByteArray words;
        // Numbers written in base 36 vary enough not to shrink the way blanks do. The loop stops
        // once at least 300000 bytes are made, past the 200000 set below as the book's total.
        for (int i = 0; words.size() < 300'000; ++i)
            words += QByteArray::number(i * 7919 % 100003, 36) + ' ';
        epub::Limits small;
        small.totalInflated = 200'000;
        QTest::newRow("zip bomb: the book past the total")
            << ebookOf(bookOf({kLongFirst, "<p>" + words + "</p>"})) << small << damaged
            << QStringLiteral("troppo grande");
    }
    {
        // Every part of the reading order is read anew, however often it stands there.
        EbookPlan plan = bookOf({kLongFirst});
        // Six spine entries for one chapter go past chapters = 5, because each entry counts even
        // when it names the same part.
        plan.spine = QStringList(6, QStringLiteral("c1"));
        epub::Limits five;
        five.chapters = 5;
        QTest::newRow("reading order too long")
            << ebookOf(plan) << five << damaged << QStringLiteral("troppe parti");
    }
    // Each entity is ten copies of the one before, and a is 28 characters, so e expands to 10^4
    // copies of a: 280000 characters from a few hundred bytes of declarations.
    const QByteArray laughs = "<!DOCTYPE html [\n<!ENTITY a \"hahahahahahahahahahahahahaha\">\n"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n]>\n";
    QTest::newRow("entity bomb in a chapter")
        << ebookOf(bookOf({kLongFirst, "<?xml version=\"1.0\"?>\n" + laughs +
                                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
                                           "<p>&e;</p></body></html>"}))
        << limits << damaged << QStringLiteral("OEBPS/c2.xhtml");
    {
        // Each entity within Qt's own limit, but used until the text outgrows its document.
        QByteArray refs;
        // 2000 references to a 4000-character entity would make 8000000 characters out of a
        // chapter of about 14 kB.
        for (int i = 0; i < 2000; ++i)
            refs += "&big;";
        EbookPlan plan = bookOf({kLongFirst});
        plan.chapters.append({QStringLiteral("c2"), QStringLiteral("c2.xhtml"),
                              "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ENTITY big \"" +
                                  QByteArray(4000, 'x') +
                                  "\">]>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>" +
                                  refs + "</p></body></html>"});
        QTest::newRow("entities growing a chapter beyond its size")
            << ebookOf(plan) << limits << damaged << QStringLiteral("OEBPS/c2.xhtml");
    }
    {
        EbookPlan plan = bookOf({kLongFirst});
        plan.packageDoctype = laughs;
        // Renaming the doctype to match the package root and putting &e; in the title makes the
        // expansion happen while the package itself is read.
        plan.packageDoctype.replace("html", "package");
        plan.titleXml = "&e;";
        QTest::newRow("entity bomb in the package")
            << ebookOf(plan) << limits << damaged << QStringLiteral("OEBPS/content.opf");
    }
}

void TestEpub::refusedBooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(epub::Limits, limits);
    QFETCH(epub::Problem, problem);
    QFETCH(QString, detail);
    // Read with the row's limits; whatever the problem, no book may come back.
    const epub::ReadResult read = epub::readEpub(bytes, limits);
    QCOMPARE(read.problem, problem);
    QVERIFY(!read.book);
    QVERIFY2(read.detail.contains(detail), qPrintable(read.detail));
    // refusalMessage builds what the user sees: for Protected a fixed DRM sentence, otherwise the
    // damage sentence followed by the detail and a full stop.
    const QString message = epub::refusalMessage(read, QStringLiteral("/libri/libro.epub"));
    if (problem == epub::Problem::Protected)
        QCOMPARE(message, QStringLiteral("Il libro EPUB /libri/libro.epub è protetto da DRM e non "
                                         "si può aprire."));
    else
        QCOMPARE(message, QStringLiteral("Il libro EPUB /libri/libro.epub è danneggiato e non si "
                                         "può aprire: ") +
                              read.detail + u'.');
}

void TestEpub::pathsStayInsideTheBook_data()
{
    QTest::addColumn<QString>("href");    // of the second chapter, from the package's folder
    // The package lives in OEBPS/, so every href is resolved from there.
    QTest::addColumn<QString>("refusal"); // a part of the detail; empty: the book opens

    // The secret files stand in the current folder, where a reader that took paths inside the
    // archive for files would find them.
    const QString outside = QStringLiteral("fuori dal libro");
    // "../segreto.xhtml" resolves to the archive's top, a legal place; it is refused only because
    // no entry segreto.xhtml stands there.
    QTest::newRow("one level up: the archive's top, where it is missing")
        << QStringLiteral("../segreto.xhtml") << QStringLiteral("manca il capitolo segreto.xhtml");
    // Climbing above the top is refused as outside the book, whether it is written plainly,
    // percent-escaped (%2E%2E is ".."), after a descent, as an absolute path or as a file URL.
    QTest::newRow("climbing out") << QStringLiteral("../../segreto.xhtml") << outside;
    QTest::newRow("climbing out, escaped")
        << QStringLiteral("%2E%2E/%2e%2e/segreto.xhtml") << outside;
    QTest::newRow("climbing out deep") << QStringLiteral("a/../../../segreto.xhtml") << outside;
    QTest::newRow("absolute") << QStringLiteral("/SECRET_DIR/segreto.xhtml") << outside;
    QTest::newRow("file URL") << QStringLiteral("file:///SECRET_DIR/segreto.xhtml") << outside;
    // Resolves to c1.xhtml, so the second chapter is the first one again and the book opens.
    QTest::newRow("inside, the long way") << QStringLiteral("sub/../c1.xhtml") << QString();
}

void TestEpub::pathsStayInsideTheBook()
{
    QFETCH(QString, href);
    QFETCH(QString, refusal);
    const bool opens = refusal.isEmpty();
    QTemporaryDir dir;
    // Decoy files at the top of the temporary folder and in an OEBPS folder below it, matching
    // where archive paths would point if they were taken as paths on disk.
    writeFile(dir.filePath(QStringLiteral("segreto.xhtml")), xhtml("<p>SEGRETO</p>"));
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "SEGRETO");
    QDir().mkpath(dir.filePath(QStringLiteral("OEBPS")));
    writeFile(dir.filePath(QStringLiteral("OEBPS/segreto.xhtml")), xhtml("<p>SEGRETO</p>"));
    const QString previous = QDir::currentPath();
    // The current folder is process-wide. It is set back right after reading, before any check can
    // return early, because QTemporaryDir deletes this folder when the function ends.
    QVERIFY(QDir::setCurrent(dir.path()));

    // The first chapter also refers to a file outside through an external entity.
    EbookPlan plan = bookOf({});
    // Two SYSTEM entities, one absolute and one relative, must expand to nothing: the expected
    // text reads "assai lungo, fine." with no file content between.
    plan.chapters.append(
        {QStringLiteral("c1"), QStringLiteral("c1.xhtml"),
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ENTITY fuori SYSTEM \"" +
             dir.filePath(QStringLiteral("secret.txt")).toUtf8() +
             "\"><!ENTITY vicino SYSTEM \"secret.txt\">]>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Capitolo primo, assai lungo, "
             "&fuori;&vicino;fine.</p></body></html>"});
    // SECRET_DIR in the row's href becomes the temporary folder's path, so the absolute and file
    // URL rows point at the real decoy.
    plan.chapters.append({QStringLiteral("c2"),
                          QString(href).replace(QStringLiteral("SECRET_DIR"), dir.path()),
                          xhtml("<p>Capitolo secondo.</p>")});
    // The archive holds an entry of the very name climbing out, which is not read either.
    plan.extra = {{QStringLiteral("../segreto.xhtml"), xhtml("<p>SEGRETO</p>")},
                  {QStringLiteral("OEBPS/../../segreto.xhtml"), xhtml("<p>SEGRETO</p>")}};
    const epub::ReadResult read = epub::readEpub(ebookOf(plan));
    QDir::setCurrent(previous);

    QCOMPARE(read.book.has_value(), opens);
    // In no row may decoy content reach the detail.
    QVERIFY(!read.detail.contains(QStringLiteral("SEGRETO")));
    if (opens)
        QCOMPARE(epub::plainText(*read.book),
                 QStringLiteral("Capitolo primo, assai lungo, fine.\r\n\fCapitolo primo, assai "
                                "lungo, fine."));
    else
        QVERIFY2(read.detail.contains(refusal), qPrintable(read.detail));
}

void TestEpub::rtfReadsBackAsTheBook()
{
    // What the editor holds once the book's RTF is loaded: the same text, form feeds included,
    // and the same looks, in the font given.
    const epub::ReadResult read = epub::readEpub(ebookOf(bookOf(
        {kLongFirst,
         "<h1>Capitolo {primo} \\ <i>vero</i></h1><p>Testo <i>corsivo</i> e <b>nero</b>, "
         "\u00e8 \xe6\xbc\xa2 \xf0\x9f\x98\x80.</p><table><tr><td>a</td><td>b</td></tr></table>",
         "<h3>Terzo</h3><p>Fine.</p>"})));
    QVERIFY(read.book);
    // Body text is asked for in this font at 12 points.
    const QByteArray rtf = epub::toRtf(*read.book, QStringLiteral("Liberation Serif"), 12);
    // Every byte is below 0x80, so characters beyond ASCII are escaped and reading the RTF as
    // Latin-1 loses nothing.
    for (char c : rtf)
        QVERIFY(uchar(c) < 0x80);
    RichTextBox box;
    box.SetTextRTF(QString::fromLatin1(rtf));
    QCOMPARE(box.Text(), epub::plainText(*read.book));

    QTextDocument &doc = *box.document();
    // charFormat gives the format of the character before the cursor, so placing it one past the
    // match's start reads the match's first character.
    auto formatAt = [&](const QString &text) {
        const int at = doc.find(text).selectionStart();
        QTextCursor c(&doc);
        c.setPosition(at + 1);
        return c.charFormat();
    };
    // Headings come out bold, <h1> at 18 points and <h3> at 14, while italic inside a heading
    // keeps the bold; body text keeps the given font and 12 points.
    const QTextCharFormat heading = formatAt(QStringLiteral("Capitolo {primo}"));
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));
    QCOMPARE(heading.fontPointSize(), 18.0);
    QVERIFY(!heading.fontItalic());
    const QTextCharFormat headingItalic = formatAt(QStringLiteral("vero"));
    QVERIFY(headingItalic.fontItalic());
    QCOMPARE(headingItalic.fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(QStringLiteral("Terzo")).fontPointSize(), 14.0);
    const QTextCharFormat body = formatAt(QStringLiteral("Testo"));
    QCOMPARE(body.fontPointSize(), 12.0);
    QCOMPARE(body.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    QVERIFY(body.fontWeight() < int(QFont::Bold));
    QVERIFY(!body.fontItalic());
    QVERIFY(formatAt(QStringLiteral("corsivo")).fontItalic());
    QCOMPARE(formatAt(QStringLiteral("nero")).fontWeight(), int(QFont::Bold));
}

void TestEpub::opensAsTheEditorOpensIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.epub"));
    // Text that looks like a book sidecar is the book's text all the same.
    EbookPlan plan = bookOf({kLongFirst, "<p>Fine del libro.</p><p>* INDICE * </p>"
                                         "<p>Pag. 001 - Voce</p>"});
    plan.title = QStringLiteral("Il titolo");
    const QByteArray bytes = ebookOf(plan);
    writeFile(path, bytes);

    // readDocumentFile recognizes the book, and loadDocumentInto replaces the editor's earlier
    // text with the book's, puts the caret at the start and uses the text font from settings.
    std::optional<DocumentFile> file = readDocumentFile(path);
    QVERIFY(file);
    QVERIFY(file->rich);
    QVERIFY(!file->refused());
    const QString expected = epub::plainText(*file->ebook->book);
    RichTextBox box;
    box.SetText(QStringLiteral("il documento di prima"));
    AppState state;
    state.settings.textFontName = QStringLiteral("DejaVu Serif");
    state.settings.textFontSize = 14;
    const OpenedDocument opened = loadDocumentInto(box, state, std::move(*file));
    QVERIFY(opened.read);
    QVERIFY(opened.rich);
    QCOMPARE(opened.ebookTitle, std::optional<QString>(QStringLiteral("Il titolo")));
    // The index-like lines are not taken as a sidecar or as index items; they stay plain text.
    QCOMPARE(opened.sidecar.length, qsizetype(0));
    QCOMPARE(box.Text(), expected);
    QCOMPARE(state.editor.workText, expected);
    QVERIFY(state.book.indexItem[1].isEmpty());
    QCOMPARE(box.SelStart(), 0);
    QTextCursor c(box.document());
    // Position 5 lies inside the first word, "Frontespizio".
    c.setPosition(5);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
    // The e-book itself is only read.
    QCOMPARE(readAll(path), bytes);
}

void TestEpub::whichFilesAreEbooks_data()
{
    // ebook says whether the file is treated as an e-book, refused whether it then fails to open.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ebook");
    QTest::addColumn<bool>("refused");

    const QByteArray book = ebookOf(bookOf({kLongFirst}));
    const QByteArray otherZip = zipOf({{QStringLiteral("a.txt"), "ciao"}});
    // A .epub name, in any case, makes a file an e-book whatever it holds; EPUB content does so
    // under any name; a zip that is no book, under a name that is not .epub, is ordinary text.
    QTest::newRow("an e-book") << "libro.epub" << book << true << false;
    QTest::newRow("an e-book, name in capitals") << "LIBRO.EPUB" << book << true << false;
    QTest::newRow("an e-book by its content") << "libro.zip" << book << true << false;
    QTest::newRow("a text named .epub") << "libro.epub" << QByteArray("testo\r\n") << true << true;
    QTest::newRow("another zip named .epub") << "libro.epub" << otherZip << true << true;
    QTest::newRow("another zip") << "archivio.zip" << otherZip << false << false;
    QTest::newRow("a text") << "libro.txt" << QByteArray("testo\r\n") << false << false;
}

void TestEpub::whichFilesAreEbooks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ebook);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    const std::optional<DocumentFile> file = readDocumentFile(path);
    QVERIFY(file);
    QCOMPARE(file->ebook.has_value(), ebook);
    QCOMPARE(file->refused(), refused);
    if (!ebook) {
        // Read as before: a zip that is no e-book is bytes of text like any other file.
        QVERIFY(!file->rich);
        // Compared by decoded length: the plain path decodes the bytes as it would any text file.
        QCOMPARE(file->plain.text.size(), host::decodeText(bytes).text.size());
    }
    if (refused) {
        // A refused file loaded into the editor reports not read and leaves the text that was
        // there.
        RichTextBox box;
        box.SetText(QStringLiteral("resta"));
        AppState state;
        std::optional<DocumentFile> again = readDocumentFile(path);
        QVERIFY(!loadDocumentInto(box, state, std::move(*again)).read);
        QCOMPARE(box.Text(), QStringLiteral("resta"));
    }
    // With bytes alone, epub::hasEpubSignature decides: true for the book rows, false for the text
    // and the other zip.
    QCOMPARE(documentFromBytes(bytes).ebook.has_value(), epub::hasEpubSignature(bytes));
}

void TestEpub::openedEbookIsSavedUnderANewName()
{
    QTemporaryDir dir;
    StateFolder stateFolder;
    const QString path = dir.filePath(QStringLiteral("promessi.epub"));
    EbookPlan plan = bookOf({kLongFirst, "<h1>Capitolo primo</h1><p>Quel ramo del lago.</p>"});
    plan.title = QStringLiteral("I promessi sposi");
    const QByteArray bytes = ebookOf(plan);
    writeFile(path, bytes);
    const QString text = epub::plainText(*epub::readEpub(bytes).book);

    SaveNamesHost host;
    AppState state;
    TestEditorView view(state, host);
    // An unmodified editor lets Open go on without a question about unsaved work, so the file
    // dialog is the only dialog.
    view.editor.document()->setModified(false);
    host.queueFile(path);
    FileCommand(view, FileItem::Open);
    QCOMPARE(host.dialogs().size(), 1);
    QCOMPARE(host.dialogs()[0].prompt, kOpenFileFilter);
    QCOMPARE(view.editor.Text(), text);
    QCOMPARE(state.document.path, path);
    QCOMPARE(state.document.isRtf, true);
    QVERIFY(!view.textMenu && view.rtfMenu);
    // Caption format: a blank, the text's length, two blanks, "L=", the path, then " - " and the
    // book's title.
    QCOMPARE(view.caption, QStringLiteral(" ") + QString::number(text.size()) +
                               QStringLiteral("  L=") + path +
                               QStringLiteral(" - I promessi sposi"));
    QVERIFY(view.elementi);
    // The first line of view.elementi comes from the first part's <h1>.
    QCOMPARE(view.elementi->lines[0].trimmed(), QStringLiteral("Titolo:Frontespizio"));

    // "Salva" asks for a name as for a new document, proposing an RTF beside the e-book; a name
    // of an e-book is refused with nothing written.
    view.editor.SetSelStart(0);
    // Inserting at the start makes the document modified, so Save has something to write.
    view.editor.SetSelText(QStringLiteral("Nota. "));
    // Queued answers are taken in order: the file dialog gets altro.EPUB, the message box that
    // refuses it gets Ok.
    host.queueFile(dir.filePath(QStringLiteral("altro.EPUB")));
    host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(view, FileItem::Save);
    // The proposal is the book's folder and base name with .rtf.
    QCOMPARE(host.proposed, QStringList{dir.filePath(QStringLiteral("promessi.rtf"))});
    QCOMPARE(host.dialogs().last().kind, QStringLiteral("MsgBox"));
    QVERIFY(host.dialogs().last().prompt.contains(QStringLiteral(".rtf o .txt")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("altro.EPUB"))));
    QCOMPARE(state.document.path, path);

    // The second Save accepts the proposal: the book stays byte for byte, the document becomes the
    // RTF, the ebook mark and the title in the caption go, and the file starts with "{\rtf".
    const QString saved = dir.filePath(QStringLiteral("promessi.rtf"));
    host.queueFile(saved);
    FileCommand(view, FileItem::Save);
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(state.document.path, saved);
    QVERIFY(!state.document.ebook);
    QVERIFY(!view.caption.contains(QStringLiteral("I promessi sposi")));
    QVERIFY(readAll(saved).startsWith("{\\rtf"));
    QCOMPARE(view.editor.Text(), QStringLiteral("Nota. ") + text);
    // From now on the document is that file's: "Salva" writes it without asking.
    FileCommand(view, FileItem::Save);
    // Every queued answer was used, and none was queued for the third Save.
    QVERIFY(host.allAnswersUsed());
}

void TestEpub::refusedEbookChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("library"); // picked in the library window, else with "Apri ..."

    // Its encryption.xml names the only chapter under a cipher algorithm, so the book is refused
    // as protected by DRM.
    EbookPlan drm = bookOf({kLongFirst});
    drm.extra = {
        {QStringLiteral("META-INF/encryption.xml"),
         "<encryption xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
         "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes256-cbc\"/>"
         "<enc:CipherData><enc:CipherReference URI=\"OEBPS/c1.xhtml\"/></enc:CipherData>"
         "</enc:EncryptedData></encryption>"}};
    const QByteArray good = ebookOf(bookOf({kLongFirst}));
    // Each refusal is tried both through the library window and through Apri.
    for (const bool library : {false, true}) {
        const QByteArray how = library ? ", from the library" : ", with Apri";
        QTest::newRow("protected by DRM" + how)
            << ebookOf(drm) << QStringLiteral("è protetto da DRM") << library;
        QTest::newRow("damaged" + how)
            << good.left(good.size() - 30) << QStringLiteral("è danneggiato") << library;
    }
}

void TestEpub::refusedEbookChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, library);
    QTemporaryDir dir;
    StateFolder stateFolder;
    // A text file is opened first and then changed, so the editor holds unsaved work when the book
    // is tried.
    const QString before = dir.filePath(QStringLiteral("prima.txt"));
    writeFile(before, "Il documento di prima.\r\n");
    const QString path = dir.filePath(QStringLiteral("chiuso.epub"));
    writeFile(path, bytes);

    ScriptedHost host;
    AppState state;
    state.folders.libraryDir = dir.path() + u'/';
    TestEditorView view(state, host);
    view.editor.document()->setModified(false);
    host.queueFile(before);
    FileCommand(view, FileItem::Open);
    view.editor.SetSelStart(0);
    view.editor.SetSelText(QStringLiteral("Non salvato. "));
    // Caption, recent list and dialog count are taken before the book is tried, to compare
    // afterwards.
    const QString caption = view.caption;
    const QString recent = view.recent;
    const int dialogs = host.dialogs().size();

    // The changed document is given up ("No"), then the e-book is refused: one message, and the
    // editor keeps what it showed, under its own name.
    host.queueMsgBox(MsgAnswer::No);
    // The library route needs no file dialog because libraryChoice names the book: 2 dialogs (the
    // No and the refusal) against 3 with Apri.
    if (library) {
        host.queueMsgBox(MsgAnswer::Ok);
        state.folders.libraryChoice = path;
        takeLibraryChoice(view);
    } else {
        host.queueFile(path);
        host.queueMsgBox(MsgAnswer::Ok);
        FileCommand(view, FileItem::Open);
    }
    QCOMPARE(host.dialogs().size(), dialogs + (library ? 2 : 3));
    const ScriptedHost::Dialog &said = host.dialogs().last();
    QCOMPARE(said.kind, QStringLiteral("MsgBox"));
    // The message begins "Il libro EPUB ", the path and a blank, and then says why.
    QVERIFY2(said.prompt.startsWith(QStringLiteral("Il libro EPUB ") + path + u' ') &&
                 said.prompt.contains(message),
             qPrintable(said.prompt));
    // Text, path, caption, recent list, ebook mark and text menu are all as before, and the book
    // file is unchanged.
    QCOMPARE(view.editor.Text(), QStringLiteral("Non salvato. Il documento di prima.\r\n"));
    QCOMPARE(state.document.path, before);
    QCOMPARE(view.caption, caption);
    QCOMPARE(view.recent, recent);
    QVERIFY(!state.document.ebook);
    QVERIFY(view.textMenu && !view.rtfMenu);
    QCOMPARE(readAll(path), bytes);
}

void TestEpub::ebookInsertedAtTheCaret()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.epub"));
    // One chapter with an italic word inside it.
    const QByteArray bytes =
        ebookOf(bookOf({"<p>Dentro <i>il</i> libro, abbastanza a lungo.</p>"}));
    writeFile(path, bytes);
    ScriptedHost host;
    AppState state;
    // The document is an RTF, so the inserted text can keep its looks.
    state.document.path = QStringLiteral("Nuovo testo.rtf");
    state.document.isRtf = true;
    TestEditorView view(state, host);
    view.editor.SetText(QStringLiteral("Prima. Dopo."));
    view.editor.SetSelStart(7);
    host.queueFile(path);
    // The book's text goes in at caret 7, right after "Prima. ", with no line end after it; the
    // document's path stays its own and no ebook mark is set.
    FileCommand(view, FileItem::InsertFile);
    QCOMPARE(view.editor.Text(),
             QStringLiteral("Prima. Dentro il libro, abbastanza a lungo.Dopo."));
    QCOMPARE(state.document.path, QStringLiteral("Nuovo testo.rtf"));
    QVERIFY(!state.document.ebook);
    QTextCursor c(view.editor.document());
    // +1 reads the first character of "il", which came from <i>.
    c.setPosition(view.editor.Text().indexOf(QStringLiteral("il libro")) + 1);
    QVERIFY(c.charFormat().fontItalic());
}

void TestEpub::saveNeverWritesOverAnEbook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // 200 bytes of a book begin like one but cannot be read; under a .zip name the content still
    // makes it an e-book.
    const QByteArray good = ebookOf(bookOf({kLongFirst}));
    QTest::newRow("a damaged e-book") << "rotto.epub" << good.left(200);
    QTest::newRow("an e-book by its content") << "libro.zip" << good.left(200);
}

void TestEpub::saveNeverWritesOverAnEbook()
{
    // An e-book named on the command line (or picked in the library) is refused after its name
    // became the document's: "Salva" still asks for another name, and the e-book stays as it was.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    StateFolder stateFolder;
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    SaveNamesHost host;
    AppState state;
    TestEditorView view(state, host);
    view.editor.document()->setModified(false);
    // The path is set before the command, as a name on the command line would be; OpenCurrent then
    // reads it and refuses it with one message.
    state.document.path = path;
    host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(view, FileItem::OpenCurrent);
    QCOMPARE(host.dialogs().size(), 1);
    QVERIFY(host.dialogs()[0].prompt.startsWith(QStringLiteral("Il libro EPUB ")));

    view.editor.SetText(QStringLiteral("Testo scritto dopo."));
    // nullopt cancels the save dialog, after its .rtf proposal has been recorded.
    host.queueFile(std::nullopt);
    FileCommand(view, FileItem::Save);
    QCOMPARE(host.proposed.size(), 1);
    QVERIFY(host.proposed[0].endsWith(QStringLiteral(".rtf")));
    QCOMPARE(readAll(path), bytes);
    // Nor does "Salva con nome" write over it when it is chosen.
    host.queueFile(path);
    host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(view, FileItem::SaveAs);
    QCOMPARE(readAll(path), bytes);
    QVERIFY(host.allAnswersUsed());
    view.editor.document()->setModified(false);
}

void TestEpub::batchConvertsAndIndexesEbooks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.epub"));
    // Chapters long enough that each form feed ends a page (the book leaves the last hundred
    // characters of a text to its last page).
    const QByteArray story =
        "<p>" + QByteArray("Quel ramo del lago di Como. ").repeated(8) + "</p>";
    const QByteArray bytes = ebookOf(bookOf({kLongFirst, "<h1>Capitolo primo</h1>" + story,
                                             "<h2>Capitolo <i>secondo</i></h2>" + story,
                                             "<p>Senza titolo, in fondo.</p>" + story}));
    writeFile(path, bytes);
    const QString text = epub::plainText(*epub::readEpub(bytes).book);

    const QString txt = dir.filePath(QStringLiteral("libro.txt"));
    // Conversion to .txt and to .rtf must both give plainText's result, and the book must stay
    // byte for byte.
    ProgramRun run = batch({QStringLiteral("convert"), path, txt});
    QCOMPARE(run.status, 0);
    QCOMPARE(host::decodeText(readAll(txt)).text, text);
    const QString rtf = dir.filePath(QStringLiteral("libro.rtf"));
    QCOMPARE(batch({QStringLiteral("convert"), path, rtf}).status, 0);
    RichTextBox box;
    box.SetTextRTF(QString::fromLatin1(readAll(rtf)));
    QCOMPARE(box.Text(), text);
    QCOMPARE(readAll(path), bytes);

    // The table of chapters "Agg. righe dopo FF" builds: the first line of every chapter.
    const QStringList entries = formFeedEntries(path);
    // Four parts give three form feeds and so three entries; the first part starts the text and
    // gets none.
    QCOMPARE(entries.size(), 3);
    const QStringList lines{QStringLiteral("Capitolo primo"), QStringLiteral("Capitolo secondo"),
                            QStringLiteral("Senza titolo, in fondo.")};
    // The first part fills page 1, so every chapter's page must be above 1 and above the one
    // before.
    int lastPage = 1;
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(entries[i].endsWith(QStringLiteral(" - ") + lines[i]),
                 qPrintable(entries.join(u'|')));
        // For an entry shaped like "Pag. 001 - Voce", "Pag. " is five characters, so mid(5, 3)
        // reads "001".
        const int page = entries[i].mid(5, 3).toInt();
        QVERIFY2(page > lastPage, qPrintable(entries.join(u'|')));
        lastPage = page;
    }

    // Refused: an e-book that cannot be read, and an e-book as the output.
    EbookPlan missing = bookOf({kLongFirst});
    // A book missing its only chapter: exit status 1, a damage message on standard error, and no
    // output file.
    missing.chapters[0].inZip = false;
    const QString broken = dir.filePath(QStringLiteral("rotto.epub"));
    writeFile(broken, ebookOf(missing));
    run = batch({QStringLiteral("convert"), broken, dir.filePath(QStringLiteral("rotto.txt"))});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("Il libro EPUB " + broken.toUtf8() + " è danneggiato"),
             run.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("rotto.txt"))));
    const QString copy = dir.filePath(QStringLiteral("copia.epub"));
    // The program never writes EPUB, so a .epub output is refused and not created.
    run = batch({QStringLiteral("convert"), path, copy});
    QCOMPARE(run.status, 1);
    QVERIFY(run.err.contains("EPUB non viene mai scritto"));
    QVERIFY(!QFile::exists(copy));
    // Converting onto the book's path is refused as well, and the book keeps its bytes.
    run = batch({QStringLiteral("convert"), txt, path});
    QCOMPARE(run.status, 1);
    QCOMPARE(readAll(path), bytes);
}

void TestEpub::novelMadeByPandocKeepsItsWords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("promessi_sposi.epub"));
    const QString novel =
        host::decodeText(readAll(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"))).text;
    const QString title = QStringLiteral("I promessi sposi");
    // makeNovelEpub builds the book with pandoc and returns false when it cannot, which skips the
    // test.
    if (!makeNovelEpub(novel, title, path))
        QSKIP("pandoc is not installed (scripts/setup installs it)");

    std::optional<DocumentFile> file = readDocumentFile(path);
    QVERIFY(file && file->ebook && file->ebook->book);
    const epub::Book &book = *file->ebook->book;
    QCOMPARE(book.title, title);
    const QString text = epub::plainText(book);
    // pandoc's own title page comes first, and pandoc heads the text before the first chapter
    // with the title too; then the text, word for word.
    QCOMPARE(wordsOf(text), wordsOf(title) + wordsOf(title) + wordsOf(novel));

    // The chapters pandoc was given as headings.
    const qsizetype chapters = novelHtml(novel, title).count("<h1>");
    QVERIFY(chapters > 30);
    QCOMPARE(text.count(QStringLiteral("\fCAPITOLO ")), chapters);
    for (const epub::Paragraph &p : book.paragraphs)
        if (p.text().startsWith(QStringLiteral("CAPITOLO ")))
            QCOMPARE(p.heading, 1);

    // "Agg. righe dopo FF" lists every chapter, in order, on pages that follow each other.
    const QStringList entries = formFeedEntries(path);
    QStringList chapterEntries;
    for (const QString &e : entries)
        if (e.contains(QStringLiteral(" - CAPITOLO ")))
            chapterEntries << e;
    QCOMPARE(chapterEntries.size(), chapters);
    QVERIFY2(chapterEntries.first().endsWith(QStringLiteral(" - CAPITOLO PRIMO.")),
             qPrintable(chapterEntries.first()));
    for (qsizetype i = 1; i < chapterEntries.size(); ++i)
        QVERIFY(chapterEntries[i].mid(5, 4).trimmed().toInt() >
                chapterEntries[i - 1].mid(5, 4).trimmed().toInt());
}

// QTEST_MAIN creates the application object and runs every private slot. tst_epub.moc is included
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestEpub)
#include "tst_epub.moc"
