#pragma once

#include "state/appstate.h"

#include <QString>
#include <QTextBlock>
#include <cstdint>
#include <functional>
#include <vector>

class RichTextBox;

// The display lines of the text being laid out, as the layout box wraps it.
class LineSource {
public:
    virtual ~LineSource() = default;
    // 0-based display line of the character at 0-based pos; at or past the end, the last line.
    virtual int32_t lineFromChar(int32_t pos) = 0;
    // Whether the display line of pos is the line of lastPos or a later one. A source that can
    // tell without laying the text out up to lastPos says so here.
    virtual bool lineReaches(int32_t pos, int32_t lastPos)
    {
        return lineFromChar(pos) >= lineFromChar(lastPos);
    }
};

// A RichTextBox asked for its display lines. The box lays each paragraph out once, when the layout
// first reaches it; later questions about the same paragraph are answered from its laid-out
// lines, so a text made of one long paragraph costs no more than the same text in many.
class BoxLines : public LineSource {
public:
    // The box holds the whole text.
    explicit BoxLines(RichTextBox &box) : m_box(box) {}
    // The box is loaded here with the plain text state.WorkText, in the book font, but only as far
    // as the pages can reach (the table holds kMaxPages): first the paragraphs that so many pages
    // can hold, up to firstPart characters, then more whenever a question goes beyond what was
    // loaded. Whole paragraphs wrap as they do in the whole text; when a paragraph has to be cut,
    // only the lines well before the cut are taken as answers.
    BoxLines(RichTextBox &box, const AppState &state, int32_t firstPart = 1 << 22);
    int32_t lineFromChar(int32_t pos) override;
    // Positions in different paragraphs lie on different lines: only the last paragraph is
    // laid out to answer, so the layout stays lazy until the end of the text.
    bool lineReaches(int32_t pos, int32_t lastPos) override;

private:
    // Makes the paragraph that holds pos the current one.
    void enter(int32_t pos);
    int32_t lineInBlock(int32_t pos) const;
    // Whether the box holds only the start of the text.
    bool partial() const;
    // The line of pos as far as the box knows it, or -1 when more text must be loaded first.
    int32_t knownLine(int32_t pos);
    // Loads the first `wanted` characters of the text, or a little less to end with a paragraph.
    void load(int32_t wanted);
    // Loads more text: enough for the pages still to come and at least up to pos.
    void loadMore(int32_t pos);

    RichTextBox &m_box;
    const AppState *m_state = nullptr; // the text the box is loaded with in parts, if any
    int32_t m_loaded = 0;              // characters of that text in the box
    bool m_cutParagraph = false;       // the box ends inside a paragraph
    QTextBlock m_block;                // the current paragraph
    int32_t m_blockStart = 0;          // its first text position
    int32_t m_blockEnd = 0;            // the first text position after its line end
    int32_t m_firstLine = 0;           // its first display line
    // First display line of each paragraph entered so far, -1 for the others.
    std::vector<int32_t> m_firstLines;
    int m_lastBlock = -1; // the paragraph of the last character loaded, once asked
};

// What the automatic layout tells its window while it runs.
struct PaginationObserver {
    // The page end just recorded before the next one is looked for (0-based position).
    std::function<void(int32_t)> progress;
    // Three page ends exist: pages 1 and 2 can be shown.
    std::function<void()> firstPairReady;
};

// The most pages the page end table holds; a longer text ends with the rest as the last one.
constexpr int kMaxPages = 2000;

// The first page never ends before this 1-based position.
constexpr int32_t kFirstPageSearchStart = 30;

// Cuts state.WorkText into pages of state.LinesPerPage display lines, asking lines for the display
// line after each form feed, line feed and space it considers. Writes PageEnd cells from
// state.PageCount + 1 upward (callers set PageCount to 0) and leaves PageCount at the number of
// pages; the last cell holds the length of WorkText. loadedLength is the length of the string
// loaded into the layout box (the RTF source for a rich-text document): its last character gives
// the last line. Sets StepDelta to 0. Does nothing for an empty WorkText.
void paginateText(AppState &state, LineSource &lines, int32_t loadedLength,
                  const PaginationObserver &observer = {});

// Loads the layout box for a layout: emptied, given the book font, then filled with WorkText, or
// with the editor's RTF source (editorRtf) when the document is rich text. Returns the length of
// the string loaded.
int32_t loadLayoutBox(RichTextBox &box, const AppState &state, const QString &editorRtf);

// A page wraps its lines this far across its width.
constexpr double kPageWrapRatio = 0.95;

// The layout box given a page's size (twips), wrapping as a page of that size does.
void sizeLayoutBox(RichTextBox &box, double width, double height);

// The automatic layout in the layout box: a rich text is loaded whole (loadLayoutBox), a plain
// text only as far as the pages reach (BoxLines), then paginateText runs. The box keeps what it
// was loaded with.
void paginateInLayoutBox(AppState &state, RichTextBox &box, const QString &editorRtf,
                         const PaginationObserver &observer = {});
