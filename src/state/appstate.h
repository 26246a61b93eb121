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
    std::vector<int32_t> pageEnds; // book.pageEnd[1] to book.pageEnd[book.pageCount]
    int32_t bookmarkPage = 0;      // book.bookmarkPage, 0 without pages
    QStringList index;             // book.indexItem's entries, sorted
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

// The values the book and the editor can work with. Anything else read from a file (settings,
// sidecar) is damaged input.
struct ValueRange {
    int min;
    int max;
    constexpr bool holds(int64_t v) const { return v >= min && v <= max; }
};

// The document in the editor.
struct OpenDocument {
    QString path;       // "Nuovo testo.txt"/".rtf" while never saved
    bool isRtf = false; // rich text
    // The book as the document's file keeps it, taken when the document is opened, created or
    // saved: a book that differs from it is a change of the document.
    BookRecord savedBook;
    // The document's file as it was opened or last saved (nothing for a document never read or
    // written): a save over it first asks when another program has changed it since.
    std::optional<DiskFile> file;
    // Set while the document is one read from an e-book and not yet saved under a name of its own.
    std::optional<EbookSource> ebook;
};

// Lines 1 to 10 of the settings file (state/settings.h reads and writes them), with the values
// the windows work with. Colours are red + 256 green + 65536 blue.
struct StoredSettings {
    static constexpr ValueRange kTextFontSizeRange{1, 200};
    static constexpr ValueRange kBookFontSizeRange{4, 72};
    static constexpr ValueRange kLinesPerPageRange{1, 500};

    QString textFontName;
    int16_t textFontSize = 0;
    bool textFontBold = false;
    int32_t textBackColor = 0;
    int32_t textForeColor = 0;
    int32_t readColor = 0; // the passage being read
    QString bookFontName;
    int16_t bookFontSize = 0;
    bool bookFontBold = false;
    int16_t linesPerPage = 0;
};

// How the book's pages were made.
enum class PagingMode : int16_t {
    Automatic = 0, // by the pagination engine
    Manual = -1,   // page ends clicked by the reader
    Sample = -2,   // the sample page of the book font shown
};

// The book: the page table, the pair shown, the bookmark and the index. Page numbers count from 1;
// the tables are sized once by kMaxPages and kMaxIndexEntries.
struct BookState {
    std::array<int32_t, kMaxPages + 1> pageEnd{}; // pageEnd[p]: last character of page p
    int16_t pageCount = 0;                        // 0 = not paginated
    int16_t curPage = 0;                          // right-hand page of the pair shown
    int32_t bookmarkPage = 0;                     // bookmarked page + 1
    PagingMode pagingMode = PagingMode::Automatic;
    std::array<QString, kMaxIndexEntries + 1> indexItem; // from 1 up; the first empty ends it
    int16_t indexScanMode = 0;
    int32_t findPos = 0; // where the book's search goes on from
};

// Guided reading through the editor's text.
struct ReadingState {
    int32_t start = 0;
    int32_t length = 0;
    bool active = false;
    int32_t line = 0;
};

// The find panel's texts and its replace step.
struct FindState {
    QString searchText;
    QString replaceText;
    bool replaceArmed = false;
    int16_t focusBox = 0; // 1 search box, 2 replace box
};

// What the editor and its windows share between events. Positions are 0-based offsets into the
// editor's Text (a line end counts two).
struct EditorState {
    QString workText;       // working copy of a text during long operations
    int16_t lastButton = 0; // last mouse button pressed in the editor or a page: 1, 2 or 4
    int16_t lastShift = 0;  // shift state of the last key-down in the editor
    float dragX = 0;        // twips, last mouse-down on a draggable panel or list
    float dragY = 0;
    int16_t eolClickMode = 0;  // 0 off, 1 a click puts an end of line, 2 a click removes one
    bool useSelection = false; // the Edit item works on the selection
    int32_t bookmarkPos = 0;   // "Metti segnalibro"
    int16_t lineCount = 0;     // lines of the editor's text, for the status line
    // The last step taken: of the reading speed (ms), of the book's font size, or the characters
    // the left page shown lost at its start (the book's search counts with it).
    int16_t stepDelta = 0;
};

// The folders the program works with, each ending in "/".
struct Folders {
    QString settingsDir;   // of the settings file
    QString startDir;      // current folder at start-up
    QString libraryDir;    // last folder used by the file dialogs
    QString libraryChoice; // path picked in the library window, opened on the editor's next focus
};

// The state shared by every window, each part with its owner.
struct AppState {
    OpenDocument document;
    StoredSettings settings;
    BookState book;
    ReadingState reading;
    FindState find;
    EditorState editor;
    Folders folders;
};

// Line ends as the program writes them in its messages.
inline const QString kCrLf = QStringLiteral("\r\n");

// The book of the record as BookRecord describes it.
BookRecord bookRecord(const AppState &state);

// Flags as the settings file and the book sidecar write them.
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
