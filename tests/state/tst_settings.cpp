#include "state/settings.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

namespace {

QByteArray lines(const QStringList &values)
{
    QByteArray out;
    for (const QString &v : values)
        out += v.toUtf8() + "\r\n";
    return out;
}

QStringList validLines()
{
    return {"Arial",
            " 10 ",
            " 0 ",
            " 16777215 ",
            " 0 ",
            " 16711680 ",
            "arial",
            " 9 ",
            "-1 ",
            " 25 ",
            "/home/a/Libro, primo.txt",
            "/home/a/"};
}

// A small filesystem of its own, filled to the last byte; mounting needs root.
class FullDisk {
public:
    FullDisk()
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + u'/'; }
    // Takes every free block.
    void fill() const
    {
        QFile filler(path() + QStringLiteral("filler"));
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            filler.write(QByteArray(1024 * 1024, 'f'));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsAreWrittenExactly();
    void roundTripKeepsCommasAndNegativeColours();
    void readerIsLenientAboutBlanksAndLineEnds();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void saveAndLoadThroughTheFolder();
    void fullDiskKeepsTheOldFile();
};

void TestSettings::defaultsAreWrittenExactly()
{
    const QByteArray expected = "Arial\r\n 10 \r\n 0 \r\n 16777215 \r\n 0 \r\n 16711680 \r\n"
                                "arial\r\n 9 \r\n-1 \r\n 25 \r\n\r\n\r\n";
    QCOMPARE(formatSettings(defaultSettings(16777215)), expected);
}

void TestSettings::roundTripKeepsCommasAndNegativeColours()
{
    SettingsValues v = defaultSettings(-2147483647 - 1);
    v.textForeColor = 2147483647;
    v.textFontSize = 200;
    v.lastDocument = QString::fromUtf8("/home/è, così/Libro, primo.txt");
    v.libraryDir = QStringLiteral("/a,b/");
    const auto back = parseSettings(formatSettings(v));
    QVERIFY(back);
    QCOMPARE(back->textBackColor, v.textBackColor);
    QCOMPARE(back->textForeColor, v.textForeColor);
    QCOMPARE(back->textFontSize, v.textFontSize);
    QCOMPARE(back->lastDocument, v.lastDocument);
    QCOMPARE(back->libraryDir, v.libraryDir);
    QCOMPARE(back->bookFontBold, int16_t(-1));
    QCOMPARE(back->linesPerPage, int16_t(25));
}

void TestSettings::readerIsLenientAboutBlanksAndLineEnds()
{
    QStringList l = validLines();
    l[1] = QStringLiteral("12");
    l[7] = QStringLiteral("\t 11   ");
    QByteArray lfOnly = lines(l);
    lfOnly.replace("\r\n", "\n");
    lfOnly.chop(1); // no line end after the last line
    const auto v = parseSettings(lfOnly);
    QVERIFY(v);
    QCOMPARE(v->textFontSize, int16_t(12));
    QCOMPARE(v->bookFontSize, int16_t(11));
    QCOMPARE(v->libraryDir, QStringLiteral("/home/a/"));
    // Lines after the twelfth are not ours.
    QVERIFY(parseSettings(lines(validLines()) + "extra\r\n"));
}

void TestSettings::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QStringList eleven = validLines();
    eleven.removeLast();
    QStringList wordSize = validLines();
    wordSize[1] = QStringLiteral("dieci");
    QStringList trailing = validLines();
    trailing[1] = QStringLiteral("10abc");
    QStringList wide = validLines();
    wide[7] = QStringLiteral("40000"); // integer field
    QStringList wideLong = validLines();
    wideLong[3] = QStringLiteral("2147483648"); // long field
    QStringList empty = validLines();
    empty[9] = QString();
    QStringList fraction = validLines();
    fraction[1] = QStringLiteral("10.5");
    // Values the windows cannot work with.
    const struct {
        int line;
        const char *value;
        const char *name;
    } outOfRange[] = {
        {1, "0", "editor font 0"},
        {1, "201", "editor font 201"},
        {1, "32767", "editor font 32767"},
        {1, "-10", "negative editor font"},
        {7, "3", "book font 3"},
        {7, "73", "book font 73"},
        {7, "200", "book font 200"},
        {7, "32767", "book font 32767"},
        {9, "0", "no lines per page"},
        {9, "501", "501 lines per page"},
        {9, "-25", "negative lines per page"},
    };
    for (const auto &row : outOfRange) {
        QStringList l = validLines();
        l[row.line] = QString::fromLatin1(row.value);
        QTest::newRow(row.name) << lines(l);
    }

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("eleven lines") << lines(eleven);
    QTest::newRow("word for a number") << lines(wordSize);
    QTest::newRow("number with text after it") << lines(trailing);
    QTest::newRow("beyond an integer") << lines(wide);
    QTest::newRow("beyond a long") << lines(wideLong);
    QTest::newRow("empty numeric line") << lines(empty);
    QTest::newRow("fraction") << lines(fraction);
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37) & 0xFF));
    QTest::newRow("binary") << binary;
    QTest::newRow("ten megabytes") << QByteArray(10 * 1024 * 1024, 'x') + lines(validLines());
}

void TestSettings::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!parseSettings(bytes));
}

void TestSettings::fullDiskKeepsTheOldFile()
{
    FullDisk disk;
    if (!disk.mounted())
        QSKIP("a small filesystem cannot be mounted here (needs root)");
    AppState state;
    state.WinDir = disk.path();
    applySettings(state, defaultSettings(0));
    QVERIFY(SaveSettings(state));
    const QByteArray old = readAll(settingsPath(state));
    disk.fill();
    state.DocPath = QStringLiteral("/un/documento/con/un/nome/lungo.txt");
    QVERIFY(!SaveSettings(state));
    QCOMPARE(readAll(settingsPath(state)), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

void TestSettings::saveAndLoadThroughTheFolder()
{
    QTemporaryDir dir;
    AppState state;
    state.WinDir = dir.path() + u'/';
    QVERIFY(!LoadSettings(state)); // missing
    applySettings(state, defaultSettings(123));
    state.DocPath = QStringLiteral("/t/a.txt");
    state.LibraryDir = QStringLiteral("/t/");
    QVERIFY(SaveSettings(state));
    QFile f(settingsPath(state));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().split('\n').size(), 13);
    const auto v = LoadSettings(state);
    QVERIFY(v);
    QCOMPARE(v->textBackColor, 123);
    QCOMPARE(v->lastDocument, QStringLiteral("/t/a.txt"));

    state.WinDir = dir.filePath(QStringLiteral("missing/")); // a folder that is not there
    QVERIFY(!SaveSettings(state));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
