/*
 * Mounts a 64 KiB tmpfs over a temporary directory and records strerror's text when mounting
 * fails. fill then writes a file until the filesystem takes no more bytes.
 */
#include "smallfilesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFilesystem::SmallFilesystem()
{
    const QByteArray where = QFile::encodeName(m_dir.path());
    if (::mount("paginor-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("cannot mount a small tmpfs here (") +
                QString::fromLocal8Bit(std::strerror(errno)) + u')';
}

// MNT_DETACH detaches the mount even while it is busy, before m_dir removes the directory.
SmallFilesystem::~SmallFilesystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFilesystem::fill()
{
    const QByteArray name = QFile::encodeName(filePath(QStringLiteral("filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until write fails or writes nothing; a partial write still counts as
    // progress and the loop goes on.
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    // The last page may have room for less than a block.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}
