#include "testviews.h"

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
    caption = editorCaption(editor.TextLength(), m_state.DocPath);
}
