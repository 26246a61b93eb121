#include "host/fileio.h"
#include "smallfilesystem.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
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

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
