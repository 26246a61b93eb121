#pragma once

#include <QString>

class BookView;

// The book window's search over the whole text, its go-to items and the right button in a page
// box. A hit is shown on the left page, selected there.

// The items of the book window's "Cerca" menu, in order.
enum class BookSearchItem {
    Phrase = 0,     // "Cerca ...": asks for the phrase (offering a selection of a page box)
    Next = 1,       // "Segue_cerca": the next hit of the phrase
    PageBreaks = 2, // "Cerca salti pagina": the next form feed
};
// The items of "Vai a ...", in order.
enum class BookGoToItem { Start = 0, End = 1, Bookmark = 2 };

// The search; while an index scan runs (book.indexScanMode 100 or more) it goes on from hit to hit,
// adding each hit's line to the index, until the end of the text.
void BookSearch(BookView &book, BookSearchItem item);
void BookGoTo(BookView &book, BookGoToItem item);
// The index scans: every line holding keyword, or every line after a form feed, from the left
// page shown to the end of the text, each added to the index.
enum class IndexScan { Keyword, FormFeeds };
void ScanForIndex(BookView &book, IndexScan scan, const QString &keyword = {});
// A click in a page box: the sample gives way to the pages, and after a right press the chosen
// right-button action runs.
void PageBoxClick(BookView &book);
