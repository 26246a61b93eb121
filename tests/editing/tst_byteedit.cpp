/*
 * Checks editBytes and replaceBytes, which change a file's bytes directly, against the decoded
 * route: decode with host::decodeText, run the item or replacement on the QString, then encode
 * back in the same form. When a byte function returns true, its bytes must equal that route's.
 * When it returns false, it must leave its buffer as it was. The rows mix hand cases, seeded
 * random texts built from Windows-1252 or UTF-8 pieces, and the corpus books, each also with CRLF
 * turned into LF. Separate tests list inputs that must be refused.
 */
#include "editing/byteedit.h"
#include "editing/findreplace.h"
#include "host/textcodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// The Edit items run over a file's bytes, judged by the decoded path: the file decoded, the item
// run on its whole text, the result encoded in the file's form.
class TestByteEdit : public QObject {
    Q_OBJECT
private slots:
    void sameBytesAsTheDecodedText_data();
    void sameBytesAsTheDecodedText();
    void booksTakeTheBytePath();
    void leftToTheDecodedText_data();
    void leftToTheDecodedText();
    void replaceSameBytesAsTheDecodedText_data() { sameBytesAsTheDecodedText_data(); }
    void replaceSameBytesAsTheDecodedText();
    void replaceLeftToTheDecodedText_data();
    void replaceLeftToTheDecodedText();
};

namespace {

// The items compared on every row. BreakAfter is not among them; it appears only as a case that
// must be refused.
const QList<EditItem> kByteItems{
    EditItem::RemoveEols, EditItem::RemoveLfCr,   EditItem::CollapseSpaces, EditItem::Unindent,
    EditItem::DoubleEols, EditItem::CollapseEols, EditItem::Upper,          EditItem::Lower,
    EditItem::Capitalise, EditItem::DosAccents};

// Adds one space to the decoded text, as the Edit frame does, and passes an empty answer and a
// fresh EditProgress.
QByteArray decodedPath(EditItem item, const QByteArray &bytes)
{
    host::DecodedText decoded = host::decodeText(bytes);
    EditProgress progress;
    const WorkTextOutcome outcome =
        transformWorkText(item, decoded.text + u' ', QString(), progress);
    return host::encodeText(outcome.text, decoded.form);
}

// A text of count pieces drawn from pieces.
QByteArray randomText(QRandomGenerator &random, const QList<QByteArray> &pieces, int count)
{
    // Picks count pieces with repetition, so the length in bytes depends on which pieces were
    // drawn.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(qsizetype(pieces.size()))];
    return text;
}

QList<QByteArray> corpusBooks()
{
    QList<QByteArray> books;
    // Files that cannot be opened are skipped, and an empty folder simply gives no book rows.
    const QDir dir(QStringLiteral(PAGINOR_CORPUS "/texts"));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            books.append(f.readAll());
    }
    return books;
}

} // namespace

void TestByteEdit::sameBytesAsTheDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Hand cases: the characters each item looks at, next to line ends, the mark and the end.
    const QList<std::pair<const char *, QByteArray>> hand{
        {"empty", ""},
        {"spaces only", "   "},
        {"line ends only", "\r\n\r\n\r\n"},
        {"trailing spaces after a line end", "abc  \r\n   "},
        {"guillemets in Windows-1252", "fine\xbb\r\ndi\r\n\xabnuovo\r\nx.\r\n\r\ny"},
        {"guillemets in UTF-8", "fine\xc2\xbb\r\ndi\r\n\xc2\xabnuovo \xd0\xbb\r\ny"},
        {"guillemets in UTF-8, LF only", "fine\xc2\xbb\ndi\n\xc2\xabnuovo \xd0\xbb\n\n\ny"},
        {"UTF-8 mark", "\xef\xbb\xbf\r\n  uno\r\n\r\n.due  "},
        {"a space put where a line end was", "a\r\n\r\n<b"},
        {"DOS letters in Windows-1252", "citt\x85 per\x82 pi\x97 \x8d \x8a \x95\r\n"},
        {"DOS letters in UTF-8",
         "citt\xe2\x80\xa6 per\xe2\x80\x9a pi\xe2\x80\x94 \xc2\x8d \xc5\xa0 \xe2\x80\xa2 \xc3\xa8"},
        {"letters that change length in UTF-8",
         "\xc5\x89 \xc9\x90 \xc4\xb1 \xc5\xbf \xc3\x9f \xce\x90\r\n\xc9\x90x\r\n\xc5\xbfy"},
        {"a letter beyond the BMP", "\xf0\x9d\x90\x80 ok\r\n\xf0\x9f\x98\x80z\r\n\xf0\x90\x90\xa8"},
        {"line starts below A", "a\r\n  1. \r\n\r\n\xe0 b\n"},
    };
    for (const auto &[name, bytes] : hand)
        QTest::newRow(name) << bytes;

    // A fixed seed makes the random rows the same on every run, so a failure can be repeated.
    QRandomGenerator random(2718);
    const QList<QByteArray> cp1252{"a",    "E",    " ",    "  ",   "\r\n", ".",    "\"",
                                   "<",    ">",    "\xbb", "\xab", "\x97", "\x85", "\x8d",
                                   "\x8a", "\x95", "\x82", "\xe0", "\xff", "\x9a", "1"};
    const QList<QByteArray> utf8{"a", "E", " ", "  ", "\r\n", ".", "\"", "<", ">",       "»",
                                 "«", "—", "…", "Š",  "•",    "‚", "à",  "ÿ", "ß",       "ŉ",
                                 "ɐ", "ı", "ſ", "😀",  "ΐ",    "µ", "ƒ",  "È", "\xc2\x8d"};
    // Twenty rounds of five rows each give a hundred random rows, all built from the same two
    // drawn texts per round.
    for (int k = 0; k < 20; ++k) {
        const QByteArray a = randomText(random, cp1252, 300);
        const QByteArray u = randomText(random, utf8, 300);
        QTest::addRow("Windows-1252 %d", k) << a;
        QTest::addRow("Windows-1252 LF only %d", k) << QByteArray(a).replace("\r\n", "\n");
        QTest::addRow("UTF-8 %d", k) << u;
        QTest::addRow("UTF-8 LF only %d", k) << QByteArray(u).replace("\r\n", "\n");
        QTest::addRow("UTF-8 with its mark %d", k) << "\xef\xbb\xbf" + u;
    }
    const QList<QByteArray> books = corpusBooks();
    // Two rows per book: as stored, and with CRLF turned into LF.
    for (qsizetype k = 0; k < books.size(); ++k) {
        QTest::addRow("book %lld", qlonglong(k)) << books[k];
        QTest::addRow("book %lld, LF only", qlonglong(k))
            << QByteArray(books[k]).replace("\r\n", "\n");
    }
}

void TestByteEdit::sameBytesAsTheDecodedText()
{
    QFETCH(QByteArray, bytes);
    for (const EditItem item : kByteItems) {
        // Each item starts from its own copy of the row's bytes, so one item's edit never reaches
        // the next.
        QByteArray edited(bytes.constData(), bytes.size());
        if (editBytes(item, edited))
            QCOMPARE(edited, decodedPath(item, bytes));
        else
            QCOMPARE(edited, bytes); // left as it was for the decoded path
    }
}

void TestByteEdit::booksTakeTheBytePath()
{
    // Every book of the corpus is Windows-1252 or UTF-8 with one kind of line end: each item
    // runs over its bytes (this is what makes a book quick, and what the test above judges).
    for (const QByteArray &book : corpusBooks()) {
        for (const EditItem item : kByteItems) {
            QByteArray edited = book;
            // The failure message names the item that refused.
            QVERIFY2(editBytes(item, edited), qPrintable(editItemCaption(item)));
        }
    }
}

void TestByteEdit::leftToTheDecodedText_data()
{
    QTest::addColumn<EditItem>("item");
    QTest::addColumn<QByteArray>("bytes");
    // The explicit length of 8 is needed because the data holds zero bytes, where the char pointer
    // constructor would stop.
    QTest::newRow("UTF-16") << EditItem::RemoveLfCr
                            << QByteArray("\xff\xfe"
                                          "a\0\r\0\n\0",
                                          8);
    // A text with both CRLF and bare LF must be refused.
    QTest::newRow("both kinds of line end") << EditItem::RemoveLfCr << QByteArray("a\r\nb\nc");
    QTest::newRow("lone CR") << EditItem::CollapseEols << QByteArray("a\rb\rc");
    // Bytes are counted eight at a time: a CR that ends such a group is a lone one.
    QTest::newRow("lone CR ending eight bytes")
        << EditItem::CollapseEols << QByteArray("abcdefg\rhijklmn\r\n");
    QTest::newRow("lone LF starting eight bytes")
        << EditItem::CollapseEols << QByteArray("abcdefg\r\nhijklmn\n\r\n");
    // A line holding "* INDICE * " makes the byte path refuse.
    QTest::newRow("sidecar") << EditItem::CollapseSpaces
                             << QByteArray("testo\r\n* INDICE * \r\nuno\r\n");
    // Windows-1252 has no byte for the capital of the micro sign, so the file becomes UTF-8.
    QTest::newRow("micro sign in capitals") << EditItem::Upper << QByteArray("5 \xb5m");
    QTest::newRow("micro sign at a line start") << EditItem::Capitalise << QByteArray("\r\n\xb5m");
    QTest::newRow("sharp s in capitals") << EditItem::Upper
                                         << QByteArray("stra\xdf"
                                                       "e");
    // BreakAfter needs an answer from an input box, so it is refused here.
    QTest::newRow("item 3 asks") << EditItem::BreakAfter << QByteArray("a. b");
}

void TestByteEdit::leftToTheDecodedText()
{
    QFETCH(EditItem, item);
    QFETCH(QByteArray, bytes);
    QByteArray edited = bytes;
    // A refusal must also leave the buffer exactly as it came in.
    QVERIFY(!editBytes(item, edited));
    QCOMPARE(edited, bytes);
}

void TestByteEdit::replaceSameBytesAsTheDecodedText()
{
    QFETCH(QByteArray, bytes);
    // Shorter, as long and longer replacements; letters of one and of several bytes; hits that
    // overlap ("aa" in "aaa"), hits next to each other, and none.
    const QList<std::pair<QString, QString>> pairs{
        {"a", "E"},  {"aa", "x"}, {"E", "Eè"},   {"à", "a"},  {"a", "à"},
        {" ", ""},   {"  ", " "}, {".", "...."}, {"—", "--"}, {"»", "«»"},
        {"«", "<<"}, {"ß", "ss"}, {"zzz", "y"},  {"ÿ", "Ÿ"},  {"€", "EUR"},
    };
    for (const auto &[what, with] : pairs) {
        QByteArray edited(bytes.constData(), bytes.size());
        // Starts at -1, so the check against expectedCount proves replaceBytes set it.
        qsizetype count = -1;
        if (!replaceBytes(edited, what, with, count)) {
            QCOMPARE(edited, bytes);
            continue;
        }
        host::DecodedText decoded = host::decodeText(bytes);
        qsizetype expectedCount = 0;
        // Unlike decodedPath, no trailing space is added; the counts from both routes must match
        // as well as the bytes.
        const QString replaced =
            replaceAllInText(std::move(decoded.text), what, with, true, expectedCount);
        QCOMPARE(edited, host::encodeText(replaced, decoded.form));
        QCOMPARE(count, expectedCount);
    }
}

void TestByteEdit::replaceLeftToTheDecodedText_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QByteArray>("bytes");
    // Refused cases: a line end in what or in with, a character beyond the BMP, a character with
    // no Windows-1252 byte on either side, a sidecar line, and mixed line ends.
    QTest::newRow("line end looked for") << "a\r\n"
                                         << "b" << QByteArray("a\r\nb");
    QTest::newRow("line end put in") << "a"
                                     << "\n"
                                     << QByteArray("a\r\nb");
    QTest::newRow("beyond the BMP") << "😀"
                                    << "x" << QByteArray("\xf0\x9f\x98\x80 \xc3\xa8");
    QTest::newRow("no Windows-1252 byte for with") << "a"
                                                   << "Ω" << QByteArray("cas\xe0");
    QTest::newRow("no Windows-1252 byte for what") << "Ω"
                                                   << "a" << QByteArray("cas\xe0");
    QTest::newRow("sidecar") << "a"
                             << "b" << QByteArray("a\r\n* INDICE * \r\nuno\r\n");
    QTest::newRow("lone LF") << "a"
                             << "b" << QByteArray("a\r\nb\nc");
}

void TestByteEdit::replaceLeftToTheDecodedText()
{
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(QByteArray, bytes);
    QByteArray edited = bytes;
    // count is not checked here; only the refusal and the untouched bytes are.
    qsizetype count = 0;
    QVERIFY(!replaceBytes(edited, what, with, count));
    QCOMPARE(edited, bytes);
}

// Runs without a GUI application, since only byte and string functions are used.
QTEST_GUILESS_MAIN(TestByteEdit)
#include "tst_byteedit.moc"
