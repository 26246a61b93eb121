#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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
    void nameThatIsNoUtf8OpensItsFile_data();
    void nameThatIsNoUtf8OpensItsFile();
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

void TestCommandLine::nameThatIsNoUtf8OpensItsFile_data()
{
    QTest::addColumn<QStringList>("before"); // what comes before the name
    QTest::newRow("alone") << QStringList();
    QTest::newRow("after Qt's options")
        << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")};
    QTest::newRow("after --") << QStringList{QStringLiteral("--")};
}

// A name that is no UTF-8 ($'vecchio\xe9.txt', made under another locale) names its own file: the
// document opens, and so becomes the most recent one, which the state folder keeps by its bytes.
// (A name that cannot be read would stop at a message instead.)
void TestCommandLine::nameThatIsNoUtf8OpensItsFile()
{
    QFETCH(QStringList, before);
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config/paginor/"));
    QVERIFY(QDir().mkpath(config));
    writeFile(config + QStringLiteral("Paginor.ini"),
              "Liberation Sans\r\n 10 \r\n 0 \r\n 16777215 \r\n 0 \r\n 16711680 \r\narial\r\n 9 "
              "\r\n-1 \r\n 25 \r\n\r\n\r\n");
    const QByteArray name = QFile::encodeName(home.path()) + "/vecchio\xe9.txt";
    QFile file;
    QVERIFY(
        file.open(::fopen(name.constData(), "w"), QIODevice::WriteOnly, QFile::AutoCloseHandle));
    file.write("Testo vecchio\r\n");
    file.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    p.setProcessEnvironment(env);
    // QProcess passes its arguments as UTF-8: the shell makes the name's byte.
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("exec \"$0\" \"$@\" \"$(printf '%s/vecchio\\351.txt' "
                                       "\"$HOME\")\""),
                        QStringLiteral(PAGINOR_PROGRAM)} +
                before);
    QVERIFY(p.waitForStarted());
    const QString session = home.filePath(QStringLiteral("state/paginor/session.json"));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(session).contains("/vecchio%E9.txt\""), 60000);
    p.kill();
    p.waitForFinished();
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("vecchio\uFFFD.txt"))));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
