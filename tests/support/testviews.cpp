/*
 * Out-of-line members of the test views: the book view's sorted index entries, and the editor
 * view's progress record and caption.
 */
#include "testviews.h"

#include "book/bookindex.h"
#include "editing/statusline.h"
#include "state/appstate.h"

void TestBookView::SetAlphabeticalEntries(const QStringList &entries)
{
    alphabetical = entries;
    // stable_sort keeps entries that alphabeticalBefore ranks as equal in the order they were
    // given.
    std::stable_sort(alphabetical.begin(), alphabetical.end(), alphabeticalBefore);
}

TestEditorView::TestEditorView(AppState &state, HostServices &host)
    : book(state, host, editor), m_state(state), m_host(host)
{}

void TestEditorView::ShowProgress(int32_t maximum)
{
    progressShown = true;
    progressMaximum = maximum;
    // Each new bar starts a fresh list of values.
    progressValues.clear();
}

void TestEditorView::SetProgress(int32_t maximum, int32_t value)
{
    // A negative maximum keeps the one set before, so only the value is recorded.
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
