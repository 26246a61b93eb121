#include "editing/markup.h"

#include "host/richtextbox.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

int markKind(QChar first, QChar second)
{
    if (first != u'<')
        return -1;
    switch (second.toUpper().unicode()) {
    case u'B':
        return MarkBold;
    case u'U':
        return MarkUnderline;
    case u'I':
        return MarkItalic;
    default:
        return -1;
    }
}

// Position in the text without the tags of a position of the text with them.
class AfterRemoval {
public:
    explicit AfterRemoval(const std::vector<TextRange> &removed) : m_removed(removed)
    {
        m_before.reserve(removed.size() + 1);
        int32_t sum = 0;
        for (const TextRange &r : removed) {
            m_before.push_back(sum);
            sum += r.length;
        }
        m_before.push_back(sum);
    }

    int32_t map(int32_t pos) const
    {
        // The last range starting before pos; a position inside it goes to its start.
        const auto it = std::upper_bound(m_removed.begin(), m_removed.end(), pos,
                                         [](int32_t p, const TextRange &r) { return p < r.start; });
        const auto k = static_cast<size_t>(it - m_removed.begin());
        if (k == 0)
            return pos;
        const TextRange &r = m_removed[k - 1];
        return pos - (m_before[k - 1] + (std::min(pos, r.start + r.length) - r.start));
    }

private:
    const std::vector<TextRange> &m_removed;
    std::vector<int32_t> m_before; // removed length before range k
};

// Document positions of Text positions: each CR LF of the Text is one paragraph separator.
class DocPositions {
public:
    explicit DocPositions(QStringView text)
    {
        for (qsizetype i = text.indexOf(u"\r\n"); i >= 0; i = text.indexOf(u"\r\n", i + 2))
            m_crs.push_back(static_cast<int32_t>(i));
    }
    int map(int32_t pos) const
    {
        const auto before = std::lower_bound(m_crs.begin(), m_crs.end(), pos) - m_crs.begin();
        return static_cast<int>(pos - before);
    }

private:
    std::vector<int32_t> m_crs;
};

void select(QTextCursor &c, const DocPositions &doc, const TextRange &r)
{
    c.setPosition(doc.map(r.start));
    c.setPosition(doc.map(r.start + r.length), QTextCursor::KeepAnchor);
}

} // namespace

MarkupPlan planMarkup(const QString &text, int32_t start, int32_t endPos, bool transform,
                      EditProgress &progress)
{
    MarkupPlan plan;
    const qsizetype n = text.size();
    // The text now is the part already written (plan.text) followed by text[j..]. Deleting only
    // ever happens at the search point, so the text ahead is still the original.
    std::vector<TextRange> formats[3];
    QString &out = plan.text;
    out.reserve(n);
    qsizetype j = 0;
    qsizetype s = std::max<int32_t>(start, 0);
    qsizetype endTag = -2; // the last "</" found, -1 once there is none further on
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', j + (s - out.size()));
        if (lt < 0)
            break;
        const qsizetype p = out.size() + (lt - j);
        if (p > endPos)
            break;
        progress.hit(p, out.size() + (n - j));
        const qsizetype close = text.indexOf(u'>', lt);
        if (close < 0)
            break; // no tag can end from here on
        const int kind = transform && lt + 1 < n ? markKind(text[lt], text[lt + 1]) : -1;
        out += QStringView(text).mid(j, lt - j);
        plan.removed.push_back({static_cast<int32_t>(lt), static_cast<int32_t>(close + 1 - lt)});
        j = close + 1;
        if (kind >= 0) {
            // Many tags may share one "</" far ahead: it is looked for again only once passed.
            if (endTag != -1 && endTag < j)
                endTag = text.indexOf(u"</", j);
            if (endTag > j)
                formats[kind].push_back(
                    {static_cast<int32_t>(j), static_cast<int32_t>(endTag - j)});
        }
        s = p; // the character after the tag is looked at too
    }
    out += QStringView(text).mid(j);

    // The formatted stretches were measured in the text of their time; what is left of each in
    // the final text is one stretch.
    const AfterRemoval after(plan.removed);
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<TextRange> &merged = plan.formatted[kind];
        for (const TextRange &r : formats[kind]) {
            const int32_t a = after.map(r.start);
            const int32_t b = after.map(r.start + r.length);
            if (b <= a)
                continue;
            if (!merged.empty() && a <= merged.back().start + merged.back().length) {
                merged.back().length =
                    std::max(merged.back().start + merged.back().length, b) - merged.back().start;
            } else {
                merged.push_back({a, b - a});
            }
        }
    }
    return plan;
}

void applyMarkupPlan(RichTextBox &rtb, const MarkupPlan &plan)
{
    if (plan.removed.empty())
        return;
    const DocPositions before(rtb.Text());
    const DocPositions afterwards(plan.text);

    // The last tag goes through the box like any edit, which opens the undo step (and keeps the
    // layout away while editing); everything else joins that step, so the box hears of one change.
    const TextRange &last = plan.removed.back();
    rtb.SetSelStart(last.start);
    rtb.SetSelLength(last.length);
    rtb.SetSelText(QString());

    QTextCursor c(rtb.document());
    c.joinPreviousEditBlock();
    for (auto it = plan.removed.rbegin() + 1; it != plan.removed.rend(); ++it) {
        select(c, before, *it);
        c.removeSelectedText();
    }
    for (int kind = 0; kind < 3; ++kind) {
        QTextCharFormat format;
        if (kind == MarkBold)
            format.setFontWeight(QFont::Bold);
        else if (kind == MarkUnderline)
            format.setFontUnderline(true);
        else
            format.setFontItalic(true);
        for (const TextRange &r : plan.formatted[kind]) {
            select(c, afterwards, r);
            c.mergeCharFormat(format);
        }
    }
    c.endEditBlock();
}
