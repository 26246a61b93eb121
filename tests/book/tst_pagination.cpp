#include "book/pagetext.h"
#include "book/pagination.h"
#include "host/richtextbox.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Display lines given by where each one starts (0-based), as a wrapping box would report them.
class LineStarts : public LineSource {
public:
    explicit LineStarts(std::vector<int32_t> starts) : m_starts(std::move(starts)) {}

    // A line per text line, as a box too wide to wrap gives them.
    static LineStarts ofText(const QString &text)
    {
        std::vector<int32_t> starts{0};
        for (int32_t i = 0; i < text.size(); ++i)
            if (text[i] == u'\n')
                starts.push_back(i + 1);
        return LineStarts(starts);
    }

    // Lines of width characters each.
    static LineStarts everyN(int32_t length, int32_t width)
    {
        std::vector<int32_t> starts;
        for (int32_t i = 0; i < length; i += width)
            starts.push_back(i);
        return LineStarts(starts);
    }

    int32_t lineFromChar(int32_t pos) override
    {
        ++queries;
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
        return static_cast<int32_t>(it - m_starts.begin()) - 1;
    }

    int queries = 0;

private:
    std::vector<int32_t> m_starts;
};

// n lines of 34 characters, each ended by CR LF.
QString numberedLines(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("Riga %1 ").arg(i, 2, 10, QLatin1Char('0')).leftJustified(34, u'x') +
                QStringLiteral("\r\n");
    return text;
}

QString withFormFeedAtLine(QString text, int line)
{
    text.insert((line - 1) * 36, QChar(u'\f'));
    return text;
}

std::vector<int32_t> pageEnds(const AppState &s)
{
    return std::vector<int32_t>(s.book.pageEnd.begin() + 1,
                                s.book.pageEnd.begin() + 1 + s.book.pageCount);
}

AppState bookState(const QString &text, int linesPerPage)
{
    AppState s;
    s.editor.workText = text;
    s.settings.linesPerPage = static_cast<int16_t>(linesPerPage);
    s.settings.bookFontName = QStringLiteral("Liberation Sans");
    s.settings.bookFontSize = 9;
    s.editor.stepDelta = 7;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<int32_t>)

// The automatic layout's rules, over display lines given by the test or by a real layout box.
class TestPagination : public QObject {
    Q_OBJECT
private slots:
    void linesThatDoNotWrap_data();
    void linesThatDoNotWrap();
    void realLayoutBoxGivesTheSamePages();
    void lazyLastLineAnswersAsTheFullLayout();
    void boxLinesAnswerAsTheBox();
    void boxLoadedInPartsGivesTheSamePages_data();
    void boxLoadedInPartsGivesTheSamePages();
    void longParagraphInPartsWrapsAsAWhole_data();
    void longParagraphInPartsWrapsAsAWhole();
    void paragraphLinesAnswerAsTheBox_data();
    void paragraphLinesAnswerAsTheBox();
    void layoutGivesTheBoxPagesOfTheNovel_data();
    void layoutGivesTheBoxPagesOfTheNovel();
    void wrappedParagraphEndsAtTheLastSpaceOfTheTargetLine();
    void runWithoutSpacesEndsBeforeTheNextSpace();
    void lineFeedsBeforeTheThirtiethCharacterAreNoPageEnds();
    void formFeedBeyondTheNextLineWaits();
    void firstPairIsAnnouncedOnceAtTheThirdPageEnd();
    void novelPagesKeepTheirLines();
    void tableStopsAtTwoThousandPages();
    void emptyTextRecordsNothing();
    void plainPages_data();
    void plainPages();
    void missingPages();
};

void TestPagination::linesThatDoNotWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("linesPerPage");
    QTest::addColumn<std::vector<int32_t>>("ends");

    QTest::newRow("15 lines, 3 a page")
        << numberedLines(15) << 3 << std::vector<int32_t>{70, 178, 286, 394, 502, 540};
    QTest::newRow("form feed opens line 7") << withFormFeedAtLine(numberedLines(15), 7) << 3
                                            << std::vector<int32_t>{70, 216, 323, 431, 541};
    QTest::newRow("shorter than a page") << numberedLines(2) << 25 << std::vector<int32_t>{72};
    // The first page holds one line less: the 25th line opens page 2.
    QTest::newRow("25 lines at 25 a page")
        << numberedLines(25) << 25 << std::vector<int32_t>{862, 900};
}

void TestPagination::linesThatDoNotWrap()
{
    QFETCH(QString, text);
    QFETCH(int, linesPerPage);
    QFETCH(std::vector<int32_t>, ends);
    AppState s = bookState(text, linesPerPage);
    LineStarts lines = LineStarts::ofText(text);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    QCOMPARE(pageEnds(s), ends);
    QCOMPARE(s.editor.stepDelta, int16_t(0));
    QCOMPARE(s.book.pageEnd[s.book.pageCount + 1], 0); // nothing written beyond the last page
}

void TestPagination::realLayoutBoxGivesTheSamePages()
{
    for (const QString &text : {numberedLines(15), withFormFeedAtLine(numberedLines(15), 7)}) {
        AppState s = bookState(text, 3);
        RichTextBox box;
        box.SetWidth(40000);
        box.SetHeight(kPageHeight);
        box.SetRightMargin(0.95 * 40000);
        const int32_t loaded = loadLayoutBox(box, s, QString());
        QCOMPARE(loaded, int32_t(text.size()));
        BoxLines lines(box);
        paginateText(s, lines, loaded);
        LineStarts unwrapped = LineStarts::ofText(text);
        AppState expected = bookState(text, 3);
        paginateText(expected, unwrapped, loaded);
        QCOMPARE(pageEnds(s), pageEnds(expected));
    }
}

void TestPagination::lazyLastLineAnswersAsTheFullLayout()
{
    // The box's own last-line test against the plain comparison with the last character's line,
    // on wrapped paragraphs, with and without a line end at the end of the text.
    class LinesOnly : public LineSource {
    public:
        explicit LinesOnly(RichTextBox &box) : m_box(box) {}
        int32_t lineFromChar(int32_t pos) override { return m_box.GetLineFromChar(pos); }
        RichTextBox &m_box;
    };
    QString paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += QStringLiteral("parola%1 ").arg(i);
    const QString longParagraph = paragraph.repeated(20);
    for (const QString &text :
         {paragraph + QStringLiteral("\r\n") + paragraph,
          paragraph + QStringLiteral("\r\nfine\r\n"), numberedLines(4) + paragraph, longParagraph,
          longParagraph + QStringLiteral("\r\n\fcoda\r\n") + paragraph}) {
        for (int lpp : {2, 3, 5}) {
            AppState lazy = bookState(text, lpp);
            AppState full = bookState(text, lpp);
            RichTextBox box;
            box.SetWidth(3000);
            box.SetRightMargin(2850);
            const int32_t loaded = loadLayoutBox(box, lazy, QString());
            BoxLines boxLines(box);
            paginateText(lazy, boxLines, loaded);
            LinesOnly plain(box);
            paginateText(full, plain, loaded);
            QVERIFY(lazy.book.pageCount > 1);
            QCOMPARE(pageEnds(lazy), pageEnds(full));
        }
    }
}

void TestPagination::boxLinesAnswerAsTheBox()
{
    // The layout's own answers for long paragraphs against the box's, position by position, in
    // the orders the layout asks: forward, back to an earlier paragraph after a look ahead at a
    // form feed, and beyond the end.
    QString paragraph;
    for (int i = 0; i < 400; ++i)
        paragraph +=
            QStringLiteral("parola%1 ").arg(i) + (i % 37 == 0 ? QStringLiteral("   ") : QString());
    const QString noSpaces(700, u'x');
    const QString text =
        paragraph + QStringLiteral("\r\n\r\n\r\n") + noSpaces + QStringLiteral(" fine\r\n") +
        paragraph + QStringLiteral("\r\n\fcapitolo\r\n") + paragraph + QStringLiteral("  \r\n");
    RichTextBox box;
    box.SetWidth(3000);
    box.SetRightMargin(2850);
    AppState s = bookState(text, 25);
    const int32_t loaded = loadLayoutBox(box, s, QString());
    const int32_t formFeed = static_cast<int32_t>(text.indexOf(u'\f'));
    BoxLines lines(box);
    // The same text loaded in parts of about a thousand characters: the cuts fall inside the
    // paragraphs, and the look ahead at the form feed loads up to it.
    RichTextBox partBox;
    partBox.SetWidth(3000);
    partBox.SetRightMargin(2850);
    BoxLines inParts(partBox, s, 1000);
    QVERIFY(partBox.TextLength() < loaded);
    for (int32_t pos = 0; pos < loaded + 3; ++pos) {
        const int32_t line = box.GetLineFromChar(pos);
        QCOMPARE(lines.lineFromChar(pos), line);
        QCOMPARE(inParts.lineFromChar(pos), line);
        if (pos % 97 == 0) {
            QCOMPARE(lines.lineFromChar(formFeed + 1), box.GetLineFromChar(formFeed + 1));
            QCOMPARE(inParts.lineFromChar(formFeed + 1), box.GetLineFromChar(formFeed + 1));
        }
    }
    for (int32_t pos = loaded; pos >= -1; pos -= 13) {
        QCOMPARE(lines.lineFromChar(pos), box.GetLineFromChar(pos));
        QCOMPARE(inParts.lineFromChar(pos), box.GetLineFromChar(pos));
    }
    QVERIFY(box.GetLineFromChar(loaded) > 3 * 25); // the paragraphs did wrap
}

void TestPagination::boxLoadedInPartsGivesTheSamePages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("linesPerPage");
    QTest::addColumn<int>("firstPart");
    QTest::addColumn<bool>("reachesTheEnd");
    QString paragraph;
    for (int i = 0; i < 3000; ++i)
        paragraph += QStringLiteral("parola%1 ").arg(i % 17, i % 5 + 1, 10, QLatin1Char('x'));
    QString mixed;
    for (int i = 0; i < 300; ++i)
        mixed += paragraph.left(i * 37 % 900) + QStringLiteral("\r\n") +
                 (i % 7 ? QString() : QStringLiteral("\r\n"));
    // More short lines than 2000 pages of one line hold: the rest is never loaded, unless a form
    // feed at the end has to be looked at.
    const QString shortLines = numberedLines(9000);
    QTest::newRow("one long paragraph") << paragraph << 4 << 2000 << true;
    QTest::newRow("one long paragraph, long pages") << paragraph << 40 << 5000 << true;
    QTest::newRow("paragraphs of every length") << mixed << 3 << 1500 << true;
    QTest::newRow("beyond 2000 pages") << shortLines << 1 << (1 << 17) << false;
    QTest::newRow("form feed at the end")
        << shortLines + QStringLiteral("\fcoda") << 1 << (1 << 22) << true;
}

void TestPagination::boxLoadedInPartsGivesTheSamePages()
{
    QFETCH(QString, text);
    QFETCH(int, linesPerPage);
    QFETCH(int, firstPart);
    QFETCH(bool, reachesTheEnd);
    AppState whole = bookState(text, linesPerPage);
    RichTextBox box;
    box.SetWidth(3000);
    box.SetRightMargin(2850);
    BoxLines lines(box);
    paginateText(whole, lines, loadLayoutBox(box, whole, QString()));

    AppState parts = bookState(text, linesPerPage);
    RichTextBox partBox;
    partBox.SetWidth(3000);
    partBox.SetRightMargin(2850);
    BoxLines inParts(partBox, parts, firstPart);
    paginateText(parts, inParts, static_cast<int32_t>(text.size()));
    QVERIFY(whole.book.pageCount > 10);
    QCOMPARE(pageEnds(parts), pageEnds(whole));
    QCOMPARE(text.endsWith(partBox.Text()), reachesTheEnd);
}

void TestPagination::longParagraphInPartsWrapsAsAWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("width");
    // The opening of the novel made one paragraph, as removing its line ends makes it: long
    // enough for many parts, each shaped from inside a run of the whole paragraph.
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
    f.open(QIODevice::ReadOnly);
    QString novel = QString::fromLatin1(f.read(90000));
    novel.remove(u'\r').replace(u'\n', u' ');
    QString withTab = novel;
    withTab[40000] = u'\t';
    QString withGreek = novel;
    withGreek.replace(50000, 5, QStringLiteral("λόγος"));
    QTest::newRow("narrow") << novel << QStringLiteral("Liberation Sans") << 2500;
    QTest::newRow("wide, serif") << novel << QStringLiteral("Liberation Serif") << 9030;
    QTest::newRow("a tab halfway") << withTab << QStringLiteral("Liberation Sans") << 4000;
    QTest::newRow("another script halfway")
        << withGreek << QStringLiteral("Liberation Sans") << 4000;
    QTest::newRow("a form feed near the end, asked about on every page")
        << novel.left(80000) + QStringLiteral("\r\n\fcoda\r\n") + novel.left(5000)
        << QStringLiteral("Liberation Sans") << 4000;
}

void TestPagination::longParagraphInPartsWrapsAsAWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(int, width);
    AppState whole = bookState(text, 25);
    whole.settings.bookFontName = font;
    RichTextBox box;
    box.SetWidth(width);
    box.SetRightMargin(0.95 * width);
    BoxLines lines(box);
    const int32_t loaded = loadLayoutBox(box, whole, QString());
    paginateText(whole, lines, loaded);

    AppState parts = whole;
    parts.book.pageCount = 0;
    RichTextBox partBox;
    partBox.SetWidth(width);
    partBox.SetRightMargin(0.95 * width);
    BoxLines inParts(partBox, parts, 7000);
    paginateText(parts, inParts, static_cast<int32_t>(text.size()));
    QVERIFY(whole.book.pageCount > 20);
    QCOMPARE(pageEnds(parts), pageEnds(whole));

    // Line by line, forward and back across the parts.
    BoxLines again(partBox, parts, 7000);
    for (int32_t pos = 0; pos < loaded; pos += 11)
        QCOMPARE(again.lineFromChar(pos), box.GetLineFromChar(pos));
    for (int32_t pos = loaded - 1; pos >= 0; pos -= 4999)
        QCOMPARE(again.lineFromChar(pos), box.GetLineFromChar(pos));
}

namespace {

// The opening of the novel, with its CR LF line ends.
QString novelOpening(qsizetype chars)
{
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(chars));
}

} // namespace

void TestPagination::paragraphLinesAnswerAsTheBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bold");
    // Where the box takes over, as a piece of text that starts that paragraph; empty for never.
    QTest::addColumn<QString>("boxFrom");
    const QString prose = novelOpening(12000);
    const QString crlf = QStringLiteral("\r\n");
    QString blanks;
    for (int i = 0; i < 40; ++i) {
        QString p = prose.mid(i * 97, 60 + i * 23 % 400).remove(u'\r').replace(u'\n', u' ');
        switch (i % 6) {
        case 0:
            p.replace(u' ', u'\t');
            break;
        case 1:
            p.replace(QStringLiteral("a"), QStringLiteral("a\u00ad"));
            break;
        case 2:
            p.replace(u' ', QChar(0x2028));
            break;
        case 3:
            p = QStringLiteral("   ") + p.replace(u' ', QStringLiteral("  ")) +
                QStringLiteral("   ");
            break;
        case 4:
            p.replace(u' ', QChar(0x00a0));
            break;
        default:
            p += QStringLiteral(" \f");
            break;
        }
        blanks += p + crlf + (i % 5 == 0 ? crlf : QString());
    }
    blanks.chop(2); // no line end at the end
    const QString scripts =
        QStringLiteral("Καλημέρα κόσμε, λόγος και ἀρχή. 日本語のテキストを折り返す。 e\u0301 "
                       "cafe\u0301 \U0001F600\U0001F44D\U0001F3FD ffi fl Ŧ ſt ")
            .repeated(12) +
        crlf + prose.left(prose.indexOf(crlf, 2000));
    const QString later = QStringLiteral("Il paragrafo che segue");
    // Lines a letter longer each, across the page width, of letters the font kerns and joins:
    // those that surely fit take one line without being laid out, the others are laid out.
    const QString kerned = QStringLiteral("AVATAR To fiffle WAVY LT 'Yo' “Va” P.A. Ty, "
                                          "affluente; AVÀ — rè Wa yv... ")
                               .repeated(4);
    QString growing;
    for (int n = 1; n < kerned.size(); ++n)
        growing += kerned.left(n) + crlf;
    QTest::newRow("prose") << prose << 3000 << false << QString();
    QTest::newRow("lines growing across the width") << growing << 4000 << false << QString();
    QTest::newRow("prose, bold, wide") << prose << 9030 << true << QString();
    // Words wider than the page: the box cuts them anywhere and breaks the paragraph's next
    // lines at words only.
    QTest::newRow("words wider than the page") << prose << 700 << true << QString();
    QTest::newRow("tabs, blanks, soft hyphens and line separators")
        << blanks << 2500 << false << QString();
    QTest::newRow("other scripts, marks and emoji") << scripts << 2500 << false << QString();
    QTest::newRow("a lone line feed")
        << prose.left(3000) + crlf + later + QStringLiteral(" e poi\nuna riga\r\n") + prose << 3000
        << false << later;
    QTest::newRow("a paragraph from right to left")
        << prose.left(3000) + crlf + later + QStringLiteral(" שלום עולם") + crlf + prose << 3000
        << false << later;
    QTest::newRow("a paragraph separator")
        << prose.left(3000) + crlf + later + QChar(0x2029) + prose << 3000 << false << later;
    QTest::newRow("a paragraph too long to lay out alone")
        << prose.left(3000) + crlf + later + QStringLiteral(" parola").repeated(6000) + crlf + prose
        << 3000 << false << later;
}

void TestPagination::paragraphLinesAnswerAsTheBox()
{
    // Paragraphs laid out alone against the box loaded with the text (in parts, as before them),
    // line by line, forward, back and beyond the end, and as the last-line test asks.
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, bold);
    QFETCH(QString, boxFrom);
    AppState s = bookState(text, 25);
    s.settings.bookFontBold = bold;
    const auto sizedBox = [width](RichTextBox &box) {
        box.SetWidth(width);
        box.SetHeight(kPageHeight);
        box.SetRightMargin(0.95 * width);
    };
    RichTextBox box, alone;
    sizedBox(box);
    sizedBox(alone);
    BoxLines expected(box, s);
    ParagraphLines lines(alone, s);
    const auto length = static_cast<int32_t>(text.size());
    std::vector<int32_t> expectedLines;
    for (int32_t pos = 0; pos < length + 3; ++pos) {
        expectedLines.push_back(expected.lineFromChar(pos));
        QCOMPARE(lines.lineFromChar(pos), expectedLines.back());
    }
    QVERIFY(expectedLines.back() > 2 * 25); // the paragraphs did wrap
    for (int32_t pos = length; pos >= -1; pos -= 37)
        QCOMPARE(lines.lineFromChar(pos), expectedLines[std::max(pos, 0)]);
    ParagraphLines fresh(alone, s);
    for (int32_t pos = length - 1; pos >= 0; pos -= 29) {
        QCOMPARE(fresh.lineReaches(pos, length - 1),
                 expectedLines[pos] >= expectedLines[length - 1]);
    }
    if (boxFrom.isEmpty()) {
        QCOMPARE(lines.boxFrom(), -1);
    } else {
        QCOMPARE(lines.boxFrom(), int32_t(text.indexOf(boxFrom)));
    }
}

void TestPagination::layoutGivesTheBoxPagesOfTheNovel_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("linesPerPage");
    QTest::newRow("as the book opens") << QStringLiteral("arial") << 9 << 8256 << 25;
    QTest::newRow("serif, narrow") << QStringLiteral("Liberation Serif") << 12 << 3000 << 40;
    QTest::newRow("large, very narrow") << QStringLiteral("DejaVu Sans") << 20 << 1500 << 10;
}

void TestPagination::layoutGivesTheBoxPagesOfTheNovel()
{
    // The whole automatic layout of the novel against the page table of the box loaded in parts.
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, linesPerPage);
    AppState expected = bookState(novelOpening(1 << 24), linesPerPage);
    expected.settings.bookFontName = font;
    expected.settings.bookFontSize = static_cast<int16_t>(size);
    AppState s = expected;
    RichTextBox box, layoutBox;
    for (RichTextBox *b : {&box, &layoutBox})
        sizeLayoutBox(*b, width, kPageHeight);
    BoxLines lines(box, expected);
    paginateText(expected, lines, static_cast<int32_t>(expected.editor.workText.size()));
    paginateInLayoutBox(s, layoutBox, QString());
    QVERIFY(expected.book.pageCount > 100);
    QCOMPARE(pageEnds(s), pageEnds(expected));
}

void TestPagination::wrappedParagraphEndsAtTheLastSpaceOfTheTargetLine()
{
    // One paragraph of five-character words wrapped every 10 characters: "wwww wwww " per line.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("%1 ").arg(QChar(u'a' + i % 26), 4, QChar(u'a' + i % 26));
    AppState s = bookState(text, 4);
    LineStarts lines = LineStarts::everyN(static_cast<int32_t>(text.size()), 10);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    // The target line 3 holds 30..39; its last space whose next character is still on it is at
    // 34, so the word at 35..38 opens page 2. Page 2's target is line 4 + 3 = 7: 70..79.
    QCOMPARE(s.book.pageEnd[1], 34);
    QCOMPARE(s.book.pageEnd[2], 74);
    QCOMPARE(s.book.pageEnd[s.book.pageCount], int32_t(text.size()));
}

void TestPagination::runWithoutSpacesEndsBeforeTheNextSpace()
{
    const QString text = QString(60, u'x') + QStringLiteral(" yyyy zzzz") + QString(200, u'k') +
                         QStringLiteral(" end");
    AppState s = bookState(text, 2);
    LineStarts lines = LineStarts::everyN(static_cast<int32_t>(text.size()), 10);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    QCOMPARE(s.book.pageEnd[1], 59); // the last x, just before the first space beyond line 1
}

void TestPagination::lineFeedsBeforeTheThirtiethCharacterAreNoPageEnds()
{
    // Short lines: with one line a page the line feeds at 1-based 3, 6, ... would end pages, but
    // the first page is looked for from the 30th character on.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("a\r\n");
    AppState s = bookState(text, 1);
    LineStarts lines = LineStarts::ofText(text);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    // Target line 0 is behind the start: the first line feed from 30 is followed by line 10 > 0,
    // so the space rule runs and finds no space: the whole text is one page.
    QCOMPARE(pageEnds(s), std::vector<int32_t>{180});

    AppState two = bookState(text, 11);
    LineStarts lines2 = LineStarts::ofText(text);
    paginateText(two, lines2, static_cast<int32_t>(text.size()));
    // Target line 10: the line feed at 1-based 30 is followed by line 10.
    QCOMPARE(two.book.pageEnd[1], 28);
}

void TestPagination::formFeedBeyondTheNextLineWaits()
{
    // A form feed two lines beyond the target line does not end the page; the page ends at the
    // target line, and the next page ends at the form feed.
    const QString text = withFormFeedAtLine(numberedLines(15), 5);
    AppState s = bookState(text, 3);
    LineStarts lines = LineStarts::ofText(text);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    QCOMPARE(s.book.pageEnd[1], 70);
    QCOMPARE(s.book.pageEnd[2], 144); // the form feed at the start of line 5 (its line after is 4)
    QCOMPARE(s.book.pageEnd[3], 251); // target 3 + 4 = 7: the CR that ends line 7
}

void TestPagination::firstPairIsAnnouncedOnceAtTheThirdPageEnd()
{
    const QString text = numberedLines(40);
    AppState s = bookState(text, 3);
    LineStarts lines = LineStarts::ofText(text);
    int announced = 0;
    int16_t pagesWhenAnnounced = 0;
    std::vector<int32_t> progress;
    PaginationObserver observer;
    observer.firstPairReady = [&] {
        ++announced;
        pagesWhenAnnounced = s.book.pageCount;
    };
    observer.progress = [&](int32_t v) { progress.push_back(v); };
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    QCOMPARE(announced, 0); // nobody listening: no call
    s = bookState(text, 3);
    paginateText(s, lines, static_cast<int32_t>(text.size()), observer);
    QCOMPARE(announced, 1);
    QCOMPARE(pagesWhenAnnounced, int16_t(3));
    QCOMPARE(progress.front(), 0);
    QCOMPARE(progress[1], s.book.pageEnd[1]);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));

    AppState small = bookState(numberedLines(6), 3);
    announced = 0;
    LineStarts few = LineStarts::ofText(small.editor.workText);
    observer.firstPairReady = [&] { ++announced; };
    paginateText(small, few, static_cast<int32_t>(small.editor.workText.size()), observer);
    QCOMPARE(small.book.pageCount, int16_t(3));
    QCOMPARE(announced, 0); // the third end is the last page, recorded at the finish
}

void TestPagination::novelPagesKeepTheirLines()
{
    // A novel in a page box as the book window sizes it: every page ends on a separator, no page
    // runs more than one line beyond its share, and the pages cover the text once, in order.
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/aquile_della_steppa.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    RichTextBox editor;
    editor.SetText(QString::fromUtf8(f.readAll()));
    AppState s = bookState(editor.Text(), 25);
    RichTextBox box;
    box.SetWidth(8256);
    box.SetHeight(kPageHeight);
    box.SetRightMargin(0.95 * 8256);
    BoxLines lines(box);
    paginateText(s, lines, loadLayoutBox(box, s, QString()));
    QVERIFY(s.book.pageCount > 100);
    QCOMPARE(s.book.pageEnd[s.book.pageCount], int32_t(s.editor.workText.size()));
    int32_t previousLine = -1;
    for (int p = 1; p < s.book.pageCount; ++p) {
        QVERIFY2(s.book.pageEnd[p] > s.book.pageEnd[p - 1], qPrintable(QString::number(p)));
        const QChar last = s.editor.workText[s.book.pageEnd[p]];
        const QChar next = s.editor.workText[s.book.pageEnd[p] + 1];
        QVERIFY2(last == u'\r' || last == u' ' || last == u'\f' || next == u' ',
                 qPrintable(QStringLiteral("page %1 ends with %2").arg(p).arg(last)));
        const int32_t line = box.GetLineFromChar(s.book.pageEnd[p]);
        QVERIFY2(line - previousLine <= 25 + 1, qPrintable(QString::number(p)));
        QVERIFY2(line <= 25 * p - 1, qPrintable(QString::number(p)));
        previousLine = line;
    }
}

void TestPagination::tableStopsAtTwoThousandPages()
{
    const QString text = numberedLines(5000);
    AppState s = bookState(text, 2);
    LineStarts lines = LineStarts::ofText(text);
    paginateText(s, lines, static_cast<int32_t>(text.size()));
    QCOMPARE(s.book.pageCount, int16_t(kMaxPages));
    QCOMPARE(s.book.pageEnd[kMaxPages], int32_t(text.size()));
    QCOMPARE(text[s.book.pageEnd[kMaxPages - 1]],
             QChar(u'\r')); // the last regular page ends a line
    // Each separator costs one line query: no rescanning of the text from its start.
    QVERIFY2(lines.queries < 3 * 5000, qPrintable(QString::number(lines.queries)));
}

void TestPagination::emptyTextRecordsNothing()
{
    AppState s = bookState(QString(), 25);
    LineStarts lines = LineStarts::ofText(QString());
    paginateText(s, lines, 0);
    QCOMPARE(s.book.pageCount, int16_t(0));
    QCOMPARE(s.book.pageEnd[1], 0);
    QCOMPARE(lines.queries, 0);
}

void TestPagination::plainPages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("trimmed");

    const QString lines = numberedLines(15);
    QTest::newRow("page 1 of the example") << lines << 0 << 70 << lines.left(70) << 0;
    QTest::newRow("page 3 begins with the line feed of line 5")
        << lines << 179 << 286 << lines.mid(180, 106) << 1;
    QTest::newRow("separators at both edges")
        << QStringLiteral("\f \r\nab c \r\n  \fz") << 0 << 12 << QStringLiteral("ab c") << 4;
    QTest::newRow("last beyond the text")
        << QStringLiteral("abc") << 1 << 99 << QStringLiteral("bc") << 0;
    QTest::newRow("only separators") << QStringLiteral(" \r\n ") << 0 << 3 << QString() << 4;
}

void TestPagination::plainPages()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, last);
    QFETCH(QString, shown);
    QFETCH(int, trimmed);
    const PlainPage page = plainPageText(text, start, last);
    QCOMPARE(page.text, shown);
    QCOMPARE(int(page.trimmedAtStart), trimmed);
}

void TestPagination::missingPages()
{
    AppState s;
    s.book.pageCount = 2;
    s.book.pageEnd[1] = 10;
    s.book.pageEnd[2] = 20;
    QCOMPARE(pageRange(s, 0)->start, 0);
    QCOMPARE(pageRange(s, 0)->last, 10);
    QCOMPARE(pageRange(s, 2)->start, 11);
    QVERIFY(!pageRange(s, 3));
    QVERIFY(!pageRange(s, 2001));
}

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
