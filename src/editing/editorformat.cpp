#include "editing/editorformat.h"

#include "host/richtextbox.h"
#include "state/appstate.h"

void applyEditorFormat(RichTextBox &editor, const AppState &state)
{
    editor.SetSelFontName(state.TextFontName);
    editor.SetSelFontSize(state.TextFontSize);
    editor.SetSelBold(state.TextFontBold != 0);
    editor.SetSelAlignment(0);
    editor.SetSelItalic(false);
    editor.SetSelStrikeThru(false);
    editor.SetSelUnderline(false);
    editor.SetSelColor(state.TextForeColor);
    editor.SetBackColor(state.TextBackColor);
}
