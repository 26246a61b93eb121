#pragma once

#include "core/appstate.h"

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
    explicit BoxLines(RichTextBox &box) : m_box(box) {}
    int32_t lineFromChar(int32_t pos) override;
    // Positions in different paragraphs lie on different lines: only the last paragraph is
    // laid out to answer, so the layout stays lazy until the end of the text.
    bool lineReaches(int32_t pos, int32_t lastPos) override;

private:
    // Makes the paragraph that holds pos the current one.
    void enter(int32_t pos);
    int32_t lineInBlock(int32_t pos) const;

    RichTextBox &m_box;
    QTextBlock m_block;       // the current paragraph
    int32_t m_blockStart = 0; // its first text position
    int32_t m_blockEnd = 0;   // the first text position after its line end
    int32_t m_firstLine = 0;  // its first display line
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
