#include "host/fileio.h"

#include "host/bigbuffer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace host {

namespace {

// A file descriptor closed when it goes out of scope (unless released).
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n =
            ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// fsync, where the file system can sync at all.
bool syncFile(int fd)
{
    if (::fsync(fd) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

// A hidden name beside target, made unlikely to be taken by a random part.
QByteArray hiddenSibling(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

// A new file beside target, created with 0666 less the umask; its name, or nothing.
std::optional<QByteArray> createSibling(const QByteArray &target, int &fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = hiddenSibling(target);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return temp;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Where a save to path writes: the regular file that path names, through any symbolic links (so
// that a link stays a link), or a new file. Nothing with result set when it cannot be a document:
// something other than a regular file, or a file reached through /proc (as /dev/stdout is: such
// a name stands for an open stream, whose file a rename would wipe).
std::optional<QByteArray> saveTarget(QByteArray path, bool &exists, struct stat &old,
                                     WriteResult &result)
{
    result = WriteResult::NotRegularFile;
    for (int hop = 0; hop < 40; ++hop) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : path.left(slash);
        char *real = ::realpath(folder.constData(), nullptr);
        if (!real) {
            result = WriteResult::Failed;
            return std::nullopt;
        }
        const QByteArray realFolder(real);
        std::free(real);
        if (realFolder == "/proc" || realFolder.startsWith("/proc/"))
            return std::nullopt;
        const QByteArray name = path.mid(slash + 1);
        const QByteArray full = (realFolder == "/" ? QByteArray() : realFolder) + '/' + name;
        if (::lstat(full.constData(), &old) != 0) {
            exists = false;
            if (errno == ENOENT)
                return full;
            result = WriteResult::Failed;
            return std::nullopt;
        }
        if (!S_ISLNK(old.st_mode)) {
            exists = true;
            if (!S_ISREG(old.st_mode))
                return std::nullopt;
            // A file its owner made read-only is not replaced behind the owner's back.
            if (::access(full.constData(), W_OK) != 0) {
                result = WriteResult::Failed;
                return std::nullopt;
            }
            return full;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(full.constData(), link.data(), link.size());
        if (n < 0 || n >= link.size()) {
            result = WriteResult::Failed;
            return std::nullopt;
        }
        link.truncate(n);
        path = link.startsWith('/') ? link : realFolder + '/' + link;
    }
    result = WriteResult::Failed; // a loop of links
    return std::nullopt;
}

FileStamp stampOf(const struct stat &st)
{
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec),
            static_cast<qint64>(st.st_mtim.tv_nsec)};
}

// The new file of a save, as its bytes are put into it. The disk is set to work on each few
// megabytes as soon as they are written, so that the sync at the end has little left to wait for.
class FileSink : public ByteSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}

    bool put(QByteArrayView bytes) override
    {
        if (!m_ok || !writeAll(m_fd, bytes.data(), bytes.size()))
            return m_ok = false;
        m_written += bytes.size();
        if (m_written - m_started >= kStartEvery) {
            // Only a start: how it ends is what the sync tells.
            (void)::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
        return true;
    }

    bool restart() override
    {
        m_written = m_started = 0;
        m_ok = m_ok && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
        return m_ok;
    }

private:
    static constexpr qsizetype kStartEvery = 4 * 1024 * 1024;
    int m_fd;
    bool m_ok = true;
    qsizetype m_written = 0;
    qsizetype m_started = 0; // the bytes before this offset are on their way to the disk
};

// The content of a save's new file and what it takes over from the file it replaces.
struct NewFile {
    const std::function<bool(ByteSink &)> &content;
    const struct stat *old; // the file replaced, or null for a new one

    // Writes the content to fd, gives the file the old one's owner and permission bits, and
    // syncs it; stamp (when given) receives the file's stamp. False when any of that fails.
    bool fill(int fd, FileStamp *stamp) const
    {
        FileSink sink(fd);
        bool ok = content(sink);
        if (ok && old) {
            // The owner may only be given away by a privileged user: where it cannot, the file
            // stays the user's own, which is no failure.
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
                (void)::fchown(fd, old->st_uid, old->st_gid);
            ok = ::fchmod(fd, old->st_mode & 07777) == 0;
        }
        ok = ok && syncFile(fd);
        if (ok && stamp) {
            struct stat st;
            ok = ::fstat(fd, &st) == 0;
            *stamp = stampOf(st);
        }
        return ok;
    }
};

// Renames from over to. A big file replaced is let go in the background: the file system takes a
// while to give its space back, which the save need not wait for.
bool renameOver(const QByteArray &from, const QByteArray &to)
{
    constexpr off_t kBigFile = 8 * 1024 * 1024;
    int old = ::open(to.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (old >= 0 && (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kBigFile)) {
        ::close(old);
        old = -1;
    }
    const bool renamed = ::rename(from.constData(), to.constData()) == 0;
    if (old >= 0) {
        try {
            std::thread([old] { ::close(old); }).detach();
        } catch (const std::system_error &) {
            ::close(old);
        }
    }
    return renamed;
}

// Gives the unnamed file open on fd the name name. False, with errno set, when it cannot: EEXIST
// when name is taken.
bool linkUnnamed(int fd, const QByteArray &name)
{
    // Through /proc any user may link a file it opened; AT_EMPTY_PATH needs a capability on
    // older kernels, but no /proc.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    const int viaProc = errno;
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EEXIST)
        errno = viaProc;
    return false;
}

enum class Placed { Done, Failed, NotLinked };

// Puts the unnamed file of fd, whole and synced, in target's place, and closes fd. A new target
// is the file's first name, so nothing else ever names it; an old one is replaced by a rename
// from a hidden name the file holds only for that moment. NotLinked (nothing changed) when the
// file cannot be given a name at all.
Placed placeUnnamed(Fd &fd, const QByteArray &target, bool exists)
{
    if (!exists) {
        if (linkUnnamed(fd.get(), target)) {
            if (::close(fd.release()) == 0)
                return Placed::Done;
            ::unlink(target.constData());
            return Placed::Failed;
        }
        if (errno != EEXIST)
            return Placed::NotLinked;
        // Another program made the file meanwhile: it is replaced as an old one.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray hidden = hiddenSibling(target);
        if (!linkUnnamed(fd.get(), hidden)) {
            if (errno == EEXIST)
                continue;
            return Placed::NotLinked;
        }
        const bool ok = ::close(fd.release()) == 0 && renameOver(hidden, target);
        if (ok)
            return Placed::Done;
        ::unlink(hidden.constData());
        return Placed::Failed;
    }
    return Placed::Failed;
}

// The length of the valid UTF-8 sequence at the start of bytes (shortest form, no surrogate,
// at most U+10FFFF), its code point in point; 0 when there is none.
qsizetype utf8Sequence(QByteArrayView bytes, char32_t &point)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    qsizetype length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

bool isByteSurrogate(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

bool existsAt(const QString &path, bool folder)
{
    struct stat st;
    const QByteArray name = encodeFileName(path);
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 &&
           (!folder || S_ISDIR(st.st_mode));
}

// Whether something (a dangling symbolic link too) has the name.
bool named(const QString &path)
{
    struct stat st;
    const QByteArray name = encodeFileName(path);
    return !name.isEmpty() && ::lstat(name.constData(), &st) == 0;
}

// The entries of folder ("" the current one) whose name Qt shows as shown.
QStringList entriesShownAs(const QString &folder, const QString &shown)
{
    QStringList found;
    DIR *dir = ::opendir(folder.isEmpty() ? "." : encodeFileName(folder).constData());
    if (!dir)
        return found;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown)
            found << decodeFileName(name);
    }
    ::closedir(dir);
    return found;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t point = 0;
        const qsizetype length = utf8Sequence(bytes.sliced(at), point);
        if (length == 0) {
            name += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(point)) {
            name += QChar(QChar::highSurrogate(point));
            name += QChar(QChar::lowSurrogate(point));
        } else {
            name += QChar(char16_t(point));
        }
        at += length;
    }
    return name;
}

QByteArray encodeFileName(QStringView name)
{
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); }))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            bytes += QStringView(name.sliced(i, 2)).toUtf8();
            ++i;
        } else if (isByteSurrogate(unit)) {
            bytes += static_cast<char>(unit - 0xDC00);
        } else if (QChar::isSurrogate(unit)) {
            bytes += "\xEF\xBF\xBD";
        } else {
            bytes += QStringView(name.sliced(i, 1)).toUtf8();
        }
    }
    return bytes;
}

bool hasNonUtf8Bytes(QStringView name)
{
    return !QByteArrayView(encodeFileName(name)).isValidUtf8();
}

QString readableFileName(QString name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            name[i] = QChar::ReplacementCharacter;
    }
    return name;
}

bool fileExists(const QString &path)
{
    return existsAt(path, false);
}

bool isFolder(const QString &path)
{
    return existsAt(path, true);
}

std::optional<QString> fileChosenInDialog(const QString &chosen)
{
    if (!chosen.contains(QChar::ReplacementCharacter) || named(chosen))
        return chosen;
    const QStringList parts = chosen.split(u'/');
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString name = part;
        if (part.contains(QChar::ReplacementCharacter) && !named(resolved + part)) {
            const QStringList found = entriesShownAs(resolved, part);
            if (found.size() > 1)
                return std::nullopt;
            if (found.size() == 1)
                name = found.first();
        }
        resolved += name;
        if (i + 1 < parts.size())
            resolved += u'/';
    }
    return resolved;
}

std::optional<qsizetype> readRegularFile(const QString &path,
                                         const std::function<char *(qsizetype)> &room,
                                         QByteArray &grown)
{
    return readRegularFile(encodeFileName(path), room, grown);
}

namespace {

// The file named, opened for reading when it is a regular file (never a FIFO or a device, which
// could block or never end); st is its status.
Fd openRegularFile(const QByteArray &name, struct stat &st)
{
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd(-1);
    // Without blocking, in case the name was swapped for a FIFO since: it is checked again below.
    Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd(-1);
    return fd;
}

} // namespace

std::optional<qsizetype> readRegularFile(const QByteArray &name,
                                         const std::function<char *(qsizetype)> &room,
                                         QByteArray &grown)
{
    struct stat st;
    const Fd fd = openRegularFile(name, st);
    if (fd.get() < 0)
        return std::nullopt;
    const auto size = static_cast<qsizetype>(st.st_size);
    char *const into = room(size);
    qsizetype used = 0;
    for (;;) {
        // Once the size fstat gave is read, a small read tells whether the file grew since.
        char more[65536];
        const bool within = used < size;
        const ssize_t n = ::read(fd.get(), within ? into + used : more,
                                 within ? size_t(size - used) : sizeof more);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (within)
            used += n;
        else
            grown.append(more, n);
    }
    return used;
}

std::optional<QByteArray> readFileStart(const QString &path, qsizetype count)
{
    struct stat st;
    const Fd fd = openRegularFile(encodeFileName(path), st);
    if (fd.get() < 0)
        return std::nullopt;
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < count) {
        const ssize_t n = ::read(fd.get(), bytes.data() + used, size_t(count - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        used += n;
    }
    bytes.truncate(used);
    return bytes;
}

std::optional<QByteArray> readRegularFile(const QString &path)
{
    return readRegularFile(encodeFileName(path));
}

std::optional<QByteArray> readRegularFile(const QByteArray &nativeName)
{
    QByteArray bytes, grown;
    const std::optional<qsizetype> used = readRegularFile(
        nativeName,
        [&bytes](qsizetype size) {
            bytes.resize(size);
            preferHugePages(bytes.data(), size);
            return bytes.data();
        },
        grown);
    if (!used)
        return std::nullopt;
    bytes.truncate(*used);
    bytes += grown;
    return bytes;
}

WriteResult replaceFile(const QString &path, QByteArrayView bytes, FileStamp *written,
                        TempFile temp)
{
    return replaceFile(encodeFileName(path), bytes, written, temp);
}

WriteResult replaceFile(const QByteArray &name, QByteArrayView bytes, FileStamp *written,
                        TempFile temp)
{
    return replaceFile(
        name, [bytes](ByteSink &sink) { return sink.put(bytes); }, written, temp);
}

WriteResult replaceFile(const QString &path, const std::function<bool(ByteSink &)> &fill,
                        FileStamp *written, TempFile temp)
{
    return replaceFile(encodeFileName(path), fill, written, temp);
}

WriteResult replaceFile(const QByteArray &name, const std::function<bool(ByteSink &)> &fill,
                        FileStamp *written, TempFile temp)
{
    if (name.isEmpty())
        return WriteResult::Failed;
    bool exists = false;
    struct stat old;
    WriteResult refused;
    const std::optional<QByteArray> target = saveTarget(name, exists, old, refused);
    if (!target)
        return refused;
    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : target->left(slash);
    const NewFile made{fill, exists ? &old : nullptr};

    Placed placed = Placed::NotLinked;
    if (temp == TempFile::Unnamed) {
        Fd fd(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        // A file system without unnamed files (or an old kernel) says so here: the named file
        // is made instead.
        if (fd.get() >= 0) {
            if (!made.fill(fd.get(), written))
                return WriteResult::Failed; // the unnamed file goes with its descriptor
            placed = placeUnnamed(fd, *target, exists);
            if (placed == Placed::Failed)
                return WriteResult::Failed;
        }
    }
    if (placed == Placed::NotLinked) {
        int raw = -1;
        const std::optional<QByteArray> named = createSibling(*target, raw);
        if (!named)
            return WriteResult::Failed;
        Fd fd(raw);
        bool ok = made.fill(fd.get(), written);
        ok = ::close(fd.release()) == 0 && ok;
        ok = ok && renameOver(*named, *target);
        if (!ok) {
            ::unlink(named->constData());
            return WriteResult::Failed;
        }
    }
    // The new name itself reaches the disk with the folder; a failure here loses nothing.
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
    return WriteResult::Written;
}

std::optional<FileStamp> fileStamp(const QString &path)
{
    return fileStamp(encodeFileName(path));
}

std::optional<FileStamp> fileStamp(const QByteArray &name)
{
    struct stat st;
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    return replaceFile(path, bytes) == WriteResult::Written;
}

bool writeStandardOutput(QByteArrayView bytes)
{
    if (std::fflush(stdout) != 0 || !writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        return false;
    struct stat st;
    return ::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode) || syncFile(STDOUT_FILENO);
}

std::optional<QByteArray> readStandardInput()
{
    QByteArray bytes;
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(static_cast<qsizetype>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(chunk, n);
    }
}

QString settingsFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/paginor/");
}

} // namespace host
