/*
 * Sets up the windowless book view: both page boxes take the design page size and wrap margin and
 * are locked, the layout box is locked without undo history, and index entries are kept sorted as
 * they arrive.
 */
#include "book/headlessbook.h"

#include "book/bookindex.h"
#include "book/pagination.h"

#include <algorithm>

HeadlessBookView::HeadlessBookView(AppState &state, HostServices &host, RichTextBox &editor)
    : m_state(state), m_host(host), m_editor(editor)
{
    for (RichTextBox &page : m_pages) {
        page.SetWidth(kDesignPageWidth);
        page.SetHeight(kPageHeight);
        page.SetRightMargin(kPageWrapRatio * kDesignPageWidth);
        page.SetLocked(true);
    }
    // Nobody undoes the loads of the whole text: no history to keep them in.
    m_layout.setUndoRedoEnabled(false);
    m_layout.SetLocked(true);
}

void HeadlessBookView::SetIndexEntries(const QStringList &entries)
{
    m_indexEntries.clear();
    for (const QString &entry : entries)
        AddIndexEntry(entry);
}

void HeadlessBookView::AddIndexEntry(const QString &entry)
{
    // upper_bound places an entry after any equal ones, so duplicates keep their arrival order;
    // SetIndexEntries rebuilds the list through this, sorting its input.
    m_indexEntries.insert(
        std::upper_bound(m_indexEntries.begin(), m_indexEntries.end(), entry, indexBefore), entry);
}
