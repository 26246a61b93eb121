#include "book/pagination.h"

#include "book/pagetext.h"
#include "host/richtextbox.h"

#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr QChar kFormFeed(u'\f');
constexpr QChar kLineFeed(u'\n');
constexpr QChar kSpace(u' ');

// Forward searches with 1-based positions: the first occurrence at from or later, 0 for none.
class Searcher {
public:
    explicit Searcher(const QString &text) : m_text(text) {}

    int32_t find(QChar c, int32_t from) const
    {
        const qsizetype at = m_text.indexOf(c, std::max<int32_t>(from, 1) - 1);
        return at < 0 ? 0 : static_cast<int32_t>(at) + 1;
    }

    // The form feed is looked for again on every page; the last answer holds for any later start
    // up to the form feed it found, so a text without form feeds is scanned once, not per page.
    int32_t findFormFeed(int32_t from)
    {
        if (!m_ffKnown || from < m_ffFrom || (m_ffAt != 0 && from > m_ffAt)) {
            m_ffAt = find(kFormFeed, from);
            m_ffKnown = true;
        }
        m_ffFrom = from;
        return m_ffAt;
    }

private:
    const QString &m_text;
    bool m_ffKnown = false;
    int32_t m_ffFrom = 0;
    int32_t m_ffAt = 0;
};

// A line is broken where the text that follows it no longer fits: the last lines before a cut
// inside a paragraph may wrap otherwise than in the whole paragraph. Lines this far before the
// cut wrap the same.
constexpr int32_t kLinesBeforeCut = 3;

void setBookFont(RichTextBox &box, const AppState &state)
{
    box.SetText(QString());
    giveBookFont(box, state);
}

// Each page ends at most LinesPerPage + 1 display lines after the one before (a form feed may
// take one line more) and a paragraph takes a line at least: the lines the table's pages can reach.
double linesOfAllPages(const AppState &state)
{
    return double(kMaxPages) * (std::max<int>(state.LinesPerPage, 1) + 2);
}

} // namespace

BoxLines::BoxLines(RichTextBox &box, const AppState &state, int32_t firstPart)
    : m_box(box), m_state(&state)
{
    const QString &text = state.WorkText;
    const auto paragraphs = static_cast<qsizetype>(linesOfAllPages(state));
    qsizetype end = 0;
    for (qsizetype n = 0; n < paragraphs && end < firstPart && end < text.size(); ++n) {
        const qsizetype lf = text.indexOf(u'\n', end);
        end = lf < 0 ? text.size() : lf + 1;
    }
    load(static_cast<int32_t>(std::min<qsizetype>(end, firstPart)));
}

bool BoxLines::partial() const
{
    return m_state != nullptr && m_loaded < m_state->WorkText.size();
}

void BoxLines::load(int32_t wanted)
{
    const QString &text = m_state->WorkText;
    qsizetype end = std::clamp<qsizetype>(wanted, 0, text.size());
    if (end > 0 && end < text.size() && text[end - 1] == u'\r')
        ++end; // not between the CR and the LF of a line end
    m_cutParagraph = false;
    if (end > 0 && end < text.size() && text[end - 1] != u'\n') {
        // Back to the last paragraph end, unless that gives up much of what was wanted.
        const qsizetype lf = text.lastIndexOf(u'\n', end - 1);
        if (lf >= end / 2 && lf + 1 > m_loaded) {
            end = lf + 1;
        } else {
            m_cutParagraph = true;
            if (text[end - 1].isHighSurrogate())
                --end;
        }
    }
    m_loaded = static_cast<int32_t>(end);
    setBookFont(m_box, *m_state);
    m_box.SetText(end == text.size() ? text : text.left(end));
    m_block = QTextBlock();
    m_firstLines.clear();
    m_lastBlock = -1;
}

void BoxLines::loadMore(int32_t pos)
{
    // The lines held so far tell how far the pages still to come reach; a tenth more spares
    // another round.
    const double held = m_box.GetLineFromChar(m_loaded) + 1;
    const double estimate = 1.1 * m_loaded * linesOfAllPages(*m_state) / held;
    const double wanted = std::max({estimate, 1.5 * m_loaded, pos + 65536.0});
    load(static_cast<int32_t>(std::min<double>(wanted, m_state->WorkText.size())));
}

void BoxLines::enter(int32_t pos)
{
    const QTextDocument *doc = m_box.document();
    const QTextBlock next = m_block.isValid() ? m_block.next() : QTextBlock();
    if (next.isValid() && pos >= m_blockEnd && pos < m_blockEnd + next.length() + 1) {
        // Line feed after line feed: the next paragraph.
        m_blockStart = m_blockEnd;
        m_block = next;
    } else {
        const int docPos = std::min(m_box.textToDocPos(pos), doc->characterCount() - 1);
        m_block = doc->findBlock(docPos);
        m_blockStart = m_block.position() + m_block.blockNumber();
    }
    // A paragraph counts its CR LF as two positions.
    m_blockEnd = m_blockStart + m_block.length() + 1;

    const int number = m_block.blockNumber();
    if (static_cast<int>(m_firstLines.size()) < doc->blockCount())
        m_firstLines.resize(doc->blockCount(), -1);
    if (m_firstLines[number] < 0) {
        // The box lays the paragraph out (with everything before it) and counts the lines
        // before it; this is the only question that costs the paragraph's length.
        m_firstLines[number] = m_box.GetLineFromChar(pos) - lineInBlock(pos);
    }
    m_firstLine = m_firstLines[number];
}

int32_t BoxLines::lineInBlock(int32_t pos) const
{
    // The first line that ends after the position (its trailing blanks included); a position
    // at the end of the paragraph, or past every line, is on its last line.
    const QTextLayout *layout = m_block.layout();
    const int offset = std::clamp(pos - m_blockStart, 0, m_block.length() - 1);
    int lo = 0, hi = layout->lineCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QTextLine line = layout->lineAt(mid);
        if (line.textStart() + line.textLength() > offset)
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::min(lo, std::max(layout->lineCount() - 1, 0));
}

int32_t BoxLines::knownLine(int32_t pos)
{
    if (partial() && pos >= m_loaded)
        return -1;
    const bool inBlock =
        m_block.isValid() && pos >= m_blockStart && (pos < m_blockEnd || !m_block.next().isValid());
    if (!inBlock)
        enter(pos);
    const int32_t inParagraph = lineInBlock(pos);
    if (m_cutParagraph && !m_block.next().isValid() &&
        inParagraph > m_block.layout()->lineCount() - 1 - kLinesBeforeCut)
        return -1;
    return m_firstLine + inParagraph;
}

int32_t BoxLines::lineFromChar(int32_t pos)
{
    pos = std::max(pos, 0);
    int32_t line = knownLine(pos);
    while (line < 0) {
        loadMore(pos);
        line = knownLine(pos);
    }
    return line;
}

bool BoxLines::lineReaches(int32_t pos, int32_t lastPos)
{
    if (pos >= lastPos)
        return true;
    const int32_t line = lineFromChar(pos);
    if (partial())
        return false; // the text goes on beyond what the box holds, on later lines
    if (m_lastBlock < 0) {
        const QTextDocument *doc = m_box.document();
        const int docPos = std::min(m_box.textToDocPos(lastPos), doc->characterCount() - 1);
        m_lastBlock = doc->findBlock(docPos).blockNumber();
    }
    if (m_block.blockNumber() != m_lastBlock)
        return false;
    return line >= lineFromChar(lastPos);
}

void paginateText(AppState &state, LineSource &lines, int32_t loadedLength,
                  const PaginationObserver &observer)
{
    const QString &text = state.WorkText;
    const int32_t length = static_cast<int32_t>(text.size());
    if (length == 0)
        return;
    Searcher search(text);
    // The line after a separator at 1-based f is the line of the character that follows it,
    // whose 0-based position is f.
    auto lineAfter = [&lines](int32_t f) { return lines.lineFromChar(f); };
    // The last line is the line of the last character loaded. Asking for it up front would lay
    // the whole text out before the first page; whether a line reaches it is asked instead.
    const int32_t lastPos = loadedLength - 1;
    auto isLastLine = [&lines, lastPos](int32_t f) { return lines.lineReaches(f, lastPos); };

    state.StepDelta = 0;
    int32_t target = state.LinesPerPage - 1;
    int32_t pos = kFirstPageSearchStart;

    for (;;) {
        int32_t found = 0;      // the last separator found in this pass
        int32_t searchFrom = 0; // where the search that found it started
        int32_t breakMark = 0;
        int32_t formFeedLine = -1;

        found = search.findFormFeed(pos);
        searchFrom = pos;
        if (found != 0) {
            const int32_t line = lineAfter(found);
            if (line <= target + 1) {
                breakMark = found + 1;
                formFeedLine = line;
            }
        }

        if (formFeedLine < 0) {
            bool lastPage = false;
            int32_t spaceFrom = 0;
            for (int32_t q = pos;;) {
                found = search.find(kLineFeed, q);
                searchFrom = q;
                if (found == 0) {
                    spaceFrom = q;
                    break;
                }
                const int32_t line = lineAfter(found);
                if (line == target) {
                    breakMark = found;
                    break;
                }
                if (line > target) {
                    spaceFrom = q;
                    break;
                }
                if (isLastLine(found)) {
                    lastPage = true;
                    break;
                }
                q = found + 1;
            }
            if (lastPage)
                break;
            if (breakMark == 0) {
                int32_t goodSpace = 0;
                for (int32_t r = spaceFrom;;) {
                    found = search.find(kSpace, r);
                    searchFrom = r;
                    if (found == 0) {
                        lastPage = true;
                        break;
                    }
                    const int32_t line = lineAfter(found);
                    if (line > target)
                        break;
                    if (isLastLine(found)) {
                        lastPage = true;
                        break;
                    }
                    goodSpace = found;
                    r = found + 1;
                }
                if (lastPage)
                    break;
                breakMark = goodSpace != 0 ? goodSpace + 1 : found;
            }
        }

        if (observer.progress)
            observer.progress(state.PageEnd[state.PageCount]);
        ++state.PageCount;
        state.PageEnd[state.PageCount] = breakMark - 2;

        // The table's last cell takes the rest of the text.
        if (state.PageCount >= kMaxPages - 1)
            break;
        if (searchFrom + 100 > length)
            break;
        if (state.PageCount == 3 && observer.firstPairReady)
            observer.firstPairReady();
        target = state.LinesPerPage + (formFeedLine >= 0 ? formFeedLine : target);
        pos = found + 1;
    }

    ++state.PageCount;
    state.PageEnd[state.PageCount] = length;
}

int32_t loadLayoutBox(RichTextBox &box, const AppState &state, const QString &editorRtf)
{
    setBookFont(box, state);
    if (state.IsRtf != 0) {
        box.SetTextRTF(editorRtf);
        return static_cast<int32_t>(editorRtf.size());
    }
    box.SetText(state.WorkText);
    return box.TextLength();
}

void sizeLayoutBox(RichTextBox &box, double width, double height)
{
    box.SetWidth(width);
    box.SetHeight(height);
    box.SetRightMargin(kPageWrapRatio * width);
}

void paginateInLayoutBox(AppState &state, RichTextBox &box, const QString &editorRtf,
                         const PaginationObserver &observer)
{
    if (state.IsRtf != 0) {
        const int32_t loaded = loadLayoutBox(box, state, editorRtf);
        BoxLines lines(box);
        paginateText(state, lines, loaded, observer);
        return;
    }
    BoxLines lines(box, state);
    paginateText(state, lines, static_cast<int32_t>(state.WorkText.size()), observer);
}
