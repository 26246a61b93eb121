#include "host/textcodec.h"
#include "smallfilesystem.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using Run = ProgramRun;

Run batch(const QStringList &args, int timeoutMs = 60000)
{
    return runProgram(QStringLiteral(PAGINOR_BATCH), args, timeoutMs);
}

const QString kPromessi = QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt");

// A short text of a few pages, with the sidecar "Salva" writes after "Sì": page ends, book
// values and an index.
QByteArray textWithSidecar(QByteArray &textAlone)
{
    textAlone.clear();
    for (int line = 1; line <= 60; ++line)
        textAlone += "Riga numero " + QByteArray::number(line) + " del capitolo primo.\r\n";
    return textAlone.left(textAlone.size() - 2) +
           "\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 1000 2000 0 \r\n* INDICE * \r\nInizio Pag 1\r\n"
           "Fine Pag 2\r\n\r\n";
}

QJsonObject json(const QByteArray &out)
{
    return QJsonDocument::fromJson(out).object();
}

bool isFifo(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// paginor-batch as a script uses it.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void helpAndUnknownCommands();
    void convertsTextToRtfAndBack();
    void convertsRtfToText();
    void reportsFilesItCannotUse_data();
    void reportsFilesItCannotUse();
    void anyNameIsAFileName();
    void dashIsStandardOutputAndOtherStreamsAreRefused();
    void fifoIsNeverOpened_data();
    void fifoIsNeverOpened();
    void sidecarTravelsThroughTheCommands();
    void utf16ConvertsByteForByte();
    void fullDiskKeepsTheOldOutput();
};

void TestBatch::helpAndUnknownCommands()
{
    const Run help = batch({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains("convert IN OUT"));
    const Run unknown = batch({QStringLiteral("sfoglia")});
    QVERIFY(unknown.status != 0);
    QCOMPARE(unknown.err.count('\n'), 1);
}

void TestBatch::convertsTextToRtfAndBack()
{
    QTemporaryDir dir;
    const QString source = QStringLiteral(PAGINOR_CORPUS "/texts/divina_commedia_1997_cp1252.txt");
    const QString rtf = dir.filePath(QStringLiteral("dc.RTF"));
    const QString back = dir.filePath(QStringLiteral("dc.txt"));
    QCOMPARE(batch({QStringLiteral("convert"), source, rtf}).status, 0);
    QVERIFY(readAll(rtf).startsWith("{\\rtf1"));
    QCOMPARE(batch({QStringLiteral("convert"), rtf, back}).status, 0);
    // Nothing lost: the same text, now UTF-8 with CR LF.
    QCOMPARE(host::decodeText(readAll(back)).text, host::decodeText(readAll(source)).text);
    // Text to text is an unchanged save: the same bytes.
    QCOMPARE(batch({QStringLiteral("convert"), source, back}).status, 0);
    QCOMPARE(readAll(back), readAll(source));
}

void TestBatch::convertsRtfToText()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const Run r = batch({QStringLiteral("convert"),
                         QStringLiteral(PAGINOR_CORPUS "/rtf/rtfjs_pile-of-poo_source.rtf"), out});
    QCOMPARE(r.status, 0);
    QVERIFY(QString::fromUtf8(readAll(out)).contains(QString::fromUtf8("\U0001F4A9")));
}

void TestBatch::reportsFilesItCannotUse_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing input") << "/nonexistent/a.txt"
                                   << "b.txt"
                                   << "Impossibile leggere";
    QTest::newRow("input is a folder") << "/tmp"
                                       << "b.txt"
                                       << "Impossibile leggere";
    QTest::newRow("unwritable output") << kPromessi << "/nonexistent/b.rtf"
                                       << "Impossibile scrivere il file";
    QTest::newRow("output is a folder") << kPromessi << "."
                                        << "Impossibile scrivere su";
    QTest::newRow("output is a device") << kPromessi << "/dev/null"
                                        << "Impossibile scrivere su";
    QTest::newRow("output is a stream's name") << kPromessi << "/dev/stdout"
                                               << "Impossibile scrivere su";
}

void TestBatch::reportsFilesItCannotUse()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run r = batch({QStringLiteral("convert"), in, QDir(dir.path()).filePath(out)});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith(message.toUtf8()), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

void TestBatch::anyNameIsAFileName()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray text = "Titolo\r\nriga\r\n";
    for (const char *name : {"-platform", "-style", "--help", "-o", "--"})
        writeFile(QString::fromLatin1(name), text);
    // Qt's own options are not read from the arguments: these are files like any other.
    QCOMPARE(
        batch({QStringLiteral("convert"), QStringLiteral("-platform"), QStringLiteral("-style")})
            .status,
        0);
    QCOMPARE(readAll(QStringLiteral("-style")), text);
    // After "--" every argument is a file name, for every command.
    QCOMPARE(batch({QStringLiteral("convert"), QStringLiteral("--"), QStringLiteral("--help"),
                    QStringLiteral("copia.txt")})
                 .status,
             0);
    QCOMPARE(readAll(QStringLiteral("copia.txt")), text);
    const Run edited = batch(
        {QStringLiteral("edit"), QStringLiteral("2"), QStringLiteral("--"), QStringLiteral("-o")});
    QCOMPARE(edited.status, 0);
    QCOMPARE(edited.out, QByteArray("Titoloriga"));
    QCOMPARE(batch({QStringLiteral("edit"), QStringLiteral("2"), QStringLiteral("-o"),
                    QStringLiteral("tolto.txt"), QStringLiteral("--"), QStringLiteral("--")})
                 .status,
             0);
    QCOMPARE(readAll(QStringLiteral("tolto.txt")), QByteArray("Titoloriga"));
    const QStringList onePerPage = {QStringLiteral("paginate"), QStringLiteral("--lines"),
                                    QStringLiteral("1")};
    const Run pages =
        batch(onePerPage + QStringList{QStringLiteral("--"), QStringLiteral("--help")});
    QCOMPARE(pages.status, 0);
    QCOMPARE(json(pages.out).value(QStringLiteral("pageEnd")),
             json(batch(onePerPage + QStringList{QStringLiteral("copia.txt")}).out)
                 .value(QStringLiteral("pageEnd")));
    QCOMPARE(
        batch({QStringLiteral("sidecar"), QStringLiteral("--"), QStringLiteral("-style")}).status,
        0);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestBatch::dashIsStandardOutputAndOtherStreamsAreRefused()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    const auto convertInto = [&](const QString &output) {
        QProcess p;
        p.setStandardOutputFile(log, QIODevice::Append);
        p.start(QStringLiteral(PAGINOR_BATCH), {QStringLiteral("convert"), kPromessi, output});
        p.waitForFinished(60000);
        return p.exitCode();
    };
    writeFile(log, "inizio\n");
    // A rename over the file behind /dev/stdout would wipe what the log held.
    QCOMPARE(convertInto(QStringLiteral("/dev/stdout")), 1);
    QCOMPARE(readAll(log), QByteArray("inizio\n"));
    QCOMPARE(convertInto(QStringLiteral("-")), 0);
    QCOMPARE(readAll(log), "inizio\n" + readAll(kPromessi));

    const QString fifo = dir.filePath(QStringLiteral("coda"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const Run r = batch({QStringLiteral("convert"), kPromessi, fifo}, 10000);
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.startsWith("Impossibile scrivere su"));
    QVERIFY(isFifo(fifo));
    struct stat st;
    QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
}

void TestBatch::fifoIsNeverOpened_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("convert") << QStringList{QStringLiteral("convert"), QStringLiteral("FIFO"),
                                            QStringLiteral("out.txt")};
    QTest::newRow("edit") << QStringList{QStringLiteral("edit"), QStringLiteral("2"),
                                         QStringLiteral("FIFO")};
    QTest::newRow("paginate") << QStringList{QStringLiteral("paginate"), QStringLiteral("FIFO")};
    QTest::newRow("sidecar") << QStringList{QStringLiteral("sidecar"), QStringLiteral("FIFO")};
}

void TestBatch::fifoIsNeverOpened()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("coda.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    args.replaceInStrings(QStringLiteral("FIFO"), fifo);
    args.replaceInStrings(QStringLiteral("out.txt"), dir.filePath(QStringLiteral("out.txt")));
    // Opened for reading, a FIFO without a writer would keep the command waiting for ever.
    const Run r = batch(args, 10000);
    QVERIFY(r.status == 1 || r.status == 2);
    QVERIFY(r.err.startsWith("Impossibile leggere il file"));
}

void TestBatch::sidecarTravelsThroughTheCommands()
{
    QTemporaryDir dir;
    QByteArray alone;
    const QByteArray withSidecar = textWithSidecar(alone);
    const QString doc = dir.filePath(QStringLiteral("libro.txt"));
    const QString plain = dir.filePath(QStringLiteral("solo.txt"));
    writeFile(doc, withSidecar);
    writeFile(plain, alone);
    const QJsonObject book = json(batch({QStringLiteral("sidecar"), doc}).out);
    QCOMPARE(book.value(QStringLiteral("pageCount")).toInt(), 2);

    // The sidecar is not text: the book's pages are those of the text alone.
    const QStringList layout = {QStringLiteral("paginate"), QStringLiteral("--lines"),
                                QStringLiteral("25"),       QStringLiteral("--size"),
                                QStringLiteral("9"),        QStringLiteral("--bold")};
    const QJsonObject pagesOfDoc = json(batch(layout + QStringList{doc}).out);
    QCOMPARE(pagesOfDoc.value(QStringLiteral("pageEnd")),
             json(batch(layout + QStringList{plain}).out).value(QStringLiteral("pageEnd")));

    // Converted and edited documents keep the book state, as "Salva" with "Sì" does.
    const QString copy = dir.filePath(QStringLiteral("copia.txt"));
    const QString rtf = dir.filePath(QStringLiteral("libro.rtf"));
    const QString joined = dir.filePath(QStringLiteral("unito.txt"));
    QCOMPARE(batch({QStringLiteral("convert"), doc, copy}).status, 0);
    QCOMPARE(readAll(copy), withSidecar);
    QCOMPARE(batch({QStringLiteral("convert"), doc, rtf}).status, 0);
    QCOMPARE(readAll(rtf).count("RIFERIMENTI PAGINE"), 1);
    QCOMPARE(batch({QStringLiteral("edit"), QStringLiteral("2"), doc, QStringLiteral("-o"), joined})
                 .status,
             0);
    // "Pag" and "PAGINE" stand in the sidecar: replacing must not reach it.
    const QString replaced = dir.filePath(QStringLiteral("cambiato.txt"));
    QCOMPARE(
        batch({QStringLiteral("replace"), QStringLiteral("--find"), QStringLiteral("pag"),
               QStringLiteral("--with"), QStringLiteral("x"), doc, QStringLiteral("-o"), replaced})
            .status,
        0);
    QCOMPARE(readAll(replaced), withSidecar);
    for (const QString &result : {rtf, joined, replaced}) {
        const QJsonObject back = json(batch({QStringLiteral("sidecar"), result}).out);
        for (const char *key : {"pageEnd", "index", "linesPerPage", "bookFontSize", "bookFontBold"})
            QCOMPARE(back.value(QLatin1String(key)), book.value(QLatin1String(key)));
    }
    const QByteArray edited = readAll(joined);
    QVERIFY(edited.startsWith("Riga numero 1 del capitolo primo.Riga numero 2"));
    QVERIFY(!edited.left(edited.indexOf("\r\n* RIFERIMENTI")).contains('\n'));
}

void TestBatch::utf16ConvertsByteForByte()
{
    QTemporaryDir dir;
    const QString text = QString::fromUtf8(
        readAll(QStringLiteral(PAGINOR_CORPUS "/texts/divina_commedia.txt")).mid(3));
    for (const bool bigEndian : {false, true}) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        const QString in = dir.filePath(QStringLiteral("unicode.txt"));
        const QString out = dir.filePath(QStringLiteral("copia.txt"));
        writeFile(in, bytes);
        QCOMPARE(batch({QStringLiteral("convert"), in, out}).status, 0);
        QCOMPARE(readAll(out), bytes);
        const QJsonObject info = json(batch({QStringLiteral("sidecar"), in}).out);
        QCOMPARE(info.value(QStringLiteral("encoding")).toString(),
                 bigEndian ? QStringLiteral("utf-16be") : QStringLiteral("utf-16le"));
    }
}

void TestBatch::fullDiskKeepsTheOldOutput()
{
    SmallFilesystem fs;
    if (!fs.mounted())
        QSKIP(qPrintable(fs.why()));
    const QString out = fs.filePath(QStringLiteral("breve.txt"));
    writeFile(out, "vecchio\r\n");
    const QString in = fs.filePath(QStringLiteral("nuovo.txt"));
    writeFile(in, "nuovo testo\r\n");
    fs.fill();
    const Run r = batch({QStringLiteral("convert"), in, out});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.startsWith("Impossibile scrivere il file"));
    QCOMPARE(readAll(out), QByteArray("vecchio\r\n"));
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
