#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Answer {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs paginor on platform. With xcb and no display no screen can be reached: an answer that
// needs no window comes back, one that tries to open a window fails on the missing display instead
// of waiting for a user.
Answer paginorOn(const QString &platform, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PAGINOR_PROGRAM), args);
    Answer answer;
    answer.finished = p.waitForFinished(30000);
    if (!answer.finished) {
        p.kill();
        p.waitForFinished();
    }
    answer.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    answer.out = p.readAllStandardOutput();
    answer.err = p.readAllStandardError();
    return answer;
}

Answer paginorWithoutScreen(const QStringList &args)
{
    return paginorOn(QStringLiteral("xcb"), args);
}

} // namespace

// The options of paginor that a packager or a user types at a terminal.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersionAnswerWithoutAWindow_data();
    void helpAndVersionAnswerWithoutAWindow();
    void unknownOptionIsRefused();
};

void TestCommandLine::helpAndVersionAnswerWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray usage = "Uso: paginor [OPZIONI] [--] [FILE]";
    const QByteArray version = "paginor " PAGINOR_VERSION "\n";
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << usage;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    QTest::newRow("after a Qt option")
        << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                       QStringLiteral("--version")}
        << version;
}

void TestCommandLine::helpAndVersionAnswerWithoutAWindow()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);
    const Answer answer = paginorWithoutScreen(args);
    QVERIFY2(answer.finished, "paginor did not end");
    QCOMPARE(answer.status, 0);
    QVERIFY2(answer.out.startsWith(expected), answer.out.constData());
    QVERIFY2(answer.err.isEmpty(), answer.err.constData());
}

void TestCommandLine::unknownOptionIsRefused()
{
    // Before "--" an unknown option is a mistake; after it, a name like any other (which needs
    // the window, so here it fails on the missing screen rather than on the option).
    const Answer refused = paginorOn(QStringLiteral("offscreen"), {QStringLiteral("--pippo")});
    QVERIFY(refused.finished);
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains("opzione sconosciuta: --pippo"), refused.err.constData());
    QVERIFY(refused.out.isEmpty());

    const Answer name = paginorWithoutScreen({QStringLiteral("--"), QStringLiteral("--pippo")});
    QVERIFY(name.finished);
    QVERIFY(!name.err.contains("opzione sconosciuta"));
    QVERIFY(name.status != 0 && name.status != 2);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
