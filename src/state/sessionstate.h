#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What the program remembers between runs besides its options: the editor window's place, the
// recent documents and the reader's place in each document. It lives in its own folder (never in
// the settings file), in two small JSON files written whole and atomically. A file that is
// missing, damaged or not ours counts as empty: the program starts fresh, and its next write
// replaces it. Every update reads the file again first, so two running programs lose nothing of
// each other's but the one value both wrote.

// The folder, ending in "/": "paginor/" in $XDG_STATE_HOME when that is an absolute path, else in
// ~/.local/state. Under QStandardPaths' test mode only $XDG_STATE_HOME counts, and without it the
// result is empty: a test never reads or writes the user's own state. Not created here.
QString sessionStateFolder();

// An empty folder stands for "keep nothing": reads give nothing, writes do nothing and succeed.

// --- the editor window ---------------------------------------------------------------------

// The window's place and size when it is neither maximized nor minimized (pixels, the client
// area as QWidget::geometry gives it), and whether it was maximized.
struct WindowPlace {
    QRect normal;
    bool maximized = false;
    friend bool operator==(const WindowPlace &, const WindowPlace &) = default;
};

std::optional<WindowPlace> readWindowPlace(const QString &folder);
// False when the file cannot be written (the old one is then left as it was).
bool writeWindowPlace(const QString &folder, const WindowPlace &place);

// Where a window remembered at saved goes on screens whose available areas are given: as it was
// when it lies wholly on one of them; moved just enough to lie inside the screen it overlaps
// most (the first that can hold it, when it overlaps none) when its size fits there; nothing
// when no screen can hold its size.
std::optional<QRect> fitOnScreens(const QRect &saved, const QList<QRect> &screens);

// --- recent documents ------------------------------------------------------------------------

inline constexpr int kRecentFiles = 10;

// The recent documents' paths, the most recent first, at most kRecentFiles.
QStringList readRecentFiles(const QString &folder);
// path goes to the front (from wherever it stood); the oldest beyond kRecentFiles goes.
bool addRecentFile(const QString &folder, const QString &path);
bool clearRecentFiles(const QString &folder);

// --- the reader's place in each document ---------------------------------------------------------

inline constexpr int kReaderPlaces = 500;

// Where the reader left a document: the caret (0-based editor position) and the book's page
// shown on the left (1-based; 0 when the book was never shown).
struct ReaderPlace {
    int32_t caret = 0;
    int32_t page = 0;
    friend bool operator==(const ReaderPlace &, const ReaderPlace &) = default;
};

// The key of a document: its absolute, cleaned path (relative paths count from the current
// folder).
QString documentKey(const QString &path);

std::optional<ReaderPlace> readReaderPlace(const QString &folder, const QString &path);
// Remembers the caret of path, and its page unless page is nothing (the page remembered before
// stays). The document becomes the most recent; beyond kReaderPlaces the oldest is forgotten.
bool rememberReaderPlace(const QString &folder, const QString &path, int32_t caret,
                         std::optional<int32_t> page);

// --- the book window ---------------------------------------------------------------------------

// The colours of the book window's pages: white paper, sepia paper, or a dark page with light
// text for reading at night. Only colours change with it, never the layout.
enum class BookTheme { Paper, Sepia, Night };

// The theme last chosen; Paper when none was, or the file holds no theme we know.
BookTheme readBookTheme(const QString &folder);
bool writeBookTheme(const QString &folder, BookTheme theme);

// The scale of a rich-text book's type last chosen, in percent; 100 when none was, or the file
// holds no whole number from 50 to 300.
int readBookTypeScale(const QString &folder);
bool writeBookTypeScale(const QString &folder, int percent);
