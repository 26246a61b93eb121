/*
 * Carries out the editor's quick menu: copying or cutting the selection through the clipboard,
 * pasting, deleting, and searching for the selection or the last search text. Copy and Cut put the
 * selection on the clipboard as RTF source in a rich document and as plain text otherwise, then
 * read it back into the find panel's copy box. Search stores a non-empty selection as the shared
 * search text in AppState, so later searches and the menu caption use it, and it asks before going
 * back to the start.
 */
#include "editing/quickmenu.h"

#include "editing/findreplace.h"
#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/editorview.h"

namespace {

// The selection on the clipboard, read back into the find panel's copy box: RTF source in a
// rich document, so the box shows it formatted.
void copySelection(EditorView &editor)
{
    HostServices &host = editor.host();
    RichTextBox &rtb = editor.Editor();
    host.ClipboardClear();
    if (editor.state().document.isRtf) {
        host.ClipboardSetText(rtb.SelRTF());
        editor.ClipboardBox().SetTextRTF(host.ClipboardGetText());
    } else {
        host.ClipboardSetText(rtb.SelText());
        editor.ClipboardBox().SetText(host.ClipboardGetText());
    }
}

void search(EditorView &editor)
{
    AppState &state = editor.state();
    RichTextBox &rtb = editor.Editor();
    const int32_t p0 = rtb.SelStart();
    if (rtb.SelLength() != 0)
        state.find.searchText = rtb.Text().mid(p0, rtb.SelLength());
    if (state.find.searchText.isEmpty())
        return;
    // Starting two characters past the selection start steps over the hit that is selected now, so
    // a repeated Search moves on to the next one.
    int32_t h = rtb.Find(state.find.searchText, p0 + 2, 0);
    // Each search from the start that finds nothing asks again; only a No ends the loop.
    while (h == -1) {
        if (!askSearchFromStart(editor.host(), state))
            return;
        h = rtb.Find(state.find.searchText, 0, 0);
    }
    ShowCaretAt(rtb, h);
    rtb.SetSelLength(200); // brings the text after the hit into view
    rtb.SetSelLength(static_cast<int32_t>(state.find.searchText.size()));
}

} // namespace

QString quickMenuCaption(QuickItem item)
{
    switch (item) {
    case QuickItem::Copy:
        return QStringLiteral("Copia in appunti     ");
    case QuickItem::Cut:
        return QStringLiteral("Elimina e copia        ");
    case QuickItem::Paste:
        return QStringLiteral("Importa da appunti");
    case QuickItem::Delete:
        return QStringLiteral("Elimina                        ");
    case QuickItem::Search:
        break;
    }
    return QStringLiteral("Cerca                       ");
}

QString quickSearchCaption(const QString &text)
{
    const QString caption = QStringLiteral("Cerca ") + text;
    // Captions over 25 characters are cut to 22 plus two dots: "Cerca " and a 30-character text
    // make 36, shown as 24.
    return caption.size() > 25 ? caption.left(22) + QStringLiteral("..") : caption;
}

QString quickSearchText(EditorView &editor)
{
    RichTextBox &rtb = editor.Editor();
    return rtb.SelLength() != 0 ? rtb.SelText() : editor.state().find.searchText;
}

void QuickMenuAction(EditorView &editor, QuickItem item)
{
    RichTextBox &rtb = editor.Editor();
    const bool rich = editor.state().document.isRtf;
    switch (item) {
    case QuickItem::Copy:
    case QuickItem::Cut:
        copySelection(editor);
        if (item == QuickItem::Cut)
            rtb.SetSelText(QString());
        // Copy and Cut both end with nothing selected.
        rtb.SetSelLength(0);
        break;
    case QuickItem::Paste: {
        const QString text = editor.host().ClipboardGetText();
        if (text.isEmpty())
            break; // an empty clipboard pastes nothing, and takes no selection away
        // In a rich document the clipboard text is taken as RTF source, the form Copy puts there.
        if (rich)
            rtb.SetSelRTF(text);
        else
            rtb.SetSelText(text);
        break;
    }
    case QuickItem::Delete:
        rtb.SetSelText(QString());
        break;
    case QuickItem::Search:
        search(editor);
        break;
    }
}
