#include "windows/bookwindow.h"

#include "book/bookindex.h"
#include "book/booksearch.h"
#include "book/indexmenu.h"
#include "book/paginatebook.h"
#include "book/pagination.h"
#include "book/printbook.h"
#include "book/showpages.h"
#include "documents/readerplace.h"
#include "editing/showcaret.h"
#include "host/qthostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "state/sessionstate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <QWindow>

namespace {

// Design geometry of the window's controls, twips.
constexpr double kPageTop = 504;
constexpr double kLabelTop = 324;
constexpr double kSliderLeft = 156;
constexpr double kBarLeft = 120;
constexpr double kSliderWidth = 8268;

int mouseButton(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

int shiftState(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

QFont labelFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(6.6);
    f.setBold(true);
    return f;
}

QCursor svgCursor(const QString &resource, int hotX, int hotY)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QSvgRenderer svg(resource);
    QPainter p(&pix);
    svg.render(&p);
    p.end();
    return QCursor(pix, hotX, hotY);
}

// A button narrower than its caption: the letters stand one under the other.
class StackedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        QStringList letters;
        for (QChar c : caption)
            letters << QString(c);
        p.drawText(rect(), Qt::AlignCenter, letters.join(u'\n'));
    }
};

// How long the activation waits for a window manager to give the window its maximized size.
constexpr int kSizeWaitMs = 1000;
// How often the size is looked at again while it is awaited: the frame a window manager draws can
// change without any event reaching the window.
constexpr int kSizeRecheckMs = 100;
// How long after the activation's layout a late maximized size still lays the pages out again:
// long enough for a window manager on a busy machine, short enough that a reader's own resizing
// later keeps the pages (and the place) as they are.
constexpr int kSettleMs = 15000;

} // namespace

// --- the picture, the slider and the labels -------------------------------------------------

PageSlider::PageSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setMouseTracking(true);
}

void PageSlider::mousePressEvent(QMouseEvent *event)
{
    emit MouseDown(mouseButton(event->button()), shiftState(event->modifiers()),
                   host::pixelsToTwips(event->position().x()),
                   host::pixelsToTwips(event->position().y()));
}

void PageSlider::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(mouseButton(event->buttons()), shiftState(event->modifiers()),
                   host::pixelsToTwips(event->position().x()),
                   host::pixelsToTwips(event->position().y()));
}

void PageSlider::mouseReleaseEvent(QMouseEvent *) {}

void BookLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    emit Click();
}

void BookLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    emit MouseMove();
}

// --- the window ---------------------------------------------------------------------------

BookWindow::BookWindow(EditorView &editor) : QMainWindow(nullptr), m_editor(editor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));
    m_backHandCursor = svgCursor(QStringLiteral(":/pictures/hand-back.svg"), 4, 16);
    m_forwardHandCursor = svgCursor(QStringLiteral(":/pictures/hand-forward.svg"), 28, 16);
    m_pagePointer = svgCursor(QStringLiteral(":/pictures/pagepointer.svg"), 4, 4);
    buildControls();
    buildMenus();
    host::setGeometryTwips(this, {0, 0, 5904, 3672});
    m_sizeWait = new QTimer(this);
    m_sizeWait->setSingleShot(true);
    m_sizeWait->setInterval(kSizeWaitMs);
    connect(m_sizeWait, &QTimer::timeout, this, &BookWindow::sizeWaitTimedOut);
    SetTheme(readBookTheme(sessionStateFolder()));
    setTypeScaleOfBoxes(readBookTypeScale(sessionStateFolder()));
    m_sizeRecheck = new QTimer(this);
    m_sizeRecheck->setSingleShot(true);
    m_sizeRecheck->setInterval(kSizeRecheckMs);
    connect(m_sizeRecheck, &QTimer::timeout, this, &BookWindow::sizeMayHaveCome);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &BookWindow::onFocusWindowChanged);
}

BookWindow::~BookWindow() = default;

AppState &BookWindow::state()
{
    return m_editor.state();
}
HostServices &BookWindow::host()
{
    return m_editor.host();
}

RichTextBox &BookWindow::EditorBox()
{
    return m_editor.Editor();
}

void BookWindow::ShowLayoutBox()
{
    m_layoutBox->show();
    m_layoutBox->raise();
}

void BookWindow::HideLayoutBox()
{
    m_layoutBox->hide();
}

void BookWindow::SetPageLabel(int side, const QString &text)
{
    if (text.isEmpty()) {
        m_pageNumbers[side]->clear();
        return;
    }
    m_pageNumbers[side]->setText(text);
    m_pageNumbers[side]->adjustSize();
}

void BookWindow::ShowSlider(int maximum)
{
    m_progressBar->hide();
    m_pageSlider->setMinimum(0);
    m_pageSlider->setMaximum(maximum);
    m_pageSlider->show();
    m_pageSlider->raise();
}

void BookWindow::SetSliderValue(int value)
{
    m_pageSlider->setValue(value);
}

void BookWindow::ShowProgress(int maximum)
{
    host::setWidthTwips(m_progressBar, host::geometryTwips(m_pageSlider).width);
    m_progressBar->setRange(0, maximum);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_progressBar->raise();
}

void BookWindow::SetProgress(int value)
{
    m_progressBar->setValue(value);
}

void BookWindow::HideLists()
{
    m_indexByPage->hide();
    m_indexByName->hide();
}

QStringList BookWindow::IndexEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_indexByPage->count(); ++i)
        entries << m_indexByPage->item(i)->text();
    return entries;
}

void BookWindow::SetIndexEntries(const QStringList &entries)
{
    m_indexByPage->clear();
    for (const QString &entry : entries)
        AddIndexEntry(entry);
    StoreIndex(*this);
}

namespace {

// Puts text into list at its place in the list's order.
void insertSorted(QListWidget *list, const QString &text,
                  bool (*before)(const QString &, const QString &))
{
    int lo = 0;
    int hi = list->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(text, list->item(mid)->text()))
            hi = mid;
        else
            lo = mid + 1;
    }
    list->insertItem(lo, text);
}

} // namespace

// The stored index follows the list at once: the editor's "Salva" and its question before the
// document is left see the reader's latest entries, also while the book is still open.
void BookWindow::AddIndexEntry(const QString &entry)
{
    insertSorted(m_indexByPage, entry, indexBefore);
    StoreIndex(*this);
}

QList<int> BookWindow::SelectedIndexRows() const
{
    QList<int> rows;
    for (const QListWidgetItem *item : m_indexByPage->selectedItems())
        rows << m_indexByPage->row(item);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BookWindow::RemoveIndexRow(int row)
{
    delete m_indexByPage->takeItem(row);
    StoreIndex(*this);
}

void BookWindow::SetAlphabeticalEntries(const QStringList &entries)
{
    m_indexByName->clear();
    for (const QString &entry : entries)
        insertSorted(m_indexByName, entry, alphabeticalBefore);
}

void BookWindow::ShowIndexList(IndexList which)
{
    QListWidget *shown = which == IndexList::ByPage ? m_indexByPage : m_indexByName;
    (which == IndexList::ByPage ? m_indexByName : m_indexByPage)->hide();
    // Centred over the open book, as wide as a page and as tall.
    const auto page = host::geometryTwips(m_pageBoxes[0]);
    const double width = page.width;
    host::setGeometryTwips(shown, {(host::geometryTwips(m_bookPicture).width - width) / 2, page.top,
                                   width, host::geometryTwips(m_pageBoxes[1]).height});
    shown->show();
    shown->raise();
    shown->setFocus();
}

void BookWindow::RefreshIndexList()
{
    m_indexByPage->show();
    // A scan adds entries faster than the eye follows: the list is painted a few times a second,
    // and once more when the scan is over.
    if (!m_listPainted.isValid() || m_listPainted.elapsed() > 100) {
        m_indexByPage->repaint();
        m_listPainted.start();
    }
}

bool BookWindow::RightButtonAddsToIndex() const
{
    return action(RightButtonItem::AddToIndex)->isChecked();
}

void BookWindow::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The book lies on the theme's ground, the pages are the theme's whatever the palette
    // (SetTheme); the menu bar stays in the palette's colours.
    client->setAutoFillBackground(true);

    buildPicture(client);
    buildPages(client);
    buildSlider(client);
    buildMenuButton(client);
    buildIndexLists(client);
    buildLayoutBox(client);
}

void BookWindow::buildPicture(QWidget *client)
{
    m_bookPicture = new BookPicture(client);
    host::setGeometryTwips(m_bookPicture, {0, 180, 9420, 6744});
    m_bookPicture->setAccessibleName(QStringLiteral("Libro"));
    m_bookPicture->setAccessibleDescription(
        QStringLiteral("Clic sul dorso: mostra o nasconde il menu; clic ai lati: volta pagina"));
    connect(m_bookPicture, &BookPicture::MouseMove, this, &BookWindow::PictureMouseMove);
    connect(m_bookPicture, &BookPicture::MouseDown, this, [this] {
        m_indexByPage->hide();
        m_indexByName->hide();
    });
    connect(m_bookPicture, &BookPicture::Click, this, &BookWindow::PictureClick);
}

void BookWindow::buildPages(QWidget *client)
{
    const double pageLefts[2] = {330, 4932};
    const double labelLefts[2] = {360, 4284};
    for (int i = 0; i < 2; ++i) {
        m_pageBoxes[i] = new RichTextBox(client);
        RichTextBox *box = m_pageBoxes[i];
        box->setFrameStyle(QFrame::NoFrame);
        box->setAccessibleName(i == 0 ? QStringLiteral("Pagina sinistra")
                                      : QStringLiteral("Pagina destra"));
        box->SetLocked(true);
        box->setUndoRedoEnabled(false);
        box->SetMouseIcon(m_pagePointer);
        box->SetMousePointer(MousePointer::Custom);
        box->setMouseTracking(true);
        host::setGeometryTwips(box, {pageLefts[i], kPageTop, kDesignPageWidth, kPageHeight});
        connect(box, &RichTextBox::MouseMove, this,
                [this, i](int, int, double x, double y) { PageMouseMove(i, x, y); });
        connect(box, &RichTextBox::MouseDown, this, [this](int button, int, double, double) {
            state().editor.lastButton = static_cast<int16_t>(button);
            m_indexByPage->hide();
            m_indexByName->hide();
        });
        connect(box, &RichTextBox::Click, this, [this] { PageBoxClick(*this); });
        box->installEventFilter(this);
        // Ctrl + wheel over a page sizes the book's type, never the box's own view.
        box->viewport()->installEventFilter(this);

        m_pageNumbers[i] = new BookLabel(QStringLiteral("Attendere"), client);
        m_pageNumbers[i]->setFont(labelFont());
        m_pageNumbers[i]->setAccessibleName(i == 0 ? QStringLiteral("Numero della pagina sinistra")
                                                   : QStringLiteral("Numero della pagina destra"));
        m_pageNumbers[i]->adjustSize();
        host::setGeometryTwips(m_pageNumbers[i], {labelLefts[i], kLabelTop,
                                                  host::pixelsToTwips(m_pageNumbers[i]->width()),
                                                  host::pixelsToTwips(m_pageNumbers[i]->height())});
    }
    m_pageBoxes[1]->hide();
}

void BookWindow::buildSlider(QWidget *client)
{
    m_pageSlider = new PageSlider(client);
    host::setGeometryTwips(m_pageSlider, {kSliderLeft, 0, kSliderWidth, 180});
    m_pageSlider->setAccessibleName(QStringLiteral("Pagina"));
    m_pageSlider->setAccessibleDescription(QStringLiteral("Porta alla pagina scelta"));
    m_pageSlider->hide();
    connect(m_pageSlider, &PageSlider::MouseDown, this,
            [this](int, int, double x, double) { SliderMouseDown(x); });
    connect(m_pageSlider, &PageSlider::MouseMove, this,
            [this](int, int, double x, double) { SliderMouseMove(x); });

    m_progressBar = new QProgressBar(client);
    m_progressBar->setTextVisible(false);
    m_progressBar->setAccessibleName(QStringLiteral("Impaginazione"));
    host::setGeometryTwips(m_progressBar, {kBarLeft, 0, kSliderWidth, 180});
    m_progressBar->hide();

    m_bookmarkIcon = new BookLabel(client);
    m_bookmarkIcon->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_bookmarkIcon->setScaledContents(true);
    m_bookmarkIcon->setPixmap(QIcon(QStringLiteral(":/pictures/bookmark.svg")).pixmap(20, 16));
    m_bookmarkIcon->setMouseTracking(true);
    m_bookmarkIcon->setAccessibleName(QStringLiteral("Segnalibro"));
    m_bookmarkIcon->setAccessibleDescription(QStringLiteral("Porta alla pagina del segnalibro"));
    host::setGeometryTwips(m_bookmarkIcon, {180, 150, 150, 120});
    connect(m_bookmarkIcon, &BookLabel::Click, this, &BookWindow::BookmarkIconClick);
    connect(m_bookmarkIcon, &BookLabel::MouseMove, this, &BookWindow::BookmarkIconMouseMove);

    m_pageTip = new BookLabel(QStringLiteral("---"), client);
    m_pageTip->setFont(labelFont());
    m_pageTip->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pageTip->setAutoFillBackground(true);
    m_pageTip->setMouseTracking(true);
    m_pageTip->setAccessibleName(QStringLiteral("Pagina indicata"));
    host::setTopTwips(m_pageTip, 200);
    m_pageTip->hide();
    connect(m_pageTip, &BookLabel::MouseMove, m_pageTip, &QLabel::hide);

    m_turnMarker = new QFrame(client);
    m_turnMarker->setAutoFillBackground(true);
    QPalette red = m_turnMarker->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    m_turnMarker->setPalette(red);
    host::setGeometryTwips(m_turnMarker, {0, 0, 180, 80});
    m_turnMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BookWindow::buildMenuButton(QWidget *client)
{
    m_menuButton = new StackedButton(QStringLiteral("MENU"), client);
    QFont menuFont(QStringLiteral("MS Sans Serif"));
    menuFont.setPointSizeF(7.8);
    menuFont.setBold(true);
    m_menuButton->setFont(menuFont);
    m_menuButton->setAccessibleName(QStringLiteral("Mostra il menu"));
    host::setGeometryTwips(m_menuButton, {0, 0, 192, 840});
    m_menuButton->hide();
    connect(m_menuButton, &QPushButton::clicked, this, [this] { SetMenuBarShown(true); });
}

void BookWindow::buildIndexLists(QWidget *client)
{
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(7.8);
    listFont.setBold(true);
    for (QListWidget **list : {&m_indexByPage, &m_indexByName}) {
        *list = new QListWidget(client);
        (*list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
        (*list)->setFont(listFont);
        (*list)->setAccessibleName(list == &m_indexByPage ? QStringLiteral("Indice per pagina")
                                                          : QStringLiteral("Indice alfabetico"));
        (*list)->installEventFilter(this);
        (*list)->viewport()->installEventFilter(this);
        QPalette lp = (*list)->palette();
        lp.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        lp.setColor(QPalette::Text, Qt::black);
        (*list)->setPalette(lp);
        (*list)->hide();
    }
}

void BookWindow::buildLayoutBox(QWidget *client)
{
    m_layoutBox = new RichTextBox(client);
    // Nobody undoes the program's loads of the whole text: no history to keep them in.
    m_layoutBox->setUndoRedoEnabled(false);
    m_layoutBox->setAccessibleName(QStringLiteral("Testo del libro"));
    host::setGeometryTwips(m_layoutBox, {360, 636, kDesignPageWidth, kPageHeight});
    m_layoutBox->SetLocked(true);
    m_layoutBox->hide();
    connect(m_layoutBox, &RichTextBox::Click, this, [this] { ManualPageClick(*this); });
}

bool BookWindow::listEvent(QListWidget *list, QEvent *event)
{
    AppState &s = state();
    const auto jump = [this, list] {
        const QListWidgetItem *item = list->currentItem();
        if (!item)
            return;
        JumpToIndexEntry(*this, list == m_indexByPage ? entryJump(item->text())
                                                      : alphabeticalJump(item->text()));
    };
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        jump();
        return true;
    case QEvent::KeyPress:
        if (const int key = static_cast<QKeyEvent *>(event)->key();
            key == Qt::Key_Return || key == Qt::Key_Enter) {
            jump();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        const QPointF p = list->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition());
        s.editor.dragX = static_cast<float>(host::pixelsToTwips(p.x()));
        s.editor.dragY = static_cast<float>(host::pixelsToTwips(p.y()));
        return false;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() != Qt::LeftButton)
            return false;
        // The grabbed point follows the pointer, past a dead zone that keeps clicks still.
        const QPointF p = list->mapFromGlobal(move->globalPosition());
        const double dx = host::pixelsToTwips(p.x()) - s.editor.dragX;
        const double dy = host::pixelsToTwips(p.y()) - s.editor.dragY;
        const auto at = host::geometryTwips(list);
        if (std::abs(dx) > 50)
            host::setLeftTwips(list, at.left + dx);
        if (std::abs(dy) > 50)
            host::setTopTwips(list, at.top + dy);
        return true;
    }
    default:
        return false;
    }
}

QRect BookWindow::outerGeometry() const
{
    // The window system's own account of the frame: the widget's copy of it is refreshed only
    // when the window moves, and a window manager may change the frame afterwards.
    return frameOnScreen(*this);
}

double BookWindow::outerWidthTwips() const
{
    return host::pixelsToTwips(outerGeometry().width());
}

double BookWindow::innerHeightTwips() const
{
    return host::pixelsToTwips(centralWidget()->height());
}

void BookWindow::Load()
{
    setWindowState(Qt::WindowMinimized);
    m_bookPicture->update();
    m_pageBoxes[1]->SetText(QStringLiteral("attendere"));
    m_pageBoxes[1]->repaint();
}

void BookWindow::Activate()
{
    if (m_activating)
        return;
    m_activating = true;
    m_returnActivates = false;
    const auto done = qScopeGuard([this] { m_activating = false; });
    AppState &s = state();
    const double sliderHeight = host::geometryTwips(m_pageSlider).height;
    host::setTopTwips(m_bookPicture, sliderHeight);
    host::setWidthTwips(m_bookPicture, outerWidthTwips());
    if (!isMinimized())
        host::setHeightTwips(m_bookPicture, innerHeightTwips() - sliderHeight);
    for (RichTextBox *box : m_pageBoxes) {
        box->SetText(QString());
        box->SetRightMargin(0.95 * box->Width());
    }
    m_pageTip->hide();
    showLinesPerPage();
    action(ParametersItem::Bold)->setChecked(s.settings.bookFontBold);
    LayoutBook();
    if (!isVisible())
        show();

    if (s.book.pagingMode == PagingMode::Sample) {
        // Both pages were emptied: their numbers go with them.
        for (QLabel *label : m_pageNumbers)
            label->clear();
        ShowSample();
        return;
    }
    if (s.book.pageCount != 0) {
        s.book.curPage = 0;
        ShowSlider(s.book.pageCount);
        SetCaption(pagesCaption(s.document.path, s.book.pageCount));
        ShowPages(*this, PageTurn::NextPair);
        PlaceBookmarkIcon();
    } else {
        s.book.curPage = 0;
        s.book.bookmarkPage = 1;
        clearPageEnd(s);
        SetCaption(QStringLiteral("Attendere riordino pagine di: ") + s.document.path);
        if (s.book.pagingMode == PagingMode::Manual) {
            StartManualPaging(*this);
        } else {
            m_laidOutWidth = m_pageBoxes[0]->Width();
            PaginateBook(*this);
        }
    }
    resumeReaderPage(*this);
    for (ParametersItem item :
         {ParametersItem::Bold, ParametersItem::Larger, ParametersItem::Smaller,
          ParametersItem::LinesPerPage, ParametersItem::Sample})
        action(item)->setEnabled(!s.document.isRtf || item == ParametersItem::LinesPerPage);
    for (QAction *keys : m_scaleKeys)
        keys->setEnabled(s.document.isRtf);
    // The layout lets the window paint: the window manager's size may have come meanwhile.
    if (m_settling) {
        m_settleClock.start();
        QMetaObject::invokeMethod(this, &BookWindow::checkLaidOutSize, Qt::QueuedConnection);
    }
}

void BookWindow::ShowMaximizedAndActivate()
{
    // The program runs this activation itself: the focus the window manager gives the window
    // next is part of it, not a return from another window.
    m_returnActivates = false;
    m_activationPending = true;
    m_settling = true;
    m_laidOutWidth = 0;
    m_settleClock.start();
    m_sizeForced = false;
    m_sizeAtRequest = size();
    showMaximized();
    raise();
    activateWindow();
    if (hasRequestedSize()) {
        runPendingActivation();
        return;
    }
    m_sizeWait->start();
    m_sizeRecheck->start();
}

bool BookWindow::hasRequestedSize() const
{
    if (!isVisible() || isMinimized())
        return false;
    const QScreen *sc = screen();
    if (!sc)
        return true;
    // The state reported on the way is no answer: a window manager may map the window as a
    // normal one at its old size and maximize it only afterwards.
    const QRect area = isFullScreen() ? sc->geometry() : sc->availableGeometry();
    return outerGeometry().size() == area.size();
}

void BookWindow::runPendingActivation()
{
    if (!m_activationPending)
        return;
    m_activationPending = false;
    m_sizeWait->stop();
    Activate();
}

void BookWindow::sizeMayHaveCome()
{
    if (!m_activationPending) {
        checkLaidOutSize();
        return;
    }
    if (hasRequestedSize())
        runPendingActivation();
    else
        m_sizeRecheck->start();
}

void BookWindow::checkLaidOutSize()
{
    if (!m_settling || m_activationPending || m_activating)
        return;
    if (!isVisible() || m_settleClock.hasExpired(kSettleMs)) {
        m_settling = false;
        return;
    }
    if (!hasRequestedSize()) {
        m_sizeRecheck->start();
        return;
    }
    m_settling = false;
    AppState &s = state();
    if (m_laidOutWidth == 0 || m_pageBoxes[0]->Width() == m_laidOutWidth ||
        s.book.pagingMode != PagingMode::Automatic)
        return;
    // Laid out for a size the window no longer has: as the activation would have done at this one.
    s.book.pageCount = 0;
    Activate();
}

void BookWindow::sizeWaitTimedOut()
{
    if (!m_activationPending)
        return;
    // No window manager acted (the size is the one from before): maximize by hand, once.
    if (!m_sizeForced && isVisible() && !isMinimized() && size() == m_sizeAtRequest && screen()) {
        m_sizeForced = true;
        setGeometry(screen()->availableGeometry());
        if (!hasRequestedSize()) {
            m_sizeWait->start();
            return;
        }
    }
    // A window manager that maximizes otherwise, or not at all: the size it gave is the size.
    runPendingActivation();
}

void BookWindow::LayoutBook()
{
    const double w = outerWidthTwips();
    const double sliderHeight = host::geometryTwips(m_pageSlider).height;
    const double imageHeight = innerHeightTwips() - sliderHeight;
    // A window with no room left (minimized, or being minimized) keeps its last layout.
    if (w <= 0 || imageHeight <= 0)
        return;
    m_indexByPage->hide();
    m_indexByName->hide();
    host::setWidthTwips(m_bookPicture, w);
    host::setHeightTwips(m_bookPicture, imageHeight);
    m_pageBoxes[0]->SetLeft(0.033 * w);
    m_pageBoxes[1]->SetLeft(0.525 * w);
    for (int i = 0; i < 2; ++i) {
        RichTextBox *box = m_pageBoxes[i];
        box->SetWidth(0.43 * w);
        box->SetHeight(0.97 * (imageHeight - box->Top()));
        box->SetRightMargin(0.95 * box->Width());
        host::setLeftTwips(m_pageNumbers[i], box->Left());
    }
    m_bookPicture->SetPages(m_pageBoxes[0]->geometry().translated(-m_bookPicture->pos()),
                            m_pageBoxes[1]->geometry().translated(-m_bookPicture->pos()));
    if (m_layoutBox->isVisible()) {
        // Manual pagination: the layout box covers the left page.
        m_layoutBox->SetLeft(m_pageBoxes[0]->Left());
        m_layoutBox->SetWidth(m_pageBoxes[0]->Width());
        m_layoutBox->SetHeight(m_pageBoxes[0]->Height());
        m_layoutBox->SetRightMargin(m_pageBoxes[0]->RightMargin());
    }
    host::setWidthTwips(m_pageSlider, w - 2 * host::geometryTwips(m_pageSlider).left);
    if (state().book.pageCount != 0)
        PlaceBookmarkIcon();
    if (m_menuButton->isVisible()) {
        const auto menu = host::geometryTwips(m_menuButton);
        host::setTopTwips(m_menuButton, host::geometryTwips(m_bookPicture).top + 200);
        host::setLeftTwips(m_menuButton, 0.495 * w - menu.width / 2);
    }
}

void BookWindow::showLinesPerPage()
{
    action(ParametersItem::LinesPerPage)
        ->setText(QStringLiteral("Righe per pagina: ") +
                  QString::number(state().settings.linesPerPage));
}

void BookWindow::PlaceBookmarkIcon()
{
    const AppState &s = state();
    if (s.book.pageCount == 0)
        return;
    const auto slider = host::geometryTwips(m_pageSlider);
    host::setLeftTwips(m_bookmarkIcon, slider.left + (s.book.bookmarkPage - 1) *
                                                         (slider.width - 140) / s.book.pageCount);
}

void BookWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        StoreIndex(*this);
        AppState &s = state();
        if (s.book.curPage != 0) {
            int32_t pos = s.book.pageEnd[std::clamp<int>(s.book.curPage - 1, 0, kMaxPages)];
            ShowCaretAt(m_editor.Editor(), pos);
        }
        hide();
        emit Closed();
    }
    event->accept();
}

void BookWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutBook();
    // The activation waits for the size the window is shown at; it runs once this resize has
    // reached every child.
    if (m_activationPending || m_settling)
        QMetaObject::invokeMethod(this, &BookWindow::sizeMayHaveCome, Qt::QueuedConnection);
}

void BookWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A window manager may give the maximized size while the window still counts as minimized
    // (mapped from the minimized state Load leaves), and only then restore it: that is the moment
    // the window has its size.
    if (event->type() == QEvent::WindowStateChange && (m_activationPending || m_settling))
        QMetaObject::invokeMethod(this, &BookWindow::sizeMayHaveCome, Qt::QueuedConnection);
}

void BookWindow::onFocusWindowChanged(QWindow *window)
{
    if (!window)
        return; // another program has the focus: coming back from it is no activation
    if (window != windowHandle()) {
        // Only the program's own windows count: a menu, a tip or a dialog of the book hands the
        // focus back without the reader having left the book.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window && w->windowType() == Qt::Window)
                m_returnActivates = true;
        return;
    }
    if (!m_returnActivates || m_activationPending)
        return;
    Activate();
}

// --- keys and wheel ---------------------------------------------------------------------

bool BookWindow::readerKey(int key)
{
    AppState &s = state();
    if (s.book.pageCount == 0 || m_layoutBox->isVisible())
        return false;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        ShowPages(*this, PageTurn::NextPair);
        return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        ShowPages(*this, PageTurn::PreviousPair);
        return true;
    case Qt::Key_Home:
        s.book.curPage = 1;
        ShowPages(*this, PageTurn::PairFromCurPage);
        return true;
    case Qt::Key_End:
        s.book.curPage = s.book.pageCount;
        ShowPages(*this, PageTurn::PairFromCurPage);
        return true;
    default:
        return false;
    }
}

void BookWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        return;
    }
    if (!readerKey(event->key()))
        QMainWindow::keyPressEvent(event);
}

bool BookWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            wheelTypeSize(wheel->angleDelta().y());
            return true;
        }
        // Without Ctrl a page's view scrolls as a text box's does.
        if (watched == m_pageBoxes[0]->viewport() || watched == m_pageBoxes[1]->viewport())
            return false;
    }
    for (QListWidget *list : {m_indexByPage, m_indexByName}) {
        if (list && (watched == list || watched == list->viewport()))
            return listEvent(list, event) || QMainWindow::eventFilter(watched, event);
    }
    // The book's own keys win over the page boxes' (select all, undo...).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *a : actions()) {
            if (a->shortcuts().contains(pressed))
                return true;
        }
    }
    // The page boxes are read-only: the reader's keys turn pages there too.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F11) {
            setWindowState(windowState() ^ Qt::WindowFullScreen);
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && readerKey(key->key()))
            return true;
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        wheelTurn(wheel->angleDelta().y());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void BookWindow::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier)
        wheelTypeSize(event->angleDelta().y());
    else
        wheelTurn(event->angleDelta().y());
}

void BookWindow::wheelTypeSize(int delta)
{
    // A notch is a step; a touchpad's small turns add up to one.
    m_sizeWheel += delta;
    const int steps = m_sizeWheel / 120;
    m_sizeWheel -= steps * 120;
    // A rich book is laid out again for a new size: the notches of one turn make one layout.
    if (state().document.isRtf) {
        if (steps != 0)
            ScaleBookType(steps);
        return;
    }
    for (int i = 0; i < std::abs(steps); ++i)
        StepTypeSize(steps > 0 ? +1 : -1);
}

void BookWindow::wheelTurn(int delta)
{
    if (delta == 0 || state().book.pageCount == 0)
        return;
    // A burst of wheel events (a fast flick, a touchpad) turns one pair.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool burst = now - m_lastWheelTurn < 150;
    m_lastWheelTurn = now;
    if (burst)
        return;
    ShowPages(*this, delta < 0 ? PageTurn::NextPair : PageTurn::PreviousPair);
}
