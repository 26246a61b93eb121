/*
 * Implements the editor's book menu commands: opening the book window in a paging mode, choosing
 * the book font and asking for the lines per page. They change AppState through the EditorView and
 * the book window through its BookView. BookCommand only prepares and shows the window.
 */
#include "book/bookcommands.h"

#include "book/pagetext.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "state/numbertext.h"
#include "views/bookview.h"
#include "views/editorview.h"

namespace {

const QString kLinesPrompt = QStringLiteral("Indica il n di righe ");
const QString kLinesTitle = QStringLiteral("Righe per pagina Libro");

} // namespace

// The mode is reset to Automatic and then changed for ManualPaging or Sample. Every item other
// than Open clears the page-end table, so only Open keeps an existing layout.
void BookCommand(EditorView &editor, BookItem item)
{
    AppState &s = editor.state();
    s.book.pagingMode = PagingMode::Automatic;
    if (item != BookItem::Open)
        clearPageEnd(s);
    if (item == BookItem::ManualPaging)
        s.book.pagingMode = PagingMode::Manual;
    else if (item == BookItem::Sample)
        s.book.pagingMode = PagingMode::Sample;
    // With no first page end there is no layout, so the page count and the current page go to 0.
    if (s.book.pageEnd[1] == 0) {
        s.book.pageCount = 0;
        s.book.curPage = 0;
    }
    BookView &book = editor.Book();
    QStringList entries;
    // The index is read from slot 1 up to the first empty slot.
    for (int i = 1; i < static_cast<int>(s.book.indexItem.size()) && !s.book.indexItem[i].isEmpty();
         ++i)
        entries << s.book.indexItem[i];
    book.SetIndexEntries(entries);
    for (int side : {0, 1})
        book.Page(side).SetText(QString());
    // The book works on the editor's text as it stands when the command runs.
    s.editor.workText = editor.Editor().Text();
    // The page boxes are made ready before the window is shown. (Minimizing the window first, as
    // a way to prepare it unseen, leaves it minimized under some window managers.)
    for (int side : {0, 1}) {
        RichTextBox &box = book.Page(side);
        box.show();
        box.raise();
        box.SetText(QString());
        giveBookFont(box, s);
    }
    book.SetCaption(QStringLiteral("Lettura di: ") + s.document.path);
    book.ShowMaximizedAndActivate();
}

void ChooseBookFont(EditorView &editor)
{
    AppState &s = editor.state();
    HostServices &host = editor.host();
    // An RTF document carries its own fonts, so the command stops after the message.
    if (s.document.isRtf) {
        host.MsgBox(QStringLiteral("Il caratteri del file RTF vanno modificati sul testo"));
        return;
    }
    HostServices::FontChoice choice;
    choice.name = s.settings.bookFontName;
    choice.bold = s.settings.bookFontBold;
    choice.size = s.settings.bookFontSize;
    // The choice is copied back whatever ShowFont returns.
    host.ShowFont(choice);
    s.settings.bookFontName = choice.name;
    s.settings.bookFontBold = choice.bold;
    // Half-even rounding: 10.5 gives 10 and 11.5 gives 12.
    s.settings.bookFontSize = static_cast<int16_t>(roundHalfEven(choice.size));
    BookView &book = editor.Book();
    for (int side : {0, 1}) {
        RichTextBox &box = book.Page(side);
        box.SetText(QString());
        giveBookFont(box, s);
    }
    host.MsgBox(QStringLiteral("Attenzione cambiando carattere vanno riviste le righe per pagina"));
}

double askLinesPerPage(HostServices &host, const AppState &state)
{
    // The current setting is offered as the default, and the answer's leading number is returned.
    return leadingNumber(
        host.InputBox(kLinesPrompt, kLinesTitle, QString::number(state.settings.linesPerPage)));
}

void takeLinesPerPage(AppState &state, double answer)
{
    // For example, an answer of 20.5 rounds to 20 and is kept if kLinesPerPageRange holds it; any
    // answer outside the range leaves the setting unchanged.
    const int64_t lines = roundHalfEven(answer);
    if (StoredSettings::kLinesPerPageRange.holds(lines))
        state.settings.linesPerPage = static_cast<int16_t>(lines);
}

void AskBookLinesPerPage(EditorView &editor)
{
    AppState &s = editor.state();
    takeLinesPerPage(s, askLinesPerPage(editor.host(), s));
    // With the page count at 0, the book is laid out afresh the next time it opens.
    s.book.pageCount = 0;
}
