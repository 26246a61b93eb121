#include "host/fileio.h"
#include "smallfilesystem.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Every file in dir: a failed save leaves no temporary file behind.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The entry of /proc/PID/fd through which the process writes a file in folder, and that file's
// size; "" while it has none open there.
QByteArray fileOpenIn(pid_t pid, const QByteArray &folder, qint64 &size)
{
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    DIR *dir = ::opendir(fds.constData());
    if (!dir)
        return {};
    QByteArray found;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray entry = fds + e->d_name;
        char target[4096];
        const ssize_t n = ::readlink(entry.constData(), target, sizeof target);
        struct stat st;
        if (n > 0 && QByteArray(target, n).startsWith(folder + '/') &&
            ::stat(entry.constData(), &st) == 0) {
            size = st.st_size;
            found = entry;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The names in folder, as bytes: QDir leaves out a name that is no UTF-8.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

class TestFileIo : public QObject {
    Q_OBJECT
private slots:
    void replacesAndKeepsPermissions();
    void newFileGetsTheUsualPermissions();
    void writesThroughSymbolicLinks();
    void refusesWhatIsNotARegularFile();
    void fullFilesystemLeavesTheOldFileWhole();
    void readsOnlyRegularFiles();
    void savesLeaveOnlyTheTarget_data();
    void savesLeaveOnlyTheTarget();
    void savesWrittenInPieces_data();
    void savesWrittenInPieces();
    void killedSaveLeavesNoStrayFile();
    void stampsTellVersionsApart();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void dialogNamesStandForTheFileShownSo();
};

void TestFileIo::replacesAndKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QCOMPARE(host::replaceFile(path, "new"), host::WriteResult::Written);
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(modeOf(path) & 07777, mode_t(0640));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});

    if (::geteuid() == 0) {
        // Who may give a file away keeps it its owner's.
        QVERIFY(::chown(QFile::encodeName(path).constData(), 4321, 4321) == 0);
        QCOMPARE(host::replaceFile(path, "newer"), host::WriteResult::Written);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(4321));
        QCOMPARE(st.st_gid, gid_t(4321));
    }

    QCOMPARE(host::replaceFile(dir.filePath(QStringLiteral("missing/b.txt")), "x"),
             host::WriteResult::Failed);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
}

void TestFileIo::newFileGetsTheUsualPermissions()
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(022);
    const QString path = dir.filePath(QStringLiteral("nuovo.txt"));
    const bool written = host::writeFileAtomically(path, "x");
    ::umask(mask);
    QVERIFY(written);
    QCOMPARE(modeOf(path) & 07777, mode_t(0644));
}

void TestFileIo::writesThroughSymbolicLinks()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("testi")));
    const QString real = dir.filePath(QStringLiteral("testi/vero.txt"));
    const QString link = dir.filePath(QStringLiteral("collegamento.txt"));
    writeFile(real, "old");
    QVERIFY(QFile::link(QStringLiteral("testi/vero.txt"), link));
    QVERIFY(host::writeFileAtomically(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("new"));
}

void TestFileIo::refusesWhatIsNotARegularFile()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("coda"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString folder = dir.filePath(QStringLiteral("cartella"));
    QDir().mkpath(folder);
    const QString fifoLink = dir.filePath(QStringLiteral("alla-coda"));
    QVERIFY(QFile::link(fifo, fifoLink));
    // Names of standard output stand for an open stream, whatever file that stream writes to.
    for (const QString &target :
         {fifo, folder, fifoLink, QStringLiteral("/dev/null"), QStringLiteral("/dev/stdout"),
          QStringLiteral("/dev/fd/1"), QStringLiteral("/proc/self/fd/1")}) {
        QCOMPARE(host::replaceFile(target, "x"), host::WriteResult::NotRegularFile);
    }
    QVERIFY(S_ISFIFO(modeOf(fifo)));
    QVERIFY(S_ISCHR(modeOf(QStringLiteral("/dev/null"))));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestFileIo::fullFilesystemLeavesTheOldFileWhole()
{
    SmallFilesystem fs;
    if (!fs.mounted())
        QSKIP(qPrintable(fs.why()));
    const QString path = fs.filePath(QStringLiteral("doc.txt"));
    writeFile(path, "vecchio testo\r\n");
    fs.fill();
    // Smaller than any write buffer: the failure shows only when the bytes leave the buffer.
    QCOMPARE(host::replaceFile(path, "nuovo testo, più lungo\r\n"), host::WriteResult::Failed);
    QCOMPARE(readAll(path), QByteArray("vecchio testo\r\n"));
    QCOMPARE(host::replaceFile(path, QByteArray(200000, 'x')), host::WriteResult::Failed);
    QCOMPARE(readAll(path), QByteArray("vecchio testo\r\n"));
    QStringList left = filesIn(QFileInfo(path).path());
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("doc.txt"), QStringLiteral("filler")}));
}

void TestFileIo::readsOnlyRegularFiles()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("coda"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Opening a FIFO with no writer for reading would wait for ever.
    QVERIFY(!host::readRegularFile(fifo));
    QVERIFY(!host::readRegularFile(dir.path()));
    QVERIFY(!host::readRegularFile(dir.filePath(QStringLiteral("manca.txt"))));
    QVERIFY(!host::readRegularFile(QString()));
    const QString file = dir.filePath(QStringLiteral("vuoto.txt"));
    writeFile(file, QByteArray());
    QCOMPARE(host::readRegularFile(file), std::optional<QByteArray>(QByteArray()));
    writeFile(file, "testo");
    QCOMPARE(host::readRegularFile(file), std::optional<QByteArray>("testo"));
}

void TestFileIo::savesLeaveOnlyTheTarget_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("exists");
    QTest::newRow("unnamed file, new target") << true << false;
    QTest::newRow("unnamed file, old target") << true << true;
    QTest::newRow("named file, new target") << false << false;
    QTest::newRow("named file, old target") << false << true;
}

void TestFileIo::savesLeaveOnlyTheTarget()
{
    QFETCH(bool, unnamed);
    QFETCH(bool, exists);
    const host::TempFile temp = unnamed ? host::TempFile::Unnamed : host::TempFile::Named;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.txt"));
    if (exists) {
        writeFile(path, "vecchio");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0604) == 0);
    }
    const mode_t mask = ::umask(022);
    host::FileStamp written;
    const host::WriteResult result = host::replaceFile(path, "nuovo testo", &written, temp);
    ::umask(mask);
    QCOMPARE(result, host::WriteResult::Written);
    QCOMPARE(readAll(path), QByteArray("nuovo testo"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("libro.txt")});
    QCOMPARE(modeOf(path) & 07777, mode_t(exists ? 0604 : 0644));
    // The stamp given back is the file's as it now stands.
    QCOMPARE(host::fileStamp(path), std::optional<host::FileStamp>(written));
    QCOMPARE(written.size, qint64(11));
}

void TestFileIo::savesWrittenInPieces_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed file") << true;
    QTest::newRow("named file") << false;
}

void TestFileIo::savesWrittenInPieces()
{
    QFETCH(bool, unnamed);
    const host::TempFile temp = unnamed ? host::TempFile::Unnamed : host::TempFile::Named;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.txt"));
    writeFile(path, "vecchio");
    // Pieces past the size at which the disk is set to work, a start made again, then the
    // content.
    const QByteArray piece(5 * 1024 * 1024 + 7, 'x');
    const auto fill = [&piece](host::ByteSink &sink) {
        return sink.put(piece) && sink.put(piece) && sink.restart() && sink.put("nuovo ") &&
               sink.put(piece) && sink.put(piece);
    };
    host::FileStamp written;
    QCOMPARE(host::replaceFile(path, fill, &written, temp), host::WriteResult::Written);
    QVERIFY(readAll(path) == "nuovo " + piece + piece);
    QCOMPARE(written.size, qint64(6 + 2 * piece.size()));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("libro.txt")});

    // A content that cannot be made whole leaves the file as it was, and nothing else.
    const auto failing = [&piece](host::ByteSink &sink) { return sink.put(piece) && false; };
    QCOMPARE(host::replaceFile(path, failing, nullptr, temp), host::WriteResult::Failed);
    QVERIFY(readAll(path) == "nuovo " + piece + piece);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("libro.txt")});

    // A big file replaced (let go in the background) leaves only the new one.
    QCOMPARE(host::replaceFile(path, "corto", nullptr, temp), host::WriteResult::Written);
    QCOMPARE(readAll(path), QByteArray("corto"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("libro.txt")});
}

void TestFileIo::killedSaveLeavesNoStrayFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.txt"));
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const QByteArray old("vecchio testo\r\n");
    const QByteArray big(128 << 20, 'x');
    // The save is killed once its new file holds some of the bytes: whenever that is, the
    // folder holds the target alone, whole, old or new.
    bool killed = false;
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        writeFile(path, old);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(host::replaceFile(path, big) == host::WriteResult::Written ? 0 : 1);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            qint64 size = 0;
            if (!fileOpenIn(child, folder, size).isEmpty() && size > 0) {
                ::kill(child, SIGKILL);
                QCOMPARE(::waitpid(child, &status, 0), child);
                killed = WIFSIGNALED(status);
                break;
            }
        }
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("grande.txt")});
        const QByteArray now = readAll(path);
        QVERIFY(now == old || now == big);
    }
    QVERIFY2(killed, "the save always ended before it was seen writing");
}

void TestFileIo::stampsTellVersionsApart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(!host::fileStamp(path));
    writeFile(path, "uno");
    const std::optional<host::FileStamp> first = host::fileStamp(path);
    QVERIFY(first);
    QCOMPARE(host::fileStamp(path), first);

    // The same size and file, written a nanosecond later.
    struct timespec times[2] = {{0, UTIME_OMIT},
                                {time_t(first->modifiedSeconds), long(first->modifiedNanoseconds)}};
    times[1].tv_nsec += 1;
    if (times[1].tv_nsec == 1000000000) {
        times[1].tv_nsec = 0;
        ++times[1].tv_sec;
    }
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    const std::optional<host::FileStamp> later = host::fileStamp(path);
    QVERIFY(later && *later != *first);
    QCOMPARE(later->inode, first->inode);
    QCOMPARE(later->size, first->size);

    // Replaced by another file of the same size and time.
    const QString other = dir.filePath(QStringLiteral("b.txt"));
    writeFile(other, "due");
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0) == 0);
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) ==
            0);
    const std::optional<host::FileStamp> replaced = host::fileStamp(path);
    QVERIFY(replaced && *replaced != *later);
    QCOMPARE(replaced->modifiedNanoseconds, later->modifiedNanoseconds);

    // A symbolic link stands for the file it names.
    const QString link = dir.filePath(QStringLiteral("c.txt"));
    QVERIFY(QFile::link(path, link));
    QCOMPARE(host::fileStamp(link), replaced);
}

// Names the file system holds as bytes, UTF-8 or not: each reaches the same file through its text.
void TestFileIo::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ascii") << QByteArray("nome.txt") << true;
    QTest::newRow("utf-8") << QByteArray("perch\xc3\xa9 \xf0\x9f\x93\x96.txt") << true;
    QTest::newRow("private use, in UTF-8") << QByteArray("\xee\x80\x80\xef\xa3\xbf.txt") << true;
    QTest::newRow("latin-1") << QByteArray("vecchio\xe9.txt") << false;
    QTest::newRow("two latin-1 bytes") << QByteArray("\xe8\xe9.txt") << false;
    QTest::newRow("sequence cut short") << QByteArray("fine\xc3") << false;
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                  "b")
                                    << false;
    QTest::newRow("surrogate in UTF-8") << QByteArray("s\xed\xb3\xa9") << false;
    QTest::newRow("beyond unicode") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("stray continuation") << QByteArray("\x80\xbf.txt") << false;
}

void TestFileIo::namesKeepTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    const QString text = host::decodeFileName(name);
    QCOMPARE(host::encodeFileName(text), name);
    QCOMPARE(host::hasNonUtf8Bytes(text), !utf8);
    if (utf8)
        QCOMPARE(text, QString::fromUtf8(name)); // what the settings and state files held
    const QString shown = host::readableFileName(text);
    QVERIFY(std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isSurrogate(); }) ||
            utf8);
    QCOMPARE(shown.contains(QChar::ReplacementCharacter), !utf8);

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QString path = host::decodeFileName(folder + name);
    QCOMPARE(host::replaceFile(path, "primo"), host::WriteResult::Written);
    QCOMPARE(namesIn(folder), QList<QByteArray>{name});
    struct stat st;
    QVERIFY(::stat((folder + name).constData(), &st) == 0);
    QVERIFY(host::fileExists(path));
    QVERIFY(!host::isFolder(path));
    QCOMPARE(host::readRegularFile(path), std::optional<QByteArray>("primo"));
    QCOMPARE(host::readFileStart(path, 3), std::optional<QByteArray>("pri"));
    const std::optional<host::FileStamp> stamp = host::fileStamp(path);
    QVERIFY(stamp);
    QCOMPARE(stamp->inode, quint64(st.st_ino));
    // Written again, the same name is replaced, not a second file made beside it.
    QCOMPARE(host::replaceFile(path, "secondo"), host::WriteResult::Written);
    QCOMPARE(namesIn(folder), QList<QByteArray>{name});
    QCOMPARE(host::readRegularFile(folder + name), std::optional<QByteArray>("secondo"));
}

// Qt's dialogs list a name that is no UTF-8 with U+FFFD in place of its bad bytes, and hand
// that back: a name no file has.
void TestFileIo::dialogNamesStandForTheFileShownSo()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const auto make = [&folder](const QByteArray &name) {
        host::replaceFile(folder + name, "x");
        return host::decodeFileName(folder + name);
    };
    const auto asQtShows = [&folder](const QByteArray &name) {
        return QFile::decodeName(folder + name);
    };

    const QString old = make("vecchio\xe9.txt");
    QVERIFY(asQtShows("vecchio\xe9.txt") != old);
    QCOMPARE(host::fileChosenInDialog(asQtShows("vecchio\xe9.txt")), std::optional<QString>(old));
    // Names that need no help come back as they are: a UTF-8 name holding U+FFFD itself, a new
    // name (typed so), a name in UTF-8.
    const QString replacement = make("vero\xef\xbf\xbd.txt");
    QCOMPARE(host::fileChosenInDialog(replacement), std::optional<QString>(replacement));
    const QString fresh = asQtShows("nuovo\xe9.txt");
    QCOMPARE(host::fileChosenInDialog(fresh), std::optional<QString>(fresh));
    QCOMPARE(host::fileChosenInDialog(dir.filePath(QStringLiteral("città.txt"))),
             std::optional<QString>(dir.filePath(QStringLiteral("città.txt"))));
    // A folder on the way too; and a new file in such a folder.
    QVERIFY(::mkdir((folder + "cartella\xe8").constData(), 0700) == 0);
    const QString inside = make("cartella\xe8/dentro.txt");
    QCOMPARE(host::fileChosenInDialog(asQtShows("cartella\xe8/dentro.txt")),
             std::optional<QString>(inside));
    QCOMPARE(host::fileChosenInDialog(asQtShows("cartella\xe8/nuovo.txt")),
             std::optional<QString>(host::decodeFileName(folder + "cartella\xe8/nuovo.txt")));
    // Two files Qt shows alike: neither can be told from the name.
    make("doppio\xe8.txt");
    make("doppio\xe9.txt");
    QCOMPARE(asQtShows("doppio\xe8.txt"), asQtShows("doppio\xe9.txt"));
    QVERIFY(!host::fileChosenInDialog(asQtShows("doppio\xe9.txt")));
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
