/*
 * Checks the paginor-batch replace command. unescapeReplaceText is tested directly; otherwise the
 * program runs through runProgram on files written in a temporary folder, and the result is read
 * from its standard output or from an -o file, with the count message on standard error.
 * sameTextAsTheEditor holds the program to the editor path for each corpus text: open with
 * openDocumentInto, replace with replaceAllRanges and ReplaceRanges, and turn into bytes with
 * documentBytes. Refused runs must leave standard output empty and give their error in a fixed
 * layout.
 */
#include "batch/batchdocument.h"
#include "batch/batchreplace.h"
#include "documents/opensave.h"
#include "editing/findreplace.h"
#include "host/richtextbox.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// paginor-batch replace, as a script uses it, against the editor's own "Cambia tutti".
class TestBatchReplace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unescaping_data();
    void unescaping();
    void replacesPlainText_data();
    void replacesPlainText();
    void sameTextAsTheEditor();
    void richDocumentKeepsItsFormatting();
    void refusals_data();
    void refusals();

private:
    // Writes through writeFile into the temporary folder and returns the full path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

namespace {

// Puts "replace" ahead of the arguments and allows the run at most 120000 ms.
ProgramRun batch(const QStringList &args)
{
    return runProgram(QStringLiteral(PAGINOR_BATCH), QStringList{QStringLiteral("replace")} + args,
                      120000);
}

} // namespace

void TestBatchReplace::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestBatchReplace::unescaping_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("meant");
    QTest::newRow("line end") << "\\r\\n"
                              << "\r\n";
    QTest::newRow("form feed and backslash") << "a\\f\\\\b"
                                             << "a\f\\b";
    QTest::newRow("other backslashes stay") << "c:\\temp\\x"
                                            << "c:\\temp\\x";
    QTest::newRow("backslash at the end") << "a\\"
                                          << "a\\";
    // Read left to right, the escaped backslash is taken first, so the n after it stays a plain
    // letter.
    QTest::newRow("escaped backslash before n") << "\\\\n"
                                                << "\\n";
}

void TestBatchReplace::unescaping()
{
    QFETCH(QString, given);
    QFETCH(QString, meant);
    QCOMPARE(unescapeReplaceText(given), meant);
}

// The message is matched against the end of the trimmed standard error. "aXaaa" gives 4: the a at
// position 0 counts, and so does each of the three after X.
void TestBatchReplace::replacesPlainText_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("every occurrence, from the first character")
        << QStringList{"--find", "a", "--with", "b"} << QByteArray("aXaaa") << QByteArray("bXbbb")
        << QByteArray("Cambiato a con b  4 volte");
    QTest::newRow("case ignored") << QStringList{"--find", "ALFA", "--with", "x"}
                                  << QByteArray("Alfa alfa") << QByteArray("x x")
                                  << QByteArray("Cambiato ALFA con x  2 volte");
    QTest::newRow("case matched") << QStringList{"--find", "alfa", "--with", "x", "--match-case"}
                                  << QByteArray("Alfa alfa") << QByteArray("Alfa x")
                                  << QByteArray("Cambiato alfa con x  1 volte");
    // The escaped \r\n matches each of the two line ends in "uno\r\ndue\r\ntre", giving "uno due
    // tre".
    QTest::newRow("lines joined") << QStringList{"--find", "\\r\\n", "--with", " "}
                                  << QByteArray("uno\r\ndue\r\ntre") << QByteArray("uno due tre")
                                  << QByteArray("2 volte");
    // "\\n" becomes a lone LF, and a file that uses only LF comes out with only LF.
    QTest::newRow("lines broken, LF-only file stays LF-only")
        << QStringList{"--find", ";", "--with", "\\n"} << QByteArray("a;b\nc")
        << QByteArray("a\nb\nc") << QByteArray("1 volte");
    QTest::newRow("longer replacement")
        << QStringList{"--find", "o", "--with", "OOO"} << QByteArray("no, no")
        << QByteArray("nOOO, nOOO") << QByteArray("2 volte");
    // Find and with are UTF-8 in the argument list, while the file holds Windows-1252 single
    // bytes. The output keeps the file's encoding, with only the word replaced.
    QTest::newRow("Windows-1252 kept")
        << QStringList{"--find", "perch\xc3\xa9", "--with", "poich\xc3\xa9"}
        << QByteArray("s\xec, perch\xe9") << QByteArray("s\xec, poich\xe9")
        << QByteArray("1 volte");
    // No hit still exits with 0, prints the text unchanged and reports 0.
    QTest::newRow("nothing found") << QStringList{"--find", "z", "--with", "y"} << QByteArray("abc")
                                   << QByteArray("abc") << QByteArray("0 volte");
}

void TestBatchReplace::replacesPlainText()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, message);
    const QString in = write(QStringLiteral("in.txt"), input);
    const ProgramRun r = batch(options + QStringList{in});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected);
    QVERIFY2(r.err.trimmed().endsWith(message), r.err.constData());
}

// The batch command gives what "Cambia tutti" makes in the editor, saved as "Salva" does.
void TestBatchReplace::sameTextAsTheEditor()
{
    const QDir texts(QStringLiteral(PAGINOR_CORPUS "/texts"));
    const QStringList names = texts.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // Fails on an empty corpus so the loop below cannot pass by doing nothing.
    QVERIFY(!names.isEmpty());
    // Each search is find, with and an optional "--match-case", which becomes the match-case
    // argument through s.size() > 2. These hold real CR LF characters, not escapes; they contain
    // no backslash, so unescaping leaves them as they are.
    const QStringList searches[] = {
        {"e", "E", "--match-case"}, {"che", "CHE"}, {"\r\n", " "}, {".", ".\r\n"}, {"à", "a'"}};
    for (const QString &name : names) {
        const QString path = texts.filePath(name);
        for (const QStringList &s : searches) {
            // A fresh box and state for each search, so one search's replacements never reach the
            // next.
            RichTextBox box;
            AppState state;
            QVERIFY(openDocumentInto(box, state, path).read);
            box.ReplaceRanges(replaceAllRanges(box.Text(), s[0], s.size() > 2), s[1], false);
            host::TextFileForm form;
            // The bytes the editor would save after "Cambia tutti", used as the program's expected
            // output.
            const QByteArray expected = documentBytes(box, false, savedSidecar(state), form);

            QStringList args{QStringLiteral("--find"), s[0], QStringLiteral("--with"), s[1]};
            args += s.mid(2);
            // "--" ends the options, so the path is taken as the file whatever it starts with.
            const ProgramRun r = batch(args + QStringList{QStringLiteral("--"), path});
            QCOMPARE(r.status, 0);
            QVERIFY2(r.out == expected, qPrintable(name + QStringLiteral(": ") + s[0]));
        }
    }
}

// In the RTF, the first "uno" is bold and the second is not, and \par becomes CR LF in Text().
// Position 9 is the length of "UNO due\r\n", so the second check looks at the second UNO: bold
// must survive the replacement and not spread.
void TestBatchReplace::richDocumentKeepsItsFormatting()
{
    const QString in =
        write(QStringLiteral("doc.rtf"), QByteArray("{\\rtf1\\ansi {\\b uno} due\\par uno tre}"));
    // With -o the result goes to this file, read back and decoded as Latin-1.
    const QString out = m_dir.filePath(QStringLiteral("out.rtf"));
    const ProgramRun r =
        batch({QStringLiteral("--find"), QStringLiteral("uno"), QStringLiteral("--with"),
               QStringLiteral("UNO"), in, QStringLiteral("-o"), out});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.contains("2 volte"));
    RichTextBox box;
    box.SetTextRTF(QString::fromLatin1(readAll(out)));
    QCOMPARE(box.Text(), QStringLiteral("UNO due\r\nUNO tre"));
    box.SetSelStart(0);
    box.SetSelLength(3);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    box.SetSelStart(9);
    box.SetSelLength(3);
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
}

// "IN" stands for a real file that refusals writes, so each row trips only the fault it names;
// "two files" passes that same file twice and still counts 2.
void TestBatchReplace::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("no find") << QStringList{"--with", "x", "IN"} << 2
                             << QByteArray("Servono --find e --with\nUso:");
    QTest::newRow("no with") << QStringList{"--find", "x", "IN"} << 2
                             << QByteArray("Servono --find e --with\nUso:");
    QTest::newRow("empty find") << QStringList{"--find", "", "--with", "x", "IN"} << 2
                                << QByteArray("Il testo da cercare (--find) è vuoto\nUso:");
    QTest::newRow("two files") << QStringList{"--find", "a", "--with", "b", "IN", "IN"} << 2
                               << QByteArray("Un FILE solo, non 2\nUso:");
    QTest::newRow("missing file") << QStringList{"--find", "a", "--with", "b", "nessuno.txt"} << 1
                                  << QByteArray("Impossibile leggere il file nessuno.txt\n");
}

void TestBatchReplace::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    const QString in = write(QStringLiteral("in.txt"), "abc");
    // Swaps every "IN" for the path; the comparison is case-sensitive, so "nessuno.txt" is left
    // alone.
    args.replaceInStrings(QStringLiteral("IN"), in);
    const ProgramRun r = batch(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.startsWith(error), r.err.constData());
    // Bad arguments: the line, then the usage; a file that cannot be read: the line alone.
    if (status == 2)
        QVERIFY(r.err.contains("\nUso: paginor-batch replace --find TESTO --with TESTO"));
    else
        QCOMPARE(r.err, error);
    // No refusal writes anything to standard output.
    QVERIFY(r.out.isEmpty());
}

QTEST_MAIN(TestBatchReplace)
#include "tst_batchreplace.moc"
