#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (a tmpfs of a few pages), for tests of what a full disk does to
// a save. Mounting needs root or the mount capability: where it is not allowed, mounted() is
// false and why() says so, for the test to skip with.
class SmallFilesystem {
public:
    SmallFilesystem();
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Takes every free byte left, so that the next write that needs room fails.
    void fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
