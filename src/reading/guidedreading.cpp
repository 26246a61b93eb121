#include "reading/guidedreading.h"

#include "editing/showcaret.h"
#include "editing/statusline.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/editorview.h"
#include "views/readingview.h"

#include <QLocale>

namespace {

constexpr int kDownArrow = 40;
constexpr int kShortestInterval = 100; // ms
constexpr int32_t kPeriodLength = 200;
constexpr int32_t kLineScanStep = 20;

// What every "Leggi" command does first: the buttons and the reading line go.
void commonStart(EditorView &editor)
{
    editor.Reading().ShowReadingButtons(0);
    editor.Reading().ShowReadingLine(false);
}

void stop(EditorView &editor)
{
    AppState &state = editor.state();
    ReadingView &reading = editor.Reading();
    commonStart(editor);
    reading.SetTimerEnabled(false);
    editor.Editor().SetSelLength(0);
    state.reading.active = false;
    state.reading.start = 0;
    state.reading.length = 0;
    reading.ShowReadingBox(false);
    editor.LayoutEditor();
    editor.EditorClick();
}

// The end of the text: said once, then the reading stops. The timer stops first, so that no
// tick runs another step while the message is on screen.
void endOfText(EditorView &editor, bool lineReading)
{
    editor.Reading().SetTimerEnabled(false);
    editor.Editor().setFocus();
    if (lineReading)
        editor.state().reading.line = 0;
    editor.host().MsgBox(QStringLiteral("Terminata Lettura"));
    stop(editor);
}

QString pauseText(const ReadingView &reading)
{
    return QStringLiteral("PAUSA - Intervallo di lettura: ") +
           QLocale(QLocale::Italian).toString(reading.TimerInterval() / 1000.0);
}

void startPeriodReading(EditorView &editor)
{
    AppState &state = editor.state();
    ReadingView &reading = editor.Reading();
    RichTextBox &box = reading.ReadingBox();
    box.SetText(QString());
    reading.ShowReadingBox(true);
    // The passages put into the box later take this formatting.
    box.SetSelColor(state.settings.readColor);
    box.SetSelBold(true);
    box.SetSelFontSize(state.settings.textFontSize + 2);
    if (box.SelFontSize() == state.settings.textFontSize)
        box.SetSelFontSize(state.settings.textFontSize + 3);
    box.SetSelUnderline(true);
    state.reading.start = editor.Editor().SelStart();
    state.reading.length = 0; // no passage shown yet
    reading.ShowReadingButtons(2);
    reading.SetTimerEnabled(false);
    editor.LayoutEditor();
    state.reading.active = true;
    ReadNextPeriod(editor);
}

void startLineReading(EditorView &editor, bool timed)
{
    AppState &state = editor.state();
    ReadingView &reading = editor.Reading();
    RichTextBox &rtb = editor.Editor();
    if (state.reading.active) {
        state.reading.active = false;
        state.reading.start = 0;
        state.reading.length = 0;
        reading.ShowReadingBox(false);
    }
    reading.ShowReadingButtons(5);
    reading.ShowReadingLine(true);
    reading.FormatReadingLine(state.settings.readColor, state.settings.textFontName,
                              state.settings.textFontSize, state.settings.textFontBold);
    rtb.setFocus();
    editor.LayoutEditor();
    reading.SetTimerEnabled(false);
    if (timed)
        reading.SetTimerEnabled(true);

    // From the display line after the caret's; on the last line there is none to read.
    const int32_t s = rtb.SelStart();
    const int32_t n = rtb.TextLength();
    state.reading.line = rtb.GetLineFromChar(s + 1);
    for (int32_t k = 1;; ++k) {
        const int32_t line = rtb.GetLineFromChar(s + k);
        if (line != state.reading.line) {
            state.reading.start = s + k;
            state.reading.line = line;
            break;
        }
        if (s + k >= n)
            return endOfText(editor, true);
    }
    ReadNextLine(editor);
}

} // namespace

void ReadCommand(EditorView &editor, ReadItem item)
{
    commonStart(editor);
    switch (item) {
    case ReadItem::ByPeriod:
        return startPeriodReading(editor);
    case ReadItem::ByLine:
    case ReadItem::Timed:
        return startLineReading(editor, item == ReadItem::Timed);
    case ReadItem::Stop:
        return stop(editor);
    }
}

void ReadNextPeriod(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    rtb.setFocus();
    rtb.SetSelLength(0);
    // The caret is followed as a position of Text: after a passage it stands on the line feed
    // that ended it, which the editor's caret cannot tell from the CR before it. The next passage
    // starts right after that line feed; the first one at the caret at 0, else two after it.
    ShowCaretAt(rtb, state.reading.start);
    const bool afterPassage = state.reading.length > 0;
    const int32_t b = afterPassage               ? state.reading.start + 1
                      : state.reading.start == 0 ? 0
                                                 : state.reading.start + 2;
    state.reading.start = b;

    const QString &text = rtb.Text();
    const auto n = static_cast<int32_t>(text.size());
    int32_t e = n - 2;
    if (b + kPeriodLength <= n) {
        // From 1-based position b + 200: the line feed of the first CR LF, or the first line
        // feed; without either, the rest of the text is the last passage.
        const qsizetype from = b + kPeriodLength - 1;
        if (const qsizetype crlf = text.indexOf(u"\r\n", from); crlf >= 0)
            e = static_cast<int32_t>(crlf + 1);
        else if (const qsizetype lf = text.indexOf(u'\n', from); lf >= 0)
            e = static_cast<int32_t>(lf);
    }
    int32_t end = e;
    ShowCaretAt(rtb, end);
    state.reading.length = end - state.reading.start;
    ShowCaretAt(rtb, state.reading.start);
    if (state.reading.length <= 0)
        return endOfText(editor, false);

    const int32_t s = state.reading.start;
    const int32_t first = rtb.GetLineFromChar(s + 1);
    const int32_t last = rtb.GetLineFromChar(s + state.reading.length);
    rtb.SetSelLength(state.reading.length + 100); // the text that follows comes into view
    rtb.SetSelLength(state.reading.length);
    editor.Reading().ReadingBox().SetText(text.mid(s, state.reading.length));
    editor.SetStatusText(readingStatusText(first, last + 1, state.editor.lineCount));
    editor.RepaintNow();
    state.editor.bookmarkPos = s;
    state.reading.start = s + state.reading.length;
}

void ReadNextLine(EditorView &editor)
{
    AppState &state = editor.state();
    ReadingView &reading = editor.Reading();
    RichTextBox &rtb = editor.Editor();
    const int32_t p = state.reading.start + state.reading.length + 1;
    // The line 20 characters on: a line shorter than that is read with the next.
    state.reading.line = rtb.GetLineFromChar(p + kLineScanStep);
    const int32_t n = rtb.TextLength();
    if (p >= n)
        return endOfText(editor, true);
    int32_t s = p;
    ShowCaretAt(rtb, s);

    // The first place 20, 40, ... characters on that stands on another line. Past the end of
    // the text every place is on the last line, so the scan ends there: the last line is read
    // when it holds text (a text need not end with a line end), else the reading is over.
    const QString &text = rtb.Text();
    int32_t k = kLineScanStep;
    int32_t line = 0;
    bool lastLine = false;
    for (;; k += kLineScanStep) {
        if (k > n)
            return endOfText(editor, true);
        line = rtb.GetLineFromChar(s + k);
        if (line != state.reading.line)
            break;
        if (s + k >= n) {
            if (QStringView(text).mid(s).trimmed().isEmpty())
                return endOfText(editor, true);
            lastLine = true;
            break;
        }
    }
    int32_t m = n - 1 - s; // the last line: up to the text's last character
    if (!lastLine) {
        // Back to the last character on a line up to the one being read.
        int32_t j = 0;
        while (line > state.reading.line) {
            --j;
            line = rtb.GetLineFromChar(s + k + j);
        }
        m = k + j;
    }
    // The line is selected without its line end; a line that ends without one (wrapped at the
    // margin, or the text's last) is selected whole, so none of its characters goes unread.
    const bool endsParagraph = text.at(s + m) == u'\n';
    const int32_t selected = endsParagraph ? m - 1 : m + 1;

    editor.SetStatusText((reading.TimerEnabled() ? QStringLiteral("Lettura temporizzata a riga: ")
                                                 : QStringLiteral("Lettura a comando a riga: ")) +
                         QString::number(line + 1) + QStringLiteral(" di ") +
                         QString::number(state.editor.lineCount) + QStringLiteral(" righe"));
    rtb.setFocus();
    // The line feed the selection starts from belongs to the line before: the highlight starts
    // after it, so that it covers the line and nothing of the one above.
    const int32_t lead = text.at(s) == u'\n' ? 1 : 0;
    rtb.SetSelStart(s + lead);
    rtb.SetSelLength(m + 100 - lead); // the text that follows comes into view
    rtb.SetSelLength(selected - lead);
    // The last line of the selection: what follows its last line feed but one at the end.
    QString t = text.mid(s, selected);
    for (qsizetype lf = t.indexOf(u'\n'); lf >= 0 && lf < t.size() - 1; lf = t.indexOf(u'\n'))
        t = t.mid(lf + 1);
    reading.SetReadingLine(t);
    editor.RepaintNow();
    state.editor.bookmarkPos = s;
    state.reading.start = s;
    // The next line starts from this one's last character; after the last line, past the end.
    state.reading.length = lastLine ? n - s : m - 1;
}

void ReadingButtonClick(EditorView &editor, ReadButton button)
{
    AppState &state = editor.state();
    ReadingView &reading = editor.Reading();
    switch (button) {
    case ReadButton::Stop:
        stop(editor);
        break;
    case ReadButton::Next:
        if (state.reading.active)
            ReadNextPeriod(editor);
        else
            ReadNextLine(editor);
        break;
    case ReadButton::Pause:
        if (state.reading.active)
            break;
        if (reading.TimerEnabled()) {
            reading.SetTimerEnabled(false);
            editor.SetStatusText(pauseText(reading));
        } else {
            reading.SetTimerEnabled(true);
        }
        break;
    case ReadButton::Faster:
    case ReadButton::Slower:
        if (state.reading.active)
            break;
        state.editor.stepDelta = button == ReadButton::Faster ? -100 : 100;
        if (reading.TimerInterval() + state.editor.stepDelta >= kShortestInterval) {
            reading.SetTimerEnabled(false);
            reading.SetTimerInterval(reading.TimerInterval() + state.editor.stepDelta);
        }
        editor.SetStatusText(pauseText(reading));
        break;
    }
    editor.Editor().setFocus();
}

void ReadingKeyDown(EditorView &editor, int keyCode)
{
    if (keyCode == kDownArrow && editor.Reading().ReadingButtonsShown())
        ReadingButtonClick(editor, ReadButton::Next);
}

void ReadingTimerTick(EditorView &editor)
{
    if (editor.Reading().TimerEnabled())
        ReadNextLine(editor);
}
