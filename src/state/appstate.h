#pragma once

#include "host/fileio.h"
#include "state/booklimits.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What a document's book sidecar keeps of the book: the page table, the bookmark (kept with the
// pages only) and the index entries. Two records are equal when a save would keep the same; the
// index is compared as a sorted list, since the index list sorts it anyway.
struct BookRecord {
    std::vector<int32_t> pageEnds; // PageEnd(1) to PageEnd(PageCount)
    int32_t bookmarkPage = 0;      // BookmarkPage, 0 without pages
    QStringList index;             // IndexItem's entries, sorted
    friend bool operator==(const BookRecord &, const BookRecord &) = default;
};

// The file a document was read from or last written to, as it was then.
struct DiskFile {
    QString path;
    host::FileStamp stamp;
};

// The e-book (EPUB) a document was read from. An e-book is never written over: "Salva" asks for a
// new name, as for a new document.
struct EbookSource {
    QString title; // the e-book's own title ("" when it gives none), shown in the caption
};

// The one record of application-wide state, shared by every window. Fields keep their declared
// order and widths: integers are 16 bits, longs 32 bits, flags -1 for true and 0 for false.
// Editor positions are 0-based offsets into the editor's Text (a line end counts two).
struct AppState {
    QString DocPath;       // current document; "Nuovo testo.txt"/".rtf" while never saved
    QString LibraryChoice; // path picked in the library window, opened on the editor's next focus
    QString SettingsDir;   // folder of the settings file, ending in "/"
    QString StartDir;      // current folder at start-up, ending in "/"
    QString LibraryDir;    // last folder used by the file dialogs, ending in "/"
    QString CrLf;          // CR LF
    float DragX = 0;       // twips, last mouse-down on a draggable panel or list
    float DragY = 0;
    QString WorkText;       // working copy of a text during long operations
    int16_t LastButton = 0; // last mouse button pressed in the editor or a page: 1, 2 or 4
    int16_t LastShift = 0;  // shift state of the last key-down in the editor
    int16_t IsRtf = 0;      // flag: the current document is rich text
    int16_t IndexScanMode = 0;
    QString TextFontName;
    int16_t TextFontSize = 0;
    int16_t TextFontBold = 0;                     // flag
    std::array<int32_t, kMaxPages + 1> PageEnd{}; // PageEnd[p]: last character of page p
    QString BookFontName;
    int16_t BookFontSize = 0;
    int16_t BookFontBold = 0; // flag
    int16_t LinesPerPage = 0;
    int16_t CurPage = 0;                                 // right-hand page of the pair shown
    int16_t PageCount = 0;                               // 0 = not paginated
    int32_t BookmarkPage = 0;                            // bookmarked page + 1
    int16_t PagingMode = 0;                              // 0 automatic, -1 manual, -2 sample
    std::array<QString, kMaxIndexEntries + 1> IndexItem; // from 1 up; the first empty ends it
    int16_t LineCount = 0;
    int32_t TextBackColor = 0; // colours: red + 256 green + 65536 blue
    int32_t TextForeColor = 0;
    int32_t ReadColor = 0;
    QString SearchText;
    QString ReplaceText;
    int32_t BookFindPos = 0;
    int16_t ReplaceArmed = 0; // flag
    int16_t FocusBox = 0;     // 1 search box, 2 replace box
    int32_t ReadStart = 0;
    int32_t ReadLength = 0;
    int16_t ReadActive = 0;
    int16_t EolClickMode = 0; // 0 off, 1 a click puts an end of line, 2 a click removes one
    int16_t UseSelection = 0;
    int32_t ReadLine = 0;
    int16_t StepDelta = 0;
    int32_t BookmarkPos = 0; // editor bookmark

    // Beyond the shared record: what tells whether the document changed besides its text.
    // The book as the document's file keeps it, taken when the document is opened, created or
    // saved: a book that differs from it is a change of the document.
    BookRecord SavedBook;
    // The document's file as it was opened or last saved (nothing for a document never read or
    // written): a save over it first asks when another program has changed it since.
    std::optional<DiskFile> DocFile;
    // Set while the document is one read from an e-book and not yet saved under a name of its own.
    std::optional<EbookSource> Ebook;
};

// The book of the record as BookRecord describes it.
BookRecord bookRecord(const AppState &state);

// Flags as the record stores them.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int16_t flag(bool on)
{
    return on ? kTrue : kFalse;
}

// Palette colour n (0..15) of the classic 16-colour palette, as red + 256 green + 65536 blue.
int32_t paletteColor(int n);

// Sets both arrays back to all zeros and empty strings; their sizes never change.
void clearPageEnd(AppState &state);
void clearIndexItem(AppState &state);

// The values the book and the editor can work with. Anything else read from a file (settings,
// sidecar) is damaged input.
struct ValueRange {
    int min;
    int max;
    constexpr bool holds(int64_t v) const { return v >= min && v <= max; }
};
inline constexpr ValueRange kLinesPerPageRange{1, 500};
inline constexpr ValueRange kBookFontSizeRange{4, 72};
inline constexpr ValueRange kTextFontSizeRange{1, 200};
