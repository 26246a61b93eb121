// The writer: what it writes, and that the reader gives the same document back.

#include "flatdocument.h"
#include "host/rtf/rtfimage.h"
#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// One run of text with one format. Defaults are Arial 12 pt, no flags, automatic colour and no
// background.
struct RunShape {
    RunShape(QString text, QString family = QStringLiteral("Arial"), double points = 12,
             QString flags = {}, QColor color = {}, QColor background = {})
        : text(std::move(text)), family(std::move(family)), points(points), flags(std::move(flags)),
          color(color), background(background)
    {}
    // The run's text, inserted as one piece with the run's format.
    QString text;
    QString family;
    double points;
    QString flags;     // b i u s: bold, italic, underline, strike-out
    QColor color;      // invalid: automatic
    QColor background; // invalid: none
};

// One paragraph: its alignment and its runs, inserted in order.
struct ParagraphShape {
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<RunShape> runs;
};

using DocumentShape = QList<ParagraphShape>;

QTextCharFormat formatOf(const RunShape &run)
{
    // Every attribute is set explicitly, including those turned off, so the written and reread
    // formats carry the same properties.
    QTextCharFormat f;
    f.setFontFamilies({run.family});
    f.setFontPointSize(run.points);
    f.setFontWeight(run.flags.contains(u'b') ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.flags.contains(u'i'));
    f.setFontUnderline(run.flags.contains(u'u'));
    f.setFontStrikeOut(run.flags.contains(u's'));
    // Brushes are set only for valid colours, so automatic colour and no background stay absent
    // properties.
    if (run.color.isValid())
        f.setForeground(run.color);
    if (run.background.isValid())
        f.setBackground(run.background);
    return f;
}

void build(QTextDocument &doc, const DocumentShape &shape)
{
    QTextCursor cursor(&doc);
    for (qsizetype i = 0; i < shape.size(); ++i) {
        // A new document already has one block, so a block is inserted only before the second and
        // later paragraphs.
        if (i > 0)
            cursor.insertBlock();
        QTextBlockFormat bf;
        bf.setAlignment(shape[i].alignment);
        // The block format is set on the current block before its runs, so each paragraph gets its
        // own alignment.
        cursor.setBlockFormat(bf);
        for (const RunShape &run : shape[i].runs)
            cursor.insertText(run.text, formatOf(run));
    }
}

// Everything the codec promises to keep, per character.
QString describe(const QTextCharFormat &f)
{
    // One string holds every compared attribute. The img field holds the first 16 hex digits (8
    // bytes) of a picture's source bytes and is empty for text.
    return QStringLiteral("%1 %2pt w%3 i%4 u%5 s%6 fg%7 bg%8 img%9")
        .arg(f.fontFamilies().toStringList().join(u'|'))
        .arg(f.fontPointSize())
        .arg(f.fontWeight())
        .arg(f.fontItalic())
        .arg(f.fontUnderline())
        .arg(f.fontStrikeOut())
        .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                         : QStringLiteral("-"))
        .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                         : QStringLiteral("-"))
        .arg(QString::fromLatin1(f.property(rtf::ImageBytes).toByteArray().toHex().left(16)));
}

using Flat = FlatDocument<QString>;

// Sizes are checked first, then item by item, so a failure names the first differing block or
// format before alignments are compared.
void compareFlat(const Flat &got, const Flat &want)
{
    QCOMPARE(got.blocks.size(), want.blocks.size());
    for (qsizetype i = 0; i < want.blocks.size(); ++i)
        QCOMPARE(got.blocks[i], want.blocks[i]);
    QCOMPARE(got.alignments, want.alignments);
    QCOMPARE(got.formats.size(), want.formats.size());
    for (qsizetype i = 0; i < want.formats.size(); ++i)
        QCOMPARE(got.formats[i], want.formats[i]);
}

void readInto(QTextDocument &doc, const QByteArray &rtf)
{
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, rtf);
}

// A real blue PNG of the given size, in memory.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

DocumentShape bigDocument()
{
    // About 1 MB of text: a long book's worth of paragraphs in varied formatting.
    const QString sentence = QStringLiteral(
        "Quel ramo del lago di Como, che volge a mezzogiorno, tra due catene non interrotte "
        "di monti, è tutto a seni e a golfi: «così» — perché… ");
    const QStringList families = {"Liberation Serif", "DejaVu Sans", "Liberation Mono"};
    const QList<QColor> colors = {QColor(), QColor(200, 0, 0), QColor(0, 0, 160)};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    DocumentShape doc;
    for (int i = 0; i < 4200; ++i) {
        ParagraphShape p;
        // i % 7 == 0 picks centre, else i % 11 == 0 picks right, else left: i = 22 is right, i =
        // 77 centre because the 7 test comes first.
        p.alignment = alignments[i % 7 == 0 ? 1 : (i % 11 == 0 ? 2 : 0)];
        // The family cycles through three, and the size runs from 11 to 14 pt.
        RunShape plain{sentence, families[i % 3], 11.0 + i % 4};
        // A bold 14 pt run in the next family, coloured automatic, red or blue in turn. Its tab
        // character exercises the tab path.
        RunShape styled{QStringLiteral("capitolo %1\t").arg(i), families[(i + 1) % 3], 14, "b",
                        colors[i % 3]};
        // 60 to 109 characters of the sentence, italic every fifth paragraph and underlined
        // otherwise.
        RunShape tail{sentence.left(60 + i % 50), families[i % 3], 11.0 + i % 4,
                      i % 5 == 0 ? "i" : "u"};
        p.runs = {styled, plain, tail};
        // Paragraphs 299, 599 and so on up to 4199 end with a form-feed run, 14 in all.
        if (i % 300 == 299)
            p.runs.append(RunShape{QStringLiteral("\f")});
        doc.append(p);
    }
    return doc;
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void roundTrips_data();
    void roundTrips();
    void writesHeaderAndTables();
    void writesCharacters_data();
    void writesCharacters();
    void keepsControlSequencesWhole();
    void writesRanges_data();
    void writesRanges();
    void writesPicturesBack_data();
    void writesPicturesBack();
    void writesPictureWithoutOriginalBytes();
};

void TestRtfWriter::roundTrips_data()
{
    QTest::addColumn<DocumentShape>("shape");
    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0);

    QTest::newRow("mixed fonts, sizes and styles")
        << DocumentShape{{Qt::AlignLeft,
                          {{"Normale ", "Arial", 10},
                           {"grassetto ", "Times New Roman", 14, "b"},
                           {"tutto ", "Courier New", 9, "ius"},
                           {"mezzo punto", "DejaVu Sans", 10.5, "bi"}}},
                         {Qt::AlignLeft, {{"second paragraph", "Liberation Serif", 72, "u"}}}};
    QTest::newRow("colours") << DocumentShape{{Qt::AlignLeft,
                                               {{"red ", "Arial", 12, "", red},
                                                {"blue ", "Arial", 12, "", blue},
                                                {"red again ", "Arial", 12, "", red},
                                                {"on yellow ", "Arial", 12, "", QColor(), yellow},
                                                {"automatic", "Arial", 12}}}};
    QTest::newRow("alignments") << DocumentShape{{Qt::AlignLeft, {{"left"}}},
                                                 {Qt::AlignHCenter, {{"centre"}}},
                                                 {Qt::AlignHCenter, {{"centre too"}}},
                                                 {Qt::AlignRight, {{"right"}}},
                                                 {Qt::AlignLeft, {{"left again"}}}};
    // Tab, backslash, braces, semicolon, no-break space, soft hyphen, non-breaking hyphen,
    // typographic marks, accented letters, C1 controls and the ASCII controls 0x01 and 0x7F must
    // all survive.
    QTest::newRow("special characters") << DocumentShape{
        {Qt::AlignLeft,
         {{"tab\there \\ back{slash} ; \u00A0nbsp \u00ADsoft \u2011hyphen"},
          {"\u2014\u2013\u2018\u2019\u201C\u201D\u2022\u2026\u20AC \u00E0\u00E8\u00E9\u00EC"
           "\u00F2\u00F9 \u00AB\u00BB \u0081\u009D \u0001\u007F"}}}};
    // Form feeds at the start, at the end, repeated, and as a whole paragraph.
    QTest::newRow("form feeds") << DocumentShape{{Qt::AlignLeft, {{"page one\fpage two"}}},
                                                 {Qt::AlignLeft, {{"\f"}}},
                                                 {Qt::AlignLeft, {{"\f\fend\f"}}}};
    // Scripts outside Windows-1252, right-to-left text, and characters beyond the BMP that need
    // surrogate pairs.
    QTest::newRow("non-Latin text") << DocumentShape{
        {Qt::AlignLeft, {{"Ελληνικά Русский 中文 日本語 한국어"}}},
        {Qt::AlignRight, {{"עברית العربية"}}},
        {Qt::AlignLeft, {{"outside the BMP: \U0001F600 \U0001D11E \U00020BB7", "DejaVu Sans"}}}};
    // Empty paragraphs, one of them centred, must keep both their number and their alignment.
    QTest::newRow("empty paragraphs") << DocumentShape{{Qt::AlignLeft, {}},
                                                       {Qt::AlignLeft, {}},
                                                       {Qt::AlignLeft, {{"a"}}},
                                                       {Qt::AlignHCenter, {}},
                                                       {Qt::AlignLeft, {}}};
    QTest::newRow("empty document") << DocumentShape{{Qt::AlignLeft, {}}};
    // Text with backslashes and braces that would read as control words unless escaped.
    QTest::newRow("text that looks like RTF")
        << DocumentShape{{Qt::AlignLeft, {{"{\\rtf1\\ansi \\par} \\'e8 \\u8364?"}}}};
    // 4000 characters with no blanks force line breaks where no space is available.
    QTest::newRow("long line without blanks") << DocumentShape{
        {Qt::AlignLeft,
         {{QString(3000, u'x') + QString(500, u'\u00E8') + QString(500, u'\u03A9')}}}};
    // Font names holding a non-Latin-1 letter, an accented letter and braces must survive the font
    // table.
    QTest::newRow("font names needing escapes")
        << DocumentShape{{Qt::AlignLeft, {{"x", "Caf\u00E9 {Sans}"}, {"y", "Ω Font"}}}};
    QTest::newRow("about 1 MB") << bigDocument();
}

void TestRtfWriter::roundTrips()
{
    QFETCH(DocumentShape, shape);
    QTextDocument original;
    build(original, shape);
    // The written bytes are read into a second document, and both are compared through describe.
    const QByteArray rtf = rtf::writeRtf(original);
    QTextDocument again;
    readInto(again, rtf);
    compareFlat(flatten(again, describe), flatten(original, describe));
}

void TestRtfWriter::writesHeaderAndTables()
{
    QTextDocument doc;
    build(doc, {{Qt::AlignLeft,
                 {{"a", "Georgia", 12, "", QColor(10, 20, 30)},
                  {"b", "Verdana", 12, "", QColor(10, 20, 30)},
                  {"c", "Georgia", 12, "", QColor(1, 2, 3)}}}});
    const QByteArray rtf = rtf::writeRtf(doc);
    // The header names code page 1252 and default font 0.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.trimmed().endsWith('}'));

    // Captures each font table entry's name in table order.
    const QRegularExpression font(QStringLiteral(R"(\{\\f(\d+)\\fnil\\fcharset0 ([^;]*);\})"));
    QStringList fonts;
    for (const auto &m : font.globalMatch(QString::fromLatin1(rtf)))
        fonts << m.captured(2);
    // Font 0 is the document's default font, so \deff0 always names a font.
    QCOMPARE(fonts.size(), 3);
    QCOMPARE(fonts[0], doc.defaultFont().family());
    // Georgia is used twice but listed once; fonts follow in first-use order after the default.
    QCOMPARE(fonts.mid(1), (QStringList{"Georgia", "Verdana"}));
    // An empty first entry stands for automatic. Each distinct colour appears once in first-use
    // order, although (10,20,30) is used twice.
    QVERIFY(rtf.contains("{\\colortbl;\\red10\\green20\\blue30;\\red1\\green2\\blue3;}"));
}

void TestRtfWriter::writesCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Windows-1252 letter") << QStringLiteral("è") << QByteArray("\\'e8");
    QTest::newRow("Windows-1252 upper half") << QStringLiteral("€") << QByteArray("\\'80");
    QTest::newRow("outside Windows-1252") << QStringLiteral("Ω") << QByteArray("\\u937\\'3f");
    // 道 is 0x9053 = 36947, above 32767, so it is written signed: 36947 - 65536 = -28589.
    QTest::newRow("negative 16-bit value") << QStringLiteral("道") << QByteArray("\\u-28589\\'3f");
    QTest::newRow("surrogate pair")
        << QStringLiteral("\U0001F600") << QByteArray("\\u-10179\\'3f\\u-8704\\'3f");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QByteArray("a\\\\b");
    QTest::newRow("braces") << QStringLiteral("{x}") << QByteArray("\\{x\\}");
    // The space after \tab is the word's delimiter, not text.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("form feed") << QStringLiteral("a\fb") << QByteArray("a\\page b");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QByteArray("a\\~b");
}

void TestRtfWriter::writesCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    doc.setPlainText(text);
    const QByteArray rtf = rtf::writeRtf(doc);
    // On failure the whole output is printed.
    QVERIFY2(rtf.contains(expected), rtf.constData());
}

// Lines stay short, and a line end never falls inside a control word, between a word and
// its delimiter, or after a lone backslash (where it would mean \par).
void TestRtfWriter::keepsControlSequencesWhole()
{
    QTextDocument doc;
    // A 2000-character unbroken run, 300 repeats of words with non-1252 characters, tabs and form
    // feeds, then 600 braces and backslashes, in two formats and two alignments.
    build(doc, {{Qt::AlignHCenter,
                 {{QString(2000, u'x') + QStringLiteral(" ") +
                       QStringLiteral("parola è Ω\t\f ").repeated(300),
                   "Arial", 12, "b"},
                  {QStringLiteral("{}\\").repeated(200), "Georgia", 9, "i", QColor(1, 2, 3)}}},
                {Qt::AlignRight, {{QStringLiteral("short")}}}});
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    // The picture has no source bytes, so the writer must encode it; the next check makes sure hex
    // picture lines exist.
    doc.addResource(QTextDocument::ImageResource, QUrl("x.png"),
                    QImage::fromData(pngBytes({40, 40})));
    QTextImageFormat image;
    image.setName(QStringLiteral("x.png"));
    cursor.insertImage(image);
    const QByteArray rtf = rtf::writeRtf(doc);
    QVERIFY(rtf.contains("{\\pict\\pngblip"));

    for (const QByteArray &line : rtf.split('\n')) {
        // Lines made only of hex digits are picture data and may be up to 130 bytes; other lines
        // up to 140.
        const bool pictureData =
            !line.isEmpty() && std::all_of(line.begin(), line.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            });
        QVERIFY2(line.size() <= (pictureData ? 130 : 140), line.constData());
    }
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] != '\\')
            continue;
        // A backslash is never the last byte.
        QVERIFY(i + 1 < rtf.size());
        const char next = rtf[i + 1];
        // A control word is letters, an optional minus and digits, followed by a space, backslash,
        // brace, semicolon or '?'. A line end there would split the word from its delimiter.
        if (std::isalpha(static_cast<unsigned char>(next))) {
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            if (j < rtf.size() && rtf[j] == '-')
                ++j;
            while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])))
                ++j;
            QVERIFY2(j < rtf.size() && QByteArray(" \\{};?").contains(rtf[j]),
                     rtf.mid(i, j - i + 1).constData());
            // The loop's ++i then lands on the delimiter, so a delimiting backslash is itself
            // checked as the start of the next sequence.
            i = j - 1;
        } else if (next == '\'') {
            // A \' escape needs two hex digits straight after it.
            QVERIFY(i + 3 < rtf.size());
            QVERIFY(std::isxdigit(static_cast<unsigned char>(rtf[i + 2])));
            QVERIFY(std::isxdigit(static_cast<unsigned char>(rtf[i + 3])));
            i += 3;
        } else {
            QVERIFY2(next != '\n' && next != '\r', rtf.mid(i - 10, 20).constData());
            // Skips the escaped character, so the second backslash of an escaped backslash is not
            // taken as a new sequence.
            ++i;
        }
    }
}

void TestRtfWriter::writesRanges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<int>>("alignments");
    const int left = Qt::AlignLeft, centre = Qt::AlignHCenter, right = Qt::AlignRight;
    // The document: "Uno DUE tre" / "quattro" (centred) / "cinque" (right); positions:
    // paragraph 1 is 0..10, its separator 11; "quattro" 12..18, separator 19; "cinque" 20..25.
    QTest::newRow("inside a run") << 1 << 3 << QStringLiteral("no") << QList<int>{left};
    QTest::newRow("across runs") << 2 << 6 << QStringLiteral("o DU") << QList<int>{left};
    QTest::newRow("across paragraphs")
        << 8 << 22 << QStringLiteral("tre\nquattro\nci") << QList<int>{left, centre, right};
    QTest::newRow("ending with a separator")
        << 12 << 20 << QStringLiteral("quattro\n") << QList<int>{centre, right};
    QTest::newRow("separator alone")
        << 11 << 12 << QStringLiteral("\n") << QList<int>{left, centre};
    // An empty range still writes one left-aligned empty paragraph.
    QTest::newRow("empty") << 5 << 5 << QString() << QList<int>{left};
    // -1 as the end means up to the end of the document.
    QTest::newRow("to the end") << 20 << -1 << QStringLiteral("cinque") << QList<int>{right};
    // Both ends are clamped to the document: -7 becomes 0.
    QTest::newRow("beyond both ends")
        << -7 << 9999 << QStringLiteral("Uno DUE tre\nquattro\ncinque")
        << QList<int>{left, centre, right};
    // A reversed range writes nothing, like an empty one.
    QTest::newRow("reversed") << 9 << 4 << QString() << QList<int>{left};
}

void TestRtfWriter::writesRanges()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    QFETCH(QList<int>, alignments);
    QTextDocument doc;
    build(doc, {{Qt::AlignLeft,
                 {{"Uno ", "Arial", 12},
                  {"DUE", "Georgia", 20, "b", QColor(0, 128, 0)},
                  {" tre", "Arial", 12}}},
                {Qt::AlignHCenter, {{"quattro", "Arial", 12, "i"}}},
                {Qt::AlignRight, {{"cinque", "Arial", 12}}}});

    QTextDocument part;
    // The range is written and then read back into its own document.
    readInto(part, rtf::writeRtf(doc, from, to));
    const Flat got = flatten(part, describe);
    QCOMPARE(got.blocks.join(u'\n'), expected);
    QCOMPARE(got.alignments, alignments);

    // Each character keeps its own formatting.
    const Flat whole = flatten(doc, describe);
    // The start is clamped to 0 .. characterCount() - 1, here 26.
    const int start = std::clamp(from, 0, doc.characterCount() - 1);
    QStringList expectedFormats;
    int index = 0;
    int position = 0;
    // Walks the original characters. position also counts block separators, while index counts
    // only text characters, matching whole.formats. A character is kept if it lies within start ..
    // start + expected.size(). For 2..6 that gives "o " in Arial and "DU" in bold green Georgia.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (int i = 0; i < b.length() - 1; ++i, ++position, ++index) {
            if (position >= start && position < start + expected.size())
                expectedFormats << whole.formats[index];
        }
        // The block separator takes a position but has no format entry.
        ++position;
    }
    QCOMPARE(got.formats, expectedFormats);
}

void TestRtfWriter::writesPicturesBack_data()
{
    QTest::addColumn<QByteArray>("kindWord");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("png") << QByteArray("pngblip") << pngBytes({3, 2});
    QTest::newRow("jpeg") << QByteArray("jpegblip")
                          << QByteArray::fromHex("ffd8ffe000104a46494600010100ffd9");
}

void TestRtfWriter::writesPicturesBack()
{
    QFETCH(QByteArray, kindWord);
    QFETCH(QByteArray, bytes);
    // A 3 by 2 picture with goal size 600 by 400 twips, given as hex.
    const QByteArray source = "{\\rtf1 a{\\pict\\" + kindWord +
                              "\\picw3\\pich2\\picwgoal600\\pichgoal400 " + bytes.toHex() + "}b}";
    QTextDocument doc;
    readInto(doc, source);
    const QByteArray written = rtf::writeRtf(doc);
    // The picture is written back with the same kind and size words, in the same order.
    QVERIFY(written.contains("{\\pict\\" + kindWord + "\\picw3\\pich2\\picwgoal600\\pichgoal400"));
    // Line breaks may fall inside the hex, so they are removed before searching for the source
    // bytes.
    QVERIFY(QByteArray(written).replace('\n', "").contains(bytes.toHex()));

    QTextDocument again;
    readInto(again, written);
    QCOMPARE(flatten(again, describe).blocks, QStringList{QStringLiteral("a\uFFFCb")});
    QTextCursor c(&again);
    // Position 2 is just after the picture character at position 1.
    c.setPosition(2);
    const QTextImageFormat image = c.charFormat().toImageFormat();
    QCOMPARE(image.property(rtf::ImageBytes).toByteArray(), bytes);
    // 600 / 15 = 40; the height is 400 / 15, about 26.67.
    QCOMPARE(image.width(), 40.0);
    QCOMPARE(image.height(), 400 / 15.0);
}

// A picture put into the document by other means has no original bytes: it is written as
// PNG, at its display size.
void TestRtfWriter::writesPictureWithoutOriginalBytes()
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl("mem.png"),
                    QImage::fromData(pngBytes({5, 7})));
    QTextCursor cursor(&doc);
    QTextImageFormat format;
    format.setName(QStringLiteral("mem.png"));
    // A display size of 10 by 14 differs from the 5 by 7 pixels, so the checks can tell which size
    // is written where.
    format.setWidth(10);
    format.setHeight(14);
    cursor.insertImage(format);

    QTextDocument again;
    readInto(again, rtf::writeRtf(doc));
    QTextCursor c(&again);
    // Position 1 is just after the picture.
    c.setPosition(1);
    const QTextImageFormat image = c.charFormat().toImageFormat();
    QCOMPARE(image.stringProperty(rtf::ImageKind), QStringLiteral("png"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(image.property(rtf::ImageBytes).toByteArray()));
    // The PNG encoded from the resource keeps the resource's pixel size.
    QCOMPARE(decoded.size(), QSize(5, 7));
    QCOMPARE(image.width(), 10.0);
    QCOMPARE(image.height(), 14.0);
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
