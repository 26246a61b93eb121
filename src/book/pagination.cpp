#include "book/pagination.h"

#include "host/richtextbox.h"

#include <QTextBlock>
#include <QTextDocument>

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

} // namespace

int32_t BoxLines::lineFromChar(int32_t pos)
{
    return m_box.GetLineFromChar(pos);
}

bool BoxLines::lineReaches(int32_t pos, int32_t lastPos)
{
    if (pos >= lastPos)
        return true;
    const QTextDocument *doc = m_box.document();
    const int end = doc->characterCount() - 1;
    const QTextBlock block = doc->findBlock(std::min(m_box.textToDocPos(pos), end));
    const QTextBlock lastBlock = doc->findBlock(std::min(m_box.textToDocPos(lastPos), end));
    if (block.blockNumber() != lastBlock.blockNumber())
        return false;
    return m_box.GetLineFromChar(pos) >= m_box.GetLineFromChar(lastPos);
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
        int32_t found = 0;       // the last separator found in this pass
        int32_t searchFrom = 0;  // where the search that found it started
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
    box.SetText(QString());
    box.SetSelFontName(state.BookFontName);
    box.SetSelFontSize(state.BookFontSize);
    box.SetSelBold(state.BookFontBold != 0);
    if (state.IsRtf != 0) {
        box.SetTextRTF(editorRtf);
        return static_cast<int32_t>(editorRtf.size());
    }
    box.SetText(state.WorkText);
    return box.TextLength();
}
