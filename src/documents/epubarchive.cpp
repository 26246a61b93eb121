#include "documents/epubarchive.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>

namespace epub {

namespace {

constexpr quint16 kEncryptedFlag = 0x0001;
constexpr qint64 kChunk = 64 * 1024;

} // namespace

Archive::Archive(QByteArrayView bytes, const Limits &limits)
    : m_bytes(QByteArray::fromRawData(bytes.data(), bytes.size())), m_limits(limits)
{
    m_device.setBuffer(&m_bytes);
}

Archive::~Archive()
{
    if (m_zip)
        m_zip->close();
}

bool Archive::open()
{
    m_zip = std::make_unique<QuaZip>(&m_device);
    m_zip->setAutoClose(true);
    // The container format names its entries in UTF-8, flagged so or not.
    m_zip->setFileNameCodec("UTF-8");
    if (!m_zip->open(QuaZip::mdUnzip)) {
        m_problem = QStringLiteral("l'archivio zip non si può leggere");
        return false;
    }
    if (m_zip->getEntriesCount() > m_limits.entries) {
        m_problem = QStringLiteral("l'archivio contiene troppi file");
        return false;
    }
    QuaZipFileInfo64 info;
    for (bool more = m_zip->goToFirstFile(); more; more = m_zip->goToNextFile()) {
        if (!m_zip->getCurrentFileInfo(&info))
            break;
        // A name given twice is found where it is first given, as QuaZip looks it up.
        if (!m_entries.contains(info.name))
            m_entries.insert(info.name, Info{info.compressedSize, info.flags});
    }
    if (m_zip->getZipError() != UNZ_OK) {
        m_problem = QStringLiteral("l'elenco dei file dell'archivio zip è danneggiato");
        return false;
    }
    return true;
}

bool Archive::isEncrypted(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.constEnd() && (it->flags & kEncryptedFlag) != 0;
}

Archive::Entry Archive::read(const QString &name)
{
    Entry entry;
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd()) {
        entry.error = ReadError::Missing;
        return entry;
    }
    // The packed size is the archive's word; the packed data cannot be larger than the archive.
    const qint64 packed = qint64(std::min<quint64>(it->packed, quint64(m_bytes.size())));
    const qint64 allowed = std::min(packed * m_limits.ratio, m_limits.totalInflated - m_inflated);
    if (!m_zip->setCurrentFile(name, QuaZip::csSensitive)) {
        entry.error = ReadError::Damaged;
        return entry;
    }
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly)) {
        entry.error = ReadError::Damaged;
        return entry;
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        // One byte more than allowed tells an entry that stops at the limit from one beyond it.
        const qint64 want = std::min(kChunk, allowed + 1 - entry.bytes.size());
        if (want <= 0)
            break;
        const qint64 got = file.read(chunk.data(), want);
        if (got < 0) {
            entry.error = ReadError::Damaged;
            break;
        }
        if (got == 0)
            break;
        entry.bytes.append(chunk.constData(), got);
    }
    if (entry.error == ReadError::None && entry.bytes.size() > allowed)
        entry.error = ReadError::TooBig;
    file.close();
    if (entry.error == ReadError::None && file.getZipError() != UNZ_OK)
        entry.error = ReadError::Damaged; // a wrong checksum, or data cut short
    m_inflated += entry.bytes.size();
    if (entry.error != ReadError::None)
        entry.bytes.clear();
    return entry;
}

} // namespace epub
