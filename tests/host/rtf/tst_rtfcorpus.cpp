// Real RTF files written by many programs: each loads, gives the text LibreOffice gives
// (apart from the differences listed below), and survives a trip through the writer.

#include "flatdocument.h"
#include "host/rtf/rtfimage.h"
#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Root of the test data: rtf, rtf-libreoffice-txt, rtf-bench and texts are all read below it.
const QString kCorpus = QStringLiteral(PAGINOR_CORPUS);

// Chosen for each file from kExpectedDifferences; a file that is not listed is compared line by
// line.
enum class Compare {
    Lines,       // line by line
    Words,       // the same words in the same order, wherever the lines break
    NotCompared, // only loads
};

// One entry for each corpus file, keyed by base name without .rtf. The test never reads reason.
struct ExpectedDifference {
    QString file;
    Compare compare;
    bool stripBullets;     // LibreOffice writes list labels; we leave \listtext out
    bool theirsStopsEarly; // LibreOffice stops where the root group closes early
    QList<std::pair<QString, QString>> theirsToOurs; // replacements in LibreOffice's text
    const char *reason;
};

// Where our text differs from LibreOffice's, and why we accept it.
const QList<ExpectedDifference> kExpectedDifferences = {
    {"d0rianb_file-sample_100kB",
     Compare::Words,
     true,
     true,
     {},
     "a surplus '}' closes the document at 28 KB of 39: LibreOffice stops there, we read on; "
     "list labels; table cells"},
    {"osxcart_RtfInterpreterTest_19",
     Compare::Words,
     false,
     false,
     {},
     "table cells end with a tab here, LibreOffice gives each cell its own line"},
    {"striprtf_nested_table", Compare::Words, false, false, {}, "table cells, as above"},
    {"striprtf_pages_table_sample", Compare::Words, false, false, {}, "table cells, as above"},
    {"rtfjs_sample_source",
     Compare::Words,
     true,
     false,
     {{"a 1footnote.", "a footnote."}},
     "table cells; list labels; footnotes (and their reference marks) are left out here"},
    {"pandoc_writer",
     Compare::Lines,
     true,
     false,
     {{"reference,1 and another.2 This", "reference, and another. This"},
      {"inline note.3", "inline note."},
      {"in quotes.4", "in quotes."},
      {"list items.5", "list items."}},
     "list labels; footnote reference marks"},
    {"rtfjs_wmf_source",
     Compare::Lines,
     false,
     false,
     {{"in the model. 1", "in the model."}, {"of the model.2", "of the model."}},
     "footnote reference marks"},
    {"rtfpipe_Issue53", Compare::Lines, true, false, {}, "list labels"},
    {"rtfpipe_rtf2xml_ted_mixed_faces",
     Compare::Lines,
     false,
     false,
     {{QStringLiteral("\uF053\uF079\uF06D\uF062\uF06F\uF06C"), QStringLiteral("Σψμβολ")}},
     "text in the Symbol font: LibreOffice gives private-use characters, we give the Greek "
     "letters the font draws"},
    {"striprtf_encoding",
     Compare::Lines,
     false,
     true,
     {},
     "two RTF documents one after the other: LibreOffice reads the first, we read both"},
    {"pandoc_table_nested_malformed_itap",
     Compare::NotCompared,
     false,
     false,
     {},
     "malformed nested table: LibreOffice drops its text, we keep it"},
    {"rtfpipe_RtfParserTest_fail_0",
     Compare::NotCompared,
     false,
     false,
     {},
     "junk before {\\rtf: not RTF, so the program opens it as plain text (as LibreOffice did)"},
};

// Linear search by base name. It returns a pointer into the static list, or null, which means
// lines are compared with nothing stripped or replaced.
const ExpectedDifference *expectedDifference(const QString &file)
{
    for (const ExpectedDifference &d : kExpectedDifferences) {
        if (d.file == file)
            return &d;
    }
    return nullptr;
}

// Paragraphs are joined with \n so the result splits into lines the same way as the LibreOffice
// text.
QString textOf(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// Lines with runs of blanks collapsed and ends trimmed, without trailing empty lines.
// Pictures are left out: LibreOffice's text has no character for them.
QStringList normalisedLines(QString text, bool stripBullets)
{
    text.remove(QChar::ObjectReplacementCharacter);
    QStringList lines = text.split(u'\n');
    // Matches, at the start of a line, a •, ◦ or ▪, or one to three digits and ')', then blanks or
    // the line end: "• item" becomes "item" and "12) step" becomes "step". It runs after
    // simplified(), so leading blanks are already gone.
    static const QRegularExpression bullet(QStringLiteral(R"(^(?:[•◦▪]|\d{1,3}\))(\s+|$))"));
    for (QString &line : lines) {
        line = line.simplified();
        if (stripBullets)
            line.remove(bullet);
    }
    // Trailing empty lines are dropped so a final newline in only one text does not change the
    // line count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Joining and splitting on blanks, with empty parts skipped, removes every trace of where the
// lines broke.
QStringList words(const QStringList &lines)
{
    return lines.join(u' ').split(u' ', Qt::SkipEmptyParts);
}

// Returns an empty array when the file cannot be opened; the callers' checks for non-empty sources
// catch that.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The formatting a round trip keeps, per character.
QString describe(const QTextCharFormat &f)
{
    // Font families, point size, weight, italic, underline and strike-out, the foreground and
    // background colour names, and the size of any picture bytes kept under rtf::ImageBytes, which
    // is 0 for plain text.
    return QStringLiteral("%1 %2 %3%4%5%6 %7 %8 %9")
        .arg(f.fontFamilies().toStringList().join(u'|'))
        .arg(f.fontPointSize())
        .arg(f.fontWeight())
        .arg(f.fontItalic())
        .arg(f.fontUnderline())
        .arg(f.fontStrikeOut())
        .arg(f.foreground().color().name())
        .arg(f.background().color().name())
        .arg(f.property(rtf::ImageBytes).toByteArray().size());
}

using Flat = FlatDocument<QString>;

} // namespace

class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    void matchesLibreOffice_data();
    void matchesLibreOffice();
    void roundTrips_data();
    void roundTrips();
};

void TestRtfCorpus::matchesLibreOffice_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files =
        QDir(kCorpus + "/rtf").entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // At least 40 files, so an empty or moved corpus fails here and does not pass with no rows.
    QVERIFY(files.size() >= 40);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

void TestRtfCorpus::matchesLibreOffice()
{
    QFETCH(QString, name);
    const QByteArray source = readFile(kCorpus + "/rtf/" + name + ".rtf");
    QVERIFY(!source.isEmpty());
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, source);
    const QString ours = textOf(doc);

    const ExpectedDifference *difference = expectedDifference(name);
    const QString theirsPath = kCorpus + "/rtf-libreoffice-txt/" + name + ".txt";
    if (!QFile::exists(theirsPath)) {
        // LibreOffice could not load it (a truncated file): we read what is there.
        QVERIFY(!ours.trimmed().isEmpty());
        return;
    }
    if (difference && difference->compare == Compare::NotCompared) {
        QVERIFY(!ours.trimmed().isEmpty());
        return;
    }
    // This check comes after the early returns, so the NotCompared file with junk before {\rtf
    // never reaches it.
    QVERIFY(rtf::isRtfSource(source));

    QString theirs = QString::fromUtf8(readFile(theirsPath));
    // The byte order mark at the start of LibreOffice's UTF-8 text has no counterpart in ours.
    theirs.remove(QChar(0xFEFF));
    const bool stripBullets = difference && difference->stripBullets;
    if (difference) {
        for (const auto &[from, to] : difference->theirsToOurs) {
            // Every replacement must find its text, so an entry that no longer matches fails and
            // is not silently ignored.
            QVERIFY2(theirs.contains(from), qPrintable(from));
            theirs.replace(from, to);
        }
    }
    // Bullets are stripped only from their side, because our text leaves list labels out.
    const QStringList theirLines = normalisedLines(theirs, stripBullets);
    QStringList ourLines = normalisedLines(ours, false);

    const Compare compare = difference ? difference->compare : Compare::Lines;
    // Words mode is only reached through a listed difference, so difference is not null here.
    if (compare == Compare::Words) {
        const QStringList theirWords = words(theirLines);
        QStringList ourWords = words(ourLines);
        if (difference->theirsStopsEarly) {
            // Our text must be strictly longer, and it is cut to their word count before the
            // comparison.
            QVERIFY(ourWords.size() > theirWords.size());
            ourWords = ourWords.mid(0, theirWords.size());
        }
        QCOMPARE(ourWords, theirWords);
        return;
    }
    if (difference && difference->theirsStopsEarly) {
        // Their last line is where the document closed; ours goes on after it.
        QVERIFY(ourLines.size() >= theirLines.size() && !theirLines.isEmpty());
        ourLines = ourLines.mid(0, theirLines.size());
        // Their last line stops partway through, so ours only has to begin with it before it is
        // made equal.
        QVERIFY(ourLines.last().startsWith(theirLines.last()));
        ourLines.last() = theirLines.last();
    }
    // Lines are compared one by one up to the shorter count, so a failure names the first
    // differing line before the counts are checked.
    for (qsizetype i = 0; i < std::min(ourLines.size(), theirLines.size()); ++i)
        QCOMPARE(ourLines[i], theirLines[i]);
    QCOMPARE(ourLines.size(), theirLines.size());
}

void TestRtfCorpus::roundTrips_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(kCorpus + "/rtf");
    // Rows here carry full paths, so files from other folders can join the same check.
    for (const QString &file : corpus.entryList({QStringLiteral("*.rtf")}, QDir::Files))
        QTest::newRow(qPrintable(file)) << corpus.filePath(file);
    QTest::newRow("the 4.6 MB novel") << kCorpus + "/rtf-bench/promessi_sposi_libreoffice.rtf";
    // Inputs the fuzzer found; each once broke the codec or this round trip.
    const QDir found(QStringLiteral(RTF_TEST_FIXTURES "/fuzz"));
    for (const QString &file : found.entryList(QDir::Files))
        QTest::newRow(qPrintable("fuzz/" + file)) << found.filePath(file);
}

// Writing what was read and reading it again gives the same paragraphs, alignments and
// formatting, character by character.
void TestRtfCorpus::roundTrips()
{
    // The second reading is compared with the first reading, not with the source, so only what the
    // writer loses or changes can fail this test.
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, file.readAll());

    QTextDocument again;
    QTextCursor againCursor(&again);
    rtf::insertRtf(againCursor, rtf::writeRtf(doc));
    const Flat want = flatten(doc, describe);
    const Flat got = flatten(again, describe);
    QCOMPARE(got.blocks, want.blocks);
    QCOMPARE(got.alignments, want.alignments);
    // Sizes are checked first so the loop indexes both lists within range, and each failure shows
    // a single character's format.
    QCOMPARE(got.formats.size(), want.formats.size());
    for (qsizetype i = 0; i < want.formats.size(); ++i)
        QCOMPARE(got.formats[i], want.formats[i]);
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"
