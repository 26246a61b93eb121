// RichTextBox's replacement and colouring of many ranges at once, each as one undo step and one
// change of Text, in as few edits of the document as give the same result.
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include "host/rtf/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

using namespace host::detail;

namespace {

// ReplaceRanges rewrites a plain document whole when it replaces at least this many ranges, and
// one range or more for every so many paragraphs: then most paragraphs would be rewritten anyway.
constexpr std::size_t kOnePassRanges = 64;
constexpr std::size_t kOnePassParagraphsPerRange = 8;

// Whether the block's text has one character format throughout (false when it is empty).
bool uniformFormat(const QTextBlock &block)
{
    const QTextBlock::iterator first = block.begin();
    if (first.atEnd())
        return false;
    if (stoodFor(first.fragment().charFormat()))
        return false;
    const int format = first.fragment().charFormatIndex();
    for (QTextBlock::iterator it = first; !it.atEnd(); ++it) {
        if (it.fragment().charFormatIndex() != format)
            return false;
    }
    return true;
}

// The start and the end of each range, in turn.
std::vector<int32_t> rangeEnds(const std::vector<TextRange> &ranges)
{
    std::vector<int32_t> ends;
    ends.reserve(2 * ranges.size());
    for (const TextRange &r : ranges) {
        ends.push_back(r.start);
        ends.push_back(r.end());
    }
    return ends;
}

// Replaces the document's from..to (document positions) by the RTF source, or by plain when there
// is none. Returns the position after the replacement.
int replaceOne(QTextCursor &c, int from, int to, const QString &plain, QByteArrayView rtfSource)
{
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    wholeCharacters(c);
    if (rtfSource.isEmpty())
        insertPlain(c, plain, c.charFormat());
    else
        rtf::insertRtf(c, rtfSource);
    return c.position();
}

// Replaces the ranges first..last, whose document ends doc holds (start and end of each in turn)
// and which lie inside the text of block, a paragraph of one format, by plain: the paragraph is
// written once, which is what the ranges replaced one by one would make of it. Returns the
// position after the last replacement.
int rewriteParagraph(QTextCursor &c, const QTextBlock &block, const std::vector<int> &doc,
                     size_t first, size_t last, const QString &plain)
{
    const QString old = block.text();
    const auto whole = [&old](int p) {
        return p > 0 && p < old.size() && old[p - 1].isHighSurrogate() && old[p].isLowSurrogate()
                   ? p + 1
                   : p;
    };
    QString text;
    text.reserve(old.size() + static_cast<qsizetype>(last - first + 1) * plain.size());
    int done = 0;
    for (size_t k = first; k <= last; ++k) {
        const int from = std::max(done, whole(doc[2 * k] - block.position()));
        text += QStringView(old).mid(done, from - done);
        text += plain;
        done = std::max(from, whole(doc[2 * k + 1] - block.position()));
    }
    text += QStringView(old).mid(done);
    const QTextCharFormat format = block.begin().fragment().charFormat();
    c.setPosition(block.position());
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(text, format);
    return c.position() - static_cast<int>(old.size() - done);
}

} // namespace

std::optional<QTextCharFormat> RichTextBox::plainDocumentFormat() const
{
    const QTextDocument *doc = document();
    if (!doc->rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    // The first paragraph's own character format (for text typed into it while empty) is kept
    // by every edit of its text, so it need not be the others'.
    std::optional<QTextCharFormat> format;
    int formatIndex = -1;
    const auto same = [&](int index, const auto &read) {
        if (!format) {
            format = read();
            formatIndex = index;
        }
        return index == formatIndex;
    };
    const int blockFormat = doc->begin().blockFormatIndex();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormatIndex() != blockFormat)
            return std::nullopt;
        if (b != doc->begin() && !same(b.charFormatIndex(), [&b] { return b.charFormat(); }))
            return std::nullopt;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!same(f.charFormatIndex(), [&f] { return f.charFormat(); }))
                return std::nullopt;
        }
    }
    if (format && stoodFor(*format))
        return std::nullopt;
    return format;
}

bool RichTextBox::replaceRangesInOnePass(const std::vector<TextRange> &ranges,
                                         const QString &assigned)
{
    const std::optional<QTextCharFormat> format = plainDocumentFormat();
    if (!format)
        return false;
    const QString old = m_text.text();
    const qsizetype n = old.size();
    // Each end where the document puts it: a line end is one character, taken whole from its
    // CR, and a surrogate pair is never cut (see docPositions and wholeCharacters).
    const auto place = [&old, n](qsizetype p) {
        p = std::clamp<qsizetype>(p, 0, n);
        if (p > 0 && p < n && old[p] == u'\n' && old[p - 1] == u'\r')
            return p - 1;
        if (p > 0 && p < n && old[p].isLowSurrogate() && old[p - 1].isHighSurrogate())
            return p + 1;
        return p;
    };
    QString out;
    out.reserve(n + qsizetype(ranges.size()) * assigned.size());
    qsizetype done = 0;
    qsizetype caret = 0;
    for (const TextRange &r : ranges) {
        const qsizetype start = place(r.start);
        const qsizetype end = std::max(start, place(r.end()));
        if (start < done)
            return false; // ranges out of order: replaced one by one
        out += QStringView(old).mid(done, start - done);
        out += assigned;
        caret = out.size();
        done = end;
    }
    out += QStringView(old).mid(done);

    replaceWholeText(std::move(out), *format);
    QTextCursor after(document());
    after.setPosition(textToDocPos(static_cast<int32_t>(caret)));
    setTextCursor(after);
    ScrollToCaret();
    return true;
}

void RichTextBox::ReplaceRanges(const std::vector<TextRange> &ranges, const QString &text,
                                bool asRtf)
{
    if (ranges.empty())
        return;
    QByteArray rtfSource;
    if (asRtf) {
        rtfSource = sourceBytes(text);
        if (!rtf::isRtfSource(rtfSource))
            rtfSource.clear();
    }
    const QString assigned = rtfSource.isEmpty() ? AssignedText(text) : QString();
    // A paragraph rewritten whole must not lose the marks of stand-ins, in it or in the text.
    const bool plainHasStandIns = std::any_of(assigned.cbegin(), assigned.cend(), takenForBreak);
    // Hits all over a plain text: the text is rewritten once, rather than paragraph by paragraph.
    if (rtfSource.isEmpty() && ranges.size() >= kOnePassRanges &&
        ranges.size() * kOnePassParagraphsPerRange >= std::size_t(m_blockCount) &&
        replaceRangesInOnePass(ranges, assigned))
        return;
    const std::vector<int> doc = docPositions(rangeEnds(ranges));
    if (ranges.size() > 1)
        suspendLayout();
    else
        noteProgramEdit(assigned.size() + rtfSource.size() + ranges.front().length);

    QTextCursor c(document());
    QTextCursor afterLast;
    beginEdit(c);
    // From the last range back, so the document positions of those before stay valid; the cursor
    // after the last replacement moves with the edits made before it.
    for (size_t i = ranges.size(); i-- > 0;) {
        const QTextBlock block = document()->findBlock(doc[2 * i]);
        const int textEnd = block.position() + block.length() - 1;
        size_t first = i; // the ranges first..i lie inside this block's text
        while (first > 0 && doc[2 * (first - 1)] >= block.position())
            --first;
        int after = 0;
        // Many hits in a paragraph of one format: the paragraph is written once.
        if (rtfSource.isEmpty() && first < i && doc[2 * i + 1] <= textEnd && uniformFormat(block) &&
            !plainHasStandIns) {
            after = rewriteParagraph(c, block, doc, first, i, assigned);
            i = first;
        } else {
            after = replaceOne(c, doc[2 * i], doc[2 * i + 1], assigned, rtfSource);
        }
        if (afterLast.isNull()) {
            afterLast = QTextCursor(document());
            afterLast.setPosition(after);
        }
    }
    endEdit(c);
    setTextCursor(afterLast);
    ScrollToCaret();
}

void RichTextBox::ColorRanges(const std::vector<TextRange> &ranges, int32_t color)
{
    if (ranges.empty())
        return;
    // Overlapping ranges are coloured once, as the stretch they cover together.
    std::vector<int32_t> ends;
    for (const TextRange &r : ranges) {
        if (!ends.empty() && r.start <= ends.back())
            ends.back() = std::max(ends.back(), r.end());
        else
            ends.insert(ends.end(), {r.start, r.end()});
    }
    const std::vector<int> doc = docPositions(ends);
    if (doc.size() > 2)
        suspendLayout();
    else
        noteProgramEdit(doc[1] - doc[0]);
    QTextCharFormat format;
    format.setForeground(fromColor(color));
    // In a document of one format every range takes the same merged format: it is made once.
    std::optional<QTextCharFormat> merged = doc.size() > 2 ? plainDocumentFormat() : std::nullopt;
    if (merged)
        merged->merge(format);
    const int firstBlockEnd = document()->begin().length();
    QTextCursor c(document());
    // The characters stay: the change notification need not read them back.
    m_formatOnly = true;
    beginEdit(c);
    for (size_t i = 0; i < doc.size(); i += 2) {
        c.setPosition(doc[i]);
        c.setPosition(doc[i + 1], QTextCursor::KeepAnchor);
        // The paragraphs a range touches take its format too, and the first one's may differ.
        if (merged && doc[i] >= firstBlockEnd)
            c.setCharFormat(*merged);
        else
            c.mergeCharFormat(format);
    }
    endEdit(c);
    m_formatOnly = false;
}
