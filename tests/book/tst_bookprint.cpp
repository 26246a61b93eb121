#include "book/bookprint.h"
#include "book/paginatebook.h"
#include "book/printbook.h"
#include "book/showpages.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

using Choice = HostServices::BookPrintChoice;

// The layout every run here asks for, so that the book's pages do not depend on the settings.
const QStringList kLayout = {
    QStringLiteral("--lines"),     QStringLiteral("12"),      QStringLiteral("--font"),
    QStringLiteral("DejaVu Sans"), QStringLiteral("--size"),  QStringLiteral("10"),
    QStringLiteral("--no-bold"),   QStringLiteral("--width"), QStringLiteral("6000")};

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args, const QString &configHome = {})
{
    QProcess p;
    if (!configHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The tests read the PDFs back with poppler-utils, which scripts/setup installs.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QStringList words(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

int pdfPageCount(const QString &pdf)
{
    const Run info = run(tool("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfInfo(const QString &pdf, const QString &key)
{
    const Run info = run(tool("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(key),
                                                         QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(info.out));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The text of PDF page `sheet` (1-based): the whole sheet (half -1), or its left (0) or right (1)
// half when it holds two facing pages.
QString pdfText(const QString &pdf, int sheet, int half = -1)
{
    QStringList args = {QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                        QString::number(sheet)};
    if (half >= 0) {
        // A4 landscape at 72 dots per inch: 842 x 595, cut at the middle.
        args << QStringLiteral("-x") << QString::number(half * 421) << QStringLiteral("-y")
             << QStringLiteral("0") << QStringLiteral("-W") << QStringLiteral("421")
             << QStringLiteral("-H") << QStringLiteral("595");
    }
    args << pdf << QStringLiteral("-");
    // A font's ligature ("fi" drawn as one glyph) reads back as its compatibility character.
    return QString::fromUtf8(run(tool("pdftotext"), args).out)
        .normalized(QString::NormalizationForm_KC);
}

// Where the first lines of an A5 sheet stand, in points from its top left, and the least share of
// dark pixels that lines of text give them.
const QRect kFirstLines(40, 40, 340, 100);
constexpr double kInkOfText = 0.03;

// The share of dark pixels within area (points from the top left) of PDF page `sheet`, drawn by
// pdftoppm at 72 dots per inch.
double inkShare(const QString &pdf, int sheet, const QRect &area)
{
    const QByteArray pgm =
        run(tool("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                               QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                               QString::number(sheet), pdf})
            .out;
    // "P5 width height 255" then one byte a pixel.
    const QList<QByteArray> head = pgm.left(64).simplified().split(' ');
    if (head.size() < 4 || head[0] != "P5")
        return -1;
    const int width = head[1].toInt();
    const int height = head[2].toInt();
    const qsizetype pixels = pgm.size() - qsizetype(width) * height;
    int dark = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom() && y < height; ++y) {
        for (int x = area.left(); x <= area.right() && x < width; ++x) {
            ++all;
            dark += quint8(pgm[pixels + qsizetype(y) * width + x]) < 128;
        }
    }
    return all ? double(dark) / all : -1;
}

// Where each laid-out line of a page stands, with its width and its text.
QString linePlace(const QTextLayout &layout, const QTextLine &line, const QString &text)
{
    return QStringLiteral("%1,%2 %3 %4")
        .arg(layout.position().x() + line.x())
        .arg(layout.position().y() + line.y())
        .arg(line.naturalTextWidth())
        .arg(text.mid(line.textStart(), line.textLength()));
}

QStringList linePlaces(QTextDocument &doc)
{
    doc.documentLayout()->documentSize(); // laid out
    QStringList places;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout &layout = *b.layout();
        for (int i = 0; i < layout.lineCount(); ++i)
            places << linePlace(layout, layout.lineAt(i), b.text());
    }
    return places << QString::number(doc.documentLayout()->documentSize().height());
}

QStringList linePlaces(const PrintedBook::PlainLines &lines)
{
    QStringList places;
    for (const std::unique_ptr<QTextLayout> &layout : lines.paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i)
            places << linePlace(*layout, layout->lineAt(i), layout->text());
    }
    return places << QString::number(lines.height);
}

// The lines of text a document shows, as laid out: for a page box and for a printed page alike.
QStringList displayLines(QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        doc.documentLayout()->blockBoundingRect(b); // lays the paragraph out
        const QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << b.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// The type sizes of each paragraph of a document, in points, smallest first: a page printed in
// sizes a little off can still break its lines where the page box does.
QList<QList<double>> typeSizes(const QTextDocument &doc)
{
    QList<QList<double>> sizes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QList<double> paragraph;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const double points = it.fragment().charFormat().fontPointSize();
            if (!paragraph.contains(points))
                paragraph << points;
        }
        std::sort(paragraph.begin(), paragraph.end());
        sizes << paragraph;
    }
    return sizes;
}

QStringList nonEmptyTrimmed(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}

// A text of words that stand once each, so that a word on the wrong page shows: paragraphs of
// different lengths, blank lines, a form feed that opens a paragraph, an accented word.
QByteArray uniqueWordsText()
{
    QByteArray text;
    int word = 0;
    const int lengths[] = {7, 40, 3, 55, 18, 1, 33, 60, 12, 25, 48, 9, 70, 5, 38, 22, 64, 15};
    for (int round = 0; round < 3; ++round) {
        for (int n : lengths) {
            if (round == 1 && n == 55)
                text += '\f';
            for (int i = 0; i < n; ++i) {
                ++word;
                text += (word % 97 == 0 ? QByteArray("città") : QByteArray("parola")) +
                        QByteArray::number(word).rightJustified(4, '0');
                text += i + 1 < n ? " " : "\r\n";
            }
            if (n % 2 == 1)
                text += "\r\n"; // a blank line
        }
    }
    return text;
}

// Words in more letters than one font of the file can number (accented Latin, Greek, Cyrillic:
// some 300 glyphs of the book font) and in a script the book font lacks (Ethiopic, which another
// font draws), as UTF-8.
QByteArray manyLettersText()
{
    QList<char32_t> letters;
    for (char32_t c = 0xC0; c <= 0x17F; ++c) {
        if (c != 0xD7 && c != 0xF7)
            letters << c;
    }
    for (char32_t c = 0x391; c <= 0x3C9; ++c) {
        if (c != 0x3A2 && (c <= 0x3A9 || c >= 0x3B1))
            letters << c;
    }
    for (char32_t c = 0x410; c <= 0x44F; ++c)
        letters << c;
    QString text;
    int next = 0;
    for (int word = 0; word < 260; ++word) {
        QString w;
        for (int i = 0; i < 4; ++i)
            w += QString::fromUcs4(&letters[next++ % letters.size()], 1);
        text += w;
        if (word % 9 == 4) // an Ethiopic word
            text += QStringLiteral(" \u1200\u1208\u1218%1").arg(QChar(0x1220 + word % 16));
        text += word % 13 == 12 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    return text.toUtf8();
}

// RTF with fonts of its own, sizes, bold and italic, a centred paragraph, a page break and a blank
// paragraph: the rich pages as the page boxes show them.
QString richText()
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}"
                                 "{\\f1 DejaVu Serif;}}\\f0\\fs20 ");
    int word = 0;
    for (int p = 0; p < 40; ++p) {
        if (p == 17)
            rtf += QStringLiteral("\\page ");
        if (p % 5 == 2)
            rtf += QStringLiteral("\\qc ");
        rtf += p % 3 == 0 ? QStringLiteral("\\f1\\fs28 ") : QStringLiteral("\\f0\\fs20 ");
        for (int i = 0; i < 9 + (p * 7) % 31; ++i) {
            ++word;
            const QString w = QStringLiteral("ricca%1 ").arg(word, 4, 10, QChar(u'0'));
            rtf += i % 6 == 1   ? QStringLiteral("{\\b ") + w + u'}'
                   : i % 6 == 4 ? QStringLiteral("{\\i ") + w + u'}'
                                : w;
        }
        rtf += QStringLiteral("\\par\\pard ");
        if (p % 7 == 3)
            rtf += QStringLiteral("\\par ");
    }
    return rtf + u'}';
}

} // namespace

Q_DECLARE_METATYPE(HostServices::BookPrintChoice)

// The book as a PDF and on paper: "Esporta PDF ..." and "Stampa ..." of the book window, and
// paginor-batch pdf.
class TestBookPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetsOfAPlan_data();
    void sheetsOfAPlan();
    void batchPdfHoldsEachPageOfTheBook_data();
    void batchPdfHoldsEachPageOfTheBook();
    void batchPdfNamesItselfAndEmbedsTheFont();
    void batchPdfHoldsLettersOfManyScripts();
    void outlineListsTheIndex_data();
    void outlineListsTheIndex();
    void batchPdfRefusesBadUse_data();
    void batchPdfRefusesBadUse();

    void pagesKeepTheLinesOfThePageBoxes_data();
    void pagesKeepTheLinesOfThePageBoxes();
    void pagesInAFontWithoutTrueTypeOutlines();
    void exportFromTheBookWindow_data();
    void exportFromTheBookWindow();
    void cancelledDialogsPrintNothing();
    void escapeStopsALongExport();
    void printsThroughThePrintDialog();
    void bookWithoutPagesSaysSo();

private:
    // "Esporta PDF ..." of the whole book into pdf, the dialogs answered with their defaults;
    // returns once the export has ended.
    void exportWholeBook(const QString &pdf)
    {
        m_host->queueBookPrint(Choice{});
        m_host->queueFile(pdf);
        PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
        QTRY_VERIFY(!PrintRunning(*m_window));
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    Run batch(const QStringList &args)
    {
        return run(QStringLiteral(PAGINOR_BATCH), args, m_config);
    }
    // The book's pages as paginate gives them, with the same layout.
    QStringList batchPages(const QString &path)
    {
        const Run r = batch(QStringList{QStringLiteral("paginate"), QStringLiteral("--pages")} +
                            kLayout + QStringList{path});
        QStringList pages;
        for (const QJsonValue &v :
             QJsonDocument::fromJson(r.out).object().value(QStringLiteral("pages")).toArray())
            pages << v.toString();
        return pages;
    }
    // A book laid out in the view's page boxes, as the book window lays it out.
    void layOut(const QString &docPath, bool rich);

    QTemporaryDir m_dir;
    QString m_config;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedHost> m_host;
    std::unique_ptr<RichTextBox> m_editor;
    std::unique_ptr<TestBookView> m_book;
    std::unique_ptr<QWidget> m_window;
};

void TestBookPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_config = m_dir.filePath(QStringLiteral("config"));
    for (const char *name : {"pdfinfo", "pdftotext", "pdffonts", "pdftohtml", "pdftoppm"})
        QVERIFY2(!tool(name).isEmpty(), "poppler-utils is missing (scripts/setup installs it)");
}

void TestBookPrint::init()
{
    m_state = std::make_unique<AppState>();
    m_host = std::make_unique<ScriptedHost>();
    m_editor = std::make_unique<RichTextBox>();
    m_book = std::make_unique<TestBookView>(*m_state, *m_host, *m_editor);
    m_window = std::make_unique<QWidget>();
}

void TestBookPrint::cleanup()
{
    // A print left running ends with its window.
    m_window.reset();
    QVERIFY(m_host->allAnswersUsed());
}

void TestBookPrint::layOut(const QString &docPath, bool rich)
{
    AppState &s = *m_state;
    s.document.path = docPath;
    s.settings.bookFontName = QStringLiteral("DejaVu Sans");
    s.settings.bookFontSize = 10;
    s.settings.bookFontBold = false;
    s.settings.linesPerPage = 12;
    if (rich) {
        m_editor->SetTextRTF(richText());
        s.document.isRtf = true;
    } else {
        // A word longer than a line ends the book: a page box cuts it anywhere.
        m_editor->SetText(QString::fromUtf8(uniqueWordsText()) + QStringLiteral("fine ") +
                          QString(300, u'x') + QStringLiteral(" fine"));
    }
    s.editor.workText = m_editor->Text();
    s.book.pageCount = 0;
    PaginateBook(*m_book);
}

void TestBookPrint::sheetsOfAPlan_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("pairs");
    // Each sheet's pages (left, right; 0 for a blank side).
    QTest::addColumn<QList<QList<int>>>("sheets");
    QTest::newRow("all, one a sheet") << 1 << 3 << false << QList<QList<int>>{{1}, {2}, {3}};
    QTest::newRow("all, pairs, odd count")
        << 1 << 5 << true << QList<QList<int>>{{1, 2}, {3, 4}, {5, 0}};
    QTest::newRow("from an even page, pairs")
        << 2 << 5 << true << QList<QList<int>>{{0, 2}, {3, 4}, {5, 0}};
    QTest::newRow("two pages of two sheets") << 4 << 5 << true << QList<QList<int>>{{0, 4}, {5, 0}};
    QTest::newRow("one page, pairs") << 7 << 7 << true << QList<QList<int>>{{7, 0}};
    QTest::newRow("a range, one a sheet") << 4 << 6 << false << QList<QList<int>>{{4}, {5}, {6}};
}

void TestBookPrint::sheetsOfAPlan()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, pairs);
    QFETCH(QList<QList<int>>, sheets);
    const SheetPlan plan(from, to, pairs);
    QCOMPARE(plan.sheetCount(), sheets.size());
    for (int s = 0; s < sheets.size(); ++s) {
        for (int side = 0; side < sheets[s].size(); ++side) {
            const int page = sheets[s][side];
            QCOMPARE(plan.pageOn(s, side), page);
            if (page != 0)
                QCOMPARE(plan.sheetOf(page), s);
        }
    }
    QCOMPARE(plan.sheetOf(from - 1), -1);
    QCOMPARE(plan.sheetOf(to + 1), -1);
}

void TestBookPrint::batchPdfHoldsEachPageOfTheBook_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("pages"); // --pages, or "" for the whole book
    QTest::newRow("a5, whole book") << QStringLiteral("a5") << QString();
    QTest::newRow("a4 pairs, whole book") << QStringLiteral("a4-pair") << QString();
    QTest::newRow("a5, pages 4-6") << QStringLiteral("a5") << QStringLiteral("4-6");
    QTest::newRow("a4 pairs, pages 2-5") << QStringLiteral("a4-pair") << QStringLiteral("2-5");
}

void TestBookPrint::batchPdfHoldsEachPageOfTheBook()
{
    QFETCH(QString, sheet);
    QFETCH(QString, pages);
    const QString text = write(QStringLiteral("words.txt"), uniqueWordsText());
    const QStringList book = batchPages(text);
    QVERIFY(book.size() >= 8);
    const QString pdf = m_dir.filePath(QStringLiteral("words.pdf"));
    QStringList args = QStringList{QStringLiteral("pdf")} + kLayout;
    args << QStringLiteral("--sheet") << sheet;
    int from = 1, to = static_cast<int>(book.size());
    if (!pages.isEmpty()) {
        args << QStringLiteral("--pages") << pages;
        from = pages.section(u'-', 0, 0).toInt();
        to = pages.section(u'-', 1, 1).toInt();
    }
    const Run r = batch(args << text << pdf);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());

    const bool pairs = sheet == QLatin1String("a4-pair");
    const int sheets = pairs ? (to + 1) / 2 - (from + 1) / 2 + 1 : to - from + 1;
    QCOMPARE(pdfPageCount(pdf), sheets);
    // Each book page on its sheet (or half of it): its words in order, then its number, and no
    // word of any other page.
    for (int p = from; p <= to; ++p) {
        const QString found = pairs ? pdfText(pdf, (p + 1) / 2 - (from + 1) / 2 + 1, 1 - p % 2)
                                    : pdfText(pdf, p - from + 1);
        QCOMPARE(words(found), words(book[p - 1]) << QString::number(p));
    }
    if (pairs && from % 2 == 0) // the left half of the first sheet stays blank
        QCOMPARE(words(pdfText(pdf, 1, 0)), QStringList());
}

void TestBookPrint::batchPdfNamesItselfAndEmbedsTheFont()
{
    const QString text = write(QStringLiteral("Il mio libro.txt"), uniqueWordsText());
    const QString pdf = m_dir.filePath(QStringLiteral("named.pdf"));
    const Run r = batch(QStringList{QStringLiteral("pdf")} + kLayout + QStringList{text, pdf});
    QCOMPARE(r.status, 0);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Il mio libro.txt"));
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Page size")).left(20),
             QStringLiteral("420 x 595 pts (A5)").left(20));
    // Every font of the book travels in the file.
    const QStringList fonts =
        QString::fromUtf8(run(tool("pdffonts"), {pdf}).out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(fonts.size() > 2);
    for (const QString &font : fonts.mid(2)) {
        QVERIFY2(font.startsWith(QStringLiteral("DejaVuSans")), qPrintable(font));
        // The columns end with emb, sub, uni and the object's number and generation.
        const QStringList columns = words(font);
        QCOMPARE(columns.value(columns.size() - 5), QStringLiteral("yes"));
    }
    // Standard output takes the PDF as well.
    const Run out = batch(QStringList{QStringLiteral("pdf")} + kLayout +
                          QStringList{text, QStringLiteral("-")});
    QCOMPARE(out.status, 0);
    QVERIFY(out.out.startsWith("%PDF-"));
}

void TestBookPrint::batchPdfHoldsLettersOfManyScripts()
{
    const QString text = write(QStringLiteral("letters.txt"), manyLettersText());
    const QStringList book = batchPages(text);
    QVERIFY(book.size() >= 3);
    const QString pdf = m_dir.filePath(QStringLiteral("letters.pdf"));
    const Run r = batch(QStringList{QStringLiteral("pdf")} + kLayout + QStringList{text, pdf});
    QCOMPARE(r.status, 0);
    QCOMPARE(pdfPageCount(pdf), book.size());
    // Every letter reads back, on its page, whichever font draws it (as pdfText reads it: "Ĳ" as
    // "IJ").
    for (int p = 1; p <= book.size(); ++p) {
        QCOMPARE(words(pdfText(pdf, p)),
                 words(book[p - 1].normalized(QString::NormalizationForm_KC))
                     << QString::number(p));
    }
    // Both fonts travel in the file.
    QStringList names;
    for (const QString &font : QString::fromUtf8(run(tool("pdffonts"), {pdf}).out)
                                   .split(u'\n', Qt::SkipEmptyParts)
                                   .mid(2)) {
        const QStringList columns = words(font);
        QCOMPARE(columns.value(columns.size() - 5), QStringLiteral("yes"));
        names << columns.value(0);
    }
    QVERIFY2(names.contains(QStringLiteral("DejaVuSans")), qPrintable(names.join(u' ')));
    QVERIFY2(names.contains(QStringLiteral("FreeSerif")), qPrintable(names.join(u' ')));
    // Their outlines too: the first lines have ink.
    const double ink = inkShare(pdf, 1, kFirstLines);
    QVERIFY2(ink > kInkOfText, qPrintable(QString::number(ink)));
}

void TestBookPrint::outlineListsTheIndex_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("pages");
    // The bookmarks: title and PDF page (1-based).
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("pdfPages");
    const QStringList all = {QStringLiteral("Pag. 002 - Primo capitolo"),
                             QStringLiteral("Pag. 005 - Secondo è capitolo"),
                             QStringLiteral("Pag. 999 - Oltre il libro")};
    QTest::newRow("a5") << QStringLiteral("a5") << QString() << all << QList<int>{2, 5, 8};
    QTest::newRow("pairs") << QStringLiteral("a4-pair") << QString() << all << QList<int>{1, 3, 4};
    QTest::newRow("a range leaves out the others")
        << QStringLiteral("a5") << QStringLiteral("4-6") << all.mid(1, 1) << QList<int>{2};
}

void TestBookPrint::outlineListsTheIndex()
{
    QFETCH(QString, sheet);
    QFETCH(QString, pages);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, pdfPages);
    // Eight pages of 12 lines, and the index saved after the text.
    QByteArray text;
    for (int i = 1; i <= 90; ++i)
        text += "Riga " + QByteArray::number(i) + "\r\n";
    text += "\r\n* INDICE * \r\nPag. 002 - Primo capitolo\r\nPag. 005 - Secondo è capitolo\r\n"
            "Pag. 999 - Oltre il libro\r\n";
    const QString path = write(QStringLiteral("indexed.txt"), text);
    QCOMPARE(batchPages(path).size(), 8);
    const QString pdf = m_dir.filePath(QStringLiteral("indexed.pdf"));
    QStringList args = QStringList{QStringLiteral("pdf"), QStringLiteral("--lines"),
                                   QStringLiteral("12"), QStringLiteral("--sheet"), sheet};
    if (!pages.isEmpty())
        args << QStringLiteral("--pages") << pages;
    const Run r = batch(args << path << pdf);
    QCOMPARE(r.status, 0);
    QCOMPARE(pdfPageCount(pdf), pages.isEmpty() ? (sheet == QLatin1String("a5") ? 8 : 4) : 3);

    const QString xml =
        QString::fromUtf8(run(tool("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"),
                                                  QStringLiteral("-stdout"), pdf})
                              .out);
    static const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    QStringList foundTitles;
    QList<int> foundPages;
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        foundPages << m.captured(1).toInt();
        foundTitles << m.captured(2);
    }
    QCOMPARE(foundTitles, titles);
    QCOMPARE(foundPages, pdfPages);
}

void TestBookPrint::batchPdfRefusesBadUse_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input"); // "" for the book of unique words
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    const QString out = QStringLiteral("out.pdf");
    QTest::newRow("sheet a3") << QStringList{QStringLiteral("--sheet"), QStringLiteral("a3")}
                              << QString() << out << 2;
    QTest::newRow("pages from 0") << QStringList{QStringLiteral("--pages"), QStringLiteral("0-2")}
                                  << QString() << out << 2;
    QTest::newRow("pages backwards")
        << QStringList{QStringLiteral("--pages"), QStringLiteral("5-2")} << QString() << out << 2;
    QTest::newRow("pages not a range")
        << QStringList{QStringLiteral("--pages"), QStringLiteral("tre")} << QString() << out << 2;
    QTest::newRow("pages beyond the book")
        << QStringList{QStringLiteral("--pages"), QStringLiteral("900-901")} << QString() << out
        << 2;
    QTest::newRow("one file only") << QStringList() << QString() << QString() << 2;
    QTest::newRow("input missing")
        << QStringList() << QStringLiteral("/nonexistent/libro.txt") << out << 1;
    QTest::newRow("output not writable")
        << QStringList() << QString() << QStringLiteral("/nonexistent/dir/out.pdf") << 1;
    QTest::newRow("empty book") << QStringList() << QStringLiteral("empty") << out << 1;
}

void TestBookPrint::batchPdfRefusesBadUse()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, status);
    if (input.isEmpty())
        input = write(QStringLiteral("book.txt"), uniqueWordsText());
    else if (input == QLatin1String("empty"))
        input = write(QStringLiteral("empty.txt"), QByteArray());
    const QString target =
        output.startsWith(u'/') || output.isEmpty() ? output : m_dir.filePath(output);
    if (!target.isEmpty())
        QFile::remove(target);
    QStringList args = QStringList{QStringLiteral("pdf")} + options << input;
    if (!target.isEmpty())
        args << target;
    const Run r = batch(args);
    QCOMPARE(r.status, status);
    // One line says what is wrong (a usage may follow), and nothing is written.
    QVERIFY(!r.err.isEmpty());
    QVERIFY(!r.err.startsWith("Uso:"));
    if (!target.isEmpty())
        QVERIFY(!QFileInfo::exists(target));
}

void TestBookPrint::pagesKeepTheLinesOfThePageBoxes_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<int>("typeScale"); // the book window's scale of a rich book's type
    QTest::newRow("plain text in the book font") << false << 100;
    QTest::newRow("rich text with its own fonts") << true << 100;
    // The page boxes show the type larger or smaller, and fewer or more lines a page: the printed
    // pages too, in the same sizes, which need not be whole half points (14 points at 110 %: 15.4).
    QTest::newRow("rich text, type at 130 %") << true << 130;
    QTest::newRow("rich text, type at 110 %") << true << 110;
    QTest::newRow("rich text, type at 70 %") << true << 70;
}

void TestBookPrint::pagesKeepTheLinesOfThePageBoxes()
{
    QFETCH(bool, rich);
    QFETCH(int, typeScale);
    for (RichTextBox *scaled : {&m_book->Page(0), &m_book->Page(1), &m_book->LayoutBox()})
        setTypeScale(*scaled, typeScale);
    layOut(m_dir.filePath(rich ? QStringLiteral("lines.rtf") : QStringLiteral("lines.txt")), rich);
    AppState &s = *m_state;
    QVERIFY(s.book.pageCount >= 6);
    RichTextBox &box = m_book->Page(0);
    const auto pages =
        rich ? PrintedBook::rich(s, *m_editor->document(), box.RightMargin(), typeScale)
             : PrintedBook::plain(s, m_editor->Text(), box.RightMargin());
    QCOMPARE(pages->pageCount(), s.book.pageCount);

    // The PDF of the same book, made by "Esporta PDF ...".
    const QString pdf = m_dir.filePath(QStringLiteral("lines.pdf"));
    exportWholeBook(pdf);
    QVERIFY(!PrintRunning(*m_window));
    QCOMPARE(pdfPageCount(pdf), s.book.pageCount);

    for (int p = 1; p <= s.book.pageCount; ++p) {
        s.book.curPage = static_cast<int16_t>(p);
        ShowPages(*m_book, PageTurn::PairFromCurPage);
        // The box lays its new text out once the event loop runs.
        QTRY_COMPARE(box.document()->textWidth(), qreal(pages->wrapPixels()));
        const QStringList shown = displayLines(*box.document());
        QVERIFY(!shown.isEmpty());
        const std::unique_ptr<QTextDocument> printed = pages->pageDocument(p);
        QVERIFY(printed);
        QCOMPARE(displayLines(*printed), shown);
        // A plain page is printed from its lines alone: the lines of its document, in the same
        // places.
        const std::optional<PrintedBook::PlainLines> lines = pages->plainLines(p);
        QCOMPARE(lines.has_value(), !rich);
        if (lines)
            QCOMPARE(linePlaces(*lines), linePlaces(*printed));
        QCOMPARE(typeSizes(*printed), typeSizes(*box.document()));
        // The PDF page holds those lines, then the page's number.
        QCOMPARE(nonEmptyTrimmed(pdfText(pdf, p).split(u'\n')), nonEmptyTrimmed(shown)
                                                                    << QString::number(p));
    }
    QVERIFY(!pages->pageDocument(s.book.pageCount + 1));
}

void TestBookPrint::pagesInAFontWithoutTrueTypeOutlines()
{
    // Nimbus Sans is an OpenType font of PostScript (CFF) outlines.
    if (!QFontInfo(QFont(QStringLiteral("Nimbus Sans")))
             .family()
             .startsWith(QLatin1String("Nimbus Sans")))
        QFAIL("fonts-urw-base35 is missing (scripts/setup installs it)");
    AppState &s = *m_state;
    s.document.path = m_dir.filePath(QStringLiteral("nimbus.txt"));
    s.settings.bookFontName = QStringLiteral("Nimbus Sans");
    s.settings.bookFontSize = 10;
    s.settings.bookFontBold = false;
    s.settings.linesPerPage = 12;
    m_editor->SetText(QString::fromUtf8(uniqueWordsText()));
    s.editor.workText = m_editor->Text();
    PaginateBook(*m_book);
    QVERIFY(s.book.pageCount >= 4);
    const auto pages = PrintedBook::plain(s, m_editor->Text(), m_book->Page(0).RightMargin());

    const QString pdf = m_dir.filePath(QStringLiteral("nimbus.pdf"));
    exportWholeBook(pdf);
    QVERIFY(!PrintRunning(*m_window));
    QCOMPARE(pdfPageCount(pdf), s.book.pageCount);
    for (int p = 1; p <= s.book.pageCount; ++p) {
        QCOMPARE(words(pdfText(pdf, p)), words(pages->pageDocument(p)->toPlainText())
                                             << QString::number(p));
    }
    const QStringList fonts =
        QString::fromUtf8(run(tool("pdffonts"), {pdf}).out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(fonts.size() > 2);
    for (const QString &font : fonts.mid(2)) {
        QVERIFY2(font.startsWith(QStringLiteral("NimbusSans")), qPrintable(font));
        const QStringList columns = words(font);
        QCOMPARE(columns.value(columns.size() - 5), QStringLiteral("yes"));
    }
    // The letters are drawn, not only readable: the first lines of the first sheet have ink.
    const double ink = inkShare(pdf, 1, kFirstLines);
    QVERIFY2(ink > kInkOfText, qPrintable(QString::number(ink)));
}

void TestBookPrint::exportFromTheBookWindow_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<int>("shownRight");        // book.curPage: the right page of the pair shown
    QTest::addColumn<QList<int>>("firstSheet"); // the book pages on the first sheet
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("bookmarkSheet"); // the sheet of the index entry on page 4 (1-based)
    Choice all;
    QTest::newRow("all, A5") << all << 2 << QList<int>{1} << -1 << 4;
    Choice shown;
    shown.pages = Choice::Pages::Shown;
    QTest::newRow("the pages shown") << shown << 5 << QList<int>{4} << 2 << 1;
    Choice range;
    range.pages = Choice::Pages::FromTo;
    range.pairs = true;
    range.from = 3;
    range.to = 7;
    QTest::newRow("3 to 7 in pairs") << range << 2 << QList<int>{3, 4} << 3 << 1;
}

void TestBookPrint::exportFromTheBookWindow()
{
    QFETCH(Choice, choice);
    QFETCH(int, shownRight);
    QFETCH(QList<int>, firstSheet);
    QFETCH(int, sheets);
    QFETCH(int, bookmarkSheet);
    layOut(m_dir.filePath(QStringLiteral("Finestra.txt")), false);
    // The index list of the window gives the bookmarks.
    m_book->SetIndexEntries({QStringLiteral("Pag. 004 - Quattro")});
    AppState &s = *m_state;
    s.book.curPage = static_cast<int16_t>(shownRight - 1);
    ShowPages(*m_book, PageTurn::PairFromCurPage);
    const QString pdf = m_dir.filePath(QStringLiteral("finestra.pdf"));
    m_host->queueBookPrint(choice);
    m_host->queueFile(pdf);
    PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
    // The dialog was told the book's pages and the pair shown.
    QCOMPARE(m_host->bookPrintRequests.size(), 1);
    QCOMPARE(m_host->bookPrintRequests[0].title, QStringLiteral("Esporta PDF"));
    QCOMPARE(m_host->bookPrintRequests[0].lastPage, s.book.pageCount);
    QCOMPARE(m_host->bookPrintRequests[0].shownFirst, shownRight - 1);
    QCOMPARE(m_host->bookPrintRequests[0].shownLast, shownRight);
    QTRY_VERIFY(!PrintRunning(*m_window));
    QCOMPARE(m_book->sliderMaximum, s.book.pageCount); // the slider is back

    QCOMPARE(pdfPageCount(pdf), sheets < 0 ? s.book.pageCount : sheets);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Finestra.txt"));
    QVERIFY(
        QString::fromUtf8(run(tool("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"),
                                                  QStringLiteral("-stdout"), pdf})
                              .out)
            .contains(
                QStringLiteral("<item page=\"%1\">Pag. 004 - Quattro</item>").arg(bookmarkSheet)));
    const QString text = m_editor->Text();
    for (int side = 0; side < firstSheet.size(); ++side) {
        const int p = firstSheet[side];
        const auto range = std::pair{p > 1 ? s.book.pageEnd[p - 1] + 1 : 0, s.book.pageEnd[p]};
        const QString expected = text.mid(range.first, range.second - range.first + 1);
        QCOMPARE(words(pdfText(pdf, 1, choice.pairs ? side : -1)), words(expected)
                                                                       << QString::number(p));
    }
}

void TestBookPrint::cancelledDialogsPrintNothing()
{
    layOut(m_dir.filePath(QStringLiteral("annulla.txt")), false);
    const int layoutProgress = m_book->progressMaximum;
    // Cancel in the options: no file is asked for.
    m_host->queueBookPrint(std::nullopt);
    PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
    QVERIFY(!PrintRunning(*m_window));
    QCOMPARE(m_host->dialogs().size(), 1);
    // Cancel in the file dialog, and in the print dialog: nothing runs.
    m_host->queueBookPrint(Choice{});
    m_host->queueFile(std::nullopt);
    PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
    QVERIFY(!PrintRunning(*m_window));
    m_host->queueBookPrint(Choice{});
    m_host->queuePrinter(std::nullopt);
    PrintCommand(*m_book, *m_window, PrintMenuItem::Print);
    QVERIFY(!PrintRunning(*m_window));
    QCOMPARE(m_book->progressMaximum, layoutProgress);

    // A name without ".pdf" gets it: the document itself is never written over, and an existing
    // PDF of that name only when the reader says so.
    const QString named = m_dir.filePath(QStringLiteral("annulla"));
    QFile::remove(named + QStringLiteral(".pdf"));
    write(QStringLiteral("annulla.pdf"), "vecchio");
    m_host->queueBookPrint(Choice{});
    m_host->queueFile(named);
    m_host->queueMsgBox(MsgAnswer::No);
    PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
    QVERIFY(!PrintRunning(*m_window));
    QFile old(named + QStringLiteral(".pdf"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("vecchio"));
    QCOMPARE(m_host->dialogs().last().buttons, MsgButtons::YesNoDefaultNo);
}

void TestBookPrint::escapeStopsALongExport()
{
    // The book view hands each step's progress to the test.
    struct SteppedBook : TestBookView {
        using TestBookView::TestBookView;
        void SetProgress(int value) override
        {
            TestBookView::SetProgress(value);
            if (onProgress)
                onProgress();
        }
        std::function<void()> onProgress;
    } book(*m_state, *m_host, *m_editor);
    AppState &s = *m_state;
    s.document.path = m_dir.filePath(QStringLiteral("lungo.txt"));
    s.settings.bookFontName = QStringLiteral("DejaVu Sans");
    s.settings.bookFontSize = 10;
    s.settings.linesPerPage = 2; // many short pages: the export takes many steps
    m_editor->SetText(QString::fromUtf8(uniqueWordsText()));
    s.editor.workText = m_editor->Text();
    PaginateBook(book);
    QVERIFY(s.book.pageCount > 100);
    const QString pdf = m_dir.filePath(QStringLiteral("lungo.pdf"));
    QFile::remove(pdf);
    m_host->queueBookPrint(Choice{});
    m_host->queueFile(pdf);
    book.progressValues.clear();
    PrintCommand(book, *m_window, PrintMenuItem::ExportPdf);
    // The command returns before any sheet is painted: the sheets are painted while the event
    // loop runs, a few at a time, and the progress bar counts them.
    QVERIFY(PrintRunning(*m_window));
    QVERIFY(book.progressValues.isEmpty());
    QCOMPARE(book.progressMaximum, s.book.pageCount);

    QWidget child(m_window.get());
    bool escaped = false;
    book.onProgress = [&] {
        if (escaped)
            return;
        escaped = true;
        QVERIFY(book.progressValues.last() > 0);
        QVERIFY(book.progressValues.last() < s.book.pageCount);
        // A second print waits for the first.
        m_host->queueMsgBox(MsgAnswer::Ok);
        PrintCommand(book, *m_window, PrintMenuItem::Print);
        QTest::keyClick(&child, Qt::Key_Escape);
    };
    QTRY_VERIFY(!PrintRunning(*m_window));
    QVERIFY(escaped);
    QCOMPARE(book.progressValues.size(), 1); // stopped after the first step
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(book.sliderMaximum, s.book.pageCount);
}

void TestBookPrint::printsThroughThePrintDialog()
{
    layOut(m_dir.filePath(QStringLiteral("carta.txt")), false);
    const AppState &s = *m_state;
    const QString printed = m_dir.filePath(QStringLiteral("stampante.pdf"));
    Choice pairs;
    pairs.pairs = true;
    m_host->queueBookPrint(pairs);
    m_host->queuePrinter(printed);
    PrintCommand(*m_book, *m_window, PrintMenuItem::Print);
    QCOMPARE(m_host->bookPrintRequests.value(0).title, QStringLiteral("Stampa"));
    QTRY_VERIFY(!PrintRunning(*m_window));
    QCOMPARE(pdfPageCount(printed), (s.book.pageCount + 1) / 2);
    QVERIFY(pdfInfo(printed, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
    // Facing pages: 1 on the left, 2 on the right.
    const QString text = m_editor->Text();
    QCOMPARE(words(pdfText(printed, 1, 1)),
             words(text.mid(s.book.pageEnd[1] + 1, s.book.pageEnd[2] - s.book.pageEnd[1]))
                 << QStringLiteral("2"));
}

void TestBookPrint::bookWithoutPagesSaysSo()
{
    m_state->book.pageCount = 0;
    m_host->queueMsgBox(MsgAnswer::Ok);
    PrintCommand(*m_book, *m_window, PrintMenuItem::ExportPdf);
    QVERIFY(!PrintRunning(*m_window));
    QCOMPARE(m_host->dialogs().size(), 1);
    QCOMPARE(m_host->dialogs()[0].kind, QStringLiteral("MsgBox"));
}

QTEST_MAIN(TestBookPrint)
#include "tst_bookprint.moc"
