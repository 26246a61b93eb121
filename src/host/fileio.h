#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Whole files read and written with every step checked: a document is only ever read from a
// regular file, and a save either replaces the file whole or leaves the old one as it was.
//
// Each function that takes a path as text has a twin that takes its native name: the bytes the
// file system holds, which need not be valid UTF-8 (a name made under another locale). Those
// bytes go to the system calls unchanged; the text forms are encoded with QFile::encodeName,
// which cannot give such a name back.

namespace host {

// The bytes of the regular file at path (symbolic links followed). Nothing when path names no
// regular file (a folder, a FIFO, a device: such a file is never opened for reading, so it cannot
// block) or when reading fails.
std::optional<QByteArray> readRegularFile(const QString &path);
std::optional<QByteArray> readRegularFile(const QByteArray &nativeName);
// The same, read into the memory room(size) gives for the size the file has when it is opened:
// the number of bytes put there (fewer when the file shrank meanwhile). What the file gained
// while it was read is appended to grown.
std::optional<qsizetype> readRegularFile(const QString &path,
                                         const std::function<char *(qsizetype)> &room,
                                         QByteArray &grown);
std::optional<qsizetype> readRegularFile(const QByteArray &nativeName,
                                         const std::function<char *(qsizetype)> &room,
                                         QByteArray &grown);

// What tells one version of a file from another: which file it is (device and inode), its size
// and the time it was last written, to the nanosecond.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file path names (symbolic links followed); nothing when there is no such file
// or it cannot be reached.
std::optional<FileStamp> fileStamp(const QString &path);
std::optional<FileStamp> fileStamp(const QByteArray &nativeName);

enum class WriteResult {
    Written,
    NotRegularFile, // path exists and is not a regular file (a folder, FIFO, device): refused
    Failed,         // the file may not be written, or a write, the sync, the close or the
                    // rename failed; any old file is intact
};

// How a save makes its new file before it takes the old one's place.
enum class TempFile {
    Unnamed, // a file without a name (O_TMPFILE), named only once it is whole and synced, so a
             // save killed on the way leaves nothing; a named one where the file system refuses
    Named,   // a hidden file named after the target from the start (what a file system without
             // unnamed files gets; tests reach that way with it)
};

// Replaces the file at path (the file a symbolic link names, for a link) atomically: the bytes go
// to a new file in the same folder, which is written and synced, each step checked, and only then
// put in path's place (renamed over the old file, or linked as path when there was none). A
// replaced file keeps its permission bits, and its owner and group where the user may set them; a
// new file gets the usual permissions (0666 less the umask). When written is given, it receives
// the stamp of the file written.
WriteResult replaceFile(const QString &path, QByteArrayView bytes, FileStamp *written = nullptr,
                        TempFile temp = TempFile::Unnamed);
WriteResult replaceFile(const QByteArray &nativeName, QByteArrayView bytes,
                        FileStamp *written = nullptr, TempFile temp = TempFile::Unnamed);

// replaceFile(path, bytes) == WriteResult::Written.
bool writeFileAtomically(const QString &path, QByteArrayView bytes);

// The folder of the program's settings, ending in "/": "paginor/" in $XDG_CONFIG_HOME when that
// is an absolute path, else in ~/.config. It is not created here.
QString settingsFolder();

// Writes the bytes to standard output as a stream, to the end, then flushes it (and syncs it
// when it is a regular file). False when any of that fails.
bool writeStandardOutput(QByteArrayView bytes);

// Everything standard input holds, read to its end (a pipe, a terminal or a file: whatever it
// is, as a filter reads it). Nothing when a read fails.
std::optional<QByteArray> readStandardInput();

} // namespace host
