#pragma once

class EditorView;

// The editor's look: Set > "Testo" for a plain document (one font and one pair of colours for
// the whole text, kept in the settings) and Set > "RTF" for a rich one (the selection's font,
// underline, alignment and colour). Every command that changes the text is one undo step.

// Set > "Testo" > "Colore", in order.
enum class TextColorItem { Background = 0, Text = 1, Reading = 2 };

// Set > "Testo" > "Caratteri": the font dialog, then the whole text in the chosen font.
void TextFontCommand(EditorView &editor);
// Set > "Testo" > "Colore": the colour dialog; the background and text colours are applied to the
// whole text, the reading colour is only kept.
void TextColorCommand(EditorView &editor, TextColorItem item);

// Set > "RTF" > "Allineamento", in order.
enum class Alignment { Left = 0, Right = 1, Centre = 2 };

// Set > "RTF": on the selection, or on the whole text after "Sì" to the question.
void RtfFontCommand(EditorView &editor);
void RtfUnderlineCommand(EditorView &editor);
void RtfAlignCommand(EditorView &editor, Alignment alignment);
void RtfColorCommand(EditorView &editor);
