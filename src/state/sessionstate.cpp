/*
 * Keeps the session between runs in two JSON files in a per-user state folder: session.json holds
 * the editor window's place, the recent documents, the book theme and type scale, and places.json
 * a caret and page for each recently read document. Each write reads the file's whole object,
 * replaces one key and writes the object back, so keys written by other functions stay. Reads take
 * a missing, oversized or damaged file as empty and check each value's type and range. An empty
 * folder makes every read give its default and every write succeed without touching a file.
 */
#include "state/sessionstate.h"

#include "host/failurelog.h"
#include "host/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <limits>
#include <vector>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kSessionFile = "session.json";
constexpr const char *kPlacesFile = "places.json";

// Far beyond 500 places with long paths: anything larger is not ours.
constexpr qint64 kMaxStateBytes = 8 * 1024 * 1024;
// Beyond any screen: a window remembered larger than this was damaged.
constexpr int kMaxWindowPixels = 100000;
// Carets and pages are int32_t, so a stored one above this is refused when read.
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();

// The file's object; an empty one when the file is missing, too large, damaged or not ours.
QJsonObject readObject(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    std::optional<QByteArray> bytes;
    // A folder, a device or a file over kMaxStateBytes is never read: bytes stays empty and the
    // file counts as damaged below, as a parse error or a non-object top level does.
    if (info.isFile() && info.size() <= kMaxStateBytes)
        bytes = host::readRegularFile(path);
    QJsonParseError error{};
    const QJsonDocument doc = bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
    if (!bytes || error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcFailures, "state file %s cannot be read or is not ours: counted as empty",
                  qUtf8Printable(path));
        return {};
    }
    return doc.object();
}

// The folder and any missing folder above it are made for the user alone, as the XDG base
// directory rules ask of state.
bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString clean = QDir::cleanPath(folder);
    QString path;
    // The cleaned path is rebuilt one part at a time, "/a/b" as "/", "/a/", "/a/b/"; the empty
    // first part is not tried, and folders that exist keep their mode.
    for (const QString &part : clean.split(u'/')) {
        path += part + u'/';
        if (part.isEmpty() || QFileInfo(path).isDir())
            continue;
        // A failing mkdir counts only when the folder is still missing afterwards, so one made
        // between the check and the call is accepted.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

bool writeObject(const QString &folder, const char *name, const QJsonObject &object)
{
    const QString path = folder + QLatin1String(name);
    if (makeFolder(folder) &&
        host::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented)))
        return true;
    qCWarning(lcFailures, "state file %s not written", qUtf8Printable(path));
    return false;
}

// A whole number the field can take, or nothing.
std::optional<int32_t> wholeNumber(const QJsonValue &value, int64_t min, int64_t max)
{
    // JSON numbers are doubles: 12.0 gives 12, while 12.5, the string "12" or a value outside
    // [min, max] give nothing. Every caller's bounds lie within int32_t, so the last cast keeps
    // the value.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != static_cast<double>(static_cast<int64_t>(d)) || d < min || d > max)
        return std::nullopt;
    return static_cast<int32_t>(d);
}

// A document's path as the state files hold it: a string for a name in UTF-8 (all but a few),
// else an object whose "bytes" are the name's bytes, percent-encoded, so that the name reaches
// the same file again (a program that knows only strings passes such an entry over).
QJsonValue pathValue(const QString &path)
{
    // Any name that is not valid UTF-8 is written by its bytes, percent-encoded with "/" kept, so
    // the JSON stays valid text.
    if (!host::hasNonUtf8Bytes(path))
        return path;
    const QByteArray bytes = host::encodeFileName(path).toPercentEncoding("/");
    return QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(bytes)}};
}

// The path pathValue made; "" for anything else.
QString pathFrom(const QJsonValue &value)
{
    // A value that is neither string nor object gives "" through toString; bytes other than
    // printable ASCII also give "", which every caller skips.
    if (!value.isObject())
        return value.toString();
    const QString bytes = value.toObject().value(QStringLiteral("bytes")).toString();
    // Percent-encoding is ASCII: anything else is not ours.
    for (const QChar c : bytes)
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            return {};
    return host::decodeFileName(QByteArray::fromPercentEncoding(bytes.toLatin1()));
}

QStringList recentFrom(const QJsonObject &session)
{
    QStringList paths;
    // File order is kept; empty, repeated and unreadable paths are skipped and at most
    // kRecentFiles taken, so a list edited by hand reads back trimmed.
    for (const QJsonValue &value : session.value(QStringLiteral("recent")).toArray()) {
        const QString path = pathFrom(value);
        if (!path.isEmpty() && !paths.contains(path) && paths.size() < kRecentFiles)
            paths << path;
    }
    return paths;
}

// The session file with its recent documents changed by change.
template <typename Change> bool changeRecent(const QString &folder, Change change)
{
    if (folder.isEmpty())
        return true;
    // change works on the list as recentFrom trimmed it; only "recent" is replaced in the object.
    QJsonObject session = readObject(folder + QLatin1String(kSessionFile));
    QStringList paths = recentFrom(session);
    change(paths);
    QJsonArray recent;
    for (const QString &path : paths)
        recent.append(pathValue(path));
    session.insert(QStringLiteral("recent"), recent);
    return writeObject(folder, kSessionFile, session);
}

// The places the file holds, the most recent first: each a document key with its place.
struct StoredPlace {
    QString key;
    ReaderPlace place;
};

std::vector<StoredPlace> placesFrom(const QJsonObject &object)
{
    std::vector<StoredPlace> places;
    // An entry needs a usable path and caret and page whole in 0 to kMaxPosition. The file is
    // newest first, so the first entry for a key wins, later ones are dropped, and the scan stops
    // at kReaderPlaces.
    for (const QJsonValue &value : object.value(QStringLiteral("places")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString key = pathFrom(entry.value(QStringLiteral("path")));
        const auto caret = wholeNumber(entry.value(QStringLiteral("caret")), 0, kMaxPosition);
        const auto page = wholeNumber(entry.value(QStringLiteral("page")), 0, kMaxPosition);
        if (key.isEmpty() || !caret || !page)
            continue;
        if (std::any_of(places.begin(), places.end(),
                        [&key](const StoredPlace &p) { return p.key == key; }))
            continue;
        places.push_back({key, {*caret, *page}});
        if (static_cast<int>(places.size()) == kReaderPlaces)
            break;
    }
    return places;
}

} // namespace

QString sessionStateFolder()
{
    // XDG_STATE_HOME counts only as an absolute path, else ~/.local/state is taken. In Qt's test
    // mode without such a variable the folder is "", which every function here takes as no state.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        if (QStandardPaths::isTestModeEnabled())
            return {};
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/paginor/");
}

std::optional<WindowPlace> readWindowPlace(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QJsonObject editor =
        readObject(folder + QLatin1String(kSessionFile)).value(QStringLiteral("editor")).toObject();
    // Every field must be present and in range, maximized a bool; one bad field discards the whole
    // place.
    const auto x =
        wholeNumber(editor.value(QStringLiteral("x")), -kMaxWindowPixels, kMaxWindowPixels);
    const auto y =
        wholeNumber(editor.value(QStringLiteral("y")), -kMaxWindowPixels, kMaxWindowPixels);
    const auto width = wholeNumber(editor.value(QStringLiteral("width")), 1, kMaxWindowPixels);
    const auto height = wholeNumber(editor.value(QStringLiteral("height")), 1, kMaxWindowPixels);
    const QJsonValue maximized = editor.value(QStringLiteral("maximized"));
    if (!x || !y || !width || !height || !maximized.isBool())
        return std::nullopt;
    return WindowPlace{QRect(*x, *y, *width, *height), maximized.toBool()};
}

bool writeWindowPlace(const QString &folder, const WindowPlace &place)
{
    if (folder.isEmpty())
        return true;
    QJsonObject session = readObject(folder + QLatin1String(kSessionFile));
    const QJsonObject editor{{QStringLiteral("x"), place.normal.x()},
                             {QStringLiteral("y"), place.normal.y()},
                             {QStringLiteral("width"), place.normal.width()},
                             {QStringLiteral("height"), place.normal.height()},
                             {QStringLiteral("maximized"), place.maximized}};
    session.insert(QStringLiteral("editor"), editor);
    return writeObject(folder, kSessionFile, session);
}

std::optional<QRect> fitOnScreens(const QRect &saved, const QList<QRect> &screens)
{
    // An invalid rectangle gives nothing; one wholly inside a screen is kept as it is.
    if (!saved.isValid())
        return std::nullopt;
    for (const QRect &screen : screens)
        if (screen.contains(saved))
            return saved;
    const QRect *best = nullptr;
    qint64 bestOverlap = -1;
    // Otherwise the screen that can hold it whole and overlaps it most is picked, the first on a
    // tie, even with no overlap at all; the window is moved, never resized, so no such screen
    // gives nothing.
    for (const QRect &screen : screens) {
        if (screen.width() < saved.width() || screen.height() < saved.height())
            continue;
        const QRect common = screen.intersected(saved);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > bestOverlap) {
            best = &screen;
            bestOverlap = overlap;
        }
    }
    if (!best)
        return std::nullopt;
    QRect moved = saved;
    // right() is left + width - 1, so the last left that fits is right - width + 1: an 800-wide
    // window at 1500 on a 1920-wide screen at 0 moves to 1120.
    moved.moveLeft(std::clamp(saved.left(), best->left(), best->right() - saved.width() + 1));
    moved.moveTop(std::clamp(saved.top(), best->top(), best->bottom() - saved.height() + 1));
    return moved;
}

QStringList readRecentFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return recentFrom(readObject(folder + QLatin1String(kSessionFile)));
}

bool addRecentFile(const QString &folder, const QString &path)
{
    if (path.isEmpty())
        return true;
    return changeRecent(folder, [&path](QStringList &paths) {
        // An earlier copy is removed so the path appears once, at the front, before the cut to
        // kRecentFiles.
        paths.removeAll(path);
        paths.prepend(path);
        paths = paths.mid(0, kRecentFiles);
    });
}

bool clearRecentFiles(const QString &folder)
{
    return changeRecent(folder, [](QStringList &paths) { paths.clear(); });
}

QString documentKey(const QString &path)
{
    // Places are keyed by a cleaned absolute path, so "a.txt" and "./a.txt" opened from one folder
    // reach the same entry.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // The current folder by its bytes, which QDir::currentPath would not give back.
    char *here = ::getcwd(nullptr, 0);
    // When getcwd fails, Qt's current path stands in; free of a null pointer does nothing.
    const QString folder = here ? host::decodeFileName(here) : QDir::currentPath();
    std::free(here);
    return QDir::cleanPath(folder + u'/' + path);
}

std::optional<ReaderPlace> readReaderPlace(const QString &folder, const QString &path)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString key = documentKey(path);
    for (const StoredPlace &stored : placesFrom(readObject(folder + QLatin1String(kPlacesFile))))
        if (stored.key == key)
            return stored.place;
    return std::nullopt;
}

bool rememberReaderPlace(const QString &folder, const QString &path, int32_t caret,
                         std::optional<int32_t> page)
{
    if (folder.isEmpty())
        return true;
    const QString key = documentKey(path);
    QJsonObject object = readObject(folder + QLatin1String(kPlacesFile));
    std::vector<StoredPlace> places = placesFrom(object);
    // A negative caret or page is stored as 0. The old entry is removed, its page kept when no
    // page is given (0 when the document was not stored), and the entry goes first; the cut to
    // kReaderPlaces drops the oldest, and entries placesFrom refused are not written back.
    ReaderPlace place{std::max(caret, 0), 0};
    const auto old = std::find_if(places.begin(), places.end(),
                                  [&key](const StoredPlace &p) { return p.key == key; });
    if (old != places.end()) {
        place.page = old->place.page;
        places.erase(old);
    }
    if (page)
        place.page = std::max(*page, 0);
    places.insert(places.begin(), {key, place});
    if (static_cast<int>(places.size()) > kReaderPlaces)
        places.resize(kReaderPlaces);

    QJsonArray array;
    for (const StoredPlace &stored : places)
        array.append(QJsonObject{{QStringLiteral("path"), pathValue(stored.key)},
                                 {QStringLiteral("caret"), stored.place.caret},
                                 {QStringLiteral("page"), stored.place.page}});
    object.insert(QStringLiteral("places"), array);
    return writeObject(folder, kPlacesFile, object);
}

namespace {

// The position is BookTheme's value both ways: readBookTheme casts it back to the enum and
// writeBookTheme indexes by the enum.
constexpr const char *kThemeNames[] = {"carta", "seppia", "notte"};

} // namespace

BookTheme readBookTheme(const QString &folder)
{
    if (folder.isEmpty())
        return BookTheme::Paper;
    const QString name = readObject(folder + QLatin1String(kSessionFile))
                             .value(QStringLiteral("bookTheme"))
                             .toString();
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kThemeNames[i]))
            return static_cast<BookTheme>(i);
    return BookTheme::Paper;
}

bool writeBookTheme(const QString &folder, BookTheme theme)
{
    if (folder.isEmpty())
        return true;
    QJsonObject session = readObject(folder + QLatin1String(kSessionFile));
    session.insert(QStringLiteral("bookTheme"),
                   QLatin1String(kThemeNames[static_cast<int>(theme)]));
    return writeObject(folder, kSessionFile, session);
}

int readBookTypeScale(const QString &folder)
{
    if (folder.isEmpty())
        return 100;
    const QJsonValue value =
        readObject(folder + QLatin1String(kSessionFile)).value(QStringLiteral("bookTypeScale"));
    // A missing or non-number value reads as -1 and fails the range test; a fraction fails too, so
    // 150 is kept while 150.5 gives 100.
    const double percent = value.toDouble(-1);
    if (percent < 50 || percent > 300 || percent != static_cast<int>(percent))
        return 100;
    return static_cast<int>(percent);
}

bool writeBookTypeScale(const QString &folder, int percent)
{
    if (folder.isEmpty())
        return true;
    QJsonObject session = readObject(folder + QLatin1String(kSessionFile));
    session.insert(QStringLiteral("bookTypeScale"), percent);
    return writeObject(folder, kSessionFile, session);
}
