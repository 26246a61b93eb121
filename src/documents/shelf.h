#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The library window's logic without widgets: which column of the bookshelf the pointer is over,
// which file pattern that column stands for, and how file names match such patterns.

// Patterns of the file list: a list of wildcards separated by ";".
inline constexpr char16_t kFolderPattern[] = u"*.txt;*.rtf;*.epub";
inline constexpr char16_t kAllFilesPattern[] = u"*.*";
inline constexpr char16_t kDigitsPattern[] = u"1*.*;2*.*;3*.*;4*.*;5*.*;6*.*;7*.*;8*.*;9*.*;0*.*";

// The characters the shelf columns stand for: column k (1..28) is the k-th one. "$" is the
// spine "=" (all files), "%" the spine "N°" (names beginning with a digit).
inline constexpr char16_t kShelfLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ$%";

// Geometry of the picture, in twips from its top-left corner.
inline constexpr double kShelfLeft = 370;   // left edge of the first spine
inline constexpr double kShelfRight = 4100; // columns are counted only left of this
inline constexpr double kColumnWidth = 266;
inline constexpr double kShelfSplit = 1440; // below this the lower shelf
inline constexpr double kTopStrip = 200;    // the strip above the books

// The column under the pointer at x, y (twips, relative to the picture): 1..14 on the upper
// shelf, 15..28 on the lower one; the integer nearest to 0.5 + (x - 370) / 266, halves to the
// even one, so a border between two columns goes to the even column. 0 off the books (x not
// strictly between 370 and 4100) on either shelf. Between x 4094 and 4100 the rounding gives 15
// on the upper shelf and 29 on the lower one.
int16_t shelfColumnAt(double x, double y);

// The character column (1..28) stands for; nothing for any other column.
std::optional<QChar> shelfLetter(int column);

// The file pattern of a shelf letter: "$" all files, "%" names beginning with a digit, any
// other letter L "L*.txt;L*.rtf;L*.epub".
QString patternForLetter(QChar letter);

// What a pointer move over the picture asks of the file list.
struct ShelfMove {
    bool repaint = false; // background white, then dark grey when the list turns out empty
    QString pattern;      // the new pattern of the list; empty keeps the pattern it has
};

// A pointer move over the picture at x, y (twips). filterLocked is -1 while the filter is
// frozen; shelfColumn is the column of the last move, updated here.
ShelfMove shelfMouseMove(int16_t filterLocked, int16_t &shelfColumn, double x, double y);

// True when name matches one of the ";"-separated wildcards of pattern, without regard to case.
// "*" stands for any run of characters, "?" for one; a wildcard ending in ".*" also takes a name
// without any dot ("*.*" takes every name, as users of file dialogs expect).
bool matchesPattern(const QString &name, const QString &pattern);

// The names that match pattern, sorted without regard to case.
QStringList filesMatching(const QStringList &names, const QString &pattern);

// A mounted volume as the drive list sees it.
struct Volume {
    QString rootPath;
    QString fileSystemType;
};

// The volumes the drive list offers: "/" first, then the others by path; the system's own
// trees (/proc, /sys, /dev, /run apart from /run/media) and pseudo file systems are left out.
QList<Volume> libraryVolumes(const QList<Volume> &mounted);

// The root of the volume among volumes that holds folder (the longest root that is folder or
// one of its ancestors); "/" when none does.
QString volumeOf(const QString &folder, const QList<Volume> &volumes);

// The folder the library shows for libraryDir: libraryDir itself without its final "/", or,
// when it is empty or no longer exists, its nearest existing ancestor; home when there is none.
QString libraryStartFolder(const QString &libraryDir, const QString &home);
