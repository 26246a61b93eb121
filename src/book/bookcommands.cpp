#include "book/bookcommands.h"

#include "book/form2.h"
#include "core/form1.h"
#include "core/vbnumber.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"

#include <QListWidget>
#include <QMenu>

namespace {

constexpr int kMaxLinesPerPage = 500;

void giveBookFont(RichTextBox &box, const AppState &s)
{
    box.SetSelFontName(s.BookFontName);
    box.SetSelFontSize(s.BookFontSize);
    box.SetSelBold(s.BookFontBold != 0);
}

} // namespace

Form2 &bookWindow(Form1 &form)
{
    if (!form.BookWindow) {
        auto *book = new Form2(form);
        book->setGeometry(form.geometry());
        form.BookWindow = book;
        // A window of its own (the editor can come in front of it), but it goes with the editor.
        QObject::connect(&form, &QObject::destroyed, book, [book] { delete book; });
        book->Load();
    }
    return *form.BookWindow;
}

void closeBookWindow(Form1 &form)
{
    if (form.BookWindow)
        form.BookWindow->close();
}

void buildBookMenus(Form1 &form)
{
    const char *bookItems[4] = {"Apri", "Refresh", "Impaginazione manuale", "Campione"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = form.NNlibr->addAction(QString::fromUtf8(bookItems[i]));
        a->setObjectName(QStringLiteral("Mnuoplib%1").arg(i));
        QObject::connect(a, &QAction::triggered, &form, [&form, i] { BookCommand(form, i); });
    }
    QAction *font = form.NNlib->addAction(QStringLiteral("Carattere"));
    font->setObjectName(QStringLiteral("Mnuoplb0"));
    QObject::connect(font, &QAction::triggered, &form, [&form] { ChooseBookFont(form); });
    QAction *lines = form.NNlib->addAction(QStringLiteral("Righe per pagina"));
    lines->setObjectName(QStringLiteral("Mnuoplb1"));
    QObject::connect(lines, &QAction::triggered, &form, [&form] { AskBookLinesPerPage(form); });
    QAction *preview = form.NNlib->addAction(QStringLiteral("Anteprima"));
    preview->setObjectName(QStringLiteral("Mnuoplb2"));
    QObject::connect(preview, &QAction::triggered, &form, [&form] {
        form.state().PagingMode = -2;
        BookCommand(form, 3);
    });
    form.NNlib->menuAction()->setVisible(true);
}

void BookCommand(Form1 &form, int index)
{
    AppState &s = form.state();
    s.PagingMode = 0;
    if (index >= 1)
        clearPageEnd(s);
    if (index == 2)
        s.PagingMode = -1;
    else if (index == 3)
        s.PagingMode = -2;
    if (s.PageEnd[1] == 0) {
        s.PageCount = 0;
        s.CurPage = 0;
    }
    Form2 &book = bookWindow(form);
    book.List1->clear();
    for (int i = 1; i < static_cast<int>(s.IndexItem.size()) && !s.IndexItem[i].isEmpty(); ++i)
        book.List1->addItem(s.IndexItem[i]);
    for (RichTextBox *box : book.RTBQ)
        box->SetText(QString());
    s.WorkText = form.RTB->Text();
    // The page boxes are made ready before the window is shown. (Minimizing the window first, as
    // a way to prepare it unseen, leaves it minimized under some window managers.)
    for (RichTextBox *box : book.RTBQ) {
        box->show();
        box->raise();
        box->SetText(QString());
        giveBookFont(*box, s);
    }
    book.SetCaption(QStringLiteral("Lettura di: ") + s.DocPath);
    book.ShowMaximizedAndActivate();
}

void OpenBook(Form1 &form)
{
    BookCommand(form, 0);
}

void ChooseBookFont(Form1 &form)
{
    AppState &s = form.state();
    HostServices &host = form.host();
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
    Form2 &book = bookWindow(form);
    for (RichTextBox *box : book.RTBQ) {
        box->SetText(QString());
        giveBookFont(*box, s);
    }
    host.MsgBox(QStringLiteral("Attenzione cambiando carattere vanno riviste le righe per pagina"));
}

void AskBookLinesPerPage(Form1 &form)
{
    AppState &s = form.state();
    const QString answer = form.host().InputBox(QStringLiteral("Indica il n di righe "),
                                                QStringLiteral("Righe per pagina Libro"),
                                                QString::number(s.LinesPerPage));
    const int64_t lines = roundHalfEven(leadingNumber(answer));
    if (lines >= 1 && lines <= kMaxLinesPerPage)
        s.LinesPerPage = static_cast<int16_t>(lines);
    s.PageCount = 0;
}
