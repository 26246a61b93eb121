/*
 * Maps pointer positions over the bookshelf picture to shelf columns, letters and file patterns,
 * matches file names against those patterns, and picks the volumes and start folder the library
 * window offers. shelfMouseMove chains shelfColumnAt, shelfLetter and patternForLetter, and keeps
 * the caller's last column so only a change of column yields a new pattern. matchesPattern feeds
 * filesMatching. libraryVolumes filters mounted volumes, volumeOf chooses among them, and
 * libraryStartFolder walks up to an existing folder.
 */
#include "documents/shelf.h"

#include "state/numbertext.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

int16_t shelfColumnAt(double x, double y)
{
    // Off the books the column is 0 on both shelves: adding the lower shelf's 14 there would
    // filter by "N" with the pointer beside the lower shelf.
    if (!(x > kShelfLeft && x < kShelfRight))
        return 0;
    // Example: x = 500 gives 0.5 + 130 / 266 ≈ 0.989, rounded to column 1; at y above 1440 the
    // lower shelf adds 14, giving 15.
    auto column = static_cast<int16_t>(roundHalfEven(0.5 + (x - kShelfLeft) / kColumnWidth));
    if (y > kShelfSplit)
        column += 14;
    return column;
}

std::optional<QChar> shelfLetter(int column)
{
    const QStringView letters(kShelfLetters);
    // Any column the picture cannot produce, such as 0 off the books, yields nothing, so the move
    // keeps its pattern.
    if (column < 1 || column > letters.size())
        return std::nullopt;
    return letters[column - 1];
}

QString patternForLetter(QChar letter)
{
    if (letter == u'$')
        return QString::fromUtf16(kAllFilesPattern);
    if (letter == u'%')
        return QString::fromUtf16(kDigitsPattern);
    // Example: 'B' gives "B*.txt;B*.rtf;B*.epub".
    return QString(letter) + QLatin1String("*.txt;") + letter + QLatin1String("*.rtf;") + letter +
           QLatin1String("*.epub");
}

ShelfMove shelfMouseMove(int16_t filterLocked, int16_t &shelfColumn, double x, double y)
{
    // While the filter is locked, the last column is not updated either, so unlocking filters
    // again on the next move.
    if (filterLocked != 0)
        return {};
    const int16_t column = shelfColumnAt(x, y);
    if (column == shelfColumn)
        return {};
    // The column is stored before the top-strip test, so leaving through the strip and coming back
    // into the same column is no change.
    shelfColumn = column;
    // Above the books the column is only recorded, so that coming back down into the same
    // column does not filter again.
    if (y < kTopStrip)
        return {};
    ShelfMove move;
    move.repaint = true;
    if (const auto letter = shelfLetter(column))
        move.pattern = patternForLetter(*letter);
    return move;
}

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// One wildcard against the whole name: greedy on "*", backtracking to the last star.
bool wildcardMatch(QStringView name, QStringView wild)
{
    // The state starW and starN record the last "*" and the name position it has swallowed up to;
    // a mismatch retries with that star taking one more character.
    qsizetype n = 0, w = 0;
    qsizetype starW = -1, starN = 0;
    while (n < name.size()) {
        if (w < wild.size() && wild[w] == u'*') {
            starW = w++;
            starN = n;
        } else if (w < wild.size() && (wild[w] == u'?' || sameLetter(wild[w], name[n]))) {
            ++w;
            ++n;
        } else if (starW >= 0) {
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (w < wild.size() && wild[w] == u'*')
        ++w;
    return w == wild.size();
}

} // namespace

bool matchesPattern(const QString &name, const QString &pattern)
{
    const auto wildcards = QStringView(pattern).split(u';');
    for (QStringView wild : wildcards) {
        wild = wild.trimmed();
        if (wild.isEmpty())
            continue;
        if (wildcardMatch(name, wild))
            return true;
        // Example: "README" fails "*.*" because it has no dot, but matches "*" once ".*" is
        // dropped.
        if (wild.endsWith(u".*") && !name.contains(u'.') &&
            wildcardMatch(name, wild.first(wild.size() - 2)))
            return true;
    }
    return false;
}

QStringList filesMatching(const QStringList &names, const QString &pattern)
{
    QStringList out;
    for (const QString &name : names) {
        if (matchesPattern(name, pattern))
            out.append(name);
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal without regard to case, such as "a.txt" and "A.txt", are ordered by their
        // exact code units, so the order does not depend on the input order.
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

namespace {

bool isSystemTree(const QString &root)
{
    // Removable media under /run/media is tested first, because the loop below would otherwise
    // drop it with /run.
    if (root.startsWith(u"/run/media/"))
        return false;
    for (const char16_t *tree : {u"/proc", u"/sys", u"/dev", u"/run"}) {
        const QStringView t(tree);
        // The "/" suffix keeps a root like "/runner" from counting as inside "/run".
        if (root == t || root.startsWith(t.toString() + u'/'))
            return true;
    }
    return false;
}

bool isPseudoFileSystem(const QString &type)
{
    static const QStringList kPseudo = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),   QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),  QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("pstore"),      QStringLiteral("bpf"),     QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("mqueue"),  QStringLiteral("hugetlbfs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),  QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),
    };
    return kPseudo.contains(type);
}

} // namespace

QList<Volume> libraryVolumes(const QList<Volume> &mounted)
{
    QList<Volume> out;
    for (const Volume &v : mounted) {
        if (v.rootPath.isEmpty() || isSystemTree(v.rootPath) ||
            isPseudoFileSystem(v.fileSystemType))
            continue;
        // Of several volumes with the same root, the first one mounted is kept.
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const Volume &o) { return o.rootPath == v.rootPath; });
        if (!seen)
            out.append(v);
    }
    std::sort(out.begin(), out.end(), [](const Volume &a, const Volume &b) {
        // The sort puts "/" before every other root, and the rest go by plain string order.
        const bool aRoot = a.rootPath == QLatin1String("/");
        if (aRoot != (b.rootPath == QLatin1String("/")))
            return aRoot;
        return a.rootPath < b.rootPath;
    });
    return out;
}

QString volumeOf(const QString &folder, const QList<Volume> &volumes)
{
    QString best = QStringLiteral("/");
    for (const Volume &v : volumes) {
        const QString &root = v.rootPath;
        const bool holds =
            folder == root || folder.startsWith(root.endsWith(u'/') ? root : root + u'/');
        // A strictly longer root is needed, so a "/" entry never displaces the starting "/".
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

QString libraryStartFolder(const QString &libraryDir, const QString &home)
{
    if (libraryDir.isEmpty() || QDir::isRelativePath(libraryDir))
        return home;
    QString folder = QDir::cleanPath(libraryDir);
    // cleanPath has already removed any trailing "/" and any "." or ".." parts.
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        // The parent of "/" is "/" itself, so the walk stops there and falls back to home.
        if (up == folder)
            return home;
        folder = up;
    }
    return folder;
}
