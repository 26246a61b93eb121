#include "book/showpages.h"

#include "book/form2.h"
#include "book/pagetext.h"
#include "core/form1.h"
#include "editing/showcaret.h"
#include "host/richtextbox.h"

#include <QListWidget>

namespace {

bool isRichTextPath(const QString &path)
{
    return path.contains(QLatin1String(".RTF"), Qt::CaseInsensitive);
}

// Removes the first hit of what in the box when it lies beyond position 0 (or exactly at 1 for
// the line feed of a page that begins with a line end); true when it did.
bool removeFirst(RichTextBox &box, QChar what, bool onlyAtOne)
{
    const int32_t at = static_cast<int32_t>(box.Text().indexOf(what));
    if (onlyAtOne ? at != 1 : at <= 0)
        return false;
    box.SetLocked(false);
    box.SetSelStart(at);
    box.SetSelLength(1);
    box.SetSelText(QString());
    box.SetLocked(true);
    return true;
}

void fillRich(Form2 &book, int i, const PageRange &range)
{
    AppState &s = book.state();
    RichTextBox &rtb = *book.editor().RTB;
    int32_t at = range.start;
    ShowCaretAt(rtb, at);
    // The clamp of ShowCaretAt is meant for the caret, not for the page: the range starts where
    // the table says.
    rtb.SetSelStart(range.start);
    rtb.SetSelLength(range.last - range.start + 1);
    RichTextBox &box = *book.RTBQ[i];
    box.SetTextRTF(rtb.SelRTF());
    rtb.SetSelLength(0);
    if (i == 0)
        s.StepDelta = 0;
    if (removeFirst(box, QChar(u'\f'), false) && i == 0)
        ++s.StepDelta;
    if (removeFirst(box, QChar(u'\n'), true) && i == 0)
        ++s.StepDelta;
}

void fillPlain(Form2 &book, int i, const PageRange &range)
{
    AppState &s = book.state();
    const PlainPage page = plainPageText(book.editor().RTB->Text(), range.start, range.last);
    book.RTBQ[i]->SetText(page.text);
    if (i == 0)
        s.StepDelta = page.trimmedAtStart;
}

} // namespace

void ShowPages(Form2 &book, int mode)
{
    AppState &s = book.state();
    book.List1->hide();
    book.List2->hide();
    book.RTBQ[0]->show();

    switch (mode) {
    case kPreviousPair:
        if (s.CurPage < 2)
            return;
        s.CurPage = static_cast<int16_t>(s.CurPage - 3);
        if (s.CurPage == 0)
            s.CurPage = 1;
        break;
    case kNextPair:
        if (s.CurPage >= s.PageCount)
            return;
        ++s.CurPage;
        break;
    default:
        break;
    }

    for (int i = mode == kRightPageOnly ? 1 : 0; i <= 1; ++i) {
        s.CurPage = static_cast<int16_t>(s.CurPage + i);
        RichTextBox &box = *book.RTBQ[i];
        box.SetText(QString());
        book.Label2[i]->clear();
        box.SetSelFontSize(s.BookFontSize);
        box.SetSelFontName(s.BookFontName);
        box.SetSelBold(s.BookFontBold != 0);
        if (s.CurPage < 1)
            s.CurPage = 1;
        const auto range = pageRange(s, s.CurPage);
        if (!range) {
            if (i == 0) {
                book.RTBQ[1]->SetText(QString());
                book.Label2[1]->clear();
                ++s.CurPage;
            }
            book.Slider1->setValue(s.PageCount);
            return;
        }
        if (isRichTextPath(s.DocPath))
            fillRich(book, i, *range);
        else
            fillPlain(book, i, *range);
        book.Label2[i]->setText(QStringLiteral("pag. ") + QString::number(s.CurPage));
        book.Label2[i]->adjustSize();
        box.SetSelStart(0);
    }
    book.Slider1->setValue(s.CurPage - 1);
    book.RTBQ[0]->setFocus();
    book.RTBQ[0]->repaint();
    if (mode != kPairFromCurPage)
        s.BookFindPos = 0;
}
