#pragma once

#include "state/appstate.h"

#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextOption>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PairWidths;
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
// lines.
class BoxLines : public LineSource {
public:
    // The box holds the whole text.
    explicit BoxLines(RichTextBox &box) : m_box(box) {}
    // The box is loaded here with the plain text state.editor.workText, in the book font, a part at
    // a time: about `part` characters, ending with a paragraph where one ends near there. When a
    // question goes beyond the part, the box is loaded with the next one, which starts at a line
    // start already known, so the cost grows with the text, not with the square of a paragraph.
    // Only the lines well before a cut inside a paragraph are taken as answers.
    BoxLines(RichTextBox &box, const AppState &state, int32_t part = 1 << 17);
    int32_t lineFromChar(int32_t pos) override;
    // Positions in different paragraphs lie on different lines: only the last paragraph is
    // laid out to answer, so the layout stays lazy until the end of the text.
    bool lineReaches(int32_t pos, int32_t lastPos) override;

private:
    // A place where a part may start: the display line `line` starts at text position `at`, in
    // the paragraph that starts at `paragraph`.
    struct Start {
        int32_t at = 0;
        int32_t line = 0;
        int32_t paragraph = 0;
    };

    // Makes the paragraph that holds box position at the current one.
    void enter(int32_t at);
    int32_t lineInBlock(int32_t at) const;
    // Whether the box holds only the start of the text.
    bool partial() const;
    // The line of pos as far as the box knows it, or -1 when another part must be loaded first.
    int32_t knownLine(int32_t pos);
    // Loads the text from start.at to about `wanted`, at least past `needed` where the text goes
    // on. False, with the box loaded all the same, when a part starting inside a paragraph
    // could wrap otherwise than the whole paragraph.
    bool load(const Start &start, int32_t wanted, int32_t needed);
    // Loads the next part: one that goes on from the lines known now, toward pos.
    void loadMore(int32_t pos);
    // Loads from the latest start at or before `before` that meets the paragraph's lines.
    void loadFrom(int32_t before, int32_t wanted, int32_t needed);
    // lineFromChar without the remembered answer.
    int32_t lineOf(int32_t pos);
    // The next start from the lines known now, if a part may start beyond the current one.
    bool nextStart(Start &next);
    // Whether the paragraph starting at `paragraph` is, up to end, text that the layout splits
    // for shaping at fixed distances only: one script, left to right, no tabs or line separators.
    bool evenlySplit(int32_t paragraph, int32_t end);

    RichTextBox &m_box;
    const AppState *m_state = nullptr; // the text the box is loaded with in parts, if any
    Start m_start;                     // where the part in the box starts
    std::vector<Start> m_starts;       // every start used so far, by position
    int32_t m_from = 0;                // text position of the box's first character
    int32_t m_shift = 0;               // display line of the text = the box's line + m_shift
    int32_t m_loaded = 0;              // text position after the box's last character
    int32_t m_part = 0;
    bool m_cutParagraph = false; // the box ends inside a paragraph
    QTextBlock m_block;          // the current paragraph
    int32_t m_blockStart = 0;    // its first box position
    int32_t m_blockEnd = 0;      // the first box position after its line end
    int32_t m_firstLine = 0;     // its first display line in the box
    // First display line in the box of each paragraph entered so far, -1 for the others.
    std::vector<int32_t> m_firstLines;
    int m_lastBlock = -1; // the paragraph of the last character loaded, once asked
    // The answer to the farthest question: a form feed far ahead is asked about on every page.
    int32_t m_farPos = -1;
    int32_t m_farLine = 0;
    // How far the paragraph at m_evenParagraph is known to be evenly split, and its script.
    int32_t m_evenParagraph = -1;
    int32_t m_evenUpTo = 0;
    bool m_evenBroken = false;
    int m_evenScript = 0;
};

// The display lines of a plain text as the layout box gives them, without loading the box: each
// paragraph is laid out alone, in a text layout of its own given the font, the options and the
// line width the box gives its paragraphs, which is what the box does for each of its paragraphs.
// Paragraphs are laid out ahead of the questions, a batch at a time, on several threads; one made
// of Latin letters and punctuation whose width, summed from the widths of its characters and of
// their pairs measured once, leaves a wide margin on the line takes one line without being laid
// out, as it does in the box. The text
// is laid out so from its start up to the first paragraph the box would lay out otherwise than
// alone (a line end that is not CR LF, a character the box keeps as a paragraph break or as an
// object, right-to-left text, a paragraph long enough for the box to be loaded in parts inside
// it): from that paragraph on, the box (BoxLines) answers.
class ParagraphLines : public LineSource {
public:
    // The box is given the book font and a sample text, to read how it lays out a paragraph.
    ParagraphLines(RichTextBox &box, const AppState &state);
    ~ParagraphLines() override;
    int32_t lineFromChar(int32_t pos) override;
    bool lineReaches(int32_t pos, int32_t lastPos) override;

    // The first text position answered by the box, or -1 while none is. For tests.
    int32_t boxFrom() const { return m_boxFrom; }

private:
    // The paragraphs from m_starts.size() - 1 on, up to at least the one holding pos where the
    // text goes on that far.
    void layOutThrough(int32_t pos);
    // Adds the paragraphs of the next batch to m_starts and m_ends: paragraphs of m_batch
    // characters or more, through pos, as far as each can be laid out alone.
    void findNextBatch(int32_t pos);
    // Lays out the n paragraphs from the first-th on, and records their lines.
    void layOutBatch(size_t first, size_t n);
    // Where the paragraph starting at `from` ends (before its CR LF), or -1 when the box must lay
    // it out.
    int32_t paragraphEnd(int32_t from) const;
    int paragraphOf(int32_t pos) const;
    int32_t lineInParagraph(int paragraph, int32_t pos) const;
    LineSource &box();

    RichTextBox &m_box;
    const AppState &m_state;
    QFont m_font;
    QTextOption m_option;
    qreal m_width = 0;
    bool m_fontPerThread = false;         // each thread may have its own copy of the font
    std::vector<int32_t> m_starts{0};     // first position of each paragraph laid out, then
                                          // of the next one
    std::vector<int32_t> m_ends;          // position after each paragraph's text
    std::vector<int32_t> m_firstLine{0};  // first display line of each, then the next one's
    std::vector<int32_t> m_lineEnds;      // end in its paragraph of each display line
    bool m_done = false;                  // no more paragraphs to lay out alone
    int32_t m_boxFrom = -1;               // see boxFrom()
    std::unique_ptr<BoxLines> m_boxLines; // for the text from m_boxFrom on
    std::unique_ptr<PairWidths> m_widths; // of the characters in the font
    int32_t m_batch = 0;                  // characters of the next batch
};

// What the automatic layout tells its window while it runs.
struct PaginationObserver {
    // The page end just recorded before the next one is looked for (0-based position).
    std::function<void(int32_t)> progress;
    // Three page ends exist: pages 1 and 2 can be shown.
    std::function<void()> firstPairReady;
};

// Cuts state.editor.workText into pages of state.settings.linesPerPage display lines, asking lines
// for the display line after each form feed, line feed and space it considers. Writes book.pageEnd
// cells from state.book.pageCount + 1 upward (callers set book.pageCount to 0) and leaves
// book.pageCount at the number of pages; the last cell holds the length of editor.workText.
// loadedLength is the length of the string loaded into the layout box (the RTF source for a
// rich-text document): its last character gives the last line. Sets editor.stepDelta to 0. Does
// nothing for an empty editor.workText.
void paginateText(AppState &state, LineSource &lines, int32_t loadedLength,
                  const PaginationObserver &observer = {});

// Loads the layout box for a layout: emptied, given the book font, then filled with
// editor.workText, or with the editor's RTF source (editorRtf) when the document is rich text.
// Returns the length of the string loaded.
int32_t loadLayoutBox(RichTextBox &box, const AppState &state, const QString &editorRtf);

// A page wraps its lines this far across its width.
constexpr double kPageWrapRatio = 0.95;

// A page box's size in the book window's design, before the window fits the pages to the screen
// (twips). A layout without a window (paginor-batch) takes the page's height from here.
constexpr double kDesignPageWidth = 3564;
constexpr double kPageHeight = 5364;

// The layout box given a page's size (twips), wrapping as a page of that size does.
void sizeLayoutBox(RichTextBox &box, double width, double height);

// The automatic layout: a rich text is loaded whole into the layout box (loadLayoutBox), a plain
// text is laid out a paragraph at a time as far as the pages reach (ParagraphLines), then
// paginateText runs. The box keeps what it was loaded with, if anything.
void paginateInLayoutBox(AppState &state, RichTextBox &box, const QString &editorRtf,
                         const PaginationObserver &observer = {});
