#pragma once

#include <cstdint>

class BookView;
class QTextDocument;
class RichTextBox;
struct AppState;

// The reader's scale of a rich-text book's type, in percent of the document's own sizes: 100
// leaves them as they are. Each box of the book (the layout box and the two page boxes) keeps the
// scale it is given, so that every layout and every page shown in it takes that scale; any other
// box (the editor's, a batch layout's) shows the document's sizes.
inline constexpr int kTypeScaleMin = 50;
inline constexpr int kTypeScaleMax = 300;
inline constexpr int kTypeScaleStep = 10;
void setTypeScale(RichTextBox &box, int percent);
int typeScale(const RichTextBox &box);
// Every font size of doc, empty paragraphs' included, times percent / 100; a text without a size
// of its own has the document's default one.
void scaleType(QTextDocument &doc, int percent);
// scaleType for the rich text just loaded into box, at the box's scale.
void scaleRichType(RichTextBox &box);
// While it lives, state.settings.linesPerPage is the number of lines of type at the box's scale
// that fill the height of settings.linesPerPage lines of the document's own type (at least 1): a
// page of larger type is no taller than the page the reader chose, and one of smaller type is as
// full. The number is given back after.
class ScaledLinesPerPage {
public:
    ScaledLinesPerPage(AppState &state, const RichTextBox &box);
    ~ScaledLinesPerPage();
    ScaledLinesPerPage(const ScaledLinesPerPage &) = delete;
    ScaledLinesPerPage &operator=(const ScaledLinesPerPage &) = delete;

private:
    AppState &m_state;
    int16_t m_lines;
};

// How ShowPages moves through the book.
enum class PageTurn {
    PreviousPair = 0,
    NextPair = 1,
    // book.curPage is the page wanted on the left; beyond the book, the last pair.
    PairFromCurPage = 3,
    RightPageOnly = 4, // the right box shows page book.curPage + 1
};

// Puts a pair of pages into the book window's page boxes, cut out of the editor's text by
// book.pageEnd: in the book font, or (for a rich-text document) with the editor's own formatting at
// the box's type scale.
// Leaves book.curPage at the right-hand page shown, editor.stepDelta at the characters trimmed from
// the start of the left page, the slider at the left page; a page that does not exist leaves its
// box empty (the right one after the last page; both when no layout exists). Never fails.
void ShowPages(BookView &book, PageTurn turn);
