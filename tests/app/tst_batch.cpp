#include "host/textcodec.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = ProgramRun;

Run batch(const QStringList &args)
{
    return runProgram(QStringLiteral(PAGINOR_BATCH), args, 60000);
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
    QTest::newRow("missing input") << "/nonexistent/a.txt" << "b.txt";
    QTest::newRow("input is a folder") << "/tmp" << "b.txt";
    QTest::newRow("unwritable output") << PAGINOR_CORPUS "/texts/promessi_sposi.txt" << "/nonexistent/b.rtf";
}

void TestBatch::reportsFilesItCannotUse()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QTemporaryDir dir;
    const Run r = batch({QStringLiteral("convert"), in, dir.filePath(out)});
    QVERIFY(r.status != 0);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.startsWith("Impossibile"));
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
