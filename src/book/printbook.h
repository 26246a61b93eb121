#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BookView;
class QWidget;
struct AppState;
struct PdfOutlineItem;
struct SheetPlan;

// The "Stampa" menu of the book window: the book as a PDF and on paper.
enum class PrintMenuItem { ExportPdf = 0, Print = 1 };

// Runs an item of the "Stampa" menu for the book that window shows: asks how to print it (one
// page per A5 sheet or facing pages on A4, which pages), then where ("Esporta PDF ...": the file;
// "Stampa ...": the print dialog), then paints the pages a few sheets at a time while the window
// stays in use, with the progress in the window's progress bar. Escape in the window, or closing
// it, stops the printing: then no file is written and nothing goes to the printer. A failure is
// said in a message. Nothing happens while a print of window's book is running (that is said).
void PrintCommand(BookView &book, QWidget &window, PrintMenuItem item);
// Whether a print started by PrintCommand for window is running.
bool PrintRunning(const QWidget &window);

// What the book's title is on paper: the e-book's own title, else the document's file name.
QString printedTitle(const AppState &state);
// The pages a choice of the book print dialog prints, within the book's pages: (from, to),
// 1-based, both included. Shown: the pair book.curPage - 1, book.curPage as far as it exists.
struct PageSpan {
    int from = 1;
    int to = 0;
};
PageSpan shownPages(const AppState &state);
// The PDF bookmarks of the index entries (in the order given) whose pages plan prints: each leads
// to the sheet of its page (an entry that names no page leads to page 1, one beyond the book to
// its last page).
QList<PdfOutlineItem> outlineItems(const QStringList &entries, int pageCount,
                                   const SheetPlan &plan);
