#include "windows/helpfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kHelpFile = QStringLiteral("paginor.qch");

QString existing(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() ? file.canonicalFilePath() : QString();
}

} // namespace

QString helpFileFor(const QString &programFolder)
{
    QDir folder(programFolder);
    const QString installed =
        existing(folder.filePath(QStringLiteral("../share/paginor/") + kHelpFile));
    if (!installed.isEmpty())
        return installed;
    // The programs of a build tree lie at several depths (src/, tests/windows/, bench/).
    do {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("CMakeCache.txt"))))
            return existing(folder.filePath(QStringLiteral("help/") + kHelpFile));
    } while (folder.cdUp());
    return {};
}
