/*
 * Runs the paginor-batch edit command as a child process on small files written into a temporary
 * directory. Each test checks the command's exit status, standard output, error stream and any
 * output file. Each test writes its input through write(), then calls batch(), which puts "edit"
 * before the arguments. One case compares against the in-process transformWorkText on the same
 * text. kNamedItems ties each numeric item to the name and caption that both the name lookup and
 * the help listing must show. Status 0 means done, 3 a message from the item, 2 bad arguments and
 * 1 an unreadable file.
 */
#include "editing/edititems.h"
#include "host/textcodec.h"
#include "testfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// paginor-batch edit, as a script uses it.
class TestBatchEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void itemsOnPlainText_data();
    void itemsOnPlainText();
    void keepsTheFilesForm();
    void sameResultAsTheEditor();
    void markupToRtf();
    void richInputGoesThroughTheEditor();
    void messageLeavesEverything();
    void refusals_data();
    void refusals();
    void namesRunTheirItems();
    void helpListsTheItems();

private:
    // Writes the bytes under the temporary directory and returns the full path, so each test hands
    // the program a real file by absolute path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Removed with its contents when the test object is destroyed; initTestCase fails the whole
    // run if it could not be created.
    QTemporaryDir m_dir;
};

namespace {

using Run = ProgramRun;

// The items paginor-batch runs: number, stable name and caption (blanks as shown).
struct NamedItem {
    int number;
    // Matched case-sensitively by the command: the refusals data shows a differently cased name
    // being rejected.
    const char *name;
    // Compared byte for byte with the help line after UTF-8 decoding, so the doubled and trailing
    // blanks in these captions must stay as written.
    const char *caption;
};
// Numbers run from 0 to 13 with no gap, the range the refusal message quotes; namesRunTheirItems
// and helpListsTheItems both expect exactly this many entries.
const NamedItem kNamedItems[] = {
    {0, "unwrap-lines", "Toglie gli EOL"},
    {1, "markup", "Toglie o trasforma i mark <..>"},
    {2, "join-lines", "Toglie gli LF e CR"},
    {3, "break-after", "Mette EOL dopo  ....."},
    {4, "collapse-spaces", "Toglie  spazi eccedenti"},
    {5, "indent", "Aggiunge spazi a capo"},
    {6, "unindent", "Toglie spazi a capo"},
    {7, "double-line-ends", "Raddoppia gli EOL  "},
    {8, "collapse-line-ends", "Toglie EOL multipli"},
    {9, "upper-case", "Tutto Maiuscolo"},
    {10, "lower-case", "Tutto Minuscolo"},
    {11, "capitalise", "Maiuscola a capoverso"},
    {12, "number-verses", "Numera Versi"},
    {13, "dos-accents", "Trasforma accentate"},
};

// Prepends the edit subcommand and allows the child up to 120000 ms to finish; the result carries
// status, out and err.
Run batch(const QStringList &args)
{
    return runProgram(QStringLiteral(PAGINOR_BATCH), QStringList{QStringLiteral("edit")} + args,
                      120000);
}

} // namespace

void TestBatchEdit::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestBatchEdit::itemsOnPlainText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // Item 0: the break after "una" becomes a space, the one after the full stop stays, and the
    // final line end is dropped.
    QTest::newRow("line ends") << QStringList{"0"} << QByteArray("una\r\nriga.\r\nFine\r\n")
                               << QByteArray("una riga.\r\nFine");
    QTest::newRow("all line breaks")
        << QStringList{"2"} << QByteArray("uno\r\ndue\r\n") << QByteArray("unodue");
    // Item 3 with answer ",": a CRLF goes after each comma and the space that followed it is
    // removed, giving three lines.
    QTest::newRow("answer") << QStringList{"3", "--answer", ","} << QByteArray("a, b, c")
                            << QByteArray("a,\r\nb,\r\nc");
    // With answer "i." the break lands before "ok", and the multi-byte character just before it
    // must come through whole, not split.
    QTest::newRow("emoji kept whole")
        << QStringList{"3", "--answer", "i."} << QByteArray("Vedi...\xf0\x9f\x98\x80 ok")
        << QByteArray("Vedi...\xf0\x9f\x98\x80\r\nok");
    // Without --answer item 5 uses its default of five spaces after each line end, so only the
    // second line gets indented.
    QTest::newRow("default answer")
        << QStringList{"5"} << QByteArray("a\r\nb") << QByteArray("a\r\n     b");
    QTest::newRow("spaces") << QStringList{"4"} << QByteArray("a  b   c  ") << QByteArray("a b c");
    QTest::newRow("upper case") << QStringList{"9"} << QByteArray("perch\xc3\xa9")
                                << QByteArray("PERCH\xc3\x89");
    // An empty answer cancels the item: the text, trailing spaces included, comes back unchanged
    // and the status is still 0.
    QTest::newRow("cancelled answer")
        << QStringList{"3", "--answer", ""} << QByteArray("a. b.  ") << QByteArray("a. b.  ");
}

void TestBatchEdit::itemsOnPlainText()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const QString in = write(QStringLiteral("in.txt"), input);
    // The item stays first, any options follow it and the file comes last; without -o the result
    // goes to standard output.
    const Run r = batch(args.mid(0, 1) + args.mid(1) + QStringList{in});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected);
    QVERIFY(r.err.isEmpty());

    const QString out = m_dir.filePath(QStringLiteral("out.txt"));
    // A second run with -o must write the same bytes to the file, so both output paths are checked
    // for every row.
    QCOMPARE(batch(args + QStringList{in, "-o", out}).status, 0);
    QCOMPARE(readAll(out), expected);
}

void TestBatchEdit::keepsTheFilesForm()
{
    // Windows-1252 stays Windows-1252, LF alone stays LF alone.
    const QString in = write(QStringLiteral("dos.txt"), QByteArray("citt\x85\nper\x82\n"));
    // Only the two bytes that differ between input and expected output change; the result stays
    // single-byte and every line still ends with LF alone.
    const Run r = batch({QStringLiteral("13"), in});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("citt\xe0\nper\xe9\n"));
}

void TestBatchEdit::sameResultAsTheEditor()
{
    QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/divina_commedia.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Decoding once yields both the text and its form, so the expected result can be encoded back
    // exactly as the program writes it.
    host::DecodedText book = host::decodeText(f.readAll());
    for (const QString &item : {QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("11")}) {
        const Run r = batch({item, f.fileName()});
        QCOMPARE(r.status, 0);
        EditProgress progress;
        // The editor path gets the text with one space appended and an empty answer; for items 0,
        // 6 and 11 the batch output must equal that result re-encoded in the file's form.
        const WorkTextOutcome expected = transformWorkText(static_cast<EditItem>(item.toInt()),
                                                           book.text + u' ', QString(), progress);
        QCOMPARE(r.out, host::encodeText(expected.text, book.form));
    }
}

void TestBatchEdit::markupToRtf()
{
    const QString in = write(QStringLiteral("tags.txt"), QByteArray("Un <B>bel</B> giorno<P><i>x"));
    // Without --yes, --no or -o, item 1 strips the tags and prints plain text; the <P> leaves
    // nothing between "giorno" and "x".
    const Run plain = batch({QStringLiteral("1"), in});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.out, QByteArray("Un bel giornox"));

    const QString out = m_dir.filePath(QStringLiteral("tags.rtf"));
    // With --yes and an .rtf output the file is RTF carrying a bold control word where the <B>
    // span was.
    QCOMPARE(
        batch({QStringLiteral("1"), QStringLiteral("--yes"), in, QStringLiteral("-o"), out}).status,
        0);
    const QByteArray rtf = readAll(out);
    QVERIFY(rtf.startsWith("{\\rtf"));
    QVERIFY(rtf.contains("\\b"));
    // With --no the same output is still written, but neither form of the bold control word may
    // appear in it.
    QCOMPARE(
        batch({QStringLiteral("1"), QStringLiteral("--no"), in, QStringLiteral("-o"), out}).status,
        0);
    QVERIFY(!readAll(out).contains("\\b "));
    QVERIFY(!readAll(out).contains("\\b\\"));
}

void TestBatchEdit::richInputGoesThroughTheEditor()
{
    const QString in =
        write(QStringLiteral("doc.rtf"), QByteArray("{\\rtf1\\ansi {\\b uno}  due\\par tre}"));
    // RTF input is read as rich text: item 4 collapses the double space and the paragraph mark
    // comes out as CRLF in the plain output.
    const Run r = batch({QStringLiteral("4"), in});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("uno due\r\ntre"));
}

void TestBatchEdit::messageLeavesEverything()
{
    const QString in = write(QStringLiteral("verses.txt"), QByteArray("a\r\nb\r\nc\r\n"));
    const QString out = m_dir.filePath(QStringLiteral("verses-out.txt"));
    // Item 12 with answer 2 on lines that start with no spaces stops with a message: status 3, the
    // text on the error stream, no output file, and the input left byte for byte as written.
    const Run r = batch({QStringLiteral("12"), QStringLiteral("--answer"), QStringLiteral("2"), in,
                         QStringLiteral("-o"), out});
    QCOMPARE(r.status, 3);
    QCOMPARE(QString::fromUtf8(r.err).trimmed(),
             QStringLiteral("Bisogna prima inserire un congruo numero di spazi ad inizio verso"));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(readAll(in), QByteArray("a\r\nb\r\nc\r\n"));
}

void TestBatchEdit::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("line");
    // Every argument error ends with this usage text after its one message line.
    const QByteArray usage = "\nUso: paginor-batch edit VOCE [--answer TESTO] [--yes|--no] [-o "
                             "USCITA] [--] FILE\n";
    QTest::newRow("item too high") << QStringList{"14", "in.txt"} << 2
                                   << "Voce del menu Edit inesistente: 14 (da 0 a 13)" + usage;
    // The leading dash makes -1 parse as an option, so it is refused as unknown rather than as an
    // item out of range.
    QTest::newRow("item negative")
        << QStringList{"-1", "in.txt"} << 2 << "Opzione sconosciuta: -1" + usage;
    QTest::newRow("item not a number") << QStringList{"due", "in.txt"} << 2
                                       << "Voce del menu Edit inesistente: due (da 0 a 13)" + usage;
    QTest::newRow("unknown name") << QStringList{"join", "in.txt"} << 2
                                  << "Voce del menu Edit inesistente: join (da 0 a 13)" + usage;
    QTest::newRow("name in another case")
        << QStringList{"Join-Lines", "in.txt"} << 2
        << "Voce del menu Edit inesistente: Join-Lines (da 0 a 13)" + usage;
    QTest::newRow("item the command does not run")
        << QStringList{"15", "in.txt"} << 2
        << "Voce del menu Edit inesistente: 15 (da 0 a 13)" + usage;
    QTest::newRow("no file") << QStringList{"4"} << 2 << "Servono la VOCE e il FILE" + usage;
    // Status 1 rows hold only the message prefix; refusals appends the path and a newline before
    // comparing.
    QTest::newRow("missing file") << QStringList{"4", "nessuno.txt"} << 1
                                  << QByteArray("Impossibile leggere il file ");
}

void TestBatchEdit::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, line);
    // Each row recreates in.txt so the arguments naming it point at a readable file.
    write(QStringLiteral("in.txt"), "x");
    // Every .txt argument is rewritten into the temporary directory, so nessuno.txt names a file
    // that is never written there.
    for (QString &a : args) {
        if (a.endsWith(QLatin1String(".txt")))
            a = m_dir.filePath(a);
    }
    const Run r = batch(args);
    QCOMPARE(r.status, status);
    // A file that cannot be read is one line; bad arguments are a line and the usage.
    if (status == 1) {
        // The path expected is the rewritten absolute one, encoded with the platform's file-name
        // encoding.
        QCOMPARE(r.err, line + QFile::encodeName(args.last()) + '\n');
    } else {
        QCOMPARE(r.err, line);
    }
    // No refusal may print anything to standard output.
    QVERIFY(r.out.isEmpty());
}

void TestBatchEdit::namesRunTheirItems()
{
    // A text every item changes in its own way: the outputs of two items never agree, so a name
    // that runs another item than its number shows.
    const QString in = write(QStringLiteral("named.txt"),
                             QByteArray("  uno.  due <b>tre</b>\r\n\r\n\r\nquattro, Cinque\x85\r\n"
                                        "sei\n  sette\r\notto\r\nnove\r\ndieci\r\n"));
    // Keyed on output plus error text, so items that stop with status 3 count as distinct only if
    // their messages differ.
    QSet<QByteArray> outputs;
    for (const NamedItem &item : kNamedItems) {
        const Run byNumber = batch({QString::number(item.number), in});
        const Run byName = batch({QString::fromLatin1(item.name), in});
        QVERIFY2(byNumber.status == 0 || byNumber.status == 3, item.name);
        QCOMPARE(byName.status, byNumber.status);
        QCOMPARE(byName.out, byNumber.out);
        QCOMPARE(byName.err, byNumber.err);
        outputs.insert(byNumber.out + byNumber.err);
    }
    // Fourteen distinct results mean no two items produced the same thing, which a name bound to
    // the wrong item would break.
    QCOMPARE(outputs.size(), qsizetype(std::size(kNamedItems)));
}

void TestBatchEdit::helpListsTheItems()
{
    const Run r = batch({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    // Split on LF alone, so a help line ending in CR would not match the expected line.
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n');
    for (const NamedItem &item : kNamedItems) {
        // Number right-aligned in two columns, name left-aligned and padded to 19, caption quoted:
        // item 3 gives "   3  break-after", nine blanks, then the quoted caption.
        const QString line = QStringLiteral("  %1  %2 \"%3\"")
                                 .arg(item.number, 2)
                                 .arg(QString::fromLatin1(item.name), -19)
                                 .arg(QString::fromUtf8(item.caption));
        QVERIFY2(lines.contains(line), qPrintable(line));
    }
    // Only those: the items the menu runs by a click, and the separator, have no name.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ +\\d+  \\S+ +\".*\"$"))).size(),
             qsizetype(std::size(kNamedItems)));
}

QTEST_GUILESS_MAIN(TestBatchEdit)
#include "tst_batchedit.moc"
