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

void BookCommand(EditorView &editor, BookItem item)
{
    AppState &s = editor.state();
    s.PagingMode = 0;
    if (item != BookItem::Open)
        clearPageEnd(s);
    if (item == BookItem::ManualPaging)
        s.PagingMode = -1;
    else if (item == BookItem::Sample)
        s.PagingMode = -2;
    if (s.PageEnd[1] == 0) {
        s.PageCount = 0;
        s.CurPage = 0;
    }
    BookView &book = editor.Book();
    QStringList entries;
    for (int i = 1; i < static_cast<int>(s.IndexItem.size()) && !s.IndexItem[i].isEmpty(); ++i)
        entries << s.IndexItem[i];
    book.SetIndexEntries(entries);
    for (int side : {0, 1})
        book.Page(side).SetText(QString());
    s.WorkText = editor.Editor().Text();
    // The page boxes are made ready before the window is shown. (Minimizing the window first, as
    // a way to prepare it unseen, leaves it minimized under some window managers.)
    for (int side : {0, 1}) {
        RichTextBox &box = book.Page(side);
        box.show();
        box.raise();
        box.SetText(QString());
        giveBookFont(box, s);
    }
    book.SetCaption(QStringLiteral("Lettura di: ") + s.DocPath);
    book.ShowMaximizedAndActivate();
}

void ChooseBookFont(EditorView &editor)
{
    AppState &s = editor.state();
    HostServices &host = editor.host();
    if (s.IsRtf != 0) {
        host.MsgBox(QStringLiteral("Il caratteri del file RTF vanno modificati sul testo"));
        return;
    }
    HostServices::FontChoice choice;
    choice.name = s.BookFontName;
    choice.bold = s.BookFontBold != 0;
    choice.size = s.BookFontSize;
    host.ShowFont(choice);
    s.BookFontName = choice.name;
    s.BookFontBold = flag(choice.bold);
    s.BookFontSize = static_cast<int16_t>(roundHalfEven(choice.size));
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
    return leadingNumber(
        host.InputBox(kLinesPrompt, kLinesTitle, QString::number(state.LinesPerPage)));
}

void takeLinesPerPage(AppState &state, double answer)
{
    const int64_t lines = roundHalfEven(answer);
    if (kLinesPerPageRange.holds(lines))
        state.LinesPerPage = static_cast<int16_t>(lines);
}

void AskBookLinesPerPage(EditorView &editor)
{
    AppState &s = editor.state();
    takeLinesPerPage(s, askLinesPerPage(editor.host(), s));
    s.PageCount = 0;
}
