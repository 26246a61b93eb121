/*
 * Checks how the sidecar is written after a text and read back; the sidecar is a references line
 * of settings and page ends followed by an index section of entries. BuildSidecar renders an
 * AppState, and sidecarInsertionPoint says where in the text the result goes. ReadSidecar cuts the
 * sidecar off the string it is given and fills the book and settings of an AppState. It reports
 * how much it removed, how many index entries it read and whether it stopped on a bad value. The
 * tests cover the worked example, the parsing rules, limits, damaged records and very long tails.
 */
#include "documents/opensave.h"
#include "documents/sidecar.h"

#include <QTest>

namespace {

// The worked example: a document ending "Hello world" CR LF, two pages, two index entries.
AppState exampleState()
{
    AppState s;
    s.book.pageCount = 2;
    s.book.pageEnd[1] = 1200;
    s.book.pageEnd[2] = 2400;
    s.settings.linesPerPage = 25;
    s.settings.bookFontSize = 9;
    // In the written references line, bold appears as -1, between the font size 9 and the bookmark
    // 0.
    s.settings.bookFontBold = true;
    s.book.bookmarkPage = 0;
    s.book.indexItem[1] = QStringLiteral("Capitolo primo  Pag 1");
    s.book.indexItem[2] = QStringLiteral("Capitolo secondo  Pag 2");
    return s;
}

QString withSidecar(const QString &text, const AppState &s)
{
    return QString(text).insert(sidecarInsertionPoint(text), BuildSidecar(s).text());
}

} // namespace

class TestSidecar : public QObject {
    Q_OBJECT
private slots:
    void workedExampleIsWrittenAndReadBack();
    void textWithoutFinalLineEndGetsOne();
    void indexRules_data();
    void indexRules();
    void referencesRules_data();
    void referencesRules();
    void markersQuotedInTheTextAreText();
    void largeTablesAndIndexes();
    void damagedSidecarsStopWhereTheyAre_data();
    void damagedSidecarsStopWhereTheyAre();
    void staleCellAfterTheLastPageEndsTheTable();
    void longTailsReadInOnePass();
    void titlesAndNames_data();
    void titlesAndNames();
};

void TestSidecar::workedExampleIsWrittenAndReadBack()
{
    const AppState s = exampleState();
    // 2387 x's, CR LF and "Hello world" CR LF make 2402 characters, so both page ends, 1200 and
    // 2400, lie inside the text.
    const QString doc = QString(2387, u'x') + QStringLiteral("\r\nHello world\r\n");
    const QString saved = withSidecar(doc, s);
    // The values are lines per page, font size, bold, bookmark, the page ends and a closing 0. The
    // index marker has a line of its own, each entry ends in CR LF, and an empty line closes the
    // section.
    QVERIFY(saved.endsWith(QStringLiteral(
        "Hello world\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 1200 2400 0 \r\n* INDICE * \r\n"
        "Capitolo primo  Pag 1\r\nCapitolo secondo  Pag 2\r\n\r\n")));

    AppState r;
    QString work = saved;
    const SidecarRead read = ReadSidecar(r, work);
    QCOMPARE(work, doc);
    QCOMPARE(read.length, saved.size() - doc.size());
    QCOMPARE(read.indexEntries, 2);
    QVERIFY(!read.failed);
    QCOMPARE(r.book.pageCount, int16_t(2));
    QCOMPARE(r.book.pageEnd[1], 1200);
    QCOMPARE(r.book.pageEnd[2], 2400);
    QCOMPARE(r.book.pageEnd[3], 0);
    QCOMPARE(r.settings.linesPerPage, int16_t(25));
    QCOMPARE(r.settings.bookFontSize, int16_t(9));
    QCOMPARE(r.settings.bookFontBold, true);
    QCOMPARE(r.book.indexItem[2], s.book.indexItem[2]);
    QVERIFY(r.book.indexItem[3].isEmpty());
}

void TestSidecar::textWithoutFinalLineEndGetsOne()
{
    AppState s = exampleState();
    // The text has no line end of its own, yet it comes back from the read ending in CR LF.
    QString work = withSidecar(QStringLiteral("senza fine"), s);
    AppState r;
    ReadSidecar(r, work);
    QCOMPARE(work, QStringLiteral("senza fine\r\n"));
}

// Only lines holding "Pag" with a capital P become entries, so "tre pag 3" is dropped. A
// one-character line is joined to the next with its CR LF, and an empty line becomes a leading CR
// LF of the next entry.
void TestSidecar::indexRules_data()
{
    QTest::addColumn<QString>("section"); // what follows the marker "* INDICE * "
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("lines without Pag are dropped") << "\r\nuno Pag 1\r\ndue\r\ntre pag 3\r\n"
                                                   << QStringList{"uno Pag 1"};
    QTest::newRow("last line without line end")
        << "\r\nuno Pag 1\r\ndue Pag 2" << QStringList{"uno Pag 1", "due Pag 2"};
    QTest::newRow("a one-character line joins the next") << "\r\nx\r\nPag 9\r\n"
                                                         << QStringList{"x\r\nPag 9"};
    QTest::newRow("an empty line stays at the start of the next") << "\r\n\r\nuno Pag 1\r\n"
                                                                  << QStringList{"\r\nuno Pag 1"};
    QTest::newRow("nothing after the marker") << "" << QStringList{};
}

void TestSidecar::indexRules()
{
    QFETCH(QString, section);
    QFETCH(QStringList, entries);
    AppState r;
    // Entry 1 is filled first, so the empty section shows that nothing was read, while the other
    // rows show that reading overwrites it.
    r.book.indexItem[1] = QStringLiteral("vecchia Pag 1");
    QString work = QStringLiteral("testo\r\n* INDICE * ") + section;
    const SidecarRead read = ReadSidecar(r, work);
    // In every row the marker and everything after it are cut off, leaving the text with its own
    // CR LF.
    QCOMPARE(work, QStringLiteral("testo\r\n"));
    if (section.isEmpty()) {
        QCOMPARE(r.book.indexItem[1], QStringLiteral("vecchia Pag 1")); // no line end: not read
        return;
    }
    QCOMPARE(read.indexEntries, entries.size());
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(r.book.indexItem[i + 1], entries[i]);
    QVERIFY(r.book.indexItem[entries.size() + 1].isEmpty());
}

void TestSidecar::referencesRules_data()
{
    QTest::addColumn<QString>("section"); // what follows "* RIFERIMENTI PAGINE *"
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("bookmark");
    QTest::newRow("plain") << " 30 10 0 4 100 200 0 " << 2 << 30 << 4;
    QTest::newRow("extra blanks and a line end") << "   30   10 0 4  100 0 \r\n" << 1 << 30 << 4;
    // Values may have several blanks between them. With no closing 0, every page end read counts,
    // so 10 20 30 gives three pages, and an equal end, 10 10, is a page of its own.
    QTest::newRow("a value of a longer layout counts as a page") << " 25 9 -1 0 10 20 30 \r\n"
                                                                 << 3 << 25 << 0;
    QTest::newRow("an empty page repeats the end before it")
        << " 25 9 -1 0 10 10 30 0 " << 3 << 25 << 0;
    // The text here is 238 t's plus CR LF, 240 characters, so 240 is the largest page end this row
    // can use. The 500 lines per page, font size 72 and bookmark 2001 are accepted, while the
    // damaged rows reject 501 and 2002.
    QTest::newRow("limits of the book") << " 500 72 -1 2001 1 240 0 " << 2 << 500 << 2001;
    // Ending on "30 " with no line end gives two pages, where the same values followed by CR LF
    // give three. Likewise the 3 in "settings only" has no blank after it, so the bookmark stays 7
    // while the 20 lines per page are taken.
    QTest::newRow("the last value needs its blank") << " 25 9 -1 0 10 20 30 " << 2 << 25 << 0;
    QTest::newRow("fractions round halves to even") << " 24.5 9 -1 0 10 0 " << 1 << 24 << 0;
    QTest::newRow("marker and nothing after it") << "" << 0 << 99 << 7;
    QTest::newRow("settings only") << " 20 8 0 3" << 0 << 20 << 7;
}

void TestSidecar::referencesRules()
{
    QFETCH(QString, section);
    QFETCH(int, pages);
    QFETCH(int, lines);
    QFETCH(int, bookmark);
    AppState r;
    // Set first so that rows whose values go unread show 99 and 7 unchanged.
    r.settings.linesPerPage = 99;
    r.book.bookmarkPage = 7;
    const QString text = QString(238, u't') + QStringLiteral("\r\n");
    QString work = text + QStringLiteral("* RIFERIMENTI PAGINE *") + section;
    QVERIFY(!ReadSidecar(r, work).failed);
    QCOMPARE(work, text);
    QCOMPARE(int(r.book.pageCount), pages);
    QCOMPARE(int(r.settings.linesPerPage), lines);
    QCOMPARE(int(r.book.bookmarkPage), bookmark);
}

void TestSidecar::markersQuotedInTheTextAreText()
{
    const QString doc = QString(2400, u'x') +
                        QStringLiteral("\r\nIl file termina con \"* INDICE * \" e poi\r\n"
                                       "* RIFERIMENTI PAGINE * ecco come si scrive\r\nfine\r\n");
    // The text quotes both markers in its own lines. With no sidecar after it nothing is removed,
    // and with one after it only the real sidecar goes.
    AppState none;
    QString work = doc;
    QCOMPARE(ReadSidecar(none, work).length, 0);
    QCOMPARE(work, doc);

    AppState s = exampleState();
    work = withSidecar(doc, s);
    AppState r;
    const SidecarRead read = ReadSidecar(r, work);
    QCOMPARE(work, doc); // the quoted markers stay; the real sidecar goes
    QCOMPARE(r.book.pageCount, int16_t(2));
    QCOMPARE(read.indexEntries, 2);
}

// 2000 pages end at 100, 200, … 200000. The text is 200000 characters plus CR LF, so even the last
// page end fits.
void TestSidecar::largeTablesAndIndexes()
{
    AppState s = exampleState();
    s.book.pageCount = 2000;
    for (int p = 1; p <= 2000; ++p)
        s.book.pageEnd[p] = p * 100;
    for (int n = 1; n <= 200; ++n)
        s.book.indexItem[n] = QStringLiteral("voce %1 Pag %1").arg(n);
    const Sidecar sidecar = BuildSidecar(s);
    QVERIFY(sidecar.references.endsWith(QStringLiteral(" 200000 0 ")));
    QString work = QString(200000, u'l') + QStringLiteral("\r\n") + sidecar.text();
    AppState r;
    const SidecarRead read = ReadSidecar(r, work);
    QVERIFY(!read.failed);
    QCOMPARE(r.book.pageCount, int16_t(2000));
    QCOMPARE(r.book.pageEnd[2000], 200000);
    QCOMPARE(read.indexEntries, 200); // every entry the record holds comes back
    QCOMPARE(r.book.indexItem[200], s.book.indexItem[200]);
}

// Each row is a sidecar after 5000 t's with no line end, so the text left holds 5002 characters
// once CR LF is added, and a page end of 5003 lies beyond it. Every row fails but keeps what came
// before the bad value: 2000 of 2500 pages, 200 of 250 entries, and one page when the second end
// is too large or negative. Lines per page comes first, so it stays 25 when the font size or the
// bookmark is bad, and stays 99 when it is itself 0, negative, over 500, 32767 or written in other
// digits.
void TestSidecar::damagedSidecarsStopWhereTheyAre_data()
{
    QTest::addColumn<QString>("sidecar");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("lines"); // lines per page afterwards; 99 before the reading
    QString pages2500 = QStringLiteral("\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 ");
    for (int p = 1; p <= 2500; ++p)
        pages2500 += QString::number(p) + u' ';
    QString index250 = QStringLiteral("\r\n* INDICE * \r\n");
    for (int n = 1; n <= 250; ++n)
        index250 += QStringLiteral("voce Pag %1\r\n").arg(n);
    const QString refs = QStringLiteral("\r\n* RIFERIMENTI PAGINE * ");
    QTest::newRow("2500 page values") << pages2500 << 2000 << 0 << 25;
    QTest::newRow("250 index entries") << index250 << 0 << 200 << 99;
    QTest::newRow("lines beyond 16 bits") << refs + "70000 9 -1 0 1 0 " << 0 << 0 << 99;
    QTest::newRow("page value beyond 32 bits")
        << refs + "25 9 -1 0 5 99999999999 0 " << 1 << 0 << 25;
    QTest::newRow("no lines per page") << refs + "0 9 -1 0 10 0 " << 0 << 0 << 99;
    QTest::newRow("negative lines per page") << refs + "-3 9 -1 0 10 0 " << 0 << 0 << 99;
    QTest::newRow("lines per page beyond the book") << refs + "501 9 -1 0 10 0 " << 0 << 0 << 99;
    QTest::newRow("lines per page 32767") << refs + "32767 9 -1 0 10 0 " << 0 << 0 << 99;
    QTest::newRow("lines per page in other digits")
        << refs + QString::fromUtf8("٢٥ 9 -1 0 10 0 ") << 0 << 0 << 99;
    QTest::newRow("font size 200") << refs + "25 200 -1 0 10 0 " << 0 << 0 << 25;
    QTest::newRow("font size 3") << refs + "25 3 -1 0 10 0 " << 0 << 0 << 25;
    QTest::newRow("font size 32767") << refs + "25 32767 -1 0 10 0 " << 0 << 0 << 25;
    QTest::newRow("negative bookmark") << refs + "25 9 -1 -1 10 0 " << 0 << 0 << 25;
    QTest::newRow("bookmark beyond the table") << refs + "25 9 -1 2002 10 0 " << 0 << 0 << 25;
    QTest::newRow("negative page end") << refs + "25 9 -1 0 10 -20 30 0 " << 1 << 0 << 25;
    QTest::newRow("page end beyond the text") << refs + "25 9 -1 0 100 5003 0 " << 1 << 0 << 25;
}

void TestSidecar::damagedSidecarsStopWhereTheyAre()
{
    QFETCH(QString, sidecar);
    QFETCH(int, pages);
    QFETCH(int, entries);
    QFETCH(int, lines);
    AppState r;
    r.settings.linesPerPage = 99;
    const QString text = QString(5000, u't');
    QString work = text + sidecar;
    const SidecarRead read = ReadSidecar(r, work);
    QVERIFY(read.failed);
    QCOMPARE(work, text + QStringLiteral("\r\n"));
    QCOMPARE(int(r.book.pageCount), pages);
    QCOMPARE(read.indexEntries, entries);
    QCOMPARE(int(r.settings.linesPerPage), lines);
    if (pages < kMaxPages) // a full table has no cell after its last page
        QCOMPARE(r.book.pageEnd[pages + 1], 0);
    for (int p = 1; p <= pages; ++p)
        QVERIFY(r.book.pageEnd[p] >= r.book.pageEnd[p - 1] && r.book.pageEnd[p] <= work.size());
}

void TestSidecar::staleCellAfterTheLastPageEndsTheTable()
{
    // Saved before every layout cleared the cell after its last page: 1031 pages, then the end of
    // page 1032 of an earlier, longer layout.
    const QString text = QString(5000, u't') + QStringLiteral("\r\n");
    // 2500 is smaller than the 3000 before it, so the table ends at page 3 without a failure, the
    // cell after page 3 is cleared, and the bookmark 2 read before it stays.
    QString work = text + QStringLiteral("* RIFERIMENTI PAGINE * 25 9 -1 2 1000 2000 3000 2500 0 ");
    AppState r;
    const SidecarRead read = ReadSidecar(r, work);
    QVERIFY(!read.failed);
    QCOMPARE(work, text);
    QCOMPARE(int(r.book.pageCount), 3);
    QCOMPARE(r.book.pageEnd[3], 3000);
    QCOMPARE(r.book.pageEnd[4], 0);
    QCOMPARE(r.book.bookmarkPage, 2);
}

void TestSidecar::longTailsReadInOnePass()
{
    // A million short lines after the index marker, and a references line of a million numbers:
    // both read through once (a copy of the rest per line would take hours).
    const QString text = QStringLiteral("libro");
    QString index = QStringLiteral("\r\n* INDICE * \r\n");
    index.reserve(4'000'100);
    // Every 100000th line is "voce Pag 1" and the rest are one-character x lines, so ten entries
    // come back, the last with the x line before it joined on.
    for (int n = 0; n < 1'000'000; ++n)
        index += n % 100'000 == 0 ? QStringLiteral("voce Pag 1\r\n") : QStringLiteral("x\r\n");
    AppState r;
    QString work = text + index;
    SidecarRead read = ReadSidecar(r, work);
    QCOMPARE(work, text + QStringLiteral("\r\n"));
    QCOMPARE(read.indexEntries, 10);
    QCOMPARE(r.book.indexItem[10],
             QStringLiteral("x\r\nvoce Pag 1")); // a short line joins the next

    QString references = QStringLiteral("\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 ");
    // A million page ends of 1 count as equal pages until the table holds 2000; then the reading
    // stops and reports a failure.
    references += QStringLiteral("1 ").repeated(1'000'000);
    work = text + references;
    read = ReadSidecar(r, work);
    QCOMPARE(work, text + QStringLiteral("\r\n"));
    QCOMPARE(r.book.pageCount, int16_t(2000));
    QVERIFY(read.failed); // more pages than the table holds
}

void TestSidecar::titlesAndNames_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("function");
    // documentTitle takes the text up to the first line feed and keeps a CR before it. It cuts
    // anything over 50 characters to 50 plus " ...", and pads anything under 30 with blanks up to
    // 30. With no line feed, it uses the whole text.
    QTest::newRow("title of 30 unchanged")
        << QString(30, u'a') + "\r\nresto" << QString(30, u'a') + u'\r' << "title";
    QTest::newRow("title of 51 cut") << QString(51, u'b') + "\nx" << QString(50, u'b') + " ..."
                                     << "title";
    QTest::newRow("title of 3 padded") << "abc\ndef"
                                       << "abc" + QString(27, u' ') << "title";
    QTest::newRow("no line feed: the whole text") << "riga sola"
                                                  << "riga sola" + QString(21, u' ') << "title";
    // Only the extension of the last path part is replaced, and .rtf is added when there is none,
    // so the dot in v1.2 stays. folderOf keeps the final slash and gives an empty string for a
    // bare name.
    QTest::newRow("rtf name replaces the extension") << "/t/casa.txt"
                                                     << "/t/casa.rtf"
                                                     << "rtf";
    QTest::newRow("rtf name of a dotted folder") << "/t/v1.2/casa"
                                                 << "/t/v1.2/casa.rtf"
                                                 << "rtf";
    QTest::newRow("rtf name of a new text") << "Nuovo testo.txt"
                                            << "Nuovo testo.rtf"
                                            << "rtf";
    QTest::newRow("folder of a path") << "/home/a b/è, x.txt"
                                      << "/home/a b/"
                                      << "folder";
    QTest::newRow("folder of a bare name") << "nome.txt"
                                           << ""
                                           << "folder";
}

void TestSidecar::titlesAndNames()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, function);
    const QString got = function == "title" ? documentTitle(in)
                        : function == "rtf" ? rtfSaveName(in)
                                            : folderOf(in);
    QCOMPARE(got, out);
}

QTEST_GUILESS_MAIN(TestSidecar)
#include "tst_sidecar.moc"
