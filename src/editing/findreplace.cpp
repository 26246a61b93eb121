/*
 * Handles the Find menu and the find panel: opening the panel, finding the next hit, replacing one
 * hit or all of them, and colouring every hit. The state is shared through state.find. takeBoxes
 * fills searchText and replaceText from the panel's boxes. replaceArmed, set by the Replace
 * button, makes the next findNext replace the hit it finds and is then cleared; with ReplaceAll
 * checked, an armed findNext replaces every hit at once. The functions at the end compute ranges
 * and rewritten text from plain strings, without the editor.
 */
#include "editing/findreplace.h"

#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "state/numbertext.h"
#include "views/editorview.h"
#include "views/findpanelview.h"

#include <algorithm>
#include <optional>

namespace {

using Box = FindPanelView::Box;
using Option = FindPanelView::Option;

// The colour passed to ColorRanges for highlighted hits.
constexpr int32_t kRed = 255;

Qt::CaseSensitivity caseOf(bool matchCase)
{
    return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// What replaces a hit: the clipboard's text (RTF source in a rich document) or find.replaceText.
struct Replacement {
    QString text;
    bool asRtf = false;
};

Replacement replacementOf(EditorView &editor)
{
    const AppState &state = editor.state();
    if (editor.FindPanel().Checked(Option::FromClipboard))
        return {editor.host().ClipboardGetText(), state.document.isRtf};
    return {state.find.replaceText, false};
}

void replaceAll(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    FindPanelView &panel = editor.FindPanel();
    editor.host().SetMousePointer(MousePointer::Hourglass);
    state.editor.workText = rtb.Text();
    // The bar uses the same scale as StartProgress.
    editor.ShowProgress(static_cast<int32_t>(roundHalfEven(10 + rtb.TextLength() / 10.0)));
    const int32_t caret = rtb.SelStart();
    const int32_t lengthBefore = rtb.TextLength();
    const std::vector<TextRange> ranges =
        replaceAllRanges(rtb.Text(), state.find.searchText, panel.Checked(Option::MatchCase));
    const Replacement with = replacementOf(editor);
    // One batch, one undo step: a book holds a hundred thousand hits of a common letter.
    rtb.ReplaceRanges(ranges, with.text, with.asRtf);
    if (!ranges.empty()) {
        // The view stays where the user was: the caret keeps its place in the text, moved by
        // what the replacements before it added or took away. Every replacement is the same
        // text, so its length follows from the change of the whole.
        int64_t replaced = 0;
        for (const TextRange &r : ranges)
            replaced += r.length;
        const auto n = static_cast<int64_t>(ranges.size());
        // Example: three hits of length 2 replaced by a 5-character text grow the text by 9, so (9
        // + 6) / 3 = 5.
        const int64_t inserted = (rtb.TextLength() - lengthBefore + replaced) / n;
        int64_t shift = 0;
        // The ranges are in text order, so the loop stops at the first hit that ends after the
        // caret. A hit of length 2 before the caret, with inserted at 5, moves the caret on by 3.
        for (const TextRange &r : ranges) {
            if (r.end() > caret)
                break;
            shift += inserted - r.length;
        }
        int32_t at = static_cast<int32_t>(caret + shift);
        ShowCaretAt(rtb, at);
    }
    // ReplaceAll is unchecked after each run. The message reports the count, zero included.
    panel.SetChecked(Option::ReplaceAll, false);
    editor.host().MsgBox(replacedMessage(state.find.searchText, state.find.replaceText,
                                         static_cast<qsizetype>(ranges.size())));
    editor.host().SetMousePointer(MousePointer::Default);
    editor.HideProgress();
    panel.Hide();
    state.find.replaceArmed = false;
}

// "Segue Cerca" and "Segua Cambia", and the panel's buttons through them. start, when given, is
// where the search begins instead of one past the caret.
void findNext(EditorView &editor, FindItem item, std::optional<int32_t> start = std::nullopt)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    FindPanelView &panel = editor.FindPanel();
    panel.SelectBoxes();
    if (state.find.searchText.isEmpty())
        return; // nothing to look for: no hit, no question
    if (state.find.replaceArmed && panel.Checked(Option::ReplaceAll))
        return replaceAll(editor);

    const int options = panel.Checked(Option::MatchCase) ? RichTextBox::kFindMatchCase : 0;
    // The search starts one past the caret, so a hit that starts at the caret is not found again.
    int32_t s = start.value_or(rtb.SelStart() + 1);
    for (;;) {
        // FromStart applies once: it is unchecked right after its first use.
        if (panel.Checked(Option::FromStart))
            s = 0;
        panel.SetChecked(Option::FromStart, false);
        editor.host().SetMousePointer(MousePointer::Hourglass);
        const int32_t h = rtb.Find(state.find.searchText, s, options);
        if (h != -1) {
            // Up to a hundred characters after the hit come into view; the hit stays selected.
            const auto length = static_cast<int32_t>(state.find.searchText.size());
            rtb.SetSelLength(length + 100);
            rtb.SetSelLength(length);
            const int32_t line = rtb.GetLineFromChar(h + 1);
            editor.SetStatusText(state.find.searchText + QStringLiteral("  si trova a riga: ") +
                                 QString::number(line) + QStringLiteral(" di ") +
                                 QString::number(state.editor.lineCount) +
                                 QStringLiteral(" righe"));
            if (state.find.replaceArmed) {
                const Replacement with = replacementOf(editor);
                if (with.asRtf)
                    rtb.SetSelRTF(with.text);
                else
                    rtb.SetSelText(with.text);
                // The caret goes one past the hit's start plus the replace box's length: a hit at
                // 10 replaced by 4 characters puts it at 15.
                int32_t after = h + static_cast<int32_t>(state.find.replaceText.size()) + 1;
                ShowCaretAt(rtb, after);
                // Clearing replaceArmed here means one armed search replaces one hit at most.
                state.find.replaceArmed = false;
            }
            if (item == FindItem::ReplaceNext)
                panel.Raise();
            break;
        }
        // At the end of the text the user is asked whether to search again from the start. No
        // hides the panel; Yes moves the caret to 0 and searches again from 0.
        if (!askSearchFromStart(editor.host(), editor.state())) {
            panel.Hide();
            break;
        }
        rtb.SetSelStart(0);
        s = 0;
    }
    editor.host().SetMousePointer(MousePointer::Default);
    editor.HideProgress();
}

void openPanel(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    FindPanelView &panel = editor.FindPanel();
    // Each opening clears replaceArmed, takes a non-empty selection as the search text and
    // unchecks the three options.
    state.find.replaceArmed = false;
    if (rtb.SelLength() != 0)
        state.find.searchText = rtb.Text().mid(rtb.SelStart(), rtb.SelLength());
    panel.SetBoxText(Box::Search, state.find.searchText);
    panel.SetBoxText(Box::Replace, state.find.replaceText);
    editor.host().SetMousePointer(MousePointer::Default);
    for (Option o : {Option::FromStart, Option::MatchCase, Option::FromClipboard})
        panel.SetChecked(o, false);
    panel.Open();
    panel.SelectBoxes();
}

void highlight(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    const int32_t caret = rtb.SelStart();
    // The answer replaces searchText even when it is empty; an empty word then gives no ranges,
    // and no colouring or message follows.
    state.find.searchText =
        editor.host().InputBox(QStringLiteral("Immetti la parola da evidenziare"),
                               QStringLiteral("Evidenziazione"), state.find.searchText);
    const std::vector<TextRange> ranges = highlightRanges(rtb.Text(), state.find.searchText);
    if (!ranges.empty()) {
        // Every hit turns red, and the caret goes back to where it was before the message is
        // shown.
        rtb.ColorRanges(ranges, kRed);
        rtb.SetSelStart(caret);
        editor.host().MsgBox(state.find.searchText + QStringLiteral(" Evidenziato ") +
                             QString::number(ranges.size()) + QStringLiteral(" volte"));
    }
    editor.host().SetMousePointer(MousePointer::Default);
    editor.HideProgress();
}

// The search boxes into find.searchText and find.replaceText.
void takeBoxes(EditorView &editor)
{
    editor.state().find.searchText = editor.FindPanel().BoxText(Box::Search);
    editor.state().find.replaceText = editor.FindPanel().BoxText(Box::Replace);
}

} // namespace

void FindCommand(EditorView &editor, FindItem item)
{
    // Each menu item maps to one handler; ReplaceNext shares findNext with FindNext and only
    // raises the panel after a hit.
    switch (item) {
    case FindItem::OpenPanel:
        return openPanel(editor);
    case FindItem::FindNext:
    case FindItem::ReplaceNext:
        return findNext(editor, item);
    case FindItem::Highlight:
        return highlight(editor);
    }
}

void FindPanelClick(EditorView &editor, FindButton button)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    FindPanelView &panel = editor.FindPanel();
    editor.host().SetMousePointer(MousePointer::Default);
    switch (button) {
    case FindButton::Find:
        state.find.replaceArmed = false;
        takeBoxes(editor);
        findNext(editor, FindItem::FindNext);
        break;
    case FindButton::Replace: {
        // A search text that starts with a control character, or the selection being the text
        // looked for, means the hit is there to be replaced.
        const QString before = state.find.searchText;
        // Upper-casing both sides makes the comparison of the previous search text with the
        // selection ignore case.
        const bool selectedIsHit = before.toUpper() == rtb.SelText().toUpper();
        // Replacement is armed when the previous search text begins with a code below 32, such as
        // a line end added by ControlCharacterClick, or when it equals the selection.
        state.find.replaceArmed = (!before.isEmpty() && before[0].unicode() < 32) || selectedIsHit;
        // The search that follows starts at the selection, so a selected hit is found again,
        // also at the very first character.
        const int32_t selected = rtb.SelStart();
        int32_t before1 = selected - 1;
        // findNext normally starts at SelStart + 1, so putting the caret at selected - 1 makes the
        // search begin at selected.
        ShowCaretAt(rtb, before1);
        takeBoxes(editor);
        findNext(editor, FindItem::FindNext,
                 selectedIsHit && !before.isEmpty() ? std::optional(selected) : std::nullopt);
        break;
    }
    case FindButton::Next:
        takeBoxes(editor);
        // Unlike Find, Next leaves replaceArmed as it was.
        findNext(editor, FindItem::FindNext);
        if (panel.IsShown())
            panel.FocusSearchBox();
        break;
    case FindButton::Close:
        panel.Hide();
        // Closing drops the selection and disarms replacement.
        rtb.SetSelLength(0);
        state.find.replaceArmed = false;
        break;
    }
}

QString controlCharacters(int index)
{
    // Indexes 0, 1 and 2 give CR LF, LF and CR; every other index gives the form feed, code 12.
    switch (index) {
    case 0:
        return QStringLiteral("\r\n");
    case 1:
        return QStringLiteral("\n");
    case 2:
        return QStringLiteral("\r");
    default:
        return QString(QChar(12));
    }
}

void ControlCharacterClick(EditorView &editor, int index)
{
    FindPanelView &panel = editor.FindPanel();
    // focusBox 1 picks the search box and any other value the replace box. The characters are
    // appended to the box's current text.
    const Box box = editor.state().find.focusBox == 1 ? Box::Search : Box::Replace;
    panel.SetBoxText(box, panel.BoxText(box) + controlCharacters(index));
}

namespace {

// Calls hit(start, end) for every range replaceAllRanges gives.
template <typename Hit>
void forEachReplacement(QStringView text, QStringView what, bool matchCase, Hit hit)
{
    // An empty search text gives no hits, and so no calls.
    if (what.isEmpty())
        return;
    const qsizetype n = text.size();
    // True when p falls between CR and LF or between the halves of a surrogate pair, never at 0 or
    // at n.
    const auto splitsPair = [text, n](qsizetype p) {
        return p > 0 && p < n &&
               ((text[p] == u'\n' && text[p - 1] == u'\r') ||
                (text[p].isLowSurrogate() && text[p - 1].isHighSurrogate()));
    };
    const auto cs = caseOf(matchCase);
    for (qsizetype h = text.indexOf(what, 0, cs); h >= 0;) {
        qsizetype start = h;
        qsizetype end = h + what.size();
        // The editor holds a line end as one character and never cuts a surrogate pair.
        if (splitsPair(start))
            start += text[start] == u'\n' ? -1 : 1;
        if (splitsPair(end))
            end += text[end] == u'\n' ? -1 : 1;
        // max keeps the range from having a negative length when start has moved forward past end.
        hit(start, std::max(start, end));
        // The next search starts after the whole hit as found, not after the widened range, so
        // hits never overlap.
        h = text.indexOf(what, h + what.size(), cs);
    }
}

} // namespace

std::vector<TextRange> replaceAllRanges(QStringView text, QStringView what, bool matchCase)
{
    std::vector<TextRange> ranges;
    forEachReplacement(text, what, matchCase, [&ranges](qsizetype start, qsizetype end) {
        // Each range is a start and a length, in text order.
        ranges.push_back({static_cast<int32_t>(start), static_cast<int32_t>(end - start)});
    });
    return ranges;
}

QString replaceAllInText(QString text, QStringView what, const QString &with, bool matchCase,
                         qsizetype &count)
{
    // with is first converted by RichTextBox::AssignedText, and that converted form is what gets
    // inserted. count stays 0 when nothing matches.
    const QString assigned = RichTextBox::AssignedText(with);
    count = 0;
    if (what.isEmpty())
        return text;
    // A search text that cannot start or end inside a line end or a surrogate pair gives ranges
    // that are its hits exactly: the text is rewritten in one pass, with no copy of it when the
    // replacement is not longer.
    const auto edge = [](QChar c) { return c == u'\r' || c == u'\n' || c.isSurrogate(); };
    // When neither end of what is a CR, an LF or a surrogate, no hit can split a pair, so no range
    // needs widening.
    const bool plainHits = !edge(what.front()) && !edge(what.back());
    const auto cs = caseOf(matchCase);
    const qsizetype n = text.size();
    const qsizetype m = what.size();
    const qsizetype k = assigned.size();
    // When the replacement is no longer than the search text, the write index w never passes the
    // read index done, so copying forward inside the buffer never overwrites unread text. Example:
    // "abcab" with "ab" replaced by "x" writes x at 0, moves "c" to 1 and writes x at 2, then
    // truncates to 3, giving "xcx".
    if (plainHits && k <= m) {
        QChar *d = text.data();
        qsizetype w = 0;
        qsizetype done = 0;
        for (qsizetype h = QStringView(text).indexOf(what, 0, cs); h >= 0;
             h = QStringView(text).indexOf(what, h + m, cs)) {
            if (w != done)
                std::copy(d + done, d + h, d + w);
            w += h - done;
            std::copy(assigned.cbegin(), assigned.cend(), d + w);
            w += k;
            done = h + m;
            ++count;
        }
        if (w != done)
            std::copy(d + done, d + n, d + w);
        text.truncate(w + (n - done));
        return text;
    }
    // For a longer replacement, a first pass counts the hits so the output is sized exactly as n +
    // count * (k - m); a second pass fills it. Two 1-character hits replaced by 3 characters in a
    // 10-character text give 14.
    if (plainHits) {
        for (qsizetype h = text.indexOf(what, 0, cs); h >= 0; h = text.indexOf(what, h + m, cs))
            ++count;
        if (count == 0)
            return text;
        QString out(n + count * (k - m), Qt::Uninitialized);
        QChar *o = out.data();
        const QChar *d = text.constData();
        qsizetype done = 0;
        for (qsizetype h = text.indexOf(what, 0, cs); h >= 0; h = text.indexOf(what, h + m, cs)) {
            o = std::copy(d + done, d + h, o);
            o = std::copy(assigned.cbegin(), assigned.cend(), o);
            done = h + m;
        }
        std::copy(d + done, d + n, o);
        return out;
    }
    // Otherwise the hits go through forEachReplacement, widened like the ranges of
    // replaceAllRanges. With no hit, the text handed in is returned as it was.
    QString out;
    qsizetype done = 0; // text before done is written
    forEachReplacement(text, what, matchCase, [&](qsizetype start, qsizetype end) {
        out += QStringView(text).mid(done, start - done);
        out += assigned;
        done = end;
        ++count;
    });
    if (count == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

QString replacedMessage(const QString &what, const QString &with, qsizetype count)
{
    return QStringLiteral("Cambiato ") + what + QStringLiteral(" con ") + with +
           QStringLiteral("  ") + QString::number(count) + QStringLiteral(" volte");
}

std::vector<TextRange> highlightRanges(QStringView text, QStringView what)
{
    std::vector<TextRange> ranges;
    if (what.isEmpty())
        return ranges;
    const auto length = static_cast<int32_t>(what.size());
    // Case is ignored and each search restarts one character after the last hit, so hits may
    // overlap: "aa" in "aaa" gives ranges at 0 and 1. Line ends and surrogate pairs are not
    // widened here.
    for (qsizetype h = text.indexOf(what, 0, Qt::CaseInsensitive); h >= 0;
         h = text.indexOf(what, h + 1, Qt::CaseInsensitive))
        ranges.push_back({static_cast<int32_t>(h), length});
    return ranges;
}

bool askSearchFromStart(HostServices &host, const AppState &state)
{
    // True only for a Yes answer.
    return host.MsgBox(state.find.searchText + kCrLf +
                           QStringLiteral("Fino alla fine non si trova") + kCrLf +
                           QStringLiteral("Vuoi cercare da capo?"),
                       MsgButtons::YesNo, QStringLiteral("Ricerca terminata")) == MsgAnswer::Yes;
}
