/*
 * Runs the paginor-batch program's paginate command as a separate process and checks three things:
 * the JSON object it prints on standard output, its exit status and its standard error. Each case
 * writes its text into a temporary folder. paginate() then starts the program with XDG_CONFIG_HOME
 * pointed at a config folder inside that folder, so the only settings under that home are the ones
 * settingsGiveTheDefaults writes and later removes. The texts come from numberedLines, whose lines
 * are all 36 bytes long, so each expected page end can be worked out by counting lines.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One finished run: the exit code, standard output parsed as a JSON object (empty when the output
// is not a JSON object), raw standard error, and the raw output kept so two runs can be compared
// byte for byte.
struct Run {
    int status = -1;
    QJsonObject json;
    QByteArray err;
    QByteArray out;
};

// Starts PAGINOR_BATCH with "paginate" ahead of the given arguments and waits at most 120000 ms.
// The environment is inherited whole except XDG_CONFIG_HOME. Standard output is read once and used
// both for parsing and as raw bytes.
Run paginate(const QStringList &args, const QString &configHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PAGINOR_BATCH), QStringList{QStringLiteral("paginate")} + args);
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    return {p.exitCode(), QJsonDocument::fromJson(out).object(), p.readAllStandardError(), out};
}

QByteArray numberedLines(int n)
{
    QByteArray text;
    for (int i = 1; i <= n; ++i)
        text += QByteArray("Riga ") + QByteArray::number(i).rightJustified(2, '0') + ' ' +
                QByteArray(34 - 8, 'x') + "\r\n";
    return text;
}

// Reads a JSON array as ints; a value that is not an array gives an empty list, and an element
// that is not a number becomes 0.
QList<int> ints(const QJsonValue &v)
{
    QList<int> out;
    for (const QJsonValue &x : v.toArray())
        out << x.toInt();
    return out;
}

} // namespace

// paginor-batch paginate as a script uses it.
class TestBatchPaginate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void workedExamples_data();
    void workedExamples();
    void pagesAsTheBookShowsThem();
    void sameBytesEveryRunUnlessTimed();
    void settingsGiveTheDefaults();
    void refusesBadUse_data();
    void refusesBadUse();

private:
    // If the file cannot be opened nothing is written, but the path is still returned.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // Holds both the test texts and the config folder, and is removed with the test object.
    QTemporaryDir m_dir;
    // Only a path until settingsGiveTheDefaults creates the folder under it.
    QString m_config;
};

void TestBatchPaginate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_config = m_dir.filePath(QStringLiteral("config"));
}

void TestBatchPaginate::workedExamples_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("ends");
    QByteArray withFormFeed = numberedLines(15);
    withFormFeed.insert(6 * 36, '\f');
    QTest::newRow("15 lines") << numberedLines(15) << QList<int>{70, 178, 286, 394, 502, 540};
    QTest::newRow("form feed at line 7") << withFormFeed << QList<int>{70, 216, 323, 431, 541};
}

void TestBatchPaginate::workedExamples()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, ends);
    const QString path = write(QStringLiteral("example.txt"), text);
    // Same --lines and --width as pagesAsTheBookShowsThem, so these ends are the cuts whose texts
    // that test checks.
    const Run r = paginate({QStringLiteral("--lines"), QStringLiteral("3"),
                            QStringLiteral("--width"), QStringLiteral("40000"), path},
                           m_config);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.json.value(QStringLiteral("pageCount")).toInt(), ends.size());
    QCOMPARE(ints(r.json.value(QStringLiteral("pageEnd"))), ends);
    // Without --pages and --time the object carries no page texts and no timing.
    QVERIFY(!r.json.contains(QStringLiteral("pages")));
    QVERIFY(!r.json.contains(QStringLiteral("seconds")));
}

void TestBatchPaginate::pagesAsTheBookShowsThem()
{
    const QByteArray text = numberedLines(15);
    const QString path = write(QStringLiteral("pages.txt"), text);
    const Run r =
        paginate({QStringLiteral("--pages"), QStringLiteral("--lines"), QStringLiteral("3"),
                  QStringLiteral("--width"), QStringLiteral("40000"), path},
                 m_config);
    QCOMPARE(r.status, 0);
    const QJsonArray pages = r.json.value(QStringLiteral("pages")).toArray();
    QCOMPARE(pages.size(), 6);
    // Lines 1 and 2; then 3 to 5, without the line end at either edge.
    QCOMPARE(pages[0].toString().toLatin1(), text.left(70));
    QCOMPARE(pages[1].toString().toLatin1(), text.mid(72, 106));
    QCOMPARE(pages[5].toString().toLatin1(), text.mid(504, 34));
}

// Compares raw standard output rather than parsed JSON, so key order and number formatting must
// also repeat exactly between runs.
void TestBatchPaginate::sameBytesEveryRunUnlessTimed()
{
    const QString path = write(QStringLiteral("twice.txt"), numberedLines(40));
    const QStringList args = {QStringLiteral("--pages"), QStringLiteral("--lines"),
                              QStringLiteral("4"), path};
    const Run first = paginate(args, m_config);
    const Run second = paginate(args, m_config);
    QCOMPARE(first.status, 0);
    QVERIFY(!first.out.isEmpty());
    QCOMPARE(second.out, first.out);

    // --time adds the layout's own time, and nothing else changes.
    const Run timed = paginate(QStringList{QStringLiteral("--time")} + args, m_config);
    QCOMPARE(timed.status, 0);
    // "seconds" must be a JSON number no less than 0, and removing it must leave exactly the
    // untimed object.
    QVERIFY(timed.json.value(QStringLiteral("seconds")).isDouble());
    QVERIFY(timed.json.value(QStringLiteral("seconds")).toDouble() >= 0);
    QJsonObject untimed = timed.json;
    untimed.remove(QStringLiteral("seconds"));
    QCOMPARE(untimed, first.json);
}

void TestBatchPaginate::settingsGiveTheDefaults()
{
    // Wide pages at 2 lines each, as the settings file says, unless --lines says otherwise.
    QDir().mkpath(m_config + QStringLiteral("/paginor"));
    QFile ini(m_config + QStringLiteral("/paginor/Paginor.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("Liberation Sans\r\n 10 \r\n 0 \r\n 16777215 \r\n 0 \r\n 16711680 \r\n"
              "Liberation Sans\r\n 9 \r\n 0 \r\n 2 \r\n\r\n\r\n");
    ini.close();
    const QString path = write(QStringLiteral("ten.txt"), numberedLines(10));
    Run r = paginate({QStringLiteral("--width"), QStringLiteral("40000"), path}, m_config);
    QCOMPARE(r.status, 0);
    QCOMPARE(ints(r.json.value(QStringLiteral("pageEnd"))).first(), 34); // one line on page 1
    r = paginate({QStringLiteral("--lines"), QStringLiteral("4"), QStringLiteral("--width"),
                  QStringLiteral("40000"), path},
                 m_config);
    QCOMPARE(ints(r.json.value(QStringLiteral("pageEnd"))).first(), 106);

    // A book value the book cannot use takes its default alone: a font of 200 or 32767 points is
    // 9 points, and the 2 lines of the file still hold; no lines per page is 25.
    const struct {
        const char *book;
        QList<int> ends;
    } damaged[] = {
        {" 200 \r\n 0 \r\n 2 ", {34, 106, 178, 250, 322, 360}},
        {" 32767 \r\n 0 \r\n 2 ", {34, 106, 178, 250, 322, 360}},
        {" 9 \r\n 0 \r\n 0 ", {360}},
    };
    // Each pass reopens the file with WriteOnly, which empties it, and writes the same head with
    // row.book as the book's values.
    for (const auto &row : damaged) {
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("Liberation Sans\r\n 10 \r\n 0 \r\n 16777215 \r\n 0 \r\n 16711680 \r\n"
                             "Liberation Sans\r\n") +
                  row.book + "\r\n\r\n\r\n");
        ini.close();
        r = paginate({QStringLiteral("--width"), QStringLiteral("40000"), path}, m_config);
        QCOMPARE(r.status, 0);
        QCOMPARE(ints(r.json.value(QStringLiteral("pageEnd"))), row.ends);
    }
    // Removed so that later tests run with no settings file under the config home.
    QFile::remove(ini.fileName());
}

// Status 2 marks rejected arguments; "x" does not exist, so these arguments must be refused before
// the file is read. Status 1 marks a file that cannot be read.
void TestBatchPaginate::refusesBadUse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("no file") << QStringList{QStringLiteral("--lines"), QStringLiteral("3")} << 2;
    QTest::newRow("zero lines") << QStringList{QStringLiteral("--lines"), QStringLiteral("0"),
                                               QStringLiteral("x")}
                                << 2;
    QTest::newRow("lines beyond 500")
        << QStringList{QStringLiteral("--lines"), QStringLiteral("501"), QStringLiteral("x")} << 2;
    QTest::newRow("size below 4") << QStringList{QStringLiteral("--size"), QStringLiteral("3"),
                                                 QStringLiteral("x")}
                                  << 2;
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--colour"), QStringLiteral("x")} << 2;
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/libro.txt")} << 1;
}

void TestBatchPaginate::refusesBadUse()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // A refused run prints no JSON object and leaves a message on standard error.
    const Run r = paginate(args, m_config);
    QCOMPARE(r.status, status);
    QVERIFY(r.json.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchPaginate)
#include "tst_batchpaginate.moc"
