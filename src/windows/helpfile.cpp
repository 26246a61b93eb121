/*
 * Looks for the help file first in the installed data folder, then climbs from the program's
 * folder to the nearest build tree. existing() turns each candidate into a canonical path, or into
 * an empty string when no such file is there.
 */
#include "windows/helpfile.h"

#include "host/failurelog.h"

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
    QString found = existing(folder.filePath(QStringLiteral("../share/paginor/") + kHelpFile));
    // The programs of a build tree lie at several depths (src/, tests/windows/, bench/).
    while (found.isEmpty()) {
        // The first folder upward that holds a CMakeCache.txt ends the climb, whether or not its
        // help/ folder has the file.
        if (QFileInfo::exists(folder.filePath(QStringLiteral("CMakeCache.txt")))) {
            found = existing(folder.filePath(QStringLiteral("help/") + kHelpFile));
            break;
        }
        if (!folder.cdUp())
            break;
    }
    if (found.isEmpty())
        qCWarning(lcFailures, "help file %s not found for the program in %s",
                  qUtf8Printable(kHelpFile), qUtf8Printable(programFolder));
    return found;
}
