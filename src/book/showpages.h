#pragma once

class BookView;

// How ShowPages moves through the book.
enum class PageTurn {
    PreviousPair = 0,
    NextPair = 1,
    PairFromCurPage = 3, // CurPage is the page wanted on the left; beyond the book, the last pair
    RightPageOnly = 4,   // the right box shows page CurPage + 1
};

// Puts a pair of pages into the book window's page boxes, cut out of the editor's text by
// PageEnd: in the book font, or (for a rich-text document) with the editor's own formatting.
// Leaves CurPage at the right-hand page shown, StepDelta at the characters trimmed from the start
// of the left page, the slider at the left page; a page that does not exist leaves its box empty
// (the right one after the last page; both when no layout exists). Never fails.
void ShowPages(BookView &book, PageTurn turn);
