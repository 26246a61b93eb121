// The assignments of RichTextBox: Text, SelText, TextRTF and SelRTF, each one undo step.
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

using namespace host::detail;

namespace host::detail {

// Moves each end that falls between a high and a low surrogate one position forward. For example,
// with a pair at 4..5, the selection 3..5 becomes 3..6.
void wholeCharacters(QTextCursor &cursor)
{
    const QTextDocument *doc = cursor.document();
    const auto whole = [doc](int p) {
        return p > 0 && doc->characterAt(p - 1).isHighSurrogate() &&
                       doc->characterAt(p).isLowSurrogate()
                   ? p + 1
                   : p;
    };
    const int start = whole(cursor.selectionStart());
    // The max keeps the end from falling before a start that moved forward, as when an empty
    // selection sits inside a pair.
    const int end = std::max(start, whole(cursor.selectionEnd()));
    // An unchanged selection returns early, which keeps the cursor's anchor on whichever side it
    // was.
    if (start == cursor.selectionStart() && end == cursor.selectionEnd())
        return;
    // The anchor goes to the start, so the cursor's position, where later inserts go, is the end.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
}

} // namespace host::detail

void RichTextBox::replaceWholeText(QString text, const QTextCharFormat &format)
{
    suspendLayout();
    QTextCursor c(document());
    // The whole new Text is known: the change notification need not read it back.
    m_assignedText = std::move(text);
    // m_assignedText must be set before beginEdit and cleared only after endEdit, so that the
    // change notification sees it during the edit.
    beginEdit(c);
    c.select(QTextCursor::Document);
    insertPlain(c, *m_assignedText, format);
    endEdit(c);
    m_assignedText.reset();
}

void RichTextBox::SetText(const QString &text)
{
    replaceWholeText(AssignedText(text), textCursor().charFormat());
    // After a whole new Text, the caret goes to the document's start.
    setTextCursor(QTextCursor(document()));
}

void RichTextBox::SetSelText(const QString &text)
{
    const QString assigned = AssignedText(text);
    QTextCursor c = textCursor();
    wholeCharacters(c);
    // The size is the inserted length plus the removed length: above 4096, or past 16 edits in a
    // turn, noteProgramEdit suspends layout.
    noteProgramEdit(assigned.size() + c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    insertPlain(c, assigned, c.charFormat());
    endEdit(c);
    setTextCursor(c);
    ScrollToCaret();
}

void RichTextBox::insertRtfSource(QTextCursor &cursor, QByteArrayView source)
{
    beginEdit(cursor);
    rtf::insertRtf(cursor, source);
    endEdit(cursor);
}

QString RichTextBox::TextRTF() const
{
    return QString::fromLatin1(rtf::writeRtf(*document()));
}

void RichTextBox::SetTextRTF(const QString &source)
{
    const QByteArray bytes = sourceBytes(source);
    // Source that is not RTF is assigned as plain text instead.
    if (!rtf::isRtfSource(bytes)) {
        SetText(source);
        return;
    }
    suspendLayout();
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    insertRtfSource(c, bytes);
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
    wholeCharacters(c);
    // Here the size counts bytes of RTF source rather than characters of text.
    noteProgramEdit(bytes.size() + c.selectionEnd() - c.selectionStart());
    insertRtfSource(c, bytes);
    setTextCursor(c);
    ScrollToCaret();
}
