#include "host/richtextbox.h"

#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"
#include "host/twips.h"
#include "host/viewlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr QChar kFormFeed(0x0C);

// A program edit up to this size, and up to this many edits between two turns of the event loop,
// are laid out at once; bigger edits and longer runs of edits wait for one layout afterwards.
constexpr qsizetype kLiveEditChars = 4096;
constexpr int kLiveEditsPerTurn = 16;
// How much text (in characters) CountedLineFromChar lays out before answering later, and how much
// each idle step lays out: small enough for the window to stay responsive.
constexpr int kCountNowChars = 256 * 1024;
constexpr int kCountStepChars = 64 * 1024;
// ReplaceRanges rewrites a plain document whole when it replaces at least this many ranges, and
// one range or more for every so many paragraphs: then most paragraphs would be rewritten anyway.
constexpr std::size_t kOnePassRanges = 64;
constexpr std::size_t kOnePassParagraphsPerRange = 8;

// The characters QTextCursor::insertText takes for paragraph breaks. The document holds each as
// a stand-in character it keeps, whose format carries the character stood for in its ObjectType
// property: Qt drops that property from the format of text typed or inserted after it, so nothing
// else is ever taken for one, and undo and redo bring it back with the character.
bool takenForBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

constexpr int kStandInMark = QTextFormat::UserObject;

QChar standInFor(QChar c)
{
    // A paragraph separator is shown as the break it means, within the paragraph.
    return c == QChar::ParagraphSeparator ? QChar(QChar::LineSeparator)
                                          : QChar(QChar::ReplacementCharacter);
}

bool isStandIn(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ReplacementCharacter;
}

// The character a stand-in of this format stands for; none when the format is no stand-in's.
std::optional<QChar> stoodFor(const QTextCharFormat &format)
{
    const int mark = format.objectType() - kStandInMark;
    if (mark < 0 || mark > 0xFFFF || !takenForBreak(QChar(char16_t(mark))))
        return std::nullopt;
    return QChar(char16_t(mark));
}

// Inserts text at the cursor as Text is to read it: line ends (CR LF, lone CR or LF) as paragraph
// breaks, the characters taken for breaks as their stand-ins.
void insertPlain(QTextCursor &cursor, const QString &text, QTextCharFormat format)
{
    format.clearProperty(QTextFormat::ObjectType);
    if (std::none_of(text.cbegin(), text.cend(), takenForBreak)) {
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

// out holds the characters of block from document position from on: its stand-ins are turned
// back into the characters they stand for.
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

} // namespace

QString RichTextBox::AssignedText(const QString &text)
{
    return host::normalizeLineEnds(text);
}

namespace {

int32_t toColor(const QColor &c)
{
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

QColor fromColor(int32_t color)
{
    const auto v = static_cast<uint32_t>(color);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// What the user's keyboard reports, as the key codes and shift flags the program's handlers use.
int shiftFlags(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

int keyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // same codes as ASCII capitals and digits
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    return 0;
}

int mouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int mouseButtons(Qt::MouseButtons b)
{
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
           ((b & Qt::MiddleButton) ? 4 : 0);
}

QByteArray sourceBytes(const QString &source)
{
    // RTF source is ASCII; a string holding wider characters came from elsewhere as text.
    for (QChar c : source) {
        if (c.unicode() > 0xFF)
            return source.toUtf8();
    }
    return source.toLatin1();
}

} // namespace

RichTextBox::EditGroup::EditGroup(RichTextBox &box) : m_box(box)
{
    if (m_box.m_groupDepth++ == 0)
        m_box.m_groupStarted = false;
}

RichTextBox::EditGroup::~EditGroup()
{
    --m_box.m_groupDepth;
}

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    document()->setDocumentMargin(0);
    m_blockCount = document()->blockCount();
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
    // The caret moved by the user (or by anyone but selectText): the selection is the document's.
    const auto forgetGiven = [this] {
        if (!m_selectingText)
            m_given.reset();
    };
    connect(this, &QTextEdit::cursorPositionChanged, this, forgetGiven);
    connect(this, &QTextEdit::selectionChanged, this, forgetGiven);
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &RichTextBox::countLinesWhileIdle);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_view && !m_holdingAnchor) {
            m_anchorBlock = m_view->blockAt(value);
            m_anchorOffset = value - m_view->blockTop(m_anchorBlock);
        }
    });
}

// --- editing --------------------------------------------------------------------------------

void RichTextBox::beginEdit(QTextCursor &cursor)
{
    if (m_groupDepth > 0 && m_groupStarted) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
        if (m_groupDepth > 0)
            m_groupStarted = true;
    }
}

void RichTextBox::endEdit(QTextCursor &cursor)
{
    cursor.endEditBlock();
}

void RichTextBox::suspendLayout()
{
    // The document layout moves every paragraph after a change, so a run of program edits would
    // cost the length of the text each. While such a run goes on there is no layout at all; it
    // comes back (lazily, from the start) when the event loop runs or something needs it.
    if (m_layoutSuspended)
        return;
    m_layoutSuspended = true;
    m_appliedWrap = -1;
    document()->setPageSize(QSizeF(0, 0));
    QTimer::singleShot(0, this, &RichTextBox::resumeLayout);
}

void RichTextBox::noteProgramEdit(qsizetype size)
{
    if (size > kLiveEditChars || ++m_editsThisTurn > kLiveEditsPerTurn) {
        suspendLayout();
        return;
    }
    if (!m_turnResetPending) {
        m_turnResetPending = true;
        QTimer::singleShot(0, this, [this] {
            m_editsThisTurn = 0;
            m_turnResetPending = false;
        });
    }
}

void RichTextBox::prepareReplacement(QTextCursor &cursor) const
{
    const QTextDocument *doc = document();
    const auto whole = [doc](int p) {
        return p > 0 && doc->characterAt(p - 1).isHighSurrogate() &&
                       doc->characterAt(p).isLowSurrogate()
                   ? p + 1
                   : p;
    };
    const int start = whole(cursor.selectionStart());
    const int end = std::max(start, whole(cursor.selectionEnd()));
    if (start == cursor.selectionStart() && end == cursor.selectionEnd())
        return;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
}

void RichTextBox::ClearUndoHistory()
{
    QTextDocument *doc = document();
    const bool modified = doc->isModified();
    doc->clearUndoRedoStacks();
    // The unmodified state is a place in the history: it moves to the start of the new one.
    doc->setModified(true);
    doc->setModified(modified);
    m_groupStarted = false; // the next edit of a group opens a step of its own
}

RichTextBox::FreshHistory::FreshHistory(RichTextBox &box) : m_box(box)
{
    m_box.document()->setUndoRedoEnabled(false); // which also drops the history
}

RichTextBox::FreshHistory::~FreshHistory()
{
    m_box.document()->setUndoRedoEnabled(true);
    m_box.ClearUndoHistory();
}

void RichTextBox::resumeLayout()
{
    if (!m_layoutSuspended)
        return;
    m_layoutSuspended = false;
    invalidateLines(0);
    chooseLayout();
    applyWrapWidth(); // the editor gives the document its page size back
    if (m_scrollPending) {
        m_scrollPending = false;
        ensureCursorVisible();
    }
}

void RichTextBox::ScrollToCaret()
{
    if (m_layoutSuspended)
        m_scrollPending = true;
    else
        ensureCursorVisible();
}

void RichTextBox::SetText(const QString &text)
{
    const QTextCharFormat format = textCursor().charFormat();
    suspendLayout();
    QTextCursor c(document());
    // The whole new Text is known: the change notification need not read it back.
    m_assignedText = AssignedText(text);
    beginEdit(c);
    c.select(QTextCursor::Document);
    insertPlain(c, *m_assignedText, format);
    endEdit(c);
    m_assignedText.reset();
    setTextCursor(QTextCursor(document()));
}

void RichTextBox::SetSelText(const QString &text)
{
    const QString assigned = AssignedText(text);
    QTextCursor c = textCursor();
    prepareReplacement(c);
    noteProgramEdit(assigned.size() + c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    insertPlain(c, assigned, c.charFormat());
    endEdit(c);
    setTextCursor(c);
    ScrollToCaret();
}

void RichTextBox::replaceRange(QTextCursor &cursor, QByteArrayView bytes, bool isRtf)
{
    beginEdit(cursor);
    if (isRtf)
        rtf::insertRtf(cursor, bytes);
    else
        cursor.insertText(host::decodeText(bytes.toByteArray()).text);
    endEdit(cursor);
}

std::vector<int> RichTextBox::docPositions(const std::vector<int32_t> &textPositions) const
{
    std::vector<int> out;
    out.reserve(textPositions.size());
    QTextBlock b = document()->begin();
    int number = 0; // block b's Text starts at b.position() + number
    for (int32_t p : textPositions) {
        for (QTextBlock n = b.next(); n.isValid() && n.position() + number + 1 <= p; n = b.next()) {
            b = n;
            ++number;
        }
        const int offset = std::max(p - (b.position() + number), 0);
        out.push_back(b.position() + std::min(offset, b.length() - 1));
    }
    return out;
}

bool RichTextBox::uniformFormat(const QTextBlock &block)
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
    // CR, and a surrogate pair is never cut (see docPositions and prepareReplacement).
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

    suspendLayout();
    QTextCursor c(document());
    // The whole new Text is known: the change notification need not read it back.
    m_assignedText = std::move(out);
    beginEdit(c);
    c.select(QTextCursor::Document);
    insertPlain(c, *m_assignedText, *format);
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
    std::vector<int32_t> ends;
    ends.reserve(2 * ranges.size());
    for (const TextRange &r : ranges) {
        ends.push_back(r.start);
        ends.push_back(r.end());
    }
    // Hits all over a plain text: the text is rewritten once, rather than paragraph by paragraph.
    if (rtfSource.isEmpty() && ranges.size() >= kOnePassRanges &&
        ranges.size() * kOnePassParagraphsPerRange >= std::size_t(m_blockCount) &&
        replaceRangesInOnePass(ranges, assigned))
        return;
    const std::vector<int> doc = docPositions(ends);
    if (ranges.size() > 1)
        suspendLayout();
    else
        noteProgramEdit(assigned.size() + rtfSource.size() + ranges.front().length);

    QTextCursor c(document());
    QTextCursor afterLast;
    const auto noteLast = [this, &afterLast](int position) {
        if (afterLast.isNull()) {
            afterLast = QTextCursor(document());
            afterLast.setPosition(position);
        }
    };
    beginEdit(c);
    // From the last range back, so the document positions of those before stay valid; the cursor
    // after the last replacement moves with the edits made before it.
    for (size_t i = ranges.size(); i-- > 0;) {
        const QTextBlock block = document()->findBlock(doc[2 * i]);
        const int textEnd = block.position() + block.length() - 1;
        size_t first = i; // the ranges first..i lie inside this block's text
        while (first > 0 && doc[2 * (first - 1)] >= block.position())
            --first;
        if (!rtfSource.isEmpty() || first == i || doc[2 * i + 1] > textEnd ||
            !uniformFormat(block) || plainHasStandIns) {
            c.setPosition(doc[2 * i]);
            c.setPosition(doc[2 * i + 1], QTextCursor::KeepAnchor);
            prepareReplacement(c);
            if (rtfSource.isEmpty())
                insertPlain(c, assigned, c.charFormat());
            else
                rtf::insertRtf(c, rtfSource);
            noteLast(c.position());
            continue;
        }
        // Many hits in a paragraph of one format: the paragraph is written once, which is what
        // the hits replaced one by one would make of it.
        const QString old = block.text();
        const auto whole = [&old](int p) {
            return p > 0 && p < old.size() && old[p - 1].isHighSurrogate() &&
                           old[p].isLowSurrogate()
                       ? p + 1
                       : p;
        };
        QString text;
        text.reserve(old.size() + static_cast<qsizetype>(i - first + 1) * assigned.size());
        int done = 0;
        for (size_t k = first; k <= i; ++k) {
            const int from = std::max(done, whole(doc[2 * k] - block.position()));
            text += QStringView(old).mid(done, from - done);
            text += assigned;
            done = std::max(from, whole(doc[2 * k + 1] - block.position()));
        }
        text += QStringView(old).mid(done);
        const QTextCharFormat format = block.begin().fragment().charFormat();
        c.setPosition(block.position());
        c.setPosition(textEnd, QTextCursor::KeepAnchor);
        c.insertText(text, format);
        noteLast(c.position() - static_cast<int>(old.size() - done));
        i = first;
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

QString RichTextBox::TextRTF() const
{
    return QString::fromLatin1(rtf::writeRtf(*document()));
}

void RichTextBox::SetTextRTF(const QString &source)
{
    const QByteArray bytes = sourceBytes(source);
    if (!rtf::isRtfSource(bytes)) {
        SetText(source);
        return;
    }
    suspendLayout();
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    replaceRange(c, bytes, true);
    setTextCursor(QTextCursor(document()));
}

QString RichTextBox::SelRTF() const
{
    const QTextCursor c = textCursor();
    return QString::fromLatin1(rtf::writeRtf(*document(), c.selectionStart(), c.selectionEnd()));
}

void RichTextBox::SetSelRTF(const QString &source)
{
    const QByteArray bytes = sourceBytes(source);
    if (!rtf::isRtfSource(bytes)) {
        SetSelText(source);
        return;
    }
    QTextCursor c = textCursor();
    prepareReplacement(c);
    noteProgramEdit(bytes.size() + c.selectionEnd() - c.selectionStart());
    replaceRange(c, bytes, true);
    setTextCursor(c);
    ScrollToCaret();
}

// --- the Text cache --------------------------------------------------------------------------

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
    if (m_assignedText && position == 0 && addedEnd == docEnd && oldEnd == oldSize) {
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

// --- selection ---------------------------------------------------------------------------

void RichTextBox::selectText(int32_t start, int32_t end)
{
    start = std::clamp<int32_t>(start, 0, TextLength());
    end = std::clamp<int32_t>(end, start, TextLength());
    QTextCursor c = textCursor();
    c.setPosition(textToDocPos(start));
    c.setPosition(textToDocPos(end), QTextCursor::KeepAnchor);
    m_selectingText = true;
    setTextCursor(c);
    m_selectingText = false;
    const QTextCursor now = textCursor();
    m_given = GivenSelection{{start, end - start}, now.anchor(), now.position(), m_textRevision};
}

std::optional<TextRange> RichTextBox::givenSelection() const
{
    if (!m_given || m_given->revision != m_textRevision)
        return std::nullopt;
    const QTextCursor c = textCursor();
    if (c.anchor() != m_given->anchor || c.position() != m_given->position)
        return std::nullopt;
    return m_given->range;
}

int32_t RichTextBox::SelStart() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return given->start;
    return docToTextPos(textCursor().selectionStart());
}

void RichTextBox::SetSelStart(int32_t pos)
{
    selectText(pos, pos);
}

int32_t RichTextBox::SelLength() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return given->length;
    const QTextCursor c = textCursor();
    return docToTextPos(c.selectionEnd()) - docToTextPos(c.selectionStart());
}

void RichTextBox::SetSelLength(int32_t length)
{
    const std::optional<TextRange> given = givenSelection();
    const int32_t start = given ? given->start : docToTextPos(textCursor().selectionStart());
    selectText(start, start + std::max<int32_t>(length, 0));
}

QString RichTextBox::SelText() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return m_text.mid(given->start, given->length);
    const QTextCursor c = textCursor();
    const int32_t start = docToTextPos(c.selectionStart());
    return m_text.mid(start, docToTextPos(c.selectionEnd()) - start);
}

// --- formatting ----------------------------------------------------------------------------

QTextCursor RichTextBox::selectionCursor() const
{
    return textCursor();
}

void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format)
{
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // Only the format of what comes next changes: nothing to undo.
        c.mergeCharFormat(format);
        setTextCursor(c);
        return;
    }
    noteProgramEdit(c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    c.mergeCharFormat(format);
    endEdit(c);
    setTextCursor(c);
}

template <typename T, typename Get> std::optional<T> RichTextBox::uniformCharProperty(Get get) const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return get(c.charFormat());
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    std::optional<T> value;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= from || f.position() >= to)
                continue;
            const T v = get(f.charFormat());
            if (!value)
                value = v;
            else if (!(*value == v))
                return std::nullopt;
        }
    }
    if (!value) // only empty paragraphs selected
        return get(c.charFormat());
    return value;
}

std::optional<QString> RichTextBox::SelFontName() const
{
    return uniformCharProperty<QString>([](const QTextCharFormat &f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? f.font().family() : families.first();
    });
}

void RichTextBox::SetSelFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeSelectionFormat(f);
}

std::optional<double> RichTextBox::SelFontSize() const
{
    return uniformCharProperty<double>([](const QTextCharFormat &f) {
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                         : f.font().pointSizeF();
    });
}

void RichTextBox::SetSelFontSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelBold() const
{
    return uniformCharProperty<bool>(
        [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; });
}

void RichTextBox::SetSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::SetSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void RichTextBox::SetSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontStrikeOut(); });
}

void RichTextBox::SetSelStrikeThru(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

std::optional<int32_t> RichTextBox::SelColor() const
{
    const QColor fallback = palette().color(QPalette::Text);
    return uniformCharProperty<int32_t>([fallback](const QTextCharFormat &f) {
        return toColor(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                   : fallback);
    });
}

void RichTextBox::SetSelColor(int32_t color)
{
    QTextCharFormat f;
    f.setForeground(fromColor(color));
    mergeSelectionFormat(f);
}

std::optional<int16_t> RichTextBox::SelAlignment() const
{
    const QTextCursor c = textCursor();
    auto code = [](Qt::Alignment a) -> int16_t {
        if (a & Qt::AlignRight)
            return 1;
        if (a & Qt::AlignHCenter)
            return 2;
        return 0;
    };
    QTextBlock b = document()->findBlock(c.selectionStart());
    const int16_t first = code(b.blockFormat().alignment());
    for (; b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
        if (code(b.blockFormat().alignment()) != first)
            return std::nullopt;
    }
    return first;
}

void RichTextBox::SetSelAlignment(int16_t alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment == 1   ? Qt::AlignRight
                   : alignment == 2 ? Qt::AlignHCenter
                                    : Qt::AlignLeft);
    QTextCursor c = textCursor();
    noteProgramEdit(c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    c.mergeBlockFormat(f);
    endEdit(c);
}

// --- find and lines ------------------------------------------------------------------------

int32_t RichTextBox::Find(const QString &text, int32_t start, int options)
{
    if (text.isEmpty())
        return -1;
    start = std::max<int32_t>(start, 0);
    if (start >= TextLength())
        return -1;
    const auto cs = (options & kFindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto hit = static_cast<int32_t>(m_text.text().indexOf(text, start, cs));
    if (hit < 0)
        return -1;
    selectText(hit, hit + static_cast<int32_t>(text.size()));
    ScrollToCaret();
    return hit;
}

void RichTextBox::invalidateLines(int fromBlock)
{
    m_linesValid = std::min(m_linesValid, std::max(fromBlock, 0));
}

int32_t RichTextBox::countedLines() const
{
    if (m_linesValid == 0)
        return 0;
    const QTextBlock last = document()->findBlockByNumber(m_linesValid - 1);
    return m_blockFirstLine[m_linesValid - 1] + std::max(blockLines(last, m_linesValid - 1), 1);
}

int RichTextBox::blockLines(const QTextBlock &block, int blockNumber) const
{
    return m_view ? m_view->lineCountAt(block, blockNumber) : block.layout()->lineCount();
}

void RichTextBox::countLinesThrough(const QTextBlock &block)
{
    QTextDocument *doc = document();
    // Qt's layout lays out everything before the block with it; ours measures what is counted.
    doc->documentLayout()->blockBoundingRect(block);
    const int target = block.blockNumber();
    if (m_linesValid > target)
        return;
    if (static_cast<int>(m_blockFirstLine.size()) < doc->blockCount())
        m_blockFirstLine.resize(doc->blockCount());
    int32_t line = countedLines();
    int n = m_linesValid;
    for (QTextBlock b = doc->findBlockByNumber(n); b.isValid() && n <= target; b = b.next(), ++n) {
        m_blockFirstLine[n] = line;
        line += std::max(blockLines(b, n), 1);
    }
    if (m_view)
        m_view->settle();
    m_linesValid = target + 1;
}

bool RichTextBox::countLinesToward(const QTextBlock &block, int32_t limit, int budget)
{
    if (m_linesValid <= block.blockNumber() && countedLines() < limit) {
        const QTextDocument *doc = document();
        const int from = doc->findBlockByNumber(m_linesValid).position();
        countLinesThrough(block.position() - from <= budget ? block
                                                            : doc->findBlock(from + budget));
    }
    return m_linesValid > block.blockNumber() || countedLines() >= limit;
}

int32_t RichTextBox::GetLineFromChar(int32_t pos)
{
    resumeLayout();
    const QTextDocument *doc = document();
    const int docPos = std::min(textToDocPos(pos), doc->characterCount() - 1);
    const QTextBlock block = doc->findBlock(docPos);
    countLinesThrough(block);
    const QTextLine line = block.layout()->lineForTextPosition(docPos - block.position());
    const int inBlock =
        line.isValid() ? line.lineNumber() : std::max(block.layout()->lineCount() - 1, 0);
    return m_blockFirstLine[block.blockNumber()] + inBlock;
}

std::optional<int32_t> RichTextBox::CountedLineFromChar(int32_t pos, int32_t limit)
{
    resumeLayout();
    const QTextDocument *doc = document();
    const QTextBlock block = doc->findBlock(std::min(textToDocPos(pos), doc->characterCount() - 1));
    // A paragraph longer than what is counted at once, whose lines are not known yet, is counted
    // in idle time: by then it is mostly laid out to be shown, at the width it is shown at.
    bool longUnknown = false;
    if (m_view && m_linesValid <= block.blockNumber() && countedLines() < limit) {
        const int from = doc->findBlockByNumber(m_linesValid).position();
        const QTextBlock last = block.position() - from <= kCountNowChars
                                    ? block
                                    : doc->findBlock(from + kCountNowChars);
        longUnknown = last.length() > kCountNowChars && !m_view->knowsLines(last.blockNumber());
    }
    if (longUnknown || !countLinesToward(block, limit, kCountNowChars)) {
        m_countPos = pos;
        m_countLimit = limit;
        m_countTimer.start();
        return std::nullopt;
    }
    if (m_linesValid > block.blockNumber())
        return GetLineFromChar(pos);
    return limit;
}

void RichTextBox::countLinesWhileIdle()
{
    if (m_countPos < 0)
        return;
    resumeLayout();
    const QTextDocument *doc = document();
    const int docPos = std::min(textToDocPos(m_countPos), doc->characterCount() - 1);
    if (!countLinesToward(doc->findBlock(docPos), m_countLimit, kCountStepChars)) {
        m_countTimer.start();
        return;
    }
    m_countPos = -1;
    emit LinesCounted();
}

// --- files --------------------------------------------------------------------------------

bool RichTextBox::LoadFile(const QString &path, FileKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (kind == FileKind::Rtf && rtf::isRtfSource(bytes)) {
        suspendLayout();
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        replaceRange(c, bytes, true);
        m_fileForm = host::TextFileForm{};
    } else {
        host::DecodedText decoded = host::decodeText(bytes);
        m_fileForm = decoded.form;
        SetText(decoded.text);
    }
    SetSelStart(0);
    return true;
}

bool RichTextBox::SaveFile(const QString &path, FileKind kind)
{
    if (kind == FileKind::Rtf)
        return host::writeFileAtomically(path, rtf::writeRtf(*document()));
    return host::writeFileAtomically(path, host::encodeText(m_text.text(), m_fileForm));
}

// --- control properties -------------------------------------------------------------------

void RichTextBox::SetSeenOnlyLayoutFrom(qsizetype chars)
{
    m_seenOnlyFrom = chars;
    if (!m_layoutSuspended)
        chooseLayout();
}

void RichTextBox::chooseLayout()
{
    QTextDocument *doc = document();
    const bool seenOnly =
        m_seenOnlyFrom > 0 && doc->characterCount() >= m_seenOnlyFrom && ViewLayout::canShow(*doc);
    if (seenOnly == (m_view != nullptr))
        return;
    m_switchingLayout = true;
    // The document deletes the layout it had; without one, it makes Qt's own again.
    m_view = seenOnly ? new ViewLayout(doc) : nullptr;
    doc->setDocumentLayout(m_view);
    m_switchingLayout = false;
    if (m_view) {
        connect(m_view, &ViewLayout::sizeAboutToChange, this, [this] { m_holdingAnchor = true; });
        connect(m_view, &ViewLayout::sizeChangeDone, this, [this] {
            keepViewAnchor();
            m_holdingAnchor = false;
        });
    }
    m_appliedWrap = -1;
    invalidateLines(0);
    applyWrapWidth();
}

void RichTextBox::keepViewAnchor()
{
    if (!m_view || m_anchorBlock >= document()->blockCount())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int value = qRound(m_view->blockTop(m_anchorBlock) + m_anchorOffset);
    bar->setValue(value);
    // The view shows what it showed, unless the new size kept it from scrolling that far.
    if (bar->value() != value)
        viewport()->update();
}

void RichTextBox::scrollContentsBy(int dx, int dy)
{
    // While heights above the view change, the content moves under the view as much as the view
    // scrolls: what is shown stays, and moving its pixels would be wrong.
    if (m_holdingAnchor)
        return;
    QTextEdit::scrollContentsBy(dx, dy);
}

void RichTextBox::applyWrapWidth()
{
    if (m_layoutSuspended) // resumeLayout applies it
        return;
    const double twips = m_rightMargin > 0 ? m_rightMargin : Width();
    const int pixels = std::max(1, host::twipsToPixels(twips));
    // A page width given to the document lays all of it out again, even the same width.
    if (pixels == m_appliedWrap)
        return;
    m_appliedWrap = pixels;
    setLineWrapColumnOrWidth(pixels);
    invalidateLines(0);
}

void RichTextBox::SetRightMargin(double twips)
{
    m_rightMargin = twips;
    applyWrapWidth();
}

void RichTextBox::SetLocked(bool locked)
{
    m_locked = locked;
    setReadOnly(locked);
    if (locked) // still a caret and a selection, as the reader expects
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int32_t RichTextBox::BackColor() const
{
    return toColor(palette().color(QPalette::Base));
}

void RichTextBox::SetBackColor(int32_t color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, fromColor(color));
    setPalette(p);
}

double RichTextBox::Left() const
{
    return host::geometryTwips(this).left;
}
double RichTextBox::Top() const
{
    return host::geometryTwips(this).top;
}
double RichTextBox::Width() const
{
    return host::geometryTwips(this).width;
}
double RichTextBox::Height() const
{
    return host::geometryTwips(this).height;
}
void RichTextBox::SetLeft(double twips)
{
    host::setLeftTwips(this, twips);
}
void RichTextBox::SetTop(double twips)
{
    host::setTopTwips(this, twips);
}

void RichTextBox::SetWidth(double twips)
{
    host::setWidthTwips(this, twips);
    if (m_rightMargin <= 0)
        applyWrapWidth();
}

void RichTextBox::SetHeight(double twips)
{
    host::setHeightTwips(this, twips);
}

void RichTextBox::SetMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    switch (pointer) {
    case MousePointer::Hourglass:
        viewport()->setCursor(Qt::WaitCursor);
        break;
    case MousePointer::Custom:
        viewport()->setCursor(m_mouseIcon);
        break;
    default:
        viewport()->setCursor(Qt::IBeamCursor);
        break;
    }
}

void RichTextBox::SetMouseIcon(const QCursor &cursor)
{
    m_mouseIcon = cursor;
    if (m_pointer == MousePointer::Custom)
        viewport()->setCursor(cursor);
}

// --- events --------------------------------------------------------------------------------

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    resumeLayout();
    emit KeyDown(keyCode(event), shiftFlags(event->modifiers()));
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ShiftModifier)) {
        // Shift+Enter would put a line separator, which is no line end of Text: it ends the
        // paragraph as Enter does.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    if (key == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    resumeLayout();
    // A press soon after a double click is the third press of a triple click.
    m_inMultiClick = m_sinceDoubleClick.isValid() &&
                     m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval();
    QTextEdit::mousePressEvent(event);
    const QPointF p = event->position();
    emit MouseDown(mouseButton(event->button()), shiftFlags(event->modifiers()),
                   host::pixelsToTwips(p.x()), host::pixelsToTwips(p.y()));
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPointF p = event->position();
    emit MouseMove(mouseButtons(event->buttons()), shiftFlags(event->modifiers()),
                   host::pixelsToTwips(p.x()), host::pixelsToTwips(p.y()));
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (m_inMultiClick)
        return; // the first click of the series was the click
    if (viewport()->rect().contains(event->position().toPoint()))
        emit Click();
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_inMultiClick = true;
    m_sinceDoubleClick.start();
    QTextEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

void RichTextBox::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit GotFocus();
}

void RichTextBox::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidateLines(0);
}

void RichTextBox::paintEvent(QPaintEvent *event)
{
    resumeLayout();
    QTextEdit::paintEvent(event);
    // A form feed is a page break: draw a small mark where it stands so the user sees it. Only
    // the paragraphs in view are looked at: a paint never reads a whole book.
    const QTextCursor first = cursorForPosition(QPoint(0, 0));
    const QTextCursor last = cursorForPosition(QPoint(viewport()->width(), viewport()->height()));
    std::optional<QPainter> painter;
    for (QTextBlock b = document()->findBlock(first.position());
         b.isValid() && b.position() <= last.position(); b = b.next()) {
        // Only the characters in view: a paragraph may be a whole book without a line end.
        const int from = std::max(first.position(), b.position());
        const int to = std::min(last.position() + 1, b.position() + b.length() - 1);
        if (to <= from)
            continue;
        QTextCursor seen(document());
        seen.setPosition(from);
        seen.setPosition(to, QTextCursor::KeepAnchor);
        const QString text = seen.selectedText();
        for (qsizetype i = text.indexOf(kFormFeed); i >= 0; i = text.indexOf(kFormFeed, i + 1)) {
            if (!painter) {
                painter.emplace(viewport());
                painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            }
            QTextCursor at(document());
            at.setPosition(from + static_cast<int>(i));
            const QRect r = cursorRect(at);
            const int w = std::max(6, r.height() / 2);
            painter->drawRect(r.left() + 1, r.top() + r.height() / 4, w, r.height() / 2);
        }
    }
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // What the user pastes is taken as text, with the format at the caret.
    if (source->hasText())
        SetSelText(source->text());
}
