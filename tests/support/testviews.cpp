#include "testviews.h"

#include "book/bookindex.h"
#include "editing/statusline.h"
#include "state/appstate.h"

TestBookView::TestBookView(AppState &state, HostServices &host, RichTextBox &editor)
    : m_state(state), m_host(host), m_editor(editor)
{
    // The page size of the book window's design.
    for (RichTextBox *box : {&pages[0], &pages[1]}) {
        box->SetWidth(3564);
        box->SetHeight(5364);
        box->SetRightMargin(0.95 * 3564);
        box->SetLocked(true);
    }
    layout.setUndoRedoEnabled(false);
    layout.SetLocked(true);
}

void TestBookView::SetIndexEntries(const QStringList &entries)
{
    indexEntries.clear();
    for (const QString &entry : entries)
        AddIndexEntry(entry);
}

// As the window's sorted lists keep them.
void TestBookView::AddIndexEntry(const QString &entry)
{
    indexEntries.insert(
        std::upper_bound(indexEntries.begin(), indexEntries.end(), entry, indexBefore), entry);
}

void TestBookView::SetAlphabeticalEntries(const QStringList &entries)
{
    alphabetical = entries;
    std::stable_sort(alphabetical.begin(), alphabetical.end(), alphabeticalBefore);
}

TestEditorView::TestEditorView(AppState &state, HostServices &host)
    : book(state, host, editor), m_state(state), m_host(host)
{}

void TestEditorView::ShowProgress(int32_t maximum)
{
    progressShown = true;
    progressMaximum = maximum;
    progressValues.clear();
}

void TestEditorView::SetProgress(int32_t maximum, int32_t value)
{
    if (maximum >= 0)
        progressMaximum = maximum;
    progressValues << value;
    if (progressHook)
        progressHook();
}

void TestEditorView::UpdateCaption()
{
    caption = editorCaption(editor.TextLength(), m_state);
}
