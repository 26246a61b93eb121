// The undo steps of RichTextBox: each assignment is one step, an EditGroup joins several, and a
// FreshHistory loads a document with nothing to undo.
#include "host/richtextbox.h"

#include <QTextCursor>
#include <QTextDocument>

RichTextBox::EditGroup::EditGroup(RichTextBox &box) : m_box(box)
{
    if (m_box.m_groupDepth++ == 0)
        m_box.m_groupStarted = false;
}

RichTextBox::EditGroup::~EditGroup()
{
    --m_box.m_groupDepth;
}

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
