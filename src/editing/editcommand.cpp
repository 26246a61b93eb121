/*
 * Runs the items of the Edit menu on the editor. EditCommand chooses between the selection and the
 * whole text, handles the items bound to the editor itself (markup, the end-of-line-by-click
 * modes, form feed) and hands the rest to runOnWorkText. That path takes the frame's steps in
 * order: TakeWorkText copies the text, with one space appended, into state.editor.workText;
 * StartProgress shows the hourglass and the bar; transformWorkText makes the outcome;
 * PutBackWorkText writes it back; FinishEditCommand resets everything. state.editor.useSelection
 * is the shared switch that each step reads to choose between the selection and the whole text.
 */
#include "editing/editcommand.h"

#include "editing/edititems.h"
#include "editing/markup.h"
#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "state/numbertext.h"
#include "views/editorview.h"
#include "views/findpanelview.h"

#include <QColor>
#include <QTextCursor>

namespace {

// The two prompt lines are joined with kCrLf into the one message shown when nothing is selected.
const QString kWholeTextPrompt1 = QStringLiteral("Non è operata alcuna selezione");
const QString kWholeTextPrompt2 = QStringLiteral("Vuoi modificare tutto il testo?");
const QString kWholeTextTitle = QStringLiteral("Operazione di edit");
const QString kTransformPrompt = QStringLiteral("Vuoi anche trasformare i mark?");
const QString kTransformTitle = QStringLiteral("Trasformazione mark <...>");

// The lambda holds editor by reference, so the EditProgress must not outlive the view. Each call
// forwards maximum and value to SetProgress as they come, a maximum of -1 included.
EditProgress progressBarOf(EditorView &editor)
{
    // The view paints the bar at once: the loop keeps the event loop waiting.
    return EditProgress(
        [&editor](int32_t maximum, int32_t value) { editor.SetProgress(maximum, value); });
}

// q is dereferenced without a check, so only the items that editItemQuestion answers may be
// passed: BreakAfter, Indent and NumberVerses.
QString askItemQuestion(EditorView &editor, EditItem item)
{
    const auto q = editItemQuestion(item);
    return editor.host().InputBox(q->prompt, q->title, q->defaultAnswer);
}

// Mode 1 puts line ends at the clicked caret and mode 2 removes them (see ApplyEolClick). The
// status line turns yellow for 1 and magenta for any other mode, and tells the user where to click
// to end the mode.
void startEolClickMode(EditorView &editor, int16_t mode)
{
    editor.state().editor.eolClickMode = mode;
    editor.SetStatusColor(mode == 1 ? QColor(255, 255, 0) : QColor(255, 0, 255));
    const QString word = mode == 1 ? QStringLiteral("METTE") : QStringLiteral("TOGLIE");
    editor.SetStatusText(QStringLiteral("ATTENZIONE  ") + word +
                         QStringLiteral("  EOL  CON  CLICK  -  per terminare click qui"));
}

// Markup changes the editor through a plan instead of the working text. The Yes/No answer to the
// transform question is taken before the range is read; the range is the selection when
// useSelection is set, otherwise 0 to TextLength.
void runMarkup(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    const bool transform = editor.host().MsgBox(kTransformPrompt, MsgButtons::YesNo,
                                                kTransformTitle) == MsgAnswer::Yes;
    int32_t start = 0;
    int32_t endPos = rtb.TextLength();
    if (state.editor.useSelection) {
        start = rtb.SelStart();
        endPos = start + rtb.SelLength();
    }
    StartProgress(editor);
    EditProgress progress = progressBarOf(editor);
    applyMarkupPlan(rtb, planMarkup(rtb.Text(), start, endPos, transform, progress));
}

// The items that work on a copy of the text: all up to DosAccents but Markup.
void runOnWorkText(EditorView &editor, EditItem item, int32_t savedPos)
{
    using enum EditItem;
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    QString answer;
    switch (item) {
    case BreakAfter:
        // BreakAfter asks first. An empty answer ends the command before any text is taken, and
        // the bar is shown before the text is copied.
        answer = askItemQuestion(editor, item);
        if (answer.isEmpty())
            return FinishEditCommand(editor, savedPos);
        StartProgress(editor);
        // An empty selection ends the item here and writes nothing back.
        if (!TakeWorkText(editor))
            return;
        break;
    case Indent:
        // Indent runs with whatever comes back, an empty answer included; transformWorkText reads
        // its leading number.
        answer = askItemQuestion(editor, item);
        if (!TakeWorkText(editor))
            return;
        StartProgress(editor);
        break;
    case NumberVerses:
        if (!state.editor.useSelection) {
            // From the caret to the end, not the whole text.
            rtb.SetSelLength(rtb.TextLength() - rtb.SelStart());
            // Setting useSelection makes TakeWorkText and PutBackWorkText work on this new
            // selection.
            state.editor.useSelection = true;
        }
        if (!TakeWorkText(editor))
            return;
        answer = askItemQuestion(editor, item);
        // Focus goes back to the editor after the input box and before the bar is shown.
        rtb.setFocus();
        StartProgress(editor);
        break;
    default:
        if (!TakeWorkText(editor))
            return;
        // Upper and Lower run without the bar; the other items that reach here show it.
        if (editItemShowsProgress(item))
            StartProgress(editor);
        break;
    }
    EditProgress progress = progressBarOf(editor);
    // workText is passed as an lvalue, so the copying overload runs and workText stays as it is
    // until the outcome replaces it.
    const WorkTextOutcome outcome =
        transformWorkText(item, state.editor.workText, answer, progress);
    // Written replaces workText with the result, and PutBackWorkText writes it and clears it.
    // Message only shows the message, and Unchanged writes nothing. Every case then ends in
    // FinishEditCommand.
    switch (outcome.kind) {
    case WorkTextOutcome::Written:
        state.editor.workText = outcome.text;
        PutBackWorkText(editor);
        break;
    case WorkTextOutcome::Message:
        editor.host().MsgBox(outcome.message);
        break;
    case WorkTextOutcome::Unchanged:
        break;
    }
    FinishEditCommand(editor, savedPos);
}

} // namespace

void EditCommand(EditorView &editor, EditItem item)
{
    using enum EditItem;
    // The separator row does nothing, not even hide the find panel.
    if (item == Separator)
        return;
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    editor.FindPanel().Hide();
    rtb.setFocus();
    // useSelection is cleared first. A selection, or an item past kLastAskingEditItem (the click
    // modes and FormFeed), switches it on without a question. Otherwise the whole-text question is
    // asked, and any answer but Yes ends the command before anything changes.
    state.editor.useSelection = false;
    const int32_t savedPos = rtb.SelStart();
    if (rtb.SelLength() != 0 || item > kLastAskingEditItem) {
        state.editor.useSelection = true;
    } else if (editor.host().MsgBox(kWholeTextPrompt1 + kCrLf + kWholeTextPrompt2,
                                    MsgButtons::YesNo, kWholeTextTitle) != MsgAnswer::Yes) {
        return;
    }

    switch (item) {
    case Markup:
        runMarkup(editor);
        break;
    case PutEolByClick:
        startEolClickMode(editor, 1);
        break;
    case RemoveEolByClick:
        startEolClickMode(editor, 2);
        break;
    case FormFeed:
        // Any selection is dropped first, so character 12 is inserted at the caret and replaces
        // nothing.
        rtb.SetSelLength(0);
        rtb.SetSelText(QString(QChar(12)));
        break;
    default:
        // runOnWorkText calls FinishEditCommand itself when it completes.
        return runOnWorkText(editor, item, savedPos);
    }
    FinishEditCommand(editor, savedPos);
}

// Returns false with workText empty on an empty selection. The space appended here is why the
// items' results have their trailing spaces cut on the way back.
bool TakeWorkText(EditorView &editor)
{
    AppState &state = editor.state();
    if (state.editor.useSelection) {
        state.editor.workText = editor.Editor().SelText();
        if (state.editor.workText.isEmpty())
            return false;
    } else {
        state.editor.workText = editor.Editor().Text();
    }
    state.editor.workText += u' ';
    return true;
}

void StartProgress(EditorView &editor)
{
    editor.host().SetMousePointer(MousePointer::Hourglass);
    // The maximum is 10 + length / 10, rounded half to even, the same scale EditProgress uses: a
    // 1000-character text gives 110.
    editor.ShowProgress(
        static_cast<int32_t>(roundHalfEven(10 + editor.Editor().TextLength() / 10.0)));
}

void PutBackWorkText(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    // Cutting the trailing spaces removes the space TakeWorkText added, together with any other
    // spaces that end the result.
    const QString text = trimTrailingSpaces(state.editor.workText);
    if (state.editor.useSelection) {
        rtb.SetSelText(text);
    } else {
        // The whole text comes back plain, in the editor's own text format.
        QTextCharFormat plain;
        if (!state.settings.textFontName.isEmpty())
            plain.setFontFamilies(QStringList{state.settings.textFontName});
        if (state.settings.textFontSize > 0)
            plain.setFontPointSize(state.settings.textFontSize);
        plain.setFontWeight(state.settings.textFontBold ? QFont::Bold : QFont::Normal);
        const int32_t color = state.settings.textForeColor;
        // textForeColor keeps red in the low byte, then green, then blue: 0x0000FF gives pure red.
        plain.setForeground(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        QTextCursor c = rtb.textCursor();
        c.clearSelection();
        // The cursor carrying the plain format is set on the editor just before SetText, so that
        // format is the current one when the text is assigned.
        c.setCharFormat(plain);
        rtb.setTextCursor(c);
        rtb.SetText(text);
    }
    // workText is emptied after each write back.
    state.editor.workText.clear();
}

void FinishEditCommand(EditorView &editor, int32_t savedPos)
{
    editor.state().editor.useSelection = false;
    editor.host().SetMousePointer(MousePointer::Default);
    editor.HideProgress();
    // savedPos is the SelStart taken when the command began.
    ShowCaretAt(editor.Editor(), savedPos);
}

void ApplyEolClick(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    switch (editor.state().editor.eolClickMode) {
    case 1:
        // Mode 1 writes CR LF over the current selection at the caret. Modes other than 1 and 2 do
        // nothing.
        rtb.SetSelText(kCrLf);
        break;
    case 2: {
        const int32_t caret = rtb.SelStart();
        // Carets up to 10 are ignored, so the window that starts at caret - 3 never starts before
        // 0.
        if (caret <= 10)
            return;
        // Only a line end starting from three characters before the caret to one after counts.
        const QString text = rtb.Text();
        // The window is six characters long. With the caret at 20 it covers 17 to 22; a CR LF at
        // 19 gives at 2, so the two characters from 17 + 2 = 19 are selected and deleted.
        const qsizetype at = QStringView(text).mid(caret - 3, 6).indexOf(u"\r\n");
        if (at < 0)
            return;
        rtb.SetSelStart(caret - 3 + static_cast<int32_t>(at));
        rtb.SetSelLength(2);
        rtb.SetSelText(QString());
        break;
    }
    default:
        break;
    }
}
