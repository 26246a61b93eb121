// RichTextBox's replacement and colouring of many ranges at once, each as one undo step and one
// change of Text, in as few edits of the document as give the same result.
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include "host/bigbuffer.h"

#include "host/rtf/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

using namespace host::detail;

namespace {

// ReplaceRanges rewrites a plain document whole when it replaces at least this many ranges, and
// one range or more for every so many paragraphs: then most paragraphs would be rewritten anyway.
constexpr std::size_t kOnePassRanges = 64;
constexpr std::size_t kOnePassParagraphsPerRange = 8;

// The first fragment of the block's text when all of its text has one character format and no
// stand-in; none otherwise, and for an empty paragraph.
std::optional<QTextFragment> uniformText(const QTextBlock &block)
{
    const QTextBlock::iterator first = block.begin();
    if (first.atEnd())
        return std::nullopt;
    const QTextFragment fragment = first.fragment();
    const int format = fragment.charFormatIndex();
    for (QTextBlock::iterator it = first; !it.atEnd(); ++it) {
        if (it.fragment().charFormatIndex() != format)
            return std::nullopt;
    }
    if (stoodFor(fragment.charFormat()))
        return std::nullopt;
    return fragment;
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
// is none. Returns the position after the replacement; removedEnd receives where the text it
// replaced ended (after to when to falls inside a surrogate pair).
int replaceOne(QTextCursor &c, int from, int to, const QString &plain, QByteArrayView rtfSource,
               int &removedEnd)
{
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    wholeCharacters(c);
    removedEnd = c.selectionEnd();
    if (rtfSource.isEmpty())
        insertPlain(c, plain, c.charFormat());
    else
        rtf::insertRtf(c, rtfSource);
    return c.position();
}

// Replaces the ranges first..last, whose document ends doc holds (start and end of each in turn)
// less shift, and which lie inside the text of block, a paragraph of one format, by plain: the
// paragraph is written once, which is what the ranges replaced one by one would make of it.
// Returns the position after the last replacement.
int rewriteParagraph(QTextCursor &c, const QTextBlock &block, const std::vector<int> &doc,
                     size_t first, size_t last, int shift, const QString &plain)
{
    const QString old = block.text();
    const auto whole = [&old](int p) {
        return p > 0 && p < old.size() && old[p - 1].isHighSurrogate() && old[p].isLowSurrogate()
                   ? p + 1
                   : p;
    };
    const int at = block.position() - shift;
    QString text;
    text.reserve(old.size() + static_cast<qsizetype>(last - first + 1) * plain.size());
    int done = 0;
    for (size_t k = first; k <= last; ++k) {
        const int from = std::max(done, whole(doc[2 * k] - at));
        text += QStringView(old).mid(done, from - done);
        text += plain;
        done = std::max(from, whole(doc[2 * k + 1] - at));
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

bool RichTextBox::replaceRangesInParagraphs(const std::vector<TextRange> &ranges,
                                            const QString &assigned)
{
    const auto breaks = [](QChar c) { return c == u'\r' || c == u'\n' || takenForBreak(c); };
    if (std::any_of(assigned.cbegin(), assigned.cend(), breaks) ||
        !document()->rootFrame()->childFrames().isEmpty())
        return false;
    const QString old = m_text.text();
    const QStringView text(old);
    const qsizetype n = old.size();
    // Each end where the document puts it: a surrogate pair is never cut (see wholeCharacters).
    const auto place = [&old, n](qsizetype p) {
        p = std::clamp<qsizetype>(p, 0, n);
        if (p > 0 && p < n && old[p].isLowSurrogate() && old[p - 1].isHighSurrogate())
            return p + 1;
        return p;
    };
    // The paragraphs with hits, and the stretch of the new Text each becomes. Paragraph k of
    // Text is block k of the document: every CR LF of Text is a paragraph break and nothing else.
    struct Paragraph {
        int32_t block = 0;
        int32_t oldStart = 0; // in Text
        int32_t newStart = 0; // in the new Text
        int32_t newEnd = 0;
        uint32_t first = 0; // its ranges
        uint32_t last = 0;
    };
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(std::min<std::size_t>(ranges.size(), std::size_t(m_blockCount)));
    int block = 0;
    qsizetype paragraphStart = 0;
    qsizetype nextLf = text.indexOf(u'\n');
    qsizetype done = 0;
    qsizetype growth = 0; // what the new Text has more than the old one up to done
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const qsizetype start = place(ranges[i].start);
        const qsizetype end = std::max(start, place(ranges[i].end()));
        if (start < done)
            return false; // ranges out of order
        while (nextLf >= 0 && nextLf < start) {
            ++block;
            paragraphStart = nextLf + 1;
            nextLf = text.indexOf(u'\n', paragraphStart);
        }
        const qsizetype paragraphEnd = nextLf < 0 ? n : nextLf - 1; // at its CR
        if (end > paragraphEnd)
            return false; // the range takes in a line end
        if (paragraphs.empty() || paragraphs.back().block != block)
            paragraphs.push_back({block, int32_t(paragraphStart), int32_t(paragraphStart + growth),
                                  0, uint32_t(i), uint32_t(i)});
        growth += assigned.size() - (end - start);
        done = end;
        paragraphs.back().newEnd = int32_t(paragraphEnd + growth);
        paragraphs.back().last = uint32_t(i);
    }
    if (block >= m_blockCount || n + growth > std::numeric_limits<int32_t>::max())
        return false;

    QString out(n + growth, Qt::Uninitialized);
    host::preferHugePages(out.data(), out.size() * qsizetype(sizeof(QChar)));
    QChar *o = out.data();
    done = 0;
    for (const TextRange &r : ranges) {
        const qsizetype start = place(r.start);
        o = std::copy(old.cbegin() + done, old.cbegin() + start, o);
        o = std::copy(assigned.cbegin(), assigned.cend(), o);
        done = std::max(start, place(r.end()));
    }
    std::copy(old.cbegin() + done, old.cend(), o);
    const qsizetype caret = done + growth;

    suspendLayout();
    // The whole new Text is known: the change notification need not read it back.
    m_assignedText = std::move(out);
    QTextCursor c(document());
    beginEdit(c);
    // From the last paragraph back, so the document positions of those before stay valid.
    QTextBlock b = document()->lastBlock();
    int number = document()->blockCount() - 1;
    for (auto p = paragraphs.crbegin(); p != paragraphs.crend(); ++p) {
        for (; number > p->block; --number)
            b = b.previous();
        const int at = b.position();
        const std::optional<QTextFragment> text = uniformText(b);
        const QTextCharFormat format = text ? text->charFormat() : QTextCharFormat();
        if (text && format.objectType() == QTextFormat::NoObject) {
            // A paragraph of one format is written once: the same as its hits replaced in turn.
            // Neither its text nor the replacement holds a character taken for a break.
            c.setPosition(at);
            c.setPosition(at + b.length() - 1, QTextCursor::KeepAnchor);
            c.insertText(QString::fromRawData(m_assignedText->constData() + p->newStart,
                                              p->newEnd - p->newStart),
                         format);
            continue;
        }
        // Paragraphs of many formats: their hits in turn, each in the format it is typed into.
        int shift = at - p->oldStart;
        for (std::size_t i = p->first; i <= p->last; ++i) {
            const qsizetype start = place(ranges[i].start);
            const qsizetype end = std::max(start, place(ranges[i].end()));
            int removedEnd = 0;
            const int after =
                replaceOne(c, int(start) + shift, int(end) + shift, assigned, {}, removedEnd);
            shift += after - removedEnd;
        }
    }
    endEdit(c);
    m_assignedText.reset();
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
    // Many hits inside paragraphs: the new text is made once, and each paragraph with hits is
    // written once.
    if (rtfSource.isEmpty() && ranges.size() >= kOnePassRanges &&
        replaceRangesInParagraphs(ranges, assigned))
        return;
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
    int after = 0;
    int shift = 0; // how far the replacements made so far moved the text after them
    beginEdit(c);
    // From the first range on, as when the hits are replaced one at a time: each takes the format
    // of the text it is typed into, which at the start of a paragraph is that of the text after it.
    for (size_t i = 0; i < ranges.size(); ++i) {
        const int from = std::max(doc[2 * i] + shift, after);
        const QTextBlock block = document()->findBlock(from);
        const int textEnd = block.position() + block.length() - 1;
        size_t last = i; // the ranges i..last lie inside this block's text
        while (last + 1 < ranges.size() && doc[2 * (last + 1) + 1] + shift <= textEnd)
            ++last;
        // Many hits in a paragraph of one format: the paragraph is written once.
        if (rtfSource.isEmpty() && last > i && doc[2 * i] + shift >= after && uniformText(block) &&
            !plainHasStandIns) {
            const int length = document()->characterCount();
            after = rewriteParagraph(c, block, doc, i, last, shift, assigned);
            shift += document()->characterCount() - length;
            i = last;
            continue;
        }
        int removedEnd = 0;
        after = replaceOne(c, from, std::max(from, doc[2 * i + 1] + shift), assigned, rtfSource,
                           removedEnd);
        shift += after - removedEnd;
    }
    endEdit(c);
    QTextCursor caret(document());
    caret.setPosition(after);
    setTextCursor(caret);
    ScrollToCaret();
}

void RichTextBox::ColorRanges(const std::vector<TextRange> &ranges, int32_t color)
{
    if (ranges.empty())
        return;
    if (ranges.size() > 1)
        suspendLayout();
    else
        noteProgramEdit(ranges.front().length);
    QTextCharFormat format;
    format.setForeground(fromColor(color));
    // A paragraph of one format colours each of its ranges with that format and the colour, made
    // once: the same as the colour merged into it, without reading the format of each stretch.
    int uniformBlock = -1; // the paragraph last looked at, and whether it had one format then
    bool uniform = false;
    int mergedIndex = -1; // the format that merged was made from
    QTextCharFormat merged;
    BlockWalker walker(*document());
    QTextCursor c(document());
    // The characters stay: the change notification need not read them back.
    m_formatOnly = true;
    beginEdit(c);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Overlapping ranges are coloured once, as the stretch they cover together.
        int32_t end = ranges[i].end();
        const int from = walker.docPos(ranges[i].start);
        while (i + 1 < ranges.size() && ranges[i + 1].start <= end)
            end = std::max(end, ranges[++i].end());
        const int block = walker.number();
        const int textEnd = walker.textEnd();
        if (block != uniformBlock) {
            // Its ranges so far are those before this one: the rest of its text is as it was.
            uniformBlock = block;
            const std::optional<QTextFragment> text = uniformText(walker.block());
            uniform = text.has_value();
            if (uniform && text->charFormatIndex() != mergedIndex) {
                mergedIndex = text->charFormatIndex();
                merged = text->charFormat();
                merged.merge(format);
            }
        }
        const int to = walker.docPos(end);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        if (uniform && walker.number() == block && to <= textEnd)
            c.setCharFormat(merged);
        else
            c.mergeCharFormat(format);
    }
    endEdit(c);
    m_formatOnly = false;
}
