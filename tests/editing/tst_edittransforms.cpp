/*
 * Checks the Edit items' text transformations in two ways. First, transformWorkText runs on
 * hand-written rows whose results and refusal messages are spelt out. Second, each fast function
 * is compared with its slow:: loop on hand cases, seeded random texts and slices of the corpus
 * books. The variants() table pairs every fast function with its loop, capturing any extra
 * parameter in both lambdas, and all three agreement tests run that same table. Working texts
 * mostly carry one appended space; the hand cases also run without it. A separate test watches the
 * EditProgress callback on a long book.
 */
#include "editing/edititems.h"
#include "editing/lineends.h"
#include "editing/spacecase.h"
#include "host/textcodec.h"
#include "slowreference.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <functional>

// The Edit items' text transformations: the results the items are described with, and the fast
// functions against the item loops written out literally, on hand cases, random texts and books.
class TestEditTransforms : public QObject {
    Q_OBJECT
private slots:
    void describedResults_data();
    void describedResults();
    void verseNumberingRefusals_data();
    void verseNumberingRefusals();
    void indentTooLongSaysWhy();
    void progressMovesAndStaysInRange();
    void agreesWithTheLoopsOnHandCases_data();
    void agreesWithTheLoopsOnHandCases();
    void agreesWithTheLoopsOnRandomTexts();
    void agreesWithTheLoopsOnBooks();
};

namespace {

// The two-character line end the test texts are built from; slices() also cuts the books at it.
const QString CRLF = QStringLiteral("\r\n");

// One item, as the fast function and as its literal loop, on a working text.
struct Variant {
    // Item number plus its parameter; the agreement tests print it when fast and slow differ.
    QString name;
    // fast takes an EditProgress as the real functions do, slow takes none. The tests compare the
    // two optionals, so a nullopt from one side must be matched by a nullopt from the other.
    std::function<std::optional<QString>(const QString &, EditProgress &)> fast;
    std::function<std::optional<QString>(const QString &)> slow;
};

// Builds the table afresh on each call. Parameterised items get one entry per parameter, so a
// failing entry's name says which call differed.
QList<Variant> variants()
{
    QList<Variant> v;
    v.append({"0", [](const QString &w, EditProgress &p) { return removeLineEnds(w, p); },
              [](const QString &w) { return slow::removeLineEnds(w); }});
    v.append({"2", [](const QString &w, EditProgress &p) { return removeLineBreaks(w, p); },
              [](const QString &w) { return slow::removeLineBreaks(w); }});
    // A text of its own, given up: changed where it lies.
    v.append({"2 in place",
              [](const QString &w, EditProgress &p) {
                  // QString(const QChar *, qsizetype) makes a deep copy that shares its data with
                  // no other QString, unlike passing w itself.
                  return removeLineBreaks(QString(w.constData(), w.size()), p);
              },
              [](const QString &w) { return slow::removeLineBreaks(w); }});
    // Answers for breakLinesAfter: one and two characters, non-ASCII, a space, and answers holding
    // or made of line-end characters, including a lone CR and a CRLF.
    for (const QString &f :
         {QStringLiteral("."), QStringLiteral(".."), QStringLiteral(". "), QStringLiteral("a"),
          QStringLiteral("ab"), QStringLiteral("«"), QStringLiteral(" "), QStringLiteral("\r"),
          QStringLiteral("a\n"), QStringLiteral("\r\n"), QStringLiteral(".\r"),
          QStringLiteral("\nu")}) {
        // Percent-encoding the UTF-8 keeps the names readable when the answer is a space or a
        // control character; "\r\n" appears as %0D%0A.
        v.append({"3 " + f.toUtf8().toPercentEncoding(),
                  [f](const QString &w, EditProgress &p) { return breakLinesAfter(w, f, p); },
                  [f](const QString &w) { return slow::breakLinesAfter(w, f); }});
    }
    v.append({"4", [](const QString &w, EditProgress &p) { return collapseSpaces(w, p); },
              [](const QString &w) { return slow::collapseSpaces(w); }});
    // Indent widths include a negative one and zero beside positive ones.
    for (const int n : {-3, 0, 1, 3}) {
        v.append({"5 " + QString::number(n),
                  [n](const QString &w, EditProgress &p) { return indentLines(w, n, p); },
                  [n](const QString &w) { return slow::indentLines(w, n); }});
    }
    v.append({"6", [](const QString &w, EditProgress &p) { return unindentLines(w, p); },
              [](const QString &w) { return slow::unindentLines(w); }});
    v.append({"7", [](const QString &w, EditProgress &p) { return doubleLineEnds(w, p); },
              [](const QString &w) { return slow::doubleLineEnds(w); }});
    v.append({"8", [](const QString &w, EditProgress &p) { return collapseLineEnds(w, p); },
              [](const QString &w) { return slow::collapseLineEnds(w); }});
    v.append({"11", [](const QString &w, EditProgress &p) { return capitaliseLines(w, p); },
              [](const QString &w) { return slow::capitaliseLines(w); }});
    // Verse steps include -2 beside positive steps; the described rows show what a negative step
    // does.
    for (const int n : {1, 2, 3, -2, 5}) {
        v.append({"12 " + QString::number(n),
                  [n](const QString &w, EditProgress &p) { return numberVerses(w, n, p); },
                  [n](const QString &w) { return slow::numberVerses(w, n); }});
    }
    v.append({"13", [](const QString &w, EditProgress &p) { return convertDosAccents(w, p); },
              [](const QString &w) { return slow::convertDosAccents(w); }});
    return v;
}

// Pieces of text rich in what the items look at.
const QStringList kPieces{
    QStringLiteral("\r\n"), QStringLiteral("\r\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
    QStringLiteral("\n"),   QStringLiteral(" "),    QStringLiteral(" "),    QStringLiteral("  "),
    QStringLiteral("."),    QStringLiteral("..."),  QStringLiteral("\""),   QStringLiteral("«"),
    QStringLiteral("»"),    QStringLiteral("<"),    QStringLiteral(">"),    QStringLiteral("\f"),
    QStringLiteral("\t"),   QStringLiteral("3"),    QStringLiteral("12"),   QStringLiteral("a"),
    QStringLiteral("ab"),   QStringLiteral("Bè"),   QStringLiteral("é"),    QStringLiteral("ß"),
    QStringLiteral("—"),    QStringLiteral("…"),    QString(QChar(0x8D)),   QStringLiteral("Š"),
    QStringLiteral("•"),    QStringLiteral("‚"),    QStringLiteral("["),    QStringLiteral("uno"),
    QStringLiteral("   "),
};

// Concatenates pieces drawn uniformly from kPieces. CRLF is listed three times and a single space
// twice, so they come up most often; pieces == 0 gives an empty string.
QString randomText(QRandomGenerator &rng, int pieces)
{
    QString s;
    for (int i = 0; i < pieces; ++i)
        s += kPieces[rng.bounded(static_cast<int>(kPieces.size()))];
    return s;
}

// Reads a book from the corpus directory given by PAGINOR_CORPUS and decodes it with
// host::decodeText. A file that won't open yields an empty string, which then fails the size check
// in agreesWithTheLoopsOnBooks.
QString readCorpus(const QString &name)
{
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return host::decodeText(f.readAll()).text;
}

// Stretches of a book ending at a line end, so the loops stay quick.
QStringList slices(const QString &book, qsizetype size)
{
    QStringList out;
    // Three slices: from the start, the middle and 97% of the way in, so the book's end is covered
    // too.
    for (const double at : {0.0, 0.5, 0.97}) {
        qsizetype from = static_cast<qsizetype>(book.size() * at);
        // Except at the start, a slice begins just past the next CRLF, so it opens on a whole
        // line. In a 200000-character book, the middle slice looks for that CRLF from 100000 on.
        from = from == 0 ? 0 : book.indexOf(CRLF, from) + 2;
        // The end is the first CRLF at or after from + size (clamped to the book's length), and
        // mid keeps that CRLF. With no CRLF left (to < 0), mid takes the rest of the book.
        qsizetype to = book.indexOf(CRLF, std::min(from + size, book.size()));
        out << book.mid(from, to < 0 ? -1 : to - from + 2);
    }
    return out;
}

} // namespace

// Each row gives an item number (cast to EditItem in the test), the answer the item's question
// would get, the input text and the expected result.
void TestEditTransforms::describedResults_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, int item, const QString &answer, const QString &text,
                  const QString &expected) {
        QTest::newRow(name) << item << answer << text << expected;
    };
    // Item 0 keeps a line end after a period, before a tag or guillemet, after a guillemet and
    // between quotes; any other line end becomes a space, so an empty line gives two spaces ("a
    // b").
    row("0 period keeps the line end", 0, {}, "Fine." + CRLF + "Poi", "Fine." + CRLF + "Poi");
    row("0 joins a line", 0, {}, "una" + CRLF + "riga", "una riga");
    row("0 before a tag", 0, {}, "a" + CRLF + "<b>", "a" + CRLF + "<b>");
    row("0 before a guillemet", 0, {}, "a" + CRLF + "«b»", "a" + CRLF + "«b»");
    row("0 after a guillemet", 0, {}, "«b»" + CRLF + "c", "«b»" + CRLF + "c");
    row("0 quotes on both sides", 0, {}, "\"a\"" + CRLF + "\"b\"", "\"a\"" + CRLF + "\"b\"");
    row("0 empty line not protected", 0, {}, "a" + CRLF + CRLF + "b", "a  b");
    row("0 final line end goes", 0, {}, "a" + CRLF, "a");
    row("0 final line end after period stays", 0, {}, "a." + CRLF, "a." + CRLF);
    // A leading line end becomes a space, while a final one goes unless a period precedes it.
    row("0 line end first", 0, {}, CRLF + "a", " a");
    row("0 trailing spaces go", 0, {}, "nulla da fare   ", "nulla da fare");
    row("2 joins with nothing", 2, {}, "uno" + CRLF + "due", "unodue");
    // Item 3: a run of periods counts as one hit, spaces after the hit are dropped, an existing
    // line end is not doubled, and a decimal point in "pi 3.14" is broken too.
    row("3 after periods", 3, ".", "Uno. Due.", "Uno." + CRLF + "Due." + CRLF);
    row("3 run of periods", 3, ".", "Uno...  Due", "Uno..." + CRLF + "Due");
    row("3 line end already there", 3, ".", "Uno." + CRLF + "Due", "Uno." + CRLF + "Due");
    row("3 number", 3, ".", "pi 3.14", "pi 3." + CRLF + "14");
    row("3 longer answer", 3, "ab", "xab cd", "xab" + CRLF + "cd");
    // An empty answer stands for a cancelled question and leaves the text alone.
    row("3 cancelled", 3, "", "Uno. Due.  ", "Uno. Due.  ");
    row("3 a lone line feed is refused", 3, "\n", "Uno" + CRLF + "Due", "Uno" + CRLF + "Due");
    // The break lands after the surrogate pair that follows the hit, never between its halves.
    row("3 after a whole character", 3, "i.", "Vedi...😀 ok", "Vedi...😀" + CRLF + "ok");
    row("4 runs of spaces", 4, {}, "a  b   c", "a b c");
    row("4 at the start", 4, {}, "  a", " a");
    row("4 tabs stay", 4, {}, "a\t\tb", "a\t\tb");
    // Item 5 indents every line but the first. A final line end adds no line, an empty line gets
    // the spaces too, and 2.5 rounds to 2. A word or a negative answer indents by nothing, but
    // trailing spaces still go.
    row("5 three", 5, "3", "uno" + CRLF + "due", "uno" + CRLF + "   due");
    row("5 final line end", 5, "2", "uno" + CRLF, "uno" + CRLF);
    row("5 empty line", 5, "1", "a" + CRLF + CRLF + "b", "a" + CRLF + " " + CRLF + " b");
    row("5 rounds half to even", 5, "2.5", "a" + CRLF + "b", "a" + CRLF + "  b");
    row("5 not a number", 5, "tre", "a" + CRLF + "b  ", "a" + CRLF + "b");
    row("5 negative is none", 5, "-4", "a" + CRLF + "b  ", "a" + CRLF + "b");
    // Item 6 strips leading spaces from every line but the first and leaves a line that starts
    // with a tab as it is.
    row("6 removes indentation", 6, {}, "  uno" + CRLF + "   due" + CRLF + "tre",
        "  uno" + CRLF + "due" + CRLF + "tre");
    row("6 tabs stay", 6, {}, "a" + CRLF + "\t b", "a" + CRLF + "\t b");
    row("7 single", 7, {}, "a" + CRLF + "b", "a" + CRLF + CRLF + "b");
    row("7 double", 7, {}, "a" + CRLF + CRLF + "b", "a" + CRLF + CRLF + CRLF + "b");
    row("8 runs", 8, {}, "a" + CRLF + CRLF + CRLF + "b", "a" + CRLF + "b");
    row("8 line of spaces survives", 8, {}, "a" + CRLF + " " + CRLF + "b",
        "a" + CRLF + " " + CRLF + "b");
    row("9 accents", 9, {}, "perché", "PERCHÉ");
    row("10 accents", 10, {}, "PERCHÉ è", "perché è");
    // Item 11 capitalises each line after the first, skipping leading spaces or a number, but a
    // guillemet in front stops it.
    row("11 paragraphs", 11, {}, "uno" + CRLF + "  due" + CRLF + CRLF + "3 tre",
        "uno" + CRLF + "  Due" + CRLF + CRLF + "3 Tre");
    row("11 guillemet takes it", 11, {}, "a" + CRLF + "«ciao", "a" + CRLF + "«ciao");
    row("11 first line stays", 11, {}, "uno", "uno");
    // Item 12 with step 2 writes 2, 4 and 6 into the three leading spaces of every second line,
    // left-aligned ("2  v"). With step 5 and nine lines each ending in CRLF, the number 10 lands
    // on the empty tenth line.
    row("12 every second", 12, "2", QString("   v" + CRLF).repeated(6) + "   v",
        "   v" + CRLF + "2  v" + CRLF + "   v" + CRLF + "4  v" + CRLF + "   v" + CRLF + "6  v" +
            CRLF + "   v");
    row("12 final line end", 12, "5", QString("   v" + CRLF).repeated(9),
        QString("   v" + CRLF).repeated(4) + "5  v" + CRLF + QString("   v" + CRLF).repeated(4) +
            "10");
    // 0.3 rounds to zero and "x" is no number; both leave the text unchanged.
    row("12 rounds to none", 12, "0.3", "   a" + CRLF + "   b", "   a" + CRLF + "   b");
    row("12 not a number", 12, "x", "   a" + CRLF + "   b", "   a" + CRLF + "   b");
    row("12 negative", 12, "-1", "a" + CRLF + "   b", "a" + CRLF + "2  b");
    row("13 dos letters", 13, {},
        QStringLiteral("citt") + QChar(0x2026) + u' ' + QChar(0x2014) + QChar(0x8D) + QChar(0x160) +
            QChar(0x2022) + QChar(0x201A),
        QStringLiteral("città ùìèòé"));
}

void TestEditTransforms::describedResults()
{
    QFETCH(int, item);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    EditProgress progress;
    // The working text gets one appended space; the expected texts lack it, so the Written text is
    // compared without it.
    const WorkTextOutcome out =
        transformWorkText(static_cast<EditItem>(item), text + u' ', answer, progress);
    // Items 3 and 12 may report Unchanged instead of writing an identical text, so a no-change row
    // passes either way for them; every other row must write.
    if (expected == text && (item == 3 || item == 12) && out.kind == WorkTextOutcome::Unchanged)
        return;
    QCOMPARE(out.kind, WorkTextOutcome::Written);
    QCOMPARE(out.text, expected);
}

void TestEditTransforms::verseNumberingRefusals_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const QString tenLines = QString("   v" + CRLF).repeated(9) + " v";
    QTest::newRow("line 10 has one space") << "10" << tenLines << int(WorkTextOutcome::Message);
    // Step 2 reaches the empty second line, which has no spaces to hold its number.
    QTest::newRow("empty line on a multiple")
        << "2"
        << "   a" + CRLF + CRLF + "   b" << int(WorkTextOutcome::Message);
    // Zero, a cancelled question and -0.4 (which rounds to zero) all leave the text Unchanged with
    // no message.
    QTest::newRow("zero") << "0" << tenLines << int(WorkTextOutcome::Unchanged);
    QTest::newRow("cancelled") << "" << tenLines << int(WorkTextOutcome::Unchanged);
    QTest::newRow("near zero") << "-0.4" << tenLines << int(WorkTextOutcome::Unchanged);
}

void TestEditTransforms::verseNumberingRefusals()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(int, kind);
    EditProgress progress;
    const WorkTextOutcome out =
        transformWorkText(EditItem::NumberVerses, text + u' ', answer, progress);
    QCOMPARE(int(out.kind), kind);
    // The refusal text is checked only on Message rows.
    if (kind == WorkTextOutcome::Message)
        QCOMPARE(
            out.message,
            QStringLiteral("Bisogna prima inserire un congruo numero di spazi ad inizio verso"));
}

void TestEditTransforms::indentTooLongSaysWhy()
{
    EditProgress progress;
    // 999 indented lines at two million spaces each ask for about two billion characters; the item
    // refuses with kIndentTooLongMessage instead.
    const WorkTextOutcome out = transformWorkText(
        EditItem::Indent, QString("riga" + CRLF).repeated(1000) + u' ', "2000000", progress);
    QCOMPARE(out.kind, WorkTextOutcome::Message);
    QCOMPARE(out.message, kIndentTooLongMessage);
    QVERIFY(out.message.contains(QStringLiteral("Troppi spazi")));
}

void TestEditTransforms::progressMovesAndStaysInRange()
{
    // 20000 lines of 37 characters each, CRLF included: 740000 characters, enough for many
    // progress reports.
    const QString book = QString("      Una riga di testo.  Va a capo" + CRLF).repeated(20000);
    for (const int item : {0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13}) {
        QList<std::pair<int32_t, int32_t>> seen;
        int32_t maximum = 0;
        // A call with a negative max updates only the value, so it is recorded against the last
        // maximum seen.
        EditProgress progress([&](int32_t max, int32_t value) {
            if (max >= 0)
                maximum = max;
            seen.append({maximum, value});
        });
        // Step 7 for item 12 works because every line starts with six spaces, room for numbers up
        // to 20000.
        const QString answer = item == 3 ? "." : item == 5 ? "1" : item == 12 ? "7" : "";
        // Runs of line ends for the item that collapses them.
        const QString work = (item == 8 ? QString(book).replace(CRLF, CRLF + CRLF) : book) + u' ';
        transformWorkText(static_cast<EditItem>(item), work, answer, progress);
        if (item == 13)
            continue; // a book without DOS letters has no hit
        // Between 11 and 999 reports: progress must move, but not on every line.
        QVERIFY2(seen.size() > 10, qPrintable(QString::number(item)));
        QVERIFY(seen.size() < 1000);
        for (const auto &[max, value] : seen)
            QVERIFY(value >= 0 && value <= max);
        // At least one report must pass half its maximum, so the value is seen advancing, not
        // stuck near the start.
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [](const auto &s) { return s.second > s.first / 2; }));
    }
}

void TestEditTransforms::agreesWithTheLoopsOnHandCases_data()
{
    QTest::addColumn<QString>("text");
    // Edge texts: empty, a lone space, bare line ends, lone CR and LF mixed with CRLF, and mixes
    // of periods, quotes, guillemets, tags, form feeds, tabs, digits and accented letters.
    const QStringList cases{
        "",
        " ",
        CRLF,
        CRLF + CRLF,
        "\n\n\r\r\n\r\n\n",
        "a\r\r\n\nb",
        "Uno...  Due. Tre.." + CRLF + "  quattro .",
        "\"a\"" + CRLF + "«b»\n<c>\r\n.\n",
        "   v" + CRLF + CRLF + "   w" + CRLF + "\f  x  " + CRLF,
        "ab" + CRLF + "ab.ab..\r\nab",
        "«" + CRLF + "[x" + CRLF + "\t 9 é",
        ". . .\r\n\r\n\r\n. . .",
    };
    for (const QString &c : cases)
        QTest::newRow(qPrintable(QString(c.toUtf8().toPercentEncoding()))) << c;
}

void TestEditTransforms::agreesWithTheLoopsOnHandCases()
{
    QFETCH(QString, text);
    for (const Variant &v : variants()) {
        // Each text runs both with and without the appended space, so the two sides must also
        // agree on a text that lacks it.
        for (const QString &work : {text + u' ', text}) {
            EditProgress progress;
            const auto fast = v.fast(work, progress);
            const auto slow = v.slow(work);
            // A nullopt prints as "-", so a refusal on one side shows against a text on the other.
            QVERIFY2(fast == slow,
                     qPrintable("item " + v.name + ": \"" +
                                QString(fast.value_or("-").toUtf8().toPercentEncoding()) +
                                "\" expected \"" +
                                QString(slow.value_or("-").toUtf8().toPercentEncoding()) + "\""));
        }
    }
}

void TestEditTransforms::agreesWithTheLoopsOnRandomTexts()
{
    // Fixed seed: the same 1500 texts come up on every run, so a failing text can be reproduced.
    QRandomGenerator rng(20261213);
    const QList<Variant> all = variants();
    for (int round = 0; round < 1500; ++round) {
        // 1 to 59 pieces, then the trailing space.
        const QString work = randomText(rng, rng.bounded(1, 60)) + u' ';
        for (const Variant &v : all) {
            EditProgress progress;
            const auto fast = v.fast(work, progress);
            const auto slow = v.slow(work);
            if (fast != slow) {
                QFAIL(qPrintable(QStringLiteral("item %1 on \"%2\"")
                                     .arg(v.name, QString(work.toUtf8().toPercentEncoding()))));
            }
        }
    }
}

void TestEditTransforms::agreesWithTheLoopsOnBooks()
{
    // Needs at least four .txt books, each over 100000 characters, so the three 40000-character
    // slices are separate stretches of text.
    const QStringList books = QDir(QStringLiteral(PAGINOR_CORPUS "/texts")).entryList({"*.txt"});
    QVERIFY(books.size() >= 4);
    const QList<Variant> all = variants();
    for (const QString &name : books) {
        const QString book = readCorpus(name);
        QVERIFY(book.size() > 100000);
        for (const QString &slice : slices(book, 40000)) {
            // Verses need room for their numbers: give every line some.
            const QString indented = slice + u' ';
            for (const Variant &v : all) {
                EditProgress progress;
                const auto fast = v.fast(indented, progress);
                QVERIFY2(fast == v.slow(indented), qPrintable(name + " item " + v.name));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestEditTransforms)
#include "tst_edittransforms.moc"
