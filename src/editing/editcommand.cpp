#include "editing/editcommand.h"

#include "core/form1.h"
#include "core/vbnumber.h"
#include "editing/edititems.h"
#include "editing/markup.h"
#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"

#include <QFrame>
#include <QProgressBar>
#include <QTextCursor>

namespace {

const QString kWholeTextPrompt1 = QStringLiteral("Non è operata alcuna selezione");
const QString kWholeTextPrompt2 = QStringLiteral("Vuoi modificare tutto il testo?");
const QString kWholeTextTitle = QStringLiteral("Operazione di edit");
const QString kTransformPrompt = QStringLiteral("Vuoi anche trasformare i mark?");
const QString kTransformTitle = QStringLiteral("Trasformazione mark <...>");

EditProgress progressBarOf(Form1 &form)
{
    QProgressBar *bar = form.Progbar;
    return EditProgress([bar](int32_t maximum, int32_t value) {
        if (maximum >= 0)
            bar->setMaximum(maximum);
        bar->setValue(value);
        // The loop keeps the event loop waiting: paint now, or the bar would never move.
        bar->repaint();
    });
}

QString askItemQuestion(Form1 &form, int index)
{
    const auto q = editItemQuestion(index);
    return form.host().InputBox(q->prompt, q->title, q->defaultAnswer);
}

void setStatusColor(Form1 &form, const QColor &color)
{
    QPalette p = form.Label1->palette();
    p.setColor(QPalette::Window, color);
    form.Label1->setPalette(p);
}

void startEolClickMode(Form1 &form, int16_t mode)
{
    form.state().EolClickMode = mode;
    setStatusColor(form, mode == 1 ? QColor(255, 255, 0) : QColor(255, 0, 255));
    const QString word = mode == 1 ? QStringLiteral("METTE") : QStringLiteral("TOGLIE");
    form.Label1->setText(QStringLiteral("ATTENZIONE  ") + word +
                         QStringLiteral("  EOL  CON  CLICK  -  per terminare click qui"));
}

void runMarkup(Form1 &form)
{
    AppState &state = form.state();
    RichTextBox &rtb = *form.RTB;
    const bool transform = form.host().MsgBox(kTransformPrompt, HostServices::kYesNo,
                                              kTransformTitle) == HostServices::kYes;
    int32_t start = 0;
    int32_t endPos = rtb.TextLength();
    if (state.UseSelection == 1) {
        start = rtb.SelStart();
        endPos = start + rtb.SelLength();
    }
    StartProgress(form);
    EditProgress progress = progressBarOf(form);
    applyMarkupPlan(rtb, planMarkup(rtb.Text(), start, endPos, transform, progress));
}

// The items that work on a copy of the text: 0 and 2 to 13.
void runOnWorkText(Form1 &form, int index, int32_t savedPos)
{
    using namespace edititem;
    AppState &state = form.state();
    RichTextBox &rtb = *form.RTB;
    QString answer;
    switch (index) {
    case BreakAfter:
        answer = askItemQuestion(form, index);
        if (answer.isEmpty())
            return FinishEditCommand(form, savedPos);
        StartProgress(form);
        if (!TakeWorkText(form))
            return;
        break;
    case Indent:
        answer = askItemQuestion(form, index);
        if (!TakeWorkText(form))
            return;
        StartProgress(form);
        break;
    case NumberVerses:
        if (state.UseSelection == 0) {
            // From the caret to the end, not the whole text.
            rtb.SetSelLength(rtb.TextLength() - rtb.SelStart());
            state.UseSelection = 1;
        }
        if (!TakeWorkText(form))
            return;
        answer = askItemQuestion(form, index);
        rtb.setFocus();
        StartProgress(form);
        break;
    default:
        if (!TakeWorkText(form))
            return;
        if (editItemShowsProgress(index))
            StartProgress(form);
        break;
    }
    EditProgress progress = progressBarOf(form);
    const WorkTextOutcome outcome = transformWorkText(index, state.WorkText, answer, progress);
    switch (outcome.kind) {
    case WorkTextOutcome::Written:
        state.WorkText = outcome.text;
        PutBackWorkText(form);
        break;
    case WorkTextOutcome::Message:
        form.host().MsgBox(outcome.message);
        break;
    case WorkTextOutcome::Unchanged:
        break;
    }
    FinishEditCommand(form, savedPos);
}

} // namespace

void EditCommand(Form1 &form, int index)
{
    using namespace edititem;
    if (index < 0 || index >= kCount || index == Separator)
        return;
    AppState &state = form.state();
    RichTextBox &rtb = *form.RTB;
    form.Framcer->hide();
    rtb.setFocus();
    state.UseSelection = 0;
    const int32_t savedPos = rtb.SelStart();
    if (rtb.SelLength() != 0 || index > kLastAsking) {
        state.UseSelection = 1;
    } else if (form.host().MsgBox(kWholeTextPrompt1 + state.CrLf + kWholeTextPrompt2,
                                  HostServices::kYesNo, kWholeTextTitle) != HostServices::kYes) {
        return;
    }

    switch (index) {
    case Markup:
        runMarkup(form);
        break;
    case PutEolByClick:
        startEolClickMode(form, 1);
        break;
    case RemoveEolByClick:
        startEolClickMode(form, 2);
        break;
    case FormFeed:
        rtb.SetSelLength(0);
        rtb.SetSelText(QString(QChar(12)));
        break;
    default:
        return runOnWorkText(form, index, savedPos);
    }
    FinishEditCommand(form, savedPos);
}

bool TakeWorkText(Form1 &form)
{
    AppState &state = form.state();
    if (state.UseSelection == 1) {
        state.WorkText = form.RTB->SelText();
        if (state.WorkText.isEmpty())
            return false;
    } else {
        state.WorkText = form.RTB->Text();
    }
    state.WorkText += u' ';
    return true;
}

void StartProgress(Form1 &form)
{
    form.host().SetMousePointer(RichTextBox::kPointerHourglass);
    form.Progbar->setVisible(true);
    form.Progbar->setMaximum(static_cast<int>(roundHalfEven(10 + form.RTB->TextLength() / 10.0)));
    form.Progbar->setValue(0);
    host::setWidthTwips(form.Progbar, host::geometryTwips(form.Label1).width);
}

void PutBackWorkText(Form1 &form)
{
    AppState &state = form.state();
    const QString text = trimTrailingSpaces(state.WorkText);
    if (state.UseSelection == 1) {
        form.RTB->SetSelText(text);
    } else {
        // The whole text comes back plain, in the editor's own text format.
        QTextCharFormat plain;
        if (!state.TextFontName.isEmpty())
            plain.setFontFamilies(QStringList{state.TextFontName});
        if (state.TextFontSize > 0)
            plain.setFontPointSize(state.TextFontSize);
        plain.setFontWeight(state.TextFontBold != 0 ? QFont::Bold : QFont::Normal);
        const int32_t color = state.TextForeColor;
        plain.setForeground(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        QTextCursor c = form.RTB->textCursor();
        c.clearSelection();
        c.setCharFormat(plain);
        form.RTB->setTextCursor(c);
        form.RTB->SetText(text);
    }
    state.WorkText.clear();
}

void FinishEditCommand(Form1 &form, int32_t savedPos)
{
    form.state().UseSelection = 0;
    form.host().SetMousePointer(RichTextBox::kPointerDefault);
    form.Progbar->hide();
    ShowCaretAt(*form.RTB, savedPos);
}

void ApplyEolClick(Form1 &form)
{
    RichTextBox &rtb = *form.RTB;
    switch (form.state().EolClickMode) {
    case 1:
        rtb.SetSelText(form.state().CrLf);
        break;
    case 2: {
        const int32_t caret = rtb.SelStart();
        if (caret <= 10)
            return;
        // Only a line end starting from three characters before the caret to one after counts.
        const QString text = rtb.Text();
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
