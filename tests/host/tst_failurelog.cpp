/*
 * Checks that recoverable failures stay silent by default and log exactly one warning once a
 * filter rule turns the category on. Each data row wraps one failing call, such as a damaged
 * sidecar, settings that cannot be written or read, a broken session file, a missing help file or
 * a theme that cannot be written, in a Failure. The test runs that Failure twice through loggedBy,
 * first with default rules and then with "paginor.*=true". init and cleanup reset the filter rules
 * so one row's rules never carry into the next.
 */
#include "documents/sidecar.h"
#include "host/failurelog.h"
#include "state/sessionstate.h"
#include "state/settings.h"
#include "windows/helpfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// Failures the program recovers from on its own are logged in "paginor.failures": nothing prints
// unless a logging rule turns the category on, and then each such failure says what happened.

namespace {

QStringList g_logged; // the messages of the category while a case runs

void keepFailures(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings of exactly this category are kept, so messages from other categories or of
    // other types cannot change the count of one the test expects.
    if (type == QtWarningMsg && qstrcmp(context.category, "paginor.failures") == 0)
        g_logged += message;
}

// Runs failure with the category's messages caught, and gives them back.
QStringList loggedBy(const std::function<void()> &failure)
{
    g_logged.clear();
    // The handler is process-wide; restoring the previous one right after lets QTest print its own
    // messages again.
    const QtMessageHandler previous = qInstallMessageHandler(keepFailures);
    failure();
    qInstallMessageHandler(previous);
    return g_logged;
}

} // namespace

using Failure = std::function<void()>;
// Registering the std::function type is what lets QTest::addColumn and QFETCH carry a callable per
// row.
Q_DECLARE_METATYPE(Failure)

class TestFailureLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failuresAreLoggedOnlyWhenTurnedOn_data();
    void failuresAreLoggedOnlyWhenTurnedOn();

private:
    QTemporaryDir m_dir;
};

void TestFailureLog::init()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("QT_LOGGING_RULES is set: the category's default cannot be seen");
    QVERIFY(m_dir.isValid());
    // An empty rule set brings back each category's default, which the test relies on being off.
    QLoggingCategory::setFilterRules(QString());
}

void TestFailureLog::cleanup()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestFailureLog::failuresAreLoggedOnlyWhenTurnedOn_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("says");
    // The path is copied into each lambda because the lambdas run later, inside the test function.
    const QString dir = m_dir.path();

    QTest::newRow("damaged sidecar") << Failure([] {
        AppState state;
        QString work =
            QString(50, u't') + QStringLiteral("\r\n* RIFERIMENTI PAGINE * 70000 9 -1 0 1 0 ");
        QVERIFY(ReadSidecar(state, work).failed);
    }) << QStringLiteral("damaged sidecar");
    QTest::newRow("settings not written") << Failure([dir] {
        AppState state;
        state.folders.settingsDir = dir + QStringLiteral("/missing/"); // a folder that is not there
        QVERIFY(!SaveSettings(state));
    }) << dir + QStringLiteral("/missing/");
    QTest::newRow("settings unreadable") << Failure([dir] {
        AppState state;
        state.folders.settingsDir = dir + QStringLiteral("/unreadable/");
        // A folder made at the settings file's own path cannot be read as a file, so loading
        // reports Unreadable rather than a missing file.
        QVERIFY(QDir().mkpath(settingsPath(state))); // a folder where the file should be
        QCOMPARE(LoadSettings(state, defaultSettings(0)).file, SettingsFile::Unreadable);
    }) << QStringLiteral("cannot be read");
    QTest::newRow("damaged state file") << Failure([dir] {
        const QString folder = dir + QStringLiteral("/state/");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("session.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("{ \"recent\": [") > 0);
        file.close();
        QCOMPARE(readRecentFiles(folder), QStringList());
    }) << QStringLiteral("session.json cannot be read or is not ours");
    QTest::newRow("help file not found") << Failure([dir] {
        const QString program = dir + QStringLiteral("/usr/bin");
        QVERIFY(QDir().mkpath(program));
        QCOMPARE(helpFileFor(program), QString());
    }) << QStringLiteral("paginor.qch not found");
    QTest::newRow("state not written") << Failure([dir] {
        // No folder can be made below a regular file, so the write must fail.
        const QString folder = dir + QStringLiteral("/settings.ini/"); // below a file
        QFile file(dir + QStringLiteral("/settings.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!writeBookTheme(folder, BookTheme::Night));
    }) << QStringLiteral("not written");
}

void TestFailureLog::failuresAreLoggedOnlyWhenTurnedOn()
{
    QFETCH(Failure, failure);
    QFETCH(QString, says);
    QVERIFY(!lcFailures().isWarningEnabled());
    // Each failure runs twice, so every lambda must give the same result when repeated, for
    // example mkpath on an existing folder still succeeds.
    QCOMPARE(loggedBy(failure), QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("paginor.*=true"));
    QVERIFY(lcFailures().isWarningEnabled());
    const QStringList logged = loggedBy(failure);
    QCOMPARE(logged.size(), 1);
    // On a mismatch the message actually logged is printed.
    QVERIFY2(logged.first().contains(says), qPrintable(logged.first()));
}

QTEST_GUILESS_MAIN(TestFailureLog)
#include "tst_failurelog.moc"
