/*
 * Tests the settings file's format and its load and save path. formatSettings writes twelve lines,
 * each ended by CR LF. In these tests parseSettings yields nothing whenever readSettings has to
 * default a line, and readSettings takes each bad or missing line from a given defaults set while
 * keeping the others. LoadSettings and SaveSettings go through the settings folder held in
 * AppState, and the two message functions build their text from that folder. A 64 KiB tmpfs,
 * mounted when the process may mount one, is filled to check that a failed save leaves the earlier
 * file's bytes in place.
 */
#include "host/fileio.h"
#include "state/settings.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

namespace {

// Joins values into a file body, each line ended by CR LF as formatSettings ends them; an empty
// list gives an empty array.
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
    // Mounts a 64 KiB tmpfs over the temporary directory; if mount fails, m_mounted stays false
    // and the test skips.
    FullDisk()
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            "size=64k") == 0;
    }
    // MNT_DETACH unmounts even when the mount is still busy, and the member destructors run after
    // this body, so the temporary directory is removed only once it is unmounted.
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Ends in a slash because settingsDir is joined straight to the file name, as the expected
    // path in messagesNameTheFileAndTheLines shows.
    QString path() const { return m_dir.path() + u'/'; }
    // Takes every free block.
    void fill() const
    {
        // Unbuffered, so the 1 MiB write, far larger than the 64 KiB filesystem, goes to the file
        // directly instead of waiting in Qt's buffer; the filler file stays as the second entry
        // the full-disk test counts.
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
    void pathsKeepTheirBytes();
    void readerIsLenientAboutBlanksAndLineEnds();
    void eachBadLineTakesItsDefaultAlone_data();
    void eachBadLineTakesItsDefaultAlone();
    void messagesNameTheFileAndTheLines();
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
    // The argument becomes textBackColor; INT32_MIN is spelled -2147483647 - 1 because 2147483648
    // does not fit in an int before negation.
    SettingsValues v = defaultSettings(-2147483647 - 1);
    v.textForeColor = 2147483647;
    v.textFontSize = 200;
    v.lastDocument = QString::fromUtf8("/home/è, così/Libro, primo.txt");
    v.libraryDir = QStringLiteral("/a,b/");
    // Commas in paths and both int32 extremes must survive formatting and parsing; bookFontBold
    // and linesPerPage come back as the defaults' -1 and 25.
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

// The two paths are the bytes of the names, UTF-8 or not ($'vecchio\xe9.txt'), so the document
// and folder come back under their own names.
void TestSettings::pathsKeepTheirBytes()
{
    SettingsValues v = defaultSettings(0);
    v.lastDocument = host::decodeFileName("/home/vecchio\xe9.txt");
    v.libraryDir = host::decodeFileName("/home/citt\xc3\xa0 \xe8/");
    const QByteArray bytes = formatSettings(v);
    // The path bytes must appear in the file as given, between CR LF line ends, and parse back to
    // the same QString.
    QVERIFY(bytes.contains("\r\n/home/vecchio\xe9.txt\r\n/home/citt\xc3\xa0 \xe8/\r\n"));
    const auto back = parseSettings(bytes);
    QVERIFY(back);
    QCOMPARE(back->lastDocument, v.lastDocument);
    QCOMPARE(back->libraryDir, v.libraryDir);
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
    // The last line, without a line end, still yields its whole value.
    QCOMPARE(v->libraryDir, QStringLiteral("/home/a/"));
    // Lines after the twelfth are not ours.
    QVERIFY(parseSettings(lines(validLines()) + "extra\r\n"));
}

// Each row is a file plus the 1-based lines readSettings must report as defaulted, in the order
// they appear in defaultedLines.
void TestSettings::eachBadLineTakesItsDefaultAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("defaulted"); // 1-based lines
    const struct {
        int line; // 1-based
        const char *value;
        const char *name;
    } rows[] = {
        {2, "dieci", "word for a number"},
        {2, "10abc", "number with text after it"},
        {2, "10.5", "fraction"},
        {8, "40000", "beyond an integer"},
        {4, "2147483648", "beyond a long"},
        {10, "", "empty numeric line"},
        {1, "", "no editor font name"},
        {7, "", "no book font name"},
        // Values the windows cannot work with.
        {2, "0", "editor font 0"},
        {2, "201", "editor font 201"},
        {2, "32767", "editor font 32767"},
        {2, "-10", "negative editor font"},
        {8, "3", "book font 3"},
        {8, "73", "book font 73"},
        {8, "32767", "book font 32767"},
        {10, "0", "no lines per page"},
        {10, "-5", "negative lines per page"},
        {10, "501", "501 lines per page"},
        {10, "99999", "99999 lines per page"},
    };
    // Each entry replaces a single line of a valid file, so only that line may fall back.
    for (const auto &row : rows) {
        QStringList l = validLines();
        l[row.line - 1] = QString::fromLatin1(row.value);
        QTest::newRow(row.name) << lines(l) << QList<int>{row.line};
    }
    QStringList twoBad = validLines();
    twoBad[1] = QStringLiteral("0");
    twoBad[9] = QStringLiteral("99999");
    QTest::newRow("two bad lines") << lines(twoBad) << QList<int>{2, 10};
    QStringList eleven = validLines();
    eleven.removeLast();
    // Dropping lines from the end defaults exactly the missing ones; the lines before them are
    // still read.
    QTest::newRow("eleven lines") << lines(eleven) << QList<int>{12};
    QStringList ten = validLines().mid(0, 10);
    QTest::newRow("ten lines") << lines(ten) << QList<int>{11, 12};

    // In the last three rows nothing is usable, so all twelve lines are expected to be defaulted,
    // even in the last row, where a valid file follows the 10 MiB of x bytes.
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("empty file") << QByteArray() << all;
    QByteArray binary;
    // 37 is odd, so every run of 256 bytes holds each byte value once, zero included.
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37) & 0xFF));
    QTest::newRow("binary") << binary << all;
    QTest::newRow("ten megabytes")
        << QByteArray(10 * 1024 * 1024, 'x') + lines(validLines()) << all;
}

void TestSettings::eachBadLineTakesItsDefaultAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, defaulted);
    SettingsValues defaults = defaultSettings(777);
    defaults.lastDocument = QStringLiteral("/predefinito.txt");
    defaults.libraryDir = QStringLiteral("/predefinita/");
    const SettingsRead read = readSettings(bytes, defaults);
    QCOMPARE(QList<int>(read.defaultedLines.begin(), read.defaultedLines.end()), defaulted);
    // A file that needs any default is refused outright by parseSettings.
    QVERIFY(!parseSettings(bytes));

    // Line by line: the default where the file gives no valid value, the file's value elsewhere.
    const SettingsValues good = *parseSettings(lines(validLines()));
    const auto pick = [&defaulted](int line, auto fromDefaults, auto fromFile) {
        return defaulted.contains(line) ? fromDefaults : fromFile;
    };
    const SettingsValues &v = read.values;
    QCOMPARE(v.textFontName, pick(1, defaults.textFontName, good.textFontName));
    QCOMPARE(v.textFontSize, pick(2, defaults.textFontSize, good.textFontSize));
    QCOMPARE(v.textFontBold, pick(3, defaults.textFontBold, good.textFontBold));
    QCOMPARE(v.textBackColor, pick(4, defaults.textBackColor, good.textBackColor));
    QCOMPARE(v.textForeColor, pick(5, defaults.textForeColor, good.textForeColor));
    QCOMPARE(v.readColor, pick(6, defaults.readColor, good.readColor));
    QCOMPARE(v.bookFontName, pick(7, defaults.bookFontName, good.bookFontName));
    QCOMPARE(v.bookFontSize, pick(8, defaults.bookFontSize, good.bookFontSize));
    QCOMPARE(v.bookFontBold, pick(9, defaults.bookFontBold, good.bookFontBold));
    QCOMPARE(v.linesPerPage, pick(10, defaults.linesPerPage, good.linesPerPage));
    QCOMPARE(v.lastDocument, pick(11, defaults.lastDocument, good.lastDocument));
    QCOMPARE(v.libraryDir, pick(12, defaults.libraryDir, good.libraryDir));
}

void TestSettings::messagesNameTheFileAndTheLines()
{
    AppState state;
    state.folders.settingsDir = QStringLiteral("/home/a/.config/paginor/");
    const QString path = QStringLiteral("/home/a/.config/paginor/Paginor.ini");
    LoadedSettings loaded;
    loaded.file = SettingsFile::Read;
    loaded.read.defaultedLines = {10};
    // The wording differs for one line and for several lines, with several line numbers joined by
    // ", "; the path is settingsDir plus the file name.
    QCOMPARE(settingsDefaultedMessage(state, loaded),
             QStringLiteral("Nel file ") + path +
                 QStringLiteral(" la riga 10 manca o non ha un valore valido: per quell'opzione "
                                "vale il valore predefinito."));
    loaded.read.defaultedLines = {2, 8};
    QCOMPARE(settingsDefaultedMessage(state, loaded),
             QStringLiteral("Nel file ") + path +
                 QStringLiteral(" le righe 2, 8 mancano o non hanno un valore valido: per quelle "
                                "opzioni valgono i valori predefiniti."));
    loaded.file = SettingsFile::Unreadable;
    // An unreadable file still gets a message, and it names the path.
    QVERIFY(settingsDefaultedMessage(state, loaded).contains(path));
    QCOMPARE(settingsNotSavedMessage(state),
             QStringLiteral("Le opzioni non sono state salvate: il file ") + path +
                 QStringLiteral(" non si può scrivere."));
}

// Saves once, fills the disk, then changes the state so the next save has different bytes to
// write; that save must fail and leave the old bytes.
void TestSettings::fullDiskKeepsTheOldFile()
{
    FullDisk disk;
    if (!disk.mounted())
        QSKIP("a small filesystem cannot be mounted here (needs root)");
    AppState state;
    state.folders.settingsDir = disk.path();
    applySettings(state, defaultSettings(0));
    QVERIFY(SaveSettings(state));
    const QByteArray old = readAll(settingsPath(state));
    disk.fill();
    state.document.path = QStringLiteral("/un/documento/con/un/nome/lungo.txt");
    QVERIFY(!SaveSettings(state));
    QCOMPARE(readAll(settingsPath(state)), old);
    // The two files are the settings file and the filler.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

void TestSettings::saveAndLoadThroughTheFolder()
{
    QTemporaryDir dir;
    AppState state;
    state.folders.settingsDir = dir.path() + u'/';
    const SettingsValues defaults = defaultSettings(5);
    LoadedSettings missing = LoadSettings(state, defaults);
    QCOMPARE(missing.file, SettingsFile::Missing);
    QCOMPARE(missing.read.values.textBackColor, 5);
    applySettings(state, defaultSettings(123));
    state.document.path = QStringLiteral("/t/a.txt");
    state.folders.libraryDir = QStringLiteral("/t/");
    QVERIFY(SaveSettings(state));
    QFile f(settingsPath(state));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Twelve lines ended by CR LF give thirteen pieces when split on LF, the last one empty.
    QCOMPARE(f.readAll().split('\n').size(), 13);
    const LoadedSettings read = LoadSettings(state, defaults);
    QCOMPARE(read.file, SettingsFile::Read);
    QVERIFY(read.read.complete());
    QCOMPARE(read.read.values.textBackColor, 123);
    QCOMPARE(read.read.values.lastDocument, QStringLiteral("/t/a.txt"));

    // A folder where the file should be: there, but no settings can be read from it.
    QTemporaryDir other;
    state.folders.settingsDir = other.path() + u'/';
    // A directory under the settings file's name makes loading report Unreadable with all
    // defaults, and makes saving fail.
    QVERIFY(QDir(other.path()).mkdir(QLatin1String(kSettingsFileName)));
    const LoadedSettings folder = LoadSettings(state, defaults);
    QCOMPARE(folder.file, SettingsFile::Unreadable);
    QCOMPARE(folder.read.values.linesPerPage, defaults.linesPerPage);
    QVERIFY(!SaveSettings(state));

    // Saving does not create a settings folder that is missing.
    state.folders.settingsDir =
        dir.filePath(QStringLiteral("missing/")); // a folder that is not there
    QVERIFY(!SaveSettings(state));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
