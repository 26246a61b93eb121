#pragma once

#include "documents/epubbook.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class QuaZip;

namespace epub {

// The zip archive of an e-book, read in memory through QuaZip: entries are looked up by name and
// inflated into memory, never onto a disk. Every entry read counts against the limits: at most
// Limits::ratio times its packed size (the packed size as the archive states it, but never more
// than the whole archive), and all of them together at most Limits::totalInflated.
class Archive {
public:
    // bytes must outlive the archive.
    Archive(QByteArrayView bytes, const Limits &limits);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // False when the archive's directory could not be read (not a zip, truncated, too many
    // entries); problem() says why.
    bool open();

    bool contains(const QString &name) const { return m_entries.contains(name); }
    // Whether the entry is encrypted by the zip format itself (a password).
    bool isEncrypted(const QString &name) const;

    enum class ReadError { None, Missing, Damaged, TooBig };
    struct Entry {
        QByteArray bytes;
        ReadError error = ReadError::None;
    };
    // The whole inflated entry, checked against its checksum.
    Entry read(const QString &name);

    QString problem() const { return m_problem; }

private:
    struct Info {
        quint64 packed = 0;
        quint16 flags = 0;
    };
    QByteArray m_bytes; // the caller's bytes, not copied
    QBuffer m_device;
    std::unique_ptr<QuaZip> m_zip;
    Limits m_limits;
    qint64 m_inflated = 0;
    QHash<QString, Info> m_entries;
    QString m_problem;
};

} // namespace epub
