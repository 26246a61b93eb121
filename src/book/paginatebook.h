#pragma once

#include <QString>

class BookView;

// The automatic layout of editor.workText in the book window: the layout box takes the left page's
// size and the book font, the page ends are recorded from book.pageCount + 1 up (callers set
// book.pageCount to 0), pages 1 and 2 are shown once three page ends exist (or at the end), and the
// caption, the slider and the pointers are set for reading. An empty editor.workText leaves
// "attendere" on the left page and book.pageCount as it was.
void PaginateBook(BookView &book);

// Manual pagination: the layout box covers the left page holding the whole text, and each click
// in it (ManualPageClick) marks the end of the next page. Nothing happens for an empty
// editor.workText.
void StartManualPaging(BookView &book);
void ManualPageClick(BookView &book);

// The caption of a laid-out book: document.path and the number of pages ("2000+" when the table is
// full and the last page holds the rest of the text).
QString pagesCaption(const QString &docPath, int pageCount);
