// The reader's tools of the book window: turning pages over the picture, the slider, the
// bookmark, the line marker and the tips; the menu bar and the book parameters.
#include "windows/bookwindow.h"

#include "book/bookcommands.h"
#include "book/bookindex.h"
#include "book/pagetext.h"
#include "book/paginatebook.h"
#include "book/showpages.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "state/numbertext.h"
#include "state/sessionstate.h"

#include <QCursor>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>

namespace {

// The page a point of the slider stands for: halves to the even page.
int sliderPage(double x, double sliderWidth, int pageCount)
{
    if (sliderWidth <= 0)
        return 0;
    return static_cast<int>(roundHalfEven(x / sliderWidth * (pageCount + 0.5)));
}

QString sampleText()
{
    QString text;
    for (int n = 1; n <= 50; ++n)
        text += QStringLiteral("Riga # ") + QString::number(n) + QStringLiteral("\r\n");
    return text;
}

} // namespace

void BookWindow::PictureMouseMove(double x, double y)
{
    AppState &s = state();
    s.editor.dragX = static_cast<float>(x);
    s.editor.dragY = static_cast<float>(y);
    m_pageTip->clear();
    m_pageTip->hide();
    if (y > m_pageBoxes[0]->Top() + 0.1 * m_pageBoxes[0]->Height()) {
        const bool right = x > 0.5 * host::geometryTwips(m_bookPicture).width;
        m_bookPicture->setCursor(right ? m_forwardHandCursor : m_backHandCursor);
        m_pictureHand = right ? Side::Forward : Side::Back;
        const int side = right ? 1 : 0;
        const auto shape = host::geometryTwips(m_turnMarker);
        host::setLeftTwips(m_turnMarker, m_pageBoxes[side]->Left() - shape.width);
        host::setTopTwips(m_turnMarker,
                          y + host::geometryTwips(m_pageSlider).height - shape.height);
        m_turnMarker->raise();
    } else {
        m_bookPicture->unsetCursor();
        m_pictureHand = Side::None;
    }
}

void BookWindow::PictureClick()
{
    AppState &s = state();
    if (m_pictureHand == Side::Forward) {
        ShowPages(*this, PageTurn::NextPair);
        return;
    }
    if (m_pictureHand == Side::Back) {
        ShowPages(*this, PageTurn::PreviousPair);
        return;
    }
    const double width = host::geometryTwips(m_bookPicture).width;
    if (width <= 0)
        return;
    const double r = s.editor.dragX / width;
    if (std::abs(r - 0.5) < 0.01) {
        SetMenuBarShown(!MenuBarShown());
        return;
    }
    if (s.editor.dragY >= BookPicture::kTopBand)
        return;
    if (std::abs(r - BookPicture::kLeftSpot) < 0.01)
        s.book.bookmarkPage = s.book.curPage;
    else if (std::abs(r - BookPicture::kRightSpot) < 0.01)
        s.book.bookmarkPage = s.book.curPage + 1;
    else
        return;
    PlaceBookmarkIcon();
    m_bookmarkIcon->raise();
}

void BookWindow::PageMouseMove(int index, double x, double y)
{
    AppState &s = state();
    m_pageTip->clear();
    m_pageTip->hide();
    s.editor.dragX = static_cast<float>(x);
    s.editor.dragY = static_cast<float>(y);
    const int k = index != 0 ? 1 : 0;
    const auto shape = host::geometryTwips(m_turnMarker);
    host::setLeftTwips(m_turnMarker, m_pageBoxes[k]->Left() - shape.width);
    host::setTopTwips(m_turnMarker, y + m_pageBoxes[0]->Top() - shape.height);
    m_turnMarker->raise();
}

void BookWindow::SliderMouseDown(double x)
{
    AppState &s = state();
    s.book.curPage = static_cast<int16_t>(
        sliderPage(x, host::geometryTwips(m_pageSlider).width, s.book.pageCount));
    m_pageSlider->setValue(s.book.curPage);
    m_pageSlider->update();
    ShowPages(*this, PageTurn::PairFromCurPage);
}

void BookWindow::SliderMouseMove(double x)
{
    const AppState &s = state();
    if (s.book.curPage != m_pageSlider->value() + 1)
        m_pageSlider->setValue(s.book.curPage - 1);
    int p = sliderPage(x, host::geometryTwips(m_pageSlider).width, s.book.pageCount);
    if (p <= 0)
        p = 1;
    const QString caption = QStringLiteral("Pagina: ") + QString::number(p);
    if (m_pageTip->text() == caption)
        return;
    // The tip is measured with its new caption before it is placed, so that a longer caption
    // near the right edge still stops 50 twips inside the picture.
    m_pageTip->setText(caption);
    m_pageTip->adjustSize();
    const double imageWidth = host::geometryTwips(m_bookPicture).width;
    const double labelWidth = host::geometryTwips(m_pageTip).width;
    host::setLeftTwips(m_pageTip,
                       imageWidth - 50 > x + labelWidth ? x : imageWidth - labelWidth - 50);
    m_pageTip->show();
    m_pageTip->raise();
}

void BookWindow::BookmarkIconClick()
{
    AppState &s = state();
    s.book.curPage = static_cast<int16_t>(s.book.bookmarkPage - 1);
    ShowPages(*this, PageTurn::PairFromCurPage);
}

void BookWindow::BookmarkIconMouseMove()
{
    const auto icon = host::geometryTwips(m_bookmarkIcon);
    host::setLeftTwips(m_pageTip, icon.left + icon.width);
    m_pageTip->show();
    m_pageTip->setText(QStringLiteral("Segnalibro a: ") +
                       QString::number(state().book.bookmarkPage - 1));
    m_pageTip->adjustSize();
}

bool BookWindow::MenuBarShown() const
{
    return action(BookBarItem::Return)->isVisible();
}

void BookWindow::SetMenuBarShown(bool shown)
{
    for (QAction *a : {action(BookBarItem::Return), menu(BookMenu::Search)->menuAction(),
                       menu(BookMenu::Settings)->menuAction(), menu(BookMenu::Index)->menuAction(),
                       menu(BookMenu::RightButton)->menuAction(), action(BookBarItem::HideMenus),
                       action(BookBarItem::Refresh), action(BookBarItem::Help),
                       menu(BookMenu::GoTo)->menuAction()})
        a->setVisible(shown);
    // An empty bar would still take its strip of the window.
    menuBar()->setVisible(shown);
    m_menuButton->setVisible(!shown);
    if (!shown)
        m_menuButton->raise();
    LayoutBook();
}

// --- Parametri ------------------------------------------------------------------------------

namespace {

// The book font given to both pages, their text kept (the sample in the left one, if asked).
void reapplyBookFont(BookWindow &book, bool sample)
{
    const AppState &s = book.state();
    for (int i = 0; i < 2; ++i) {
        RichTextBox &box = book.Page(i);
        const QString text = sample && i == 0 ? sampleText() : box.Text();
        box.SetText(QString());
        giveBookFont(box, s);
        box.SetText(text);
    }
}

} // namespace

void BookWindow::ToggleBold()
{
    AppState &s = state();
    s.settings.bookFontBold = !s.settings.bookFontBold;
    action(ParametersItem::Bold)->setChecked(s.settings.bookFontBold);
    reapplyBookFont(*this, false);
}

void BookWindow::ChangeFontSize(int step)
{
    AppState &s = state();
    s.editor.stepDelta = static_cast<int16_t>(step);
    const int size = s.settings.bookFontSize + step;
    if (!StoredSettings::kBookFontSizeRange.holds(size))
        return;
    s.settings.bookFontSize = static_cast<int16_t>(size);
    reapplyBookFont(*this, false);
}

void BookWindow::StepTypeSize(int step)
{
    // A rich-text document keeps its own fonts: its type has a scale of its own.
    if (state().document.isRtf) {
        ScaleBookType(step);
        return;
    }
    // The item decides. The pages keep their breaks, so the pair shown stays, its text now in
    // the new size.
    QAction *item = action(step > 0 ? ParametersItem::Larger : ParametersItem::Smaller);
    if (item->isEnabled())
        item->trigger();
}

void BookWindow::setTypeScaleOfBoxes(int percent)
{
    m_typeScale = std::clamp(percent, kTypeScaleMin, kTypeScaleMax);
    for (RichTextBox *box : {m_pageBoxes[0], m_pageBoxes[1], m_layoutBox})
        setTypeScale(*box, m_typeScale);
}

void BookWindow::ScaleBookType(int steps)
{
    AppState &s = state();
    const int percent =
        std::clamp(m_typeScale + steps * kTypeScaleStep, kTypeScaleMin, kTypeScaleMax);
    if (percent == m_typeScale)
        return;
    // Pages set by hand, or a sample, are no layout to make again.
    if (s.book.pagingMode != PagingMode::Automatic || m_layoutBox->isVisible())
        return;
    setTypeScaleOfBoxes(percent);
    // A scale not kept costs the reader nothing now: the book shows it all the same.
    writeBookTypeScale(sessionStateFolder(), percent);
    if (!s.document.isRtf || s.book.pageCount == 0)
        return;

    // The text to keep in sight: the left page's first character, or the text the last change
    // kept while its pair is still shown; and the bookmark's page's first character.
    const auto firstOf = [&s](int page) -> int32_t {
        const auto range = pageRange(s, page);
        return range ? range->start : -1;
    };
    int32_t at = -1;
    if (s.book.curPage >= 2) {
        at = m_scaleAnchor.curPage == s.book.curPage && m_scaleAnchor.pageCount == s.book.pageCount
                 ? m_scaleAnchor.at
                 : firstOf(s.book.curPage - 1);
    }
    // book.bookmarkPage is the bookmarked page + 1.
    const int32_t bookmarkAt = s.book.bookmarkPage > 1 ? firstOf(s.book.bookmarkPage - 1) : -1;

    s.book.pageCount = 0;
    PaginateBook(*this);
    refreshSliderTip();
    if (s.book.pageCount == 0)
        return;

    // The page whose range holds position at: the first whose last character is at or after it.
    const auto pageOf = [&s](int32_t pos) {
        int page = 1;
        while (page < s.book.pageCount && s.book.pageEnd[page] < pos)
            ++page;
        return page;
    };
    if (bookmarkAt >= 0)
        s.book.bookmarkPage = pageOf(bookmarkAt) + 1;
    PlaceBookmarkIcon();
    if (at >= 0) {
        s.book.curPage = static_cast<int16_t>(pageOf(at));
        ShowPages(*this, PageTurn::PairFromCurPage);
    }
    m_scaleAnchor = {at, s.book.curPage, s.book.pageCount};
}

void BookWindow::SetTheme(BookTheme theme)
{
    m_theme = theme;
    action(theme)->setChecked(true);
    const BookColours c = bookColours(theme);
    QWidget *client = centralWidget();
    QPalette ground = client->palette();
    ground.setColor(QPalette::Window, c.ground);
    ground.setColor(QPalette::WindowText, c.groundText);
    client->setPalette(ground);
    for (RichTextBox *box : {m_pageBoxes[0], m_pageBoxes[1], m_layoutBox}) {
        QPalette paper = box->palette();
        paper.setColor(QPalette::Base, c.page);
        paper.setColor(QPalette::Text, c.text);
        box->setPalette(paper);
    }
    for (QLabel *label : m_pageNumbers) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c.label);
        label->setPalette(p);
    }
    m_bookPicture->SetColours(c);
    // A rich-text page fits the document's colours to the page when it is shown: the pair is
    // shown again for the new page colour.
    AppState &s = state();
    if (s.document.isRtf && s.book.pageCount != 0 && s.book.curPage > 1 && isVisible() &&
        !m_layoutBox->isVisible()) {
        s.book.curPage = static_cast<int16_t>(s.book.curPage - 1);
        ShowPages(*this, PageTurn::PairFromCurPage);
    }
}

void BookWindow::AskLinesPerPage()
{
    AppState &s = state();
    if (host().MsgBox(QStringLiteral("ATTENZIONE con questa manovra") + kCrLf +
                          QStringLiteral("Le pagine vanno ricompilate - Eseguo?"),
                      MsgButtons::YesNo, QStringLiteral("Variazione righe")) != MsgAnswer::Yes)
        return;
    const double answer = askLinesPerPage(host(), s);
    if (answer == s.settings.linesPerPage)
        return;
    takeLinesPerPage(s, answer);
    showLinesPerPage();
    s.book.pageCount = 0;
    PaginateBook(*this);
    refreshSliderTip();
}

void BookWindow::ShowSample()
{
    // The sample is no page of the book: the left page's number goes.
    m_pageNumbers[0]->clear();
    reapplyBookFont(*this, true);
}

void BookWindow::Refresh()
{
    state().book.pageCount = 0;
    PaginateBook(*this);
    refreshSliderTip();
}

void BookWindow::ReturnToEditor()
{
    StoreIndex(*this);
    hide();
    QWidget *editor = m_editor.Editor().window();
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void BookWindow::refreshSliderTip()
{
    m_pageTip->clear();
    const QPoint pointer = m_pageSlider->mapFromGlobal(QCursor::pos());
    if (m_pageTip->isVisible() && m_pageSlider->rect().contains(pointer))
        SliderMouseMove(host::pixelsToTwips(pointer.x()));
    else
        m_pageTip->hide();
}
