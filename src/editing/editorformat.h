#pragma once

struct AppState;
class RichTextBox;

// Formats the caret of the editor (and so the text assigned next) with the editor's font and
// colours from the settings; the background too.
void applyEditorFormat(RichTextBox &editor, const AppState &state);
