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
// bytes go to the system calls unchanged; the text forms are encoded with encodeFileName below,
// so a name made text by decodeFileName reaches the same file.

namespace host {

// File names as text that gives their bytes back. A name is UTF-8 bytes almost always, and then
// its text is the same as QFile::decodeName gives; a byte that is no part of a valid UTF-8
// sequence becomes the lone surrogate U+DC00 + byte (a code unit valid UTF-8 never yields), so
// that a name in another locale's encoding ($'vecchio\xe9.txt') travels as text through the
// program and reaches the file system as the bytes it was (QFile::decodeName would give U+FFFD,
// which names another file). Every path from the system (command line, dropped address, state
// files) is decoded here, and every path to it encoded here.
QString decodeFileName(QByteArrayView nativeName);
// The bytes of a name decodeFileName made (UTF-8, a lone surrogate U+DC80..U+DCFF as its byte);
// any other lone surrogate, which no name decodes to, is written as U+FFFD.
QByteArray encodeFileName(QStringView name);
// Whether name holds bytes that are no UTF-8 (its encodeFileName is no valid UTF-8).
bool hasNonUtf8Bytes(QStringView name);
// name to be read by a person (captions, messages, menus): each lone surrogate as U+FFFD.
QString readableFileName(QString name);

// Whether a file (of any kind, symbolic links followed) or a folder is at path.
bool fileExists(const QString &path);
bool isFolder(const QString &path);

// The file a file dialog means by chosen. Qt's dialogs list names decoded with U+FFFD in place of
// bytes that are no UTF-8, and so hand back a name that is not the file's: each part of chosen
// holding U+FFFD that names nothing as it is stands for the one entry of its folder whose name
// Qt shows so. A part that matches no entry stays as it is (a new name, typed so). Nothing when a
// part stands for more than one entry: no file can be told from the name.
std::optional<QString> fileChosenInDialog(const QString &chosen);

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

// The first count bytes of the regular file at path (fewer when it is shorter): nothing as for
// readRegularFile. Only a regular file is opened, so a FIFO never blocks.
std::optional<QByteArray> readFileStart(const QString &path, qsizetype count);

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

// Where the bytes of a file being made go, a piece at a time.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends bytes to those put so far; false when they cannot be kept.
    virtual bool put(QByteArrayView bytes) = 0;
    // Forgets every byte put so far, to begin again; false when it cannot.
    virtual bool restart() = 0;
};

// replaceFile of the bytes fill puts into the sink it is handed (the new file), so that a long
// content need never be held whole in memory: the disk takes the first pieces while the next are
// made. When fill answers false, nothing is replaced and the result is Failed.
WriteResult replaceFile(const QString &path, const std::function<bool(ByteSink &)> &fill,
                        FileStamp *written = nullptr, TempFile temp = TempFile::Unnamed);
WriteResult replaceFile(const QByteArray &nativeName, const std::function<bool(ByteSink &)> &fill,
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
