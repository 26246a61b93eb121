#include "book/paginatebook.h"

#include "book/form2.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "core/form1.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace {

void showSlider(Form2 &book)
{
    const AppState &s = book.state();
    book.ProgressBar1->hide();
    book.Slider1->setMinimum(0);
    book.Slider1->setMaximum(s.PageCount);
    book.Slider1->show();
    book.Slider1->raise();
    book.SetCaption(pagesCaption(s.DocPath, s.PageCount));
}

// A layout shorter than the one before it must not leave that one's page ends above its own:
// the display and the saved page references take a cell that is not 0 for a page.
void clearCellsAfterLastPage(AppState &s)
{
    std::fill(s.PageEnd.begin() + std::min<int>(s.PageCount + 1, kMaxPages + 1), s.PageEnd.end(),
              0);
}

void setPagePointers(Form2 &book, int pointer)
{
    for (RichTextBox *box : book.RTBQ)
        box->SetMousePointer(pointer);
}

} // namespace

QString pagesCaption(const QString &docPath, int pageCount)
{
    const QString count =
        pageCount >= kMaxPages ? QStringLiteral("%1+").arg(kMaxPages) : QString::number(pageCount);
    return docPath + QStringLiteral(" (Pagine: ") + count + u')';
}

void PaginateBook(Form2 &book)
{
    AppState &s = book.state();
    HostServices &host = book.host();
    RichTextBox &left = *book.RTBQ[0];
    RichTextBox &layout = *book.RTBPROVV;

    host.SetMousePointer(RichTextBox::kPointerHourglass);
    layout.SetWidth(left.Width());
    layout.SetHeight(left.Height());
    layout.SetRightMargin(left.RightMargin());
    left.SetText(QStringLiteral("attendere"));
    left.repaint();
    if (s.WorkText.isEmpty()) {
        host.SetMousePointer(RichTextBox::kPointerDefault);
        return;
    }

    const QString editorRtf = s.IsRtf ? book.editor().RTB->TextRTF() : QString();

    QProgressBar &bar = *book.ProgressBar1;
    host::setWidthTwips(&bar, host::geometryTwips(book.Slider1).width);
    // The bar counts in characters; its Max lies 2 % beyond the text.
    const int max = static_cast<int>(1.02 * s.WorkText.size());
    bar.setRange(0, max);
    bar.setValue(0);
    bar.show();
    bar.raise();

    s.CurPage = 0;
    bool firstPairShown = false;
    PaginationObserver observer;
    observer.progress = [&bar, max](int32_t end) {
        bar.setValue(end < max ? static_cast<int>(end) : max);
    };
    observer.firstPairReady = [&] {
        s.CurPage = 0;
        ShowPages(book, kNextPair);
        firstPairShown = true;
        book.RTBQ[0]->setFocus();
        setPagePointers(book, RichTextBox::kPointerHourglass);
        for (RichTextBox *box : book.RTBQ)
            box->repaint();
        // A window just shown has not been painted yet: let it paint (and only paint) before
        // the rest of the layout runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    paginateInLayoutBox(s, layout, editorRtf, observer);
    clearCellsAfterLastPage(s);
    // The page ends are all the book needs of the layout box; its laid-out copy of the text
    // would double the memory of the book.
    layout.SetText(QString());

    showSlider(book);
    s.CurPage = 2;
    setPagePointers(book, RichTextBox::kPointerCustom);
    host.SetMousePointer(RichTextBox::kPointerDefault);
    if (!firstPairShown)
        ShowPages(book, kPreviousPair);
}

void StartManualPaging(Form2 &book)
{
    AppState &s = book.state();
    RichTextBox &left = *book.RTBQ[0];
    RichTextBox &layout = *book.RTBPROVV;
    layout.SetWidth(left.Width());
    layout.SetHeight(left.Height());
    layout.SetTop(left.Top());
    layout.SetLeft(left.Left());
    layout.SetRightMargin(left.RightMargin());
    if (s.WorkText.isEmpty())
        return;
    loadLayoutBox(layout, s, s.IsRtf ? book.editor().RTB->TextRTF() : QString());
    layout.show();
    layout.raise();
    book.Label2[0]->setText(QStringLiteral("Cliccare sul punto di termine pagina"));
    book.Label2[0]->adjustSize();
    left.SetSelFontName(s.BookFontName);
    left.SetSelFontSize(s.BookFontSize);
    left.SetSelBold(s.BookFontBold != 0);
    left.SetText(s.WorkText);
    s.CurPage = 0;
}

void ManualPageClick(Form2 &book)
{
    AppState &s = book.state();
    RichTextBox &layout = *book.RTBPROVV;
    if (layout.isHidden() || s.PageCount >= kMaxPages)
        return;
    const QString rest = layout.Text();
    int32_t a = layout.SelStart();
    while (a < rest.size() && (rest[a] == u'\r' || rest[a] == u'\n'))
        ++a;
    ++s.PageCount;
    s.PageEnd[s.PageCount] = s.PageEnd[s.PageCount - 1] + a;
    clearCellsAfterLastPage(s);
    s.CurPage = static_cast<int16_t>(s.PageCount - 1);
    ShowPages(book, kRightPageOnly);
    layout.SetLocked(false);
    layout.SetSelStart(0);
    layout.SetSelLength(a);
    layout.SetSelText(QString());
    layout.SetLocked(true);
    book.Label2[1]->setText(QStringLiteral("pag. ") + QString::number(s.PageCount));
    book.Label2[1]->adjustSize();
    // Line ends left over still wait for a click; only spaces do not.
    const QString left = layout.Text();
    if (std::any_of(left.begin(), left.end(), [](QChar c) { return c != u' '; }))
        return;
    layout.hide();
    showSlider(book);
    s.CurPage = 0;
    ShowPages(book, kNextPair);
    book.RTBQ[0]->setFocus();
    for (RichTextBox *box : book.RTBQ)
        box->repaint();
}
