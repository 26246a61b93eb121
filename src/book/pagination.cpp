#include "book/pagination.h"

#include "book/pagetext.h"
#include "book/showpages.h"
#include "host/richtextbox.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <thread>

namespace {

constexpr QChar kFormFeed(u'\f');
constexpr QChar kLineFeed(u'\n');
constexpr QChar kSpace(u' ');

// Forward searches with 1-based positions: the first occurrence at from or later, 0 for none.
// The last answer for each separator holds for any later start up to the occurrence it found: the
// form feed is looked for again on every page, and a text without line feeds (one long paragraph)
// is scanned for them once, not once per page.
class Searcher {
public:
    explicit Searcher(const QString &text) : m_text(text) {}

    int32_t find(QChar c, int32_t from)
    {
        Last &last = c == kFormFeed ? m_formFeed : c == kLineFeed ? m_lineFeed : m_space;
        if (!last.known || from < last.from || (last.at != 0 && from > last.at)) {
            const qsizetype at = m_text.indexOf(c, std::max<int32_t>(from, 1) - 1);
            last.at = at < 0 ? 0 : static_cast<int32_t>(at) + 1;
            last.known = true;
        }
        last.from = from;
        return last.at;
    }

private:
    struct Last {
        bool known = false;
        int32_t from = 0;
        int32_t at = 0;
    };
    const QString &m_text;
    Last m_formFeed, m_lineFeed, m_space;
};

// A line is broken where the text that follows it no longer fits: the last lines before a cut
// inside a paragraph may wrap otherwise than in the whole paragraph. Lines this far before the
// cut wrap the same.
constexpr int32_t kLinesBeforeCut = 3;

// The layout shapes a paragraph's text in runs of at most this many characters, and a run of one
// script, one direction and no tabs ends only there (or where the format changes).
constexpr int32_t kShapingRun = 4096;

// How many lines before the cut are tried as the start of the next part.
constexpr int kStartsTried = 64;

void setBookFont(RichTextBox &box, const AppState &state)
{
    box.SetText(QString());
    giveBookFont(box, state);
}

// A line that starts with c after a blank breaks there for no reason found before the blank.
bool startsWord(QChar c)
{
    return !c.isSpace() && !c.isMark() && !c.isSurrogate() && c.category() != QChar::Other_Format;
}

// Characters that give the layout a reason to split a paragraph's shaping runs, or to lay a
// paragraph out right to left.
bool splitsRuns(char32_t c)
{
    if (c == u'\t' || c == 0x2028 || c == 0x2029 || c == 0xFFFC)
        return true;
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// Characters the box lays out otherwise than a text layout of the paragraph alone: those it keeps
// as paragraph breaks or objects, and those that may give a paragraph the other direction.
bool laidOutOnlyByBox(char32_t c)
{
    if (c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
        return true;
    return c != u'\t' && c != 0x2028 && splitsRuns(c);
}

// The longest paragraph laid out alone: the box may be loaded in parts that cut a longer one.
constexpr int32_t kLongestAlone = 1 << 15;

// How many characters of paragraphs are laid out at a time, at first and at most.
constexpr int32_t kFirstBatch = 1 << 14;
constexpr int32_t kLargestBatch = 1 << 19;

// The lines of paragraphs laid out alone: for each its number of lines, and for each line the end
// of its text in its paragraph, trailing blanks included.
struct LaidOut {
    std::vector<int32_t> counts;
    std::vector<int32_t> lineEnds;
};

} // namespace

// The widths of the characters of plain Latin text in a font, and the change each pair of them
// side by side makes (kerning, a ligature), each measured once: the width of a line of them is
// their sum, give or take what the font does across more than two characters, which is little.
class PairWidths {
public:
    explicit PairWidths(const QFont &font)
        : m_metrics(font), m_single(kSlots, kUnknown), m_pair(size_t(kSlots) * kSlots, kUnknown)
    {}

    // The width of the n characters at d as one line, or a negative value when one of them is
    // not in the table.
    qreal lineWidth(const char16_t *d, int32_t n)
    {
        qreal width = 0;
        int before = -1;
        for (int32_t i = 0; i < n; ++i) {
            const int s = slot(d[i]);
            if (s < 0)
                return -1;
            const qreal w = single(s);
            if (w < 0)
                return -1;
            width += w;
            if (before >= 0)
                width += pair(before, s);
            before = s;
        }
        return width;
    }

    // What the last glyph of a line may reach beyond its advance.
    qreal overhang() const { return std::max<qreal>(0, -m_metrics.minRightBearing()); }

private:
    static constexpr float kUnknown = -1;
    static constexpr float kMissing = -2;
    // Printable Latin (no controls, no soft hyphen) and general punctuation (no separators, no
    // direction marks).
    static constexpr int kLatinEnd = 0x250;
    static constexpr int kSlots = (kLatinEnd - 0x20) + (0x2028 - 0x2010) + (0x2060 - 0x2030);

    static int slot(char16_t c)
    {
        if (c < 0x20)
            return -1;
        if (c < kLatinEnd)
            return (c >= 0x7F && c <= 0xA0 && c != 0xA0) || c == 0xAD ? -1 : c - 0x20;
        if (c >= 0x2010 && c < 0x2028)
            return (kLatinEnd - 0x20) + (c - 0x2010);
        if (c >= 0x2030 && c < 0x2060)
            return (kLatinEnd - 0x20) + (0x2028 - 0x2010) + (c - 0x2030);
        return -1;
    }

    static QChar charOf(int s)
    {
        if (s < kLatinEnd - 0x20)
            return QChar(char16_t(s + 0x20));
        s -= kLatinEnd - 0x20;
        if (s < 0x2028 - 0x2010)
            return QChar(char16_t(s + 0x2010));
        return QChar(char16_t(s - (0x2028 - 0x2010) + 0x2030));
    }

    qreal single(int s)
    {
        float &w = m_single[s];
        if (w == kUnknown) {
            const QChar c = charOf(s);
            w = m_metrics.inFont(c) ? float(m_metrics.horizontalAdvance(QString(c))) : kMissing;
        }
        return w;
    }

    qreal pair(int a, int b)
    {
        float &w = m_pair[size_t(a) * kSlots + b];
        if (w == kUnknown) {
            const QChar two[2] = {charOf(a), charOf(b)};
            w = float(m_metrics.horizontalAdvance(QString(two, 2)) - single(a) - single(b));
        }
        return w;
    }

    QFontMetricsF m_metrics;
    std::vector<float> m_single;
    std::vector<float> m_pair;
};

namespace {

// A width as the layout counts it, in 64ths of a pixel.
int64_t fixedWidth(qreal width)
{
    return static_cast<int64_t>(width * 64);
}

void layOutAlone(const QString &text, const int32_t *starts, const int32_t *ends, size_t n,
                 const QFont &font, const QTextOption &option, qreal width, LaidOut &out)
{
    if (n == 0)
        return;
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    out.counts.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        QTextLayout layout(text.mid(starts[k], ends[k] - starts[k]), font);
        QTextOption lineOption = option;
        layout.setTextOption(lineOption);
        layout.beginLayout();
        int32_t count = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // As the box does with a line that does not fit, such as a word wider than the page:
            // it is cut anywhere, and the paragraph's later lines break at words only.
            if (fixedWidth(line.naturalTextWidth()) > fixedWidth(width)) {
                line.setLineWidth(width);
                if (fixedWidth(line.naturalTextWidth()) > fixedWidth(width)) {
                    if (wordOrAnywhere) {
                        lineOption.setWrapMode(QTextOption::WrapAnywhere);
                        layout.setTextOption(lineOption);
                    }
                    line.setLineWidth(std::max(line.naturalTextWidth(), width));
                    if (wordOrAnywhere) {
                        lineOption.setWrapMode(QTextOption::WordWrap);
                        layout.setTextOption(lineOption);
                    }
                }
            }
            out.lineEnds.push_back(line.textStart() + line.textLength());
            ++count;
        }
        layout.endLayout();
        out.counts.push_back(count);
    }
}

// Lays the paragraphs from starts[k] to ends[k] of text out alone (layOutAlone), on as many
// threads as the machine runs at once (one when the font cannot be copied for another thread),
// each taking a run of them of about the same length; total is the length of them all. The runs'
// results, in order.
std::vector<LaidOut> layOutOnThreads(const QString &text, const std::vector<int32_t> &starts,
                                     const std::vector<int32_t> &ends, int64_t total,
                                     const QFont &font, bool fontPerThread,
                                     const QTextOption &option, qreal width)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts =
        fontPerThread ? std::max<size_t>(1, std::min<size_t>({cores, 8, starts.size()})) : 1;
    std::vector<size_t> bounds{0};
    int64_t sum = 0;
    for (size_t k = 0; k < starts.size() && bounds.size() < parts; ++k) {
        sum += ends[k] - starts[k];
        if (sum * int64_t(parts) >= total * int64_t(bounds.size()))
            bounds.push_back(k + 1);
    }
    while (bounds.size() <= parts)
        bounds.push_back(starts.size());
    bounds.back() = starts.size();
    std::vector<LaidOut> laid(parts);
    std::vector<QFont> fonts;
    for (size_t p = 1; p < parts; ++p)
        fonts.push_back(font.resolve(QFont()));
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts; ++p) {
        if (bounds[p] == bounds[p + 1])
            continue;
        threads.emplace_back([&, p] {
            layOutAlone(text, starts.data() + bounds[p], ends.data() + bounds[p],
                        bounds[p + 1] - bounds[p], fonts[p - 1], option, width, laid[p]);
        });
    }
    layOutAlone(text, starts.data(), ends.data(), bounds[1], font, option, width, laid[0]);
    for (std::thread &t : threads)
        t.join();
    return laid;
}

} // namespace

BoxLines::BoxLines(RichTextBox &box, const AppState &state, int32_t part)
    : m_box(box), m_state(&state), m_part(std::max<int32_t>(part, 256))
{
    m_starts.push_back(Start{});
    load(Start{}, m_part, 0);
}

bool BoxLines::partial() const
{
    return m_state != nullptr && m_loaded < m_state->editor.workText.size();
}

bool BoxLines::evenlySplit(int32_t paragraph, int32_t end)
{
    if (paragraph != m_evenParagraph) {
        m_evenParagraph = paragraph;
        m_evenUpTo = paragraph;
        m_evenBroken = false;
        m_evenScript = QChar::Script_Common;
    }
    const QString &text = m_state->editor.workText;
    const qsizetype size = text.size();
    qsizetype i = m_evenUpTo;
    for (; i < end && !m_evenBroken; ++i) {
        char32_t c = text[i].unicode();
        int script = QChar::Script_Common;
        if (c < 0x80) {
            m_evenBroken = c == u'\t';
            if ((c | 0x20) >= u'a' && (c | 0x20) <= u'z')
                script = QChar::Script_Latin;
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
                ++i;
            }
            m_evenBroken = splitsRuns(c);
            script = QChar::script(c);
        }
        // As the layout reads scripts: common characters and marks go with the script around.
        if (script > QChar::Script_Common && script != m_evenScript) {
            if (m_evenScript <= QChar::Script_Common)
                m_evenScript = script;
            else if (!QChar::isMark(c))
                m_evenBroken = true;
        }
    }
    m_evenUpTo = static_cast<int32_t>(std::max<qsizetype>(i, m_evenUpTo));
    return !m_evenBroken;
}

bool BoxLines::load(const Start &start, int32_t wanted, int32_t needed)
{
    const QString &text = m_state->editor.workText;
    const qsizetype size = text.size();
    qsizetype end = std::clamp<qsizetype>(std::max(wanted, needed + 1),
                                          std::min<qsizetype>(start.at + 1, size), size);
    if (end < size && (text[end - 1] == u'\r' || text[end - 1].isHighSurrogate()))
        ++end; // not between the CR and the LF of a line end, nor inside a character
    m_cutParagraph = false;
    if (end < size && text[end - 1] != u'\n') {
        // Back to the last paragraph end, unless that gives up much of what was wanted.
        const qsizetype from = std::max<qsizetype>(start.at + (end - start.at) / 2, needed);
        const qsizetype lf =
            from < end ? QStringView(text).sliced(from, end - from).lastIndexOf(u'\n') : -1;
        if (lf >= 0)
            end = from + lf + 1;
        else
            m_cutParagraph = true;
    }
    m_from = start.at;
    m_loaded = static_cast<int32_t>(end);
    m_start = start;
    m_shift = start.line;
    setBookFont(m_box, *m_state);
    m_box.SetText(m_from == 0 && end == size ? text : text.mid(m_from, end - m_from));
    m_block = QTextBlock();
    m_firstLines.clear();
    m_lastBlock = -1;
    if (start.at == start.paragraph)
        return true;

    // The part starts inside a paragraph: its lines are the paragraph's own when it is shaped in
    // the same runs. The runs of the box start at its first character and again where the colour
    // changes, which is the paragraph's next run start; from there on they are the same runs.
    if (!evenlySplit(start.paragraph, m_loaded))
        return false;
    const int32_t intoRun = (start.at - start.paragraph) % kShapingRun;
    if (intoRun != 0 && kShapingRun - intoRun < m_loaded - m_from) {
        m_box.SetSelStart(kShapingRun - intoRun);
        m_box.SetSelLength(m_box.TextLength());
        m_box.SetSelColor(m_box.SelColor().value_or(0) ^ 1);
        m_box.SetSelStart(0);
    }
    return true;
}

bool BoxLines::nextStart(Start &next)
{
    if (!m_cutParagraph) {
        // The box ends with a paragraph: the next one starts a line.
        next.at = next.paragraph = m_loaded;
        next.line = m_shift + m_box.GetLineFromChar(m_loaded - m_from);
        return true;
    }
    // The last paragraph is cut: the part goes on from one of its last lines that wrap as in
    // the whole paragraph, after a blank, where nothing before the line changes how it breaks.
    const QString &text = m_state->editor.workText;
    m_box.GetLineFromChar(m_loaded - m_from - 1);
    const QTextBlock last = m_box.document()->lastBlock();
    const QTextLayout *layout = last.layout();
    const int32_t blockAt = last.position() + last.blockNumber(); // CR LF counts twice
    const int32_t firstLine = m_box.GetLineFromChar(blockAt);
    const int lines = layout->lineCount();
    for (int k = lines - kLinesBeforeCut; k >= 1 && k > lines - kLinesBeforeCut - kStartsTried;
         --k) {
        const int32_t at = m_from + blockAt + layout->lineAt(k).textStart();
        if (at <= m_start.at)
            break;
        if (text[at - 1] != u' ' || !startsWord(text[at]))
            continue;
        next.at = at;
        next.line = m_shift + firstLine + k;
        next.paragraph = last.blockNumber() == 0 ? m_start.paragraph : m_from + blockAt;
        return true;
    }
    return false;
}

void BoxLines::loadMore(int32_t pos)
{
    Start next;
    const bool onward = nextStart(next) && next.at > m_start.at;
    // Without a new start the part grows, by half at least, so that growing stays linear.
    const int32_t wanted = onward ? std::max(next.at + m_part, m_loaded + 1)
                                  : m_loaded + std::max(m_part, (m_loaded - m_from) / 2);
    const int32_t needed = std::min(pos, wanted);
    if (onward && load(next, wanted, needed)) {
        const auto at = std::lower_bound(m_starts.begin(), m_starts.end(), next.at,
                                         [](const Start &s, int32_t p) { return s.at < p; });
        if (at == m_starts.end() || at->at != next.at)
            m_starts.insert(at, next);
        return;
    }
    loadFrom(m_start.at, wanted, needed);
}

void BoxLines::loadFrom(int32_t before, int32_t wanted, int32_t needed)
{
    // The latest start at or before `before` whose lines meet the paragraph's; the first start of
    // the text always does.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), before,
                               [](int32_t p, const Start &s) { return p < s.at; });
    while (it != m_starts.begin()) {
        --it;
        if (load(*it, std::max(wanted, it->at + m_part), std::max(needed, it->at)))
            return;
    }
}

void BoxLines::enter(int32_t at)
{
    const QTextDocument *doc = m_box.document();
    const QTextBlock next = m_block.isValid() ? m_block.next() : QTextBlock();
    if (next.isValid() && at >= m_blockEnd && at < m_blockEnd + next.length() + 1) {
        // Line feed after line feed: the next paragraph.
        m_blockStart = m_blockEnd;
        m_block = next;
    } else {
        const int docPos = std::min(m_box.textToDocPos(at), doc->characterCount() - 1);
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
        m_firstLines[number] = m_box.GetLineFromChar(at) - lineInBlock(at);
    }
    m_firstLine = m_firstLines[number];
}

int32_t BoxLines::lineInBlock(int32_t at) const
{
    // The first line that ends after the position (its trailing blanks included); a position
    // at the end of the paragraph, or past every line, is on its last line.
    const QTextLayout *layout = m_block.layout();
    const int offset = std::clamp(at - m_blockStart, 0, m_block.length() - 1);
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
    const int32_t at = pos - m_from;
    const bool inBlock =
        m_block.isValid() && at >= m_blockStart && (at < m_blockEnd || !m_block.next().isValid());
    if (!inBlock)
        enter(at);
    const int32_t inParagraph = lineInBlock(at);
    if (m_cutParagraph && !m_block.next().isValid() &&
        inParagraph > m_block.layout()->lineCount() - 1 - kLinesBeforeCut)
        return -1;
    return m_shift + m_firstLine + inParagraph;
}

int32_t BoxLines::lineOf(int32_t pos)
{
    if (m_state != nullptr && pos < m_start.at) {
        // Back before the part in the box: from the last start at or before pos.
        loadFrom(pos, 0, pos);
    }
    int32_t line = knownLine(pos);
    while (line < 0) {
        loadMore(pos);
        line = knownLine(pos);
    }
    return line;
}

int32_t BoxLines::lineFromChar(int32_t pos)
{
    pos = std::max(pos, 0);
    if (pos == m_farPos)
        return m_farLine;
    const int32_t line = lineOf(pos);
    if (pos > m_farPos) {
        m_farPos = pos;
        m_farLine = line;
    }
    return line;
}

bool BoxLines::lineReaches(int32_t pos, int32_t lastPos)
{
    if (pos >= lastPos)
        return true;
    const int32_t line = lineOf(std::max(pos, 0));
    if (partial())
        return false; // the text goes on beyond what the box holds, on later lines
    if (m_lastBlock < 0) {
        const QTextDocument *doc = m_box.document();
        const int docPos =
            std::min(m_box.textToDocPos(lastPos - m_from), doc->characterCount() - 1);
        m_lastBlock = doc->findBlock(docPos).blockNumber();
    }
    if (m_block.blockNumber() != m_lastBlock)
        return false;
    return line >= lineOf(lastPos);
}

ParagraphLines::ParagraphLines(RichTextBox &box, const AppState &state)
    : m_box(box), m_state(state), m_batch(kFirstBatch)
{
    // A paragraph with a letter and one without: the box gives both the same direction, or the
    // direction of each paragraph would have to be found as the box finds it.
    QTextOption options[2];
    for (int k = 0; k < 2; ++k) {
        setBookFont(box, state);
        box.SetText(k == 0 ? QStringLiteral("x") : QStringLiteral(" "));
        box.GetLineFromChar(0);
        const QTextBlock block = box.document()->firstBlock();
        const QTextLayout *layout = block.layout();
        if (layout == nullptr || layout->lineCount() != 1 || block.begin().atEnd()) {
            m_done = true;
            m_boxFrom = 0;
            return;
        }
        options[k] = layout->textOption();
        if (k == 1) {
            // A blank always fits: the line keeps the width the box gives its lines, and the
            // options their wrap mode.
            m_font = block.begin().fragment().charFormat().font();
            m_option = options[1];
            m_width = layout->lineAt(0).width();
        }
    }
    if (options[0].textDirection() != options[1].textDirection()) {
        m_done = true;
        m_boxFrom = 0;
    }
    // A copy of the font that shares nothing with it, for another thread: a font caches the
    // engine of the thread that last used it.
    const QFont copy = m_font.resolve(QFont());
    m_fontPerThread = copy == m_font && copy.key() == m_font.key();
    m_widths = std::make_unique<PairWidths>(m_font);
}

ParagraphLines::~ParagraphLines() = default;

LineSource &ParagraphLines::box()
{
    if (!m_boxLines)
        m_boxLines = std::make_unique<BoxLines>(m_box, m_state);
    return *m_boxLines;
}

int32_t ParagraphLines::paragraphEnd(int32_t from) const
{
    const QString &text = m_state.editor.workText;
    const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
    const int32_t size = static_cast<int32_t>(text.size());
    const int32_t last = std::min<int32_t>(size, from + kLongestAlone + 1);
    for (int32_t i = from; i < last; ++i) {
        char32_t c = d[i];
        if (c < 0x80) {
            if (c == u'\r')
                return i + 1 < size && d[i + 1] == u'\n' && i - from <= kLongestAlone ? i : -1;
            if (c == u'\n')
                return -1;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(d[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), d[++i]);
        if (laidOutOnlyByBox(c))
            return -1;
    }
    return last == size && size - from <= kLongestAlone ? size : -1;
}

void ParagraphLines::layOutThrough(int32_t pos)
{
    while (!m_done && m_starts.back() <= pos) {
        const size_t first = m_ends.size();
        findNextBatch(pos);
        const size_t n = m_ends.size() - first;
        if (n == 0)
            break;
        layOutBatch(first, n);
    }
}

void ParagraphLines::findNextBatch(int32_t pos)
{
    const int32_t size = static_cast<int32_t>(m_state.editor.workText.size());
    const int32_t from = m_starts.back();
    int32_t at = from;
    while (at - from < m_batch || at <= pos) {
        const int32_t end = paragraphEnd(at);
        if (end < 0) {
            m_done = true;
            m_boxFrom = at;
            break;
        }
        m_ends.push_back(end);
        if (end == size) {
            m_done = true;
            break;
        }
        at = end + 2;
        m_starts.push_back(at);
    }
    m_batch = std::min(2 * m_batch, kLargestBatch);
}

void ParagraphLines::layOutBatch(size_t first, size_t n)
{
    // A paragraph that surely fits on one line takes one line; the others are laid out.
    const QString &text = m_state.editor.workText;
    std::vector<char> oneLine(n, 0);
    std::vector<int32_t> starts, ends;
    int64_t total = 0;
    const qreal room = m_width - std::max<qreal>(3, 0.03 * m_width) - m_widths->overhang();
    const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
    for (size_t k = 0; k < n; ++k) {
        const int32_t start = m_starts[first + k], end = m_ends[first + k];
        if (end - start < 1000) {
            const qreal width = m_widths->lineWidth(d + start, end - start);
            oneLine[k] = width >= 0 && width <= room;
        }
        if (!oneLine[k]) {
            starts.push_back(start);
            ends.push_back(end);
            total += end - start;
        }
    }
    const std::vector<LaidOut> laid =
        layOutOnThreads(text, starts, ends, total, m_font, m_fontPerThread, m_option, m_width);

    size_t part = 0, inPart = 0, lineInPart = 0;
    for (size_t k = 0; k < n; ++k) {
        if (oneLine[k]) {
            m_firstLine.push_back(m_firstLine.back() + 1);
            m_lineEnds.push_back(m_ends[first + k] - m_starts[first + k]);
            continue;
        }
        while (inPart == laid[part].counts.size()) {
            ++part;
            inPart = lineInPart = 0;
        }
        const int32_t count = laid[part].counts[inPart++];
        m_firstLine.push_back(m_firstLine.back() + count);
        const auto lineEnds = laid[part].lineEnds.begin() + lineInPart;
        m_lineEnds.insert(m_lineEnds.end(), lineEnds, lineEnds + count);
        lineInPart += count;
    }
}

int ParagraphLines::paragraphOf(int32_t pos) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.begin() + m_ends.size(), pos);
    return static_cast<int>(it - m_starts.begin()) - 1;
}

int32_t ParagraphLines::lineInParagraph(int paragraph, int32_t pos) const
{
    // As the box answers: the first line that ends after the position, trailing blanks included;
    // a position at the end of the paragraph or in its line end is on its last line.
    const int32_t offset =
        std::clamp(pos - m_starts[paragraph], 0, m_ends[paragraph] - m_starts[paragraph]);
    const auto begin = m_lineEnds.begin() + m_firstLine[paragraph];
    const auto end = m_lineEnds.begin() + m_firstLine[paragraph + 1];
    const int32_t line = static_cast<int32_t>(std::upper_bound(begin, end, offset) - begin);
    const int32_t count = static_cast<int32_t>(end - begin);
    return m_firstLine[paragraph] + std::min(line, std::max(count - 1, 0));
}

int32_t ParagraphLines::lineFromChar(int32_t pos)
{
    pos = std::max(pos, 0);
    layOutThrough(pos);
    if (m_boxFrom >= 0 && pos >= m_boxFrom)
        return box().lineFromChar(pos);
    return lineInParagraph(paragraphOf(pos), pos);
}

bool ParagraphLines::lineReaches(int32_t pos, int32_t lastPos)
{
    if (pos >= lastPos)
        return true;
    pos = std::max(pos, 0);
    layOutThrough(pos);
    if (m_boxFrom >= 0 && pos >= m_boxFrom)
        return box().lineReaches(pos, lastPos);
    // Positions in different paragraphs lie on different lines, and lastPos is in the last one
    // that starts at or before it.
    const int paragraph = paragraphOf(pos);
    if (static_cast<size_t>(paragraph) + 1 < m_starts.size() && m_starts[paragraph + 1] <= lastPos)
        return false;
    return lineInParagraph(paragraph, pos) >= lineFromChar(lastPos);
}

namespace {

// Where a page ends, as one pass of the search for its end found it.
struct PageBreak {
    int32_t mark = 0; // 1-based; the page's last character is two before it
    int32_t formFeedLine =
        -1;                 // the display line after the form feed that ends the page, if one does
    int32_t found = 0;      // the 1-based position of the last separator found; the next page's
                            // search starts after it
    int32_t searchFrom = 0; // where the search that found it started
};

// The search for the end of each page: a form feed, else the line feed that ends the page's last
// line, else the last space on that line, each judged by the display line that follows it.
class PageBreaks {
public:
    // The last line is the line of the last character loaded (lastPos, 0-based). Asking for it up
    // front would lay the whole text out before the first page; whether a line reaches it is
    // asked instead.
    PageBreaks(const QString &text, LineSource &lines, int32_t lastPos)
        : m_search(text), m_lines(lines), m_lastPos(lastPos)
    {}

    // The end of the page whose last display line is target, searching from 1-based pos.
    // Nothing when the rest of the text is the last page.
    std::optional<PageBreak> next(int32_t pos, int32_t target)
    {
        PageBreak page;
        if (atFormFeed(pos, target, page))
            return page;
        int32_t spaceFrom = 0;
        switch (atLineFeed(pos, target, page, spaceFrom)) {
        case Outcome::Found:
            return page;
        case Outcome::LastPage:
            return std::nullopt;
        case Outcome::NotFound:
            break;
        }
        if (!atSpace(spaceFrom, target, page))
            return std::nullopt;
        return page;
    }

private:
    enum class Outcome { Found, NotFound, LastPage };

    // The line after a separator at 1-based f is the line of the character that follows it,
    // whose 0-based position is f.
    int32_t lineAfter(int32_t f) { return m_lines.lineFromChar(f); }
    bool isLastLine(int32_t f) { return m_lines.lineReaches(f, m_lastPos); }

    // The next form feed ends the page when the line after it is on the page or the next line.
    bool atFormFeed(int32_t pos, int32_t target, PageBreak &page)
    {
        page.found = m_search.find(kFormFeed, pos);
        page.searchFrom = pos;
        if (page.found == 0)
            return false;
        const int32_t line = lineAfter(page.found);
        if (line > target + 1)
            return false;
        page.mark = page.found + 1;
        page.formFeedLine = line;
        return true;
    }

    // The line feed after which the target line follows. When none is, spaceFrom is where the
    // search for a space starts: the start of the search that went past the target line.
    Outcome atLineFeed(int32_t pos, int32_t target, PageBreak &page, int32_t &spaceFrom)
    {
        for (int32_t q = pos;; q = page.found + 1) {
            page.found = m_search.find(kLineFeed, q);
            page.searchFrom = q;
            if (page.found == 0) {
                spaceFrom = q;
                return Outcome::NotFound;
            }
            const int32_t line = lineAfter(page.found);
            if (line == target) {
                page.mark = page.found;
                return Outcome::Found;
            }
            if (line > target) {
                spaceFrom = q;
                return Outcome::NotFound;
            }
            if (isLastLine(page.found))
                return Outcome::LastPage;
        }
    }

    // The page ends after the last space whose next line is not past the target line (or at the
    // first space past it, when there is no such space). False when the text runs out of spaces
    // or reaches its last line first: the rest is the last page.
    bool atSpace(int32_t from, int32_t target, PageBreak &page)
    {
        int32_t goodSpace = 0;
        for (int32_t r = from;; r = page.found + 1) {
            page.found = m_search.find(kSpace, r);
            page.searchFrom = r;
            if (page.found == 0)
                return false;
            if (lineAfter(page.found) > target)
                break;
            if (isLastLine(page.found))
                return false;
            goodSpace = page.found;
        }
        page.mark = goodSpace != 0 ? goodSpace + 1 : page.found;
        return true;
    }

    Searcher m_search;
    LineSource &m_lines;
    const int32_t m_lastPos;
};

} // namespace

void paginateText(AppState &state, LineSource &lines, int32_t loadedLength,
                  const PaginationObserver &observer)
{
    const QString &text = state.editor.workText;
    const int32_t length = static_cast<int32_t>(text.size());
    if (length == 0)
        return;
    PageBreaks breaks(text, lines, loadedLength - 1);

    state.editor.stepDelta = 0;
    int32_t target = state.settings.linesPerPage - 1;
    int32_t pos = kFirstPageSearchStart;
    while (const std::optional<PageBreak> page = breaks.next(pos, target)) {
        if (observer.progress)
            observer.progress(state.book.pageEnd[state.book.pageCount]);
        ++state.book.pageCount;
        state.book.pageEnd[state.book.pageCount] = page->mark - 2;

        // The table's last cell takes the rest of the text.
        if (state.book.pageCount >= kMaxPages - 1)
            break;
        if (page->searchFrom + 100 > length)
            break;
        if (state.book.pageCount == 3 && observer.firstPairReady)
            observer.firstPairReady();
        target =
            state.settings.linesPerPage + (page->formFeedLine >= 0 ? page->formFeedLine : target);
        pos = page->found + 1;
    }

    ++state.book.pageCount;
    state.book.pageEnd[state.book.pageCount] = length;
}

int32_t loadLayoutBox(RichTextBox &box, const AppState &state, const QString &editorRtf)
{
    setBookFont(box, state);
    if (state.document.isRtf) {
        box.SetTextRTF(editorRtf);
        scaleRichType(box); // the reader's type size, in the book's boxes
        return static_cast<int32_t>(editorRtf.size());
    }
    box.SetText(state.editor.workText);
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
    if (state.document.isRtf) {
        const int32_t loaded = loadLayoutBox(box, state, editorRtf);
        BoxLines lines(box);
        const ScaledLinesPerPage scaled(state, box);
        paginateText(state, lines, loaded, observer);
        return;
    }
    ParagraphLines lines(box, state);
    paginateText(state, lines, static_cast<int32_t>(state.editor.workText.size()), observer);
}
