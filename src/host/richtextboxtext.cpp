// The Text cache of RichTextBox and the positions of Text and of the document: Text is kept up to
// date from the document's changes, and the characters Qt takes for paragraph breaks stand in the
// document as stand-ins (see richtextbox.h).
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace host::detail {

// The characters QTextCursor::insertText takes for paragraph breaks. The document holds each as
// a stand-in character it keeps, whose format carries the character stood for in its ObjectType
// property: Qt drops that property from the format of text typed or inserted after it, so nothing
// else is ever taken for one, and undo and redo bring it back with the character.
namespace {

constexpr int kStandInMark = QTextFormat::UserObject;

QChar standInFor(QChar c)
{
    // A paragraph separator is shown as the break it means, within the paragraph.
    return c == QChar::ParagraphSeparator ? QChar(QChar::LineSeparator)
                                          : QChar(QChar::ReplacementCharacter);
}

} // namespace

bool takenForBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

bool isStandIn(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ReplacementCharacter;
}

std::optional<QChar> stoodFor(const QTextCharFormat &format)
{
    const int mark = format.objectType() - kStandInMark;
    if (mark < 0 || mark > 0xFFFF || !takenForBreak(QChar(char16_t(mark))))
        return std::nullopt;
    return QChar(char16_t(mark));
}

namespace {

// Whether text holds a character taken for a break. A book is looked through in runs of units
// tested together, nearly all of them below the lowest of those characters.
bool holdsTakenForBreak(QStringView text)
{
    constexpr qsizetype kRun = 64;
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n; at += kRun) {
        const qsizetype end = std::min(n, at + kRun);
        bool high = false;
        for (qsizetype i = at; i < end; ++i)
            high |= d[i] >= QChar::ParagraphSeparator;
        if (high && std::any_of(d + at, d + end, [](char16_t c) { return takenForBreak(c); }))
            return true;
    }
    return false;
}

} // namespace

void insertPlain(QTextCursor &cursor, const QString &text, QTextCharFormat format)
{
    format.clearProperty(QTextFormat::ObjectType);
    if (!holdsTakenForBreak(text)) {
        cursor.insertText(text, format);
        return;
    }
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!takenForBreak(text[i]))
            continue;
        if (i > done)
            cursor.insertText(text.mid(done, i - done), format);
        QTextCharFormat marked = format;
        marked.setObjectType(kStandInMark + text[i].unicode());
        cursor.insertText(QString(standInFor(text[i])), marked);
        done = i + 1;
    }
    if (done < text.size())
        cursor.insertText(text.mid(done), format);
}

void restoreStoodFor(const QTextBlock &block, int from, QString &out)
{
    if (std::none_of(out.cbegin(), out.cend(), isStandIn))
        return;
    const int to = from + static_cast<int>(out.size());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() >= to || f.position() + f.length() <= from)
            continue;
        const std::optional<QChar> original = stoodFor(f.charFormat());
        if (!original)
            continue;
        const int end = std::min(to, f.position() + f.length());
        for (int p = std::max(from, f.position()); p < end; ++p) {
            if (isStandIn(out[p - from]))
                out[p - from] = *original;
        }
    }
}

BlockWalker::BlockWalker(const QTextDocument &document)
    : m_block(document.begin()), m_blocks(document.blockCount()), m_length(m_block.length())
{}

int BlockWalker::docPos(int32_t pos)
{
    // Paragraph n's Text starts at its document position + n: each break before it is a CR LF.
    // Positions are summed from the lengths, since asking a paragraph its position walks the
    // document's tree.
    while (m_number + 1 < m_blocks && m_start + m_length + m_number + 1 <= pos) {
        m_start += m_length;
        ++m_number;
        m_block = m_block.next();
        m_length = m_block.length();
    }
    const int offset = std::max(pos - (m_start + m_number), 0);
    return m_start + std::min(offset, m_length - 1);
}

} // namespace host::detail

using namespace host::detail;

QString RichTextBox::AssignedText(const QString &text)
{
    return host::normalizeLineEnds(text);
}

QString RichTextBox::documentText(int from, int to) const
{
    QString out;
    const QTextDocument *doc = document();
    if (to - from <= 256) {
        for (int p = from; p < to; ++p) {
            const QChar c = doc->characterAt(p);
            if (c == QChar::ParagraphSeparator) {
                out += u"\r\n";
            } else if (isStandIn(c)) {
                QString one(c);
                restoreStoodFor(doc->findBlock(p), p, one);
                out += one;
            } else {
                out += c;
            }
        }
        return out;
    }
    out.reserve(to - from + (to - from) / 16);
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int start = std::max(from, b.position());
        const int textEnd = b.position() + b.length() - 1; // the separator stands at textEnd
        const int end = std::min(to, textEnd);
        if (end > start) {
            QString part = b.text().mid(start - b.position(), end - start);
            restoreStoodFor(b, start, part);
            out += part;
        }
        if (to > textEnd && textEnd >= start)
            out += u"\r\n";
    }
    return out;
}

void RichTextBox::onContentsChange(int position, int removed, int added)
{
    if (m_switchingLayout) // the same content, told again to the new layout
        return;
    const QTextDocument *doc = document();
    // The document always ends with a separator that Text does not show.
    const int docEnd = doc->characterCount() - 1;
    position = std::clamp(position, 0, docEnd);
    const QTextBlock block = doc->findBlock(position);
    const int blocks = doc->blockCount();
    const int oldBlocks = std::exchange(m_blockCount, blocks);
    if (m_formatOnly) {
        invalidateLines(block.blockNumber());
        return;
    }
    const qsizetype oldSize = m_text.size();
    const qsizetype oldStart = std::min<qsizetype>(position + block.blockNumber(), oldSize);
    const int addedEnd = std::min(position + added, docEnd);

    // Everything outside the changed range is unchanged, so the paragraph breaks the removed
    // range held are those the added range holds, less the paragraphs gained: each is a CR LF of
    // Text, two characters for one of the document. The old text need not be read.
    const int addedBreaks = doc->findBlock(addedEnd).blockNumber() - block.blockNumber();
    const int removedBreaks = std::max(addedBreaks - (blocks - oldBlocks), 0);
    const qsizetype oldEnd = std::min<qsizetype>(oldStart + removed + removedBreaks, oldSize);
    if (m_assignedText) {
        m_text.assign(*m_assignedText);
        ++m_textRevision;
    } else {
        const QString fresh = documentText(position, addedEnd);
        // A change of format alone tells the characters again: they stay, and so do positions.
        if (fresh.size() != oldEnd - oldStart || !m_text.readsAt(oldStart, fresh)) {
            m_text.replace(oldStart, oldEnd - oldStart, fresh);
            ++m_textRevision;
        }
    }
    // Text holds each character of the document, and a CR LF for each break: should a change
    // ever have been told otherwise, Text is read again whole rather than left wrong.
    if (m_text.size() != qsizetype(docEnd) + (blocks - 1)) {
        m_text.assign(documentText(0, docEnd));
        ++m_textRevision;
    }
    invalidateLines(block.blockNumber());
}

int RichTextBox::textToDocPos(int32_t pos) const
{
    const QTextDocument *doc = document();
    pos = std::clamp<int32_t>(pos, 0, TextLength());
    // Block b starts at text position b.position() + b; find the last block starting at or
    // before pos.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int offset = pos - (b.position() + lo);
    return b.position() + std::min(offset, b.length() - 1);
}

int32_t RichTextBox::docToTextPos(int docPos) const
{
    const QTextDocument *doc = document();
    docPos = std::clamp(docPos, 0, doc->characterCount() - 1);
    return docPos + doc->findBlock(docPos).blockNumber();
}

std::vector<int> RichTextBox::docPositions(const std::vector<int32_t> &textPositions) const
{
    std::vector<int> out;
    out.reserve(textPositions.size());
    BlockWalker walker(*document());
    for (int32_t p : textPositions)
        out.push_back(walker.docPos(p));
    return out;
}
