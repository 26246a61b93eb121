/*
 * Tests the session store: the window place and the recent files share session.json, and reader
 * places per document live in places.json. Every call takes the state folder as its first
 * argument, and an empty folder means nothing is kept or written. One temporary folder lasts for
 * the whole test object, and init deletes its state subtree before each test so every case starts
 * with no files. Damaged, mistyped or oversized files read as nothing and are replaced by the next
 * write; failed writes return false.
 */
#include "host/fileio.h"
#include "state/sessionstate.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// What the program remembers between runs, read and written without windows, in a temporary
// folder.
class TestSessionState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void folderFromTheEnvironment_data();
    void folderFromTheEnvironment();
    void windowPlaceAndRecentFilesShareTheirFile();
    void damagedFilesAreIgnoredAndReplaced_data();
    void damagedFilesAreIgnoredAndReplaced();
    void fitOnScreens_data();
    void fitOnScreens();
    void recentFilesMostRecentFirstAndBounded();
    void readerPlacesPerDocument();
    void readerPlacesAreBounded();
    void pathsThatAreNoUtf8KeepTheirBytes();
    void folderIsMadeForTheUserAndFilesAreWrittenWhole();
    void failuresToWriteAreReported();

private:
    // Two levels below the temporary folder, so a test can check that both state/ and
    // state/paginor/ are created. The trailing slash lets file names be appended directly.
    QString folder() const { return m_dir.path() + QStringLiteral("/state/paginor/"); }

    // Shared by every test; only its state/ subfolder is cleared between tests.
    QTemporaryDir m_dir;
};

void TestSessionState::init()
{
    // Clearing before each test, rather than after, also removes files a failed test left behind.
    QDir(m_dir.path() + QStringLiteral("/state")).removeRecursively();
}

void TestSessionState::folderFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("expected"); // "~" stands for HOME
    QTest::newRow("absolute") << QByteArray("/srv/stato") << false
                              << QStringLiteral("/srv/stato/paginor/");
    QTest::newRow("absolute in a test")
        << QByteArray("/srv/stato") << true << QStringLiteral("/srv/stato/paginor/");
    QTest::newRow("unset") << QByteArray() << false << QStringLiteral("~/.local/state/paginor/");
    // A relative XDG_STATE_HOME is treated like an unset one, so the default under HOME is used.
    QTest::newRow("relative is ignored")
        << QByteArray("stato") << false << QStringLiteral("~/.local/state/paginor/");
    // A test that names no folder of its own keeps nothing, rather than the user's state.
    QTest::newRow("unset in a test") << QByteArray() << true << QString();
    // In test mode an empty folder comes back, which makes every store call keep nothing.
    QTest::newRow("relative in a test") << QByteArray("stato") << true << QString();
}

void TestSessionState::folderFromTheEnvironment()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(bool, testMode);
    QFETCH(QString, expected);
    // Saved so the variables can be put back; qgetenv gives a null array for an unset variable,
    // which lets the restore below tell unset from empty.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    // HOME points into the temporary folder, so the fallback path is predictable and the user's
    // own state is never read.
    qputenv("HOME", m_dir.path().toUtf8());
    // A null row value means the variable is unset, not set to an empty string.
    if (stateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    // Test mode is switched on only around the call, so later tests run with QStandardPaths in
    // normal mode.
    QStandardPaths::setTestModeEnabled(testMode);
    const QString folder = sessionStateFolder();
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", oldHome);
    if (oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState);
    // "~" in the expected path becomes the temporary HOME, so "~/.local/state/paginor/" turns into
    // that folder followed by "/.local/state/paginor/".
    QCOMPARE(folder, QString(expected).replace(u'~', m_dir.path()));
}

void TestSessionState::windowPlaceAndRecentFilesShareTheirFile()
{
    // No window place exists before anything is written.
    QVERIFY(!readWindowPlace(folder()));
    const WindowPlace place{QRect(-20, 30, 900, 640), true};
    QVERIFY(writeWindowPlace(folder(), place));
    // Adding a recent file after writing the window place must not drop the place, because both
    // are kept in session.json.
    QVERIFY(addRecentFile(folder(), QStringLiteral("/testi/uno.txt")));
    QCOMPARE(readWindowPlace(folder()), place);
    const WindowPlace moved{QRect(10, 10, 300, 200), false};
    QVERIFY(writeWindowPlace(folder(), moved));
    QCOMPARE(readRecentFiles(folder()), QStringList{QStringLiteral("/testi/uno.txt")});
    QCOMPARE(readWindowPlace(folder()), moved);
    // Clearing the recent list leaves the window place in the shared file.
    QVERIFY(clearRecentFiles(folder()));
    QCOMPARE(readWindowPlace(folder()), moved);

    // An empty folder keeps nothing and writes nothing.
    QVERIFY(writeWindowPlace(QString(), place));
    QVERIFY(addRecentFile(QString(), QStringLiteral("/testi/uno.txt")));
    QVERIFY(rememberReaderPlace(QString(), QStringLiteral("/testi/uno.txt"), 5, 2));
    // The earlier calls with an empty folder returned true but stored nothing.
    QVERIFY(!readWindowPlace(QString()));
    QVERIFY(readRecentFiles(QString()).isEmpty());
    QVERIFY(!readReaderPlace(QString(), QStringLiteral("/testi/uno.txt")));
}

void TestSessionState::damagedFilesAreIgnoredAndReplaced_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("places");
    // Each row gives the contents of session.json and places.json, and every row must read as
    // nothing.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"editor":{"x":1,"y":2,"wid)")
                               << QByteArray(R"({"places":[{"path":"/a.txt","car)");
    QTest::newRow("not an object") << QByteArray("[1,2,3]") << QByteArray("\"places\"");
    // Bytes that are not valid JSON and include NULs; the explicit length stops QByteArray from
    // ending at the first zero byte.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff{}", 5) << QByteArray("\xff\xfe\x00", 3);
    // Well-formed JSON with the wrong types: x is a string, maximized is a number, recent is a
    // string, and places is an object instead of an array.
    QTest::newRow("wrong types")
        << QByteArray(R"({"editor":{"x":"1","y":2,"width":3,"height":4,"maximized":0},)"
                      R"("recent":"/a.txt"})")
        << QByteArray(R"({"places":{"path":"/a.txt","caret":1,"page":2}})");
    // Types that fit but values that do not: width 0, recent entries as numbers, a negative caret,
    // a fractional page and a caret of 1e12.
    QTest::newRow("out of range")
        << QByteArray(R"({"editor":{"x":1,"y":2,"width":0,"height":4,"maximized":false},)"
                      R"("recent":[1,2]})")
        << QByteArray(R"({"places":[{"path":"/a.txt","caret":-1,"page":2},)"
                      R"({"path":"/a.txt","caret":1,"page":2.5},)"
                      R"({"path":"/a.txt","caret":1e12,"page":2}]})");
    // Valid JSON behind 9 MiB of blanks, so only its size can get it rejected.
    QTest::newRow("too large") << QByteArray(9 * 1024 * 1024, ' ') + "{}"
                               << QByteArray(9 * 1024 * 1024, ' ') + "{}";
}

void TestSessionState::damagedFilesAreIgnoredAndReplaced()
{
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, places);
    QVERIFY(QDir().mkpath(folder()));
    writeFile(folder() + QStringLiteral("session.json"), session);
    writeFile(folder() + QStringLiteral("places.json"), places);
    // All three reads come back empty for every row.
    QVERIFY(!readWindowPlace(folder()));
    QVERIFY(readRecentFiles(folder()).isEmpty());
    QVERIFY(!readReaderPlace(folder(), QStringLiteral("/a.txt")));

    // The next write starts afresh.
    QVERIFY(addRecentFile(folder(), QStringLiteral("/b.txt")));
    QVERIFY(writeWindowPlace(folder(), {QRect(1, 2, 3, 4), false}));
    QVERIFY(rememberReaderPlace(folder(), QStringLiteral("/b.txt"), 7, 3));
    QCOMPARE(readRecentFiles(folder()), QStringList{QStringLiteral("/b.txt")});
    QCOMPARE(readWindowPlace(folder()), (WindowPlace{QRect(1, 2, 3, 4), false}));
    QCOMPARE(readReaderPlace(folder(), QStringLiteral("/b.txt")), (ReaderPlace{7, 3}));
    // The entry for /a.txt from the damaged places.json does not survive the rewrite.
    QVERIFY(!readReaderPlace(folder(), QStringLiteral("/a.txt")));
}

void TestSessionState::fitOnScreens_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected"); // null: not restored
    // The two screens lie side by side: left covers x 0 to 1919, and right starts at 1920.
    const QRect left(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1000);
    QTest::newRow("inside") << QRect(100, 80, 800, 600) << QList<QRect>{left}
                            << QRect(100, 80, 800, 600);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 800, 600) << QList<QRect>{left, right} << QRect(2000, 100, 800, 600);
    // The window is moved left just enough to fit: 1920 - 800 = 1120, with y unchanged.
    QTest::newRow("second screen gone: moved onto the first")
        << QRect(2000, 100, 800, 600) << QList<QRect>{left} << QRect(1120, 100, 800, 600);
    // It covers 220 px of left (1700 to 1919) and 580 px of right (1920 to 2499), so it goes onto
    // right, pushed to that screen's left edge at 1920.
    QTest::newRow("across two screens: onto the one it covers most")
        << QRect(1700, 100, 800, 600) << QList<QRect>{left, right} << QRect(1920, 100, 800, 600);
    // Only the edge that is off screen is pulled in: y goes from -300 to 0 and x stays 50.
    QTest::newRow("above the screen")
        << QRect(50, -300, 800, 600) << QList<QRect>{left} << QRect(50, 0, 800, 600);
    // 1800 x 1000 cannot fit within 1366 x 740, so the place is not restored.
    QTest::newRow("smaller screen now")
        << QRect(100, 100, 1800, 1000) << QList<QRect>{QRect(0, 0, 1366, 740)} << QRect();
    // A height of 1020 is more than right's 1000, so the window goes onto left at x = 1920 - 1500
    // = 420.
    QTest::newRow("too big for the screen it was on, fits the other")
        << QRect(1950, 0, 1500, 1020) << QList<QRect>{right, left} << QRect(420, 0, 1500, 1020);
    QTest::newRow("no screen") << QRect(0, 0, 300, 200) << QList<QRect>{} << QRect();
}

void TestSessionState::fitOnScreens()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    // An empty optional means the window is not restored; value_or maps it to the null rect that
    // the expected column uses.
    const std::optional<QRect> fitted = ::fitOnScreens(saved, screens);
    QCOMPARE(fitted.value_or(QRect()), expected);
}

void TestSessionState::recentFilesMostRecentFirstAndBounded()
{
    // Twelve adds into a list that keeps ten entries.
    for (int i = 1; i <= 12; ++i)
        QVERIFY(addRecentFile(folder(), QStringLiteral("/testi/%1.txt").arg(i)));
    // Newest first, from 12 down to 3; files 1 and 2 have fallen off.
    QStringList expected;
    for (int i = 12; i >= 3; --i)
        expected << QStringLiteral("/testi/%1.txt").arg(i);
    QCOMPARE(readRecentFiles(folder()), expected);

    // A document used again moves to the front, once.
    QVERIFY(addRecentFile(folder(), QStringLiteral("/testi/7.txt")));
    // 7 moves to the front without being duplicated, so the list still holds ten entries.
    expected.removeAll(QStringLiteral("/testi/7.txt"));
    expected.prepend(QStringLiteral("/testi/7.txt"));
    QCOMPARE(readRecentFiles(folder()), expected);

    QVERIFY(clearRecentFiles(folder()));
    QVERIFY(readRecentFiles(folder()).isEmpty());
}

void TestSessionState::readerPlacesPerDocument()
{
    // Real paths inside the temporary folder, so the relative lookup below resolves to the same
    // file.
    const QString novel = m_dir.path() + QStringLiteral("/romanzo.txt");
    const QString essay = m_dir.path() + QStringLiteral("/saggio.rtf");
    QVERIFY(rememberReaderPlace(folder(), novel, 12345, 500));
    QVERIFY(rememberReaderPlace(folder(), essay, 10, 0));
    QCOMPARE(readReaderPlace(folder(), novel), (ReaderPlace{12345, 500}));
    QCOMPARE(readReaderPlace(folder(), essay), (ReaderPlace{10, 0}));
    QVERIFY(!readReaderPlace(folder(), m_dir.path() + QStringLiteral("/altro.txt")));

    // A document is known by its full path, however it was named.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    const auto relative = readReaderPlace(folder(), QStringLiteral("./romanzo.txt"));
    // The current folder is restored before comparing, so a failed comparison does not leave it
    // changed.
    QDir::setCurrent(oldCurrent);
    QCOMPARE(relative, (ReaderPlace{12345, 500}));

    // Without a page the one remembered before stays; with one it is replaced.
    QVERIFY(rememberReaderPlace(folder(), novel, 99, std::nullopt));
    QCOMPARE(readReaderPlace(folder(), novel), (ReaderPlace{99, 500}));
    QVERIFY(rememberReaderPlace(folder(), novel, 98, 3));
    QCOMPARE(readReaderPlace(folder(), novel), (ReaderPlace{98, 3}));
    // Updates to the novel leave the essay's place untouched.
    QCOMPARE(readReaderPlace(folder(), essay), (ReaderPlace{10, 0}));
}

void TestSessionState::readerPlacesAreBounded()
{
    auto path = [](int i) { return QStringLiteral("/libri/%1.txt").arg(i); };
    // kReaderPlaces + 1 documents, starting with path(0), which is exactly one more than the store
    // keeps.
    for (int i = 0; i <= kReaderPlaces; ++i)
        QVERIFY(rememberReaderPlace(folder(), path(i), i, i));
    // The oldest goes; the rest stay.
    QVERIFY(!readReaderPlace(folder(), path(0)));
    QCOMPARE(readReaderPlace(folder(), path(1)), (ReaderPlace{1, 1}));
    QCOMPARE(readReaderPlace(folder(), path(kReaderPlaces)),
             (ReaderPlace{kReaderPlaces, kReaderPlaces}));

    // Coming back to a document makes it the most recent: the next to go is another.
    QVERIFY(rememberReaderPlace(folder(), path(1), 1, 1));
    QVERIFY(rememberReaderPlace(folder(), path(kReaderPlaces + 1), 0, 0));
    QCOMPARE(readReaderPlace(folder(), path(1)), (ReaderPlace{1, 1}));
    // path(2) is gone instead of path(1), because the refresh made path(2) the oldest entry.
    QVERIFY(!readReaderPlace(folder(), path(2)));
}

void TestSessionState::folderIsMadeForTheUserAndFilesAreWrittenWhole()
{
    // Nothing exists yet, so the writes must create both state/ and state/paginor/.
    QVERIFY(!QFileInfo::exists(folder()));
    QVERIFY(rememberReaderPlace(folder(), QStringLiteral("/a.txt"), 1, 1));
    // The later listing includes hidden entries, so a temporary file left next to the two JSON
    // files would make the test fail.
    QVERIFY(writeWindowPlace(folder(), {QRect(1, 2, 3, 4), false}));
    // Both created folders get mode 0700, not only the innermost one.
    for (const QString &made : {folder(), m_dir.path() + QStringLiteral("/state/")}) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
        // Masking with 0777 keeps only the permission bits and drops the file-type bits of
        // st_mode.
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // The two files and nothing left beside them.
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("places.json"), QStringLiteral("session.json")}));
}

void TestSessionState::failuresToWriteAreReported()
{
    // A folder that cannot be made (a file stands in its way), and a file that is a folder.
    writeFile(m_dir.path() + QStringLiteral("/state"), "not a folder");
    // A file named state blocks the folder from being created, so every kind of write returns
    // false.
    QVERIFY(!writeWindowPlace(folder(), {QRect(1, 2, 3, 4), false}));
    QVERIFY(!addRecentFile(folder(), QStringLiteral("/a.txt")));
    QVERIFY(!rememberReaderPlace(folder(), QStringLiteral("/a.txt"), 1, 1));
    // Removed so the second case can create real folders.
    QFile::remove(m_dir.path() + QStringLiteral("/state"));

    // A folder named session.json cannot be opened as a file for writing.
    QVERIFY(QDir().mkpath(folder() + QStringLiteral("session.json")));
    QVERIFY(!addRecentFile(folder(), QStringLiteral("/a.txt")));
    // The failed write leaves no recent list to read.
    QVERIFY(readRecentFiles(folder()).isEmpty());
    // The failed write did not replace the folder with a file.
    QVERIFY(QFileInfo(folder() + QStringLiteral("session.json")).isDir());
}

// A document whose name is no UTF-8 ($'vecchio\xe9.txt') is remembered under its own bytes, and
// a name in UTF-8 as the files always held it.
void TestSessionState::pathsThatAreNoUtf8KeepTheirBytes()
{
    // One UTF-8 name with an accented letter, and two names that differ only in one byte that is
    // not UTF-8; the test depends on e9 and e8 coming back as distinct strings.
    const QString city = QStringLiteral("/testi/città.txt");
    const QString e9 = host::decodeFileName("/testi/vecchio\xe9.txt");
    const QString e8 = host::decodeFileName("/testi/vecchio\xe8.txt");
    for (const QString &path : {city, e9, e8})
        QVERIFY(addRecentFile(folder(), path));
    // Most recent first: e8, then e9, then city.
    QCOMPARE(readRecentFiles(folder()), (QStringList{e8, e9, city}));
    // Reads the raw file: a UTF-8 name is stored as a plain string, and a name that is not UTF-8
    // is stored as an object whose bytes field percent-escapes the byte.
    const QJsonArray recent =
        QJsonDocument::fromJson(readAll(folder() + QStringLiteral("session.json")))
            .object()
            .value(QStringLiteral("recent"))
            .toArray();
    QCOMPARE(recent.size(), 3);
    QCOMPARE(recent.at(2), QJsonValue(city));
    QCOMPARE(recent.at(1).toObject().value(QStringLiteral("bytes")).toString(),
             QStringLiteral("/testi/vecchio%E9.txt"));

    // Reader places are also kept by exact name, so the two names that differ by one byte do not
    // collide.
    QVERIFY(rememberReaderPlace(folder(), e9, 10, 2));
    QVERIFY(rememberReaderPlace(folder(), e8, 20, 4));
    QVERIFY(rememberReaderPlace(folder(), city, 30, 6));
    QCOMPARE(readReaderPlace(folder(), e9), (ReaderPlace{10, 2}));
    QCOMPARE(readReaderPlace(folder(), e8), (ReaderPlace{20, 4}));
    QCOMPARE(readReaderPlace(folder(), city), (ReaderPlace{30, 6}));

    // A name relative to a current folder whose own name is no UTF-8.
    const QByteArray here = QFile::encodeName(m_dir.path()) + "/cartella\xe9";
    // Made with a raw mkdir because the folder's own name is not UTF-8.
    QVERIFY(::mkdir(here.constData(), 0700) == 0);
    const QString novel = host::decodeFileName(here + "/romanzo.txt");
    QVERIFY(rememberReaderPlace(folder(), novel, 40, 8));
    // getcwd with a null buffer allocates the result, which is freed below; the raw chdir enters
    // the folder by its bytes.
    char *old = ::getcwd(nullptr, 0);
    QVERIFY(old && ::chdir(here.constData()) == 0);
    const auto relative = readReaderPlace(folder(), QStringLiteral("romanzo.txt"));
    // The old folder is restored before comparing, so a failure leaves the process's current
    // folder as it was.
    QVERIFY(::chdir(old) == 0);
    std::free(old);
    // "romanzo.txt", resolved against that folder, finds the place stored under the full decoded
    // path.
    QCOMPARE(relative, (ReaderPlace{40, 8}));
}

QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
