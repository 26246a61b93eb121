#include "editing/editorformat.h"

#include "host/richtextbox.h"
#include "state/appstate.h"

// Sets the caret's font, size, bold and colour from the settings, with alignment 0 and italic,
// strikethrough and underline off, then sets the whole box's background colour.
void applyEditorFormat(RichTextBox &editor, const AppState &state)
{
    editor.SetSelFontName(state.settings.textFontName);
    editor.SetSelFontSize(state.settings.textFontSize);
    editor.SetSelBold(state.settings.textFontBold);
    editor.SetSelAlignment(0);
    editor.SetSelItalic(false);
    editor.SetSelStrikeThru(false);
    editor.SetSelUnderline(false);
    editor.SetSelColor(state.settings.textForeColor);
    editor.SetBackColor(state.settings.textBackColor);
}
