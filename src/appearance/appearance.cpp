#include "appearance/appearance.h"

#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "reading/guidedreading.h"
#include "state/appstate.h"
#include "state/numbertext.h"
#include "views/editorview.h"

#include <QColor>
#include <QTextCursor>

namespace {

// What the font dialog returns beyond the stored settings: shown on the text, never kept.
struct Extras {
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
};

// The whole text back in the stored look (and extras), as one undo step: whatever formatting it
// had is gone.
void applyTextLook(RichTextBox &rtb, const AppState &state, const Extras &extras)
{
    QTextCharFormat format;
    if (!state.settings.textFontName.isEmpty())
        format.setFontFamilies(QStringList{state.settings.textFontName});
    if (state.settings.textFontSize > 0)
        format.setFontPointSize(state.settings.textFontSize);
    format.setFontWeight(state.settings.textFontBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(extras.italic);
    format.setFontStrikeOut(extras.strikethru);
    format.setFontUnderline(extras.underline);
    const int32_t c = state.settings.textForeColor;
    format.setForeground(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    rtb.SetBackColor(state.settings.textBackColor);
    const QString text = rtb.Text();
    RichTextBox::EditGroup oneStep(rtb);
    // The paragraphs' alignment goes too. The text put back takes the paragraph format of the one
    // paragraph that emptying the document leaves, which is the first's or the last's: both are
    // made left-aligned.
    rtb.SetSelStart(0);
    rtb.SetSelAlignment(0);
    rtb.SetSelStart(rtb.TextLength());
    rtb.SetSelAlignment(0);
    QTextCursor caret = rtb.textCursor();
    caret.clearSelection();
    caret.setCharFormat(format);
    rtb.setTextCursor(caret);
    rtb.SetText(text); // takes the caret's format
    // What is typed next takes it too, also into an empty text.
    caret = rtb.textCursor();
    caret.setCharFormat(format);
    rtb.setTextCursor(caret);
}

// The font dialog opened on the stored text font; the stored settings take what it gives back
// (what it was opened with, after a cancel).
Extras askTextFont(EditorView &editor)
{
    AppState &state = editor.state();
    HostServices &host = editor.host();
    HostServices::FontChoice font = host.dialogFont;
    font.name = state.settings.textFontName;
    font.bold = state.settings.textFontBold;
    font.size = state.settings.textFontSize;
    host.ShowFont(font);
    host.dialogFont = font;
    state.settings.textFontName = font.name;
    state.settings.textFontBold = font.bold;
    state.settings.textFontSize = static_cast<int16_t>(roundHalfEven(font.size));
    return {font.italic, font.strikethru, font.underline};
}

// With nothing selected: "Vuoi modificare tutto il testo?". True when the command may go on.
bool wholeTextAllowed(EditorView &editor)
{
    if (editor.Editor().SelLength() != 0)
        return true;
    return editor.host().MsgBox(QStringLiteral("Non è operata alcuna selezione") + kCrLf +
                                    QStringLiteral("Vuoi modificare tutto il testo?"),
                                MsgButtons::YesNo,
                                QStringLiteral("Operazione di edit")) == MsgAnswer::Yes;
}

void selectAll(RichTextBox &rtb)
{
    rtb.SetSelStart(0);
    rtb.SetSelLength(rtb.TextLength());
}

} // namespace

void TextFontCommand(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    int32_t caret = rtb.SelStart();
    const Extras extras = askTextFont(editor);
    applyTextLook(rtb, editor.state(), extras);
    ShowCaretAt(rtb, caret);
}

void TextColorCommand(EditorView &editor, TextColorItem item)
{
    AppState &state = editor.state();
    HostServices &host = editor.host();
    RichTextBox &rtb = editor.Editor();
    ReadCommand(editor, ReadItem::Stop);
    const int32_t caret = rtb.SelStart();
    int32_t &stored = item == TextColorItem::Background ? state.settings.textBackColor
                      : item == TextColorItem::Text     ? state.settings.textForeColor
                                                        : state.settings.readColor;
    int32_t color = stored;
    host.ShowColor(color);
    host.dialogColor = color;
    if (item == TextColorItem::Reading) {
        stored = color;
        return;
    }
    state.settings.textBackColor = rtb.BackColor();
    stored = color;
    applyTextLook(rtb, state, {});
    int32_t ahead = caret + 100;
    ShowCaretAt(rtb, ahead);
    int32_t back = caret;
    ShowCaretAt(rtb, back);
    rtb.repaint();
    rtb.setFocus();
}

void RtfFontCommand(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    int32_t caret = rtb.SelStart();
    if (!wholeTextAllowed(editor))
        return;
    if (rtb.SelLength() == 0) {
        const Extras extras = askTextFont(editor);
        applyTextLook(rtb, editor.state(), extras);
        ShowCaretAt(rtb, caret);
        return;
    }
    // The dialog opens on what the selection has throughout; the rest it keeps as it was.
    HostServices &host = editor.host();
    HostServices::FontChoice font = host.dialogFont;
    font.name = rtb.SelFontName().value_or(font.name);
    font.bold = rtb.SelBold().value_or(font.bold);
    font.size = rtb.SelFontSize().value_or(font.size);
    font.italic = rtb.SelItalic().value_or(font.italic);
    font.strikethru = rtb.SelStrikeThru().value_or(font.strikethru);
    font.underline = rtb.SelUnderline().value_or(font.underline);
    host.ShowFont(font);
    host.dialogFont = font;
    {
        RichTextBox::EditGroup oneStep(rtb);
        if (!font.name.isEmpty())
            rtb.SetSelFontName(font.name);
        if (font.size > 0)
            rtb.SetSelFontSize(font.size);
        rtb.SetSelBold(font.bold);
        rtb.SetSelItalic(font.italic);
        rtb.SetSelStrikeThru(font.strikethru);
        rtb.SetSelUnderline(font.underline);
    }
    ShowCaretAt(rtb, caret);
}

void RtfUnderlineCommand(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    if (!wholeTextAllowed(editor))
        return;
    if (rtb.SelLength() == 0)
        selectAll(rtb);
    rtb.SetSelUnderline(rtb.SelUnderline() != std::optional<bool>(true));
}

void RtfAlignCommand(EditorView &editor, Alignment alignment)
{
    RichTextBox &rtb = editor.Editor();
    if (!wholeTextAllowed(editor))
        return;
    if (rtb.SelLength() == 0)
        selectAll(rtb);
    rtb.SetSelAlignment(static_cast<int16_t>(alignment));
}

void RtfColorCommand(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    HostServices &host = editor.host();
    int32_t caret = rtb.SelStart();
    if (!wholeTextAllowed(editor))
        return;
    const bool whole = rtb.SelLength() == 0;
    if (whole)
        selectAll(rtb);
    int32_t color = rtb.SelColor().value_or(host.dialogColor);
    host.ShowColor(color);
    host.dialogColor = color;
    rtb.SetSelColor(color);
    if (whole)
        ShowCaretAt(rtb, caret);
}
