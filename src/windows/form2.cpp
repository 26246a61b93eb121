#include "windows/form2.h"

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
#include "windows/helpwindow.h"

#include <QActionGroup>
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

// The help topic of the book window.
constexpr int kBookHelpTopic = 1910;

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

Form2::Form2(EditorView &editor) : QMainWindow(nullptr), m_editor(editor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));
    mansin = svgCursor(QStringLiteral(":/pictures/mansin.svg"), 4, 16);
    mandes = svgCursor(QStringLiteral(":/pictures/mandes.svg"), 28, 16);
    pagePointer = svgCursor(QStringLiteral(":/pictures/pagepointer.svg"), 4, 4);
    buildControls();
    buildMenus();
    host::setGeometryTwips(this, {0, 0, 5904, 3672});
    m_sizeWait = new QTimer(this);
    m_sizeWait->setSingleShot(true);
    m_sizeWait->setInterval(kSizeWaitMs);
    connect(m_sizeWait, &QTimer::timeout, this, &Form2::sizeWaitTimedOut);
    SetTheme(readBookTheme(sessionStateFolder()));
    setTypeScaleOfBoxes(readBookTypeScale(sessionStateFolder()));
    m_sizeRecheck = new QTimer(this);
    m_sizeRecheck->setSingleShot(true);
    m_sizeRecheck->setInterval(kSizeRecheckMs);
    connect(m_sizeRecheck, &QTimer::timeout, this, &Form2::sizeMayHaveCome);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Form2::onFocusWindowChanged);
}

Form2::~Form2() = default;

AppState &Form2::state()
{
    return m_editor.state();
}
HostServices &Form2::host()
{
    return m_editor.host();
}

RichTextBox &Form2::EditorBox()
{
    return m_editor.Editor();
}

void Form2::ShowLayoutBox()
{
    RTBPROVV->show();
    RTBPROVV->raise();
}

void Form2::HideLayoutBox()
{
    RTBPROVV->hide();
}

void Form2::SetPageLabel(int side, const QString &text)
{
    if (text.isEmpty()) {
        Label2[side]->clear();
        return;
    }
    Label2[side]->setText(text);
    Label2[side]->adjustSize();
}

void Form2::ShowSlider(int maximum)
{
    ProgressBar1->hide();
    Slider1->setMinimum(0);
    Slider1->setMaximum(maximum);
    Slider1->show();
    Slider1->raise();
}

void Form2::SetSliderValue(int value)
{
    Slider1->setValue(value);
}

void Form2::ShowProgress(int maximum)
{
    host::setWidthTwips(ProgressBar1, host::geometryTwips(Slider1).width);
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->raise();
}

void Form2::SetProgress(int value)
{
    ProgressBar1->setValue(value);
}

void Form2::HideLists()
{
    List1->hide();
    List2->hide();
}

QStringList Form2::IndexEntries() const
{
    QStringList entries;
    for (int i = 0; i < List1->count(); ++i)
        entries << List1->item(i)->text();
    return entries;
}

void Form2::SetIndexEntries(const QStringList &entries)
{
    List1->clear();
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
void Form2::AddIndexEntry(const QString &entry)
{
    insertSorted(List1, entry, indexBefore);
    StoreIndex(*this);
}

QList<int> Form2::SelectedIndexRows() const
{
    QList<int> rows;
    for (const QListWidgetItem *item : List1->selectedItems())
        rows << List1->row(item);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Form2::RemoveIndexRow(int row)
{
    delete List1->takeItem(row);
    StoreIndex(*this);
}

void Form2::SetAlphabeticalEntries(const QStringList &entries)
{
    List2->clear();
    for (const QString &entry : entries)
        insertSorted(List2, entry, alphabeticalBefore);
}

void Form2::ShowIndexList(IndexList which)
{
    QListWidget *shown = which == IndexList::ByPage ? List1 : List2;
    (which == IndexList::ByPage ? List2 : List1)->hide();
    // Centred over the open book, as wide as a page and as tall.
    const auto page = host::geometryTwips(RTBQ[0]);
    const double width = page.width;
    host::setGeometryTwips(shown, {(host::geometryTwips(Image1).width - width) / 2, page.top, width,
                                   host::geometryTwips(RTBQ[1]).height});
    shown->show();
    shown->raise();
    shown->setFocus();
}

void Form2::RefreshIndexList()
{
    List1->show();
    // A scan adds entries faster than the eye follows: the list is painted a few times a second,
    // and once more when the scan is over.
    if (!m_listPainted.isValid() || m_listPainted.elapsed() > 100) {
        List1->repaint();
        m_listPainted.start();
    }
}

bool Form2::RightButtonAddsToIndex() const
{
    return Txdex[1]->isChecked();
}

void Form2::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The book lies on the theme's ground, the pages are the theme's whatever the palette
    // (SetTheme); the menu bar stays in the palette's colours.
    client->setAutoFillBackground(true);

    Image1 = new BookPicture(client);
    host::setGeometryTwips(Image1, {0, 180, 9420, 6744});
    Image1->setAccessibleName(QStringLiteral("Libro"));
    Image1->setAccessibleDescription(
        QStringLiteral("Clic sul dorso: mostra o nasconde il menu; clic ai lati: volta pagina"));
    connect(Image1, &BookPicture::MouseMove, this, &Form2::PictureMouseMove);
    connect(Image1, &BookPicture::MouseDown, this, [this] {
        List1->hide();
        List2->hide();
    });
    connect(Image1, &BookPicture::Click, this, &Form2::PictureClick);

    const double pageLefts[2] = {330, 4932};
    const double labelLefts[2] = {360, 4284};
    for (int i = 0; i < 2; ++i) {
        RTBQ[i] = new RichTextBox(client);
        RichTextBox *box = RTBQ[i];
        box->setFrameStyle(QFrame::NoFrame);
        box->setAccessibleName(i == 0 ? QStringLiteral("Pagina sinistra")
                                      : QStringLiteral("Pagina destra"));
        box->SetLocked(true);
        box->setUndoRedoEnabled(false);
        box->SetMouseIcon(pagePointer);
        box->SetMousePointer(MousePointer::Custom);
        box->setMouseTracking(true);
        host::setGeometryTwips(box, {pageLefts[i], kPageTop, 3564, 5364});
        connect(box, &RichTextBox::MouseMove, this,
                [this, i](int, int, double x, double y) { PageMouseMove(i, x, y); });
        connect(box, &RichTextBox::MouseDown, this, [this](int button, int, double, double) {
            state().LastButton = static_cast<int16_t>(button);
            List1->hide();
            List2->hide();
        });
        connect(box, &RichTextBox::Click, this, [this] { PageBoxClick(*this); });
        box->installEventFilter(this);
        // Ctrl + wheel over a page sizes the book's type, never the box's own view.
        box->viewport()->installEventFilter(this);

        Label2[i] = new BookLabel(QStringLiteral("Attendere"), client);
        Label2[i]->setFont(labelFont());
        Label2[i]->setAccessibleName(i == 0 ? QStringLiteral("Numero della pagina sinistra")
                                            : QStringLiteral("Numero della pagina destra"));
        Label2[i]->adjustSize();
        host::setGeometryTwips(Label2[i],
                               {labelLefts[i], kLabelTop, host::pixelsToTwips(Label2[i]->width()),
                                host::pixelsToTwips(Label2[i]->height())});
    }
    RTBQ[1]->hide();

    Slider1 = new PageSlider(client);
    host::setGeometryTwips(Slider1, {kSliderLeft, 0, kSliderWidth, 180});
    Slider1->setAccessibleName(QStringLiteral("Pagina"));
    Slider1->setAccessibleDescription(QStringLiteral("Porta alla pagina scelta"));
    Slider1->hide();
    connect(Slider1, &PageSlider::MouseDown, this,
            [this](int, int, double x, double) { SliderMouseDown(x); });
    connect(Slider1, &PageSlider::MouseMove, this,
            [this](int, int, double x, double) { SliderMouseMove(x); });

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("Impaginazione"));
    host::setGeometryTwips(ProgressBar1, {kBarLeft, 0, kSliderWidth, 180});
    ProgressBar1->hide();

    Slib = new BookLabel(client);
    Slib->setFrameStyle(QFrame::Box | QFrame::Plain);
    Slib->setScaledContents(true);
    Slib->setPixmap(QIcon(QStringLiteral(":/pictures/bookmark.svg")).pixmap(20, 16));
    Slib->setMouseTracking(true);
    Slib->setAccessibleName(QStringLiteral("Segnalibro"));
    Slib->setAccessibleDescription(QStringLiteral("Porta alla pagina del segnalibro"));
    host::setGeometryTwips(Slib, {180, 150, 150, 120});
    connect(Slib, &BookLabel::Click, this, &Form2::BookmarkIconClick);
    connect(Slib, &BookLabel::MouseMove, this, &Form2::BookmarkIconMouseMove);

    Label1 = new BookLabel(QStringLiteral("---"), client);
    Label1->setFont(labelFont());
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAutoFillBackground(true);
    Label1->setMouseTracking(true);
    Label1->setAccessibleName(QStringLiteral("Pagina indicata"));
    host::setTopTwips(Label1, 200);
    Label1->hide();
    connect(Label1, &BookLabel::MouseMove, Label1, &QLabel::hide);

    Shape1 = new QFrame(client);
    Shape1->setAutoFillBackground(true);
    QPalette red = Shape1->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    Shape1->setPalette(red);
    host::setGeometryTwips(Shape1, {0, 0, 180, 80});
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Menu = new StackedButton(QStringLiteral("MENU"), client);
    QFont menuFont(QStringLiteral("MS Sans Serif"));
    menuFont.setPointSizeF(7.8);
    menuFont.setBold(true);
    Menu->setFont(menuFont);
    Menu->setAccessibleName(QStringLiteral("Mostra il menu"));
    host::setGeometryTwips(Menu, {0, 0, 192, 840});
    Menu->hide();
    connect(Menu, &QPushButton::clicked, this, [this] { SetMenuBarShown(true); });

    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(7.8);
    listFont.setBold(true);
    for (QListWidget **list : {&List1, &List2}) {
        *list = new QListWidget(client);
        (*list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
        (*list)->setFont(listFont);
        (*list)->setAccessibleName(list == &List1 ? QStringLiteral("Indice per pagina")
                                                  : QStringLiteral("Indice alfabetico"));
        (*list)->installEventFilter(this);
        (*list)->viewport()->installEventFilter(this);
        QPalette lp = (*list)->palette();
        lp.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        lp.setColor(QPalette::Text, Qt::black);
        (*list)->setPalette(lp);
        (*list)->hide();
    }

    RTBPROVV = new RichTextBox(client);
    // Nobody undoes the program's loads of the whole text: no history to keep them in.
    RTBPROVV->setUndoRedoEnabled(false);
    RTBPROVV->setAccessibleName(QStringLiteral("Testo del libro"));
    host::setGeometryTwips(RTBPROVV, {360, 636, 3564, 5364});
    RTBPROVV->SetLocked(true);
    RTBPROVV->hide();
    connect(RTBPROVV, &RichTextBox::Click, this, [this] { ManualPageClick(*this); });
}

void Form2::buildMenus()
{
    QMenuBar *bar = menuBar();
    NN1 = bar->addMenu(QStringLiteral("Cerca"));
    NN4 = bar->addMenu(QStringLiteral("Vai a ..."));
    NN3 = bar->addMenu(QStringLiteral("Indice"));
    NN2 = bar->addMenu(QStringLiteral("Parametri"));
    const char *carCaptions[5] = {"Grassetto", "Aum. car", "Dim. car", "Righe per pagina",
                                  "Campione"};
    for (int i = 0; i < 5; ++i)
        Mnucar[i] = NN2->addAction(QString::fromUtf8(carCaptions[i]));
    Mnucar[0]->setCheckable(true);
    connect(Mnucar[0], &QAction::triggered, this, &Form2::ToggleBold);
    connect(Mnucar[1], &QAction::triggered, this, [this] { ChangeFontSize(+1); });
    connect(Mnucar[2], &QAction::triggered, this, [this] { ChangeFontSize(-1); });
    connect(Mnucar[3], &QAction::triggered, this, &Form2::AskLinesPerPage);
    connect(Mnucar[4], &QAction::triggered, this, &Form2::ShowSample);
    // The type size at a touch; Ctrl+= too, for keyboards where "+" needs Shift.
    Mnucar[1]->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    Mnucar[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    NNtema = NN2->addMenu(QStringLiteral("Tema"));
    auto *themes = new QActionGroup(this);
    const char *themeCaptions[3] = {"Carta", "Seppia", "Notte"};
    for (int i = 0; i < 3; ++i) {
        Mnutema[i] = NNtema->addAction(QString::fromUtf8(themeCaptions[i]));
        Mnutema[i]->setCheckable(true);
        themes->addAction(Mnutema[i]);
        connect(Mnutema[i], &QAction::triggered, this, [this, i] {
            const auto theme = static_cast<BookTheme>(i);
            SetTheme(theme);
            // A theme not kept costs the reader nothing now: the book shows it all the same.
            writeBookTheme(sessionStateFolder(), theme);
        });
    }
    Occult = bar->addAction(QStringLiteral("Occulta"));
    connect(Occult, &QAction::triggered, this, [this] { SetMenuBarShown(false); });
    NNtdx = bar->addMenu(QStringLiteral("Tasto Dx"));
    Rfsh = bar->addAction(QStringLiteral("Refresh"));
    connect(Rfsh, &QAction::triggered, this, &Form2::Refresh);
    Mnufin = bar->addAction(QStringLiteral("Torna"));
    connect(Mnufin, &QAction::triggered, this, &Form2::ReturnToEditor);
    Mnuhelp = bar->addAction(QStringLiteral("Help"));
    connect(Mnuhelp, &QAction::triggered, this, [] { HelpWindow::ShowTopic(kBookHelpTopic); });
    // The book as a PDF and on paper, after the menus the book has always had.
    NNstampa = bar->addMenu(QStringLiteral("Stampa"));
    const char *printCaptions[2] = {"Esporta PDF ...", "Stampa ..."};
    for (int i = 0; i < 2; ++i) {
        Mnustampa[i] = NNstampa->addAction(QString::fromUtf8(printCaptions[i]));
        connect(Mnustampa[i], &QAction::triggered, this,
                [this, i] { PrintCommand(*this, *this, static_cast<PrintMenuItem>(i)); });
    }
    buildToolMenus();
}

void Form2::buildToolMenus()
{
    struct Item {
        const char *caption;
        QKeyCombination key;
    };
    const Item search[3] = {{"Cerca ...", Qt::CTRL | Qt::Key_F},
                            {"Segue_cerca", QKeyCombination(Qt::Key_F3)},
                            {"Cerca salti pagina", {}}};
    for (int i = 0; i < 3; ++i) {
        Mnucerca[i] = NN1->addAction(QString::fromUtf8(search[i].caption));
        Mnucerca[i]->setShortcut(QKeySequence(search[i].key));
        connect(Mnucerca[i], &QAction::triggered, this,
                [this, i] { BookSearch(*this, static_cast<BookSearchItem>(i)); });
    }
    const Item goTo[3] = {{"Inizio testo", Qt::CTRL | Qt::Key_A},
                          {"Fine testo", Qt::CTRL | Qt::Key_Z},
                          {"Segnalibro", Qt::CTRL | Qt::Key_S}};
    for (int i = 0; i < 3; ++i) {
        Mnutobo[i] = NN4->addAction(QString::fromUtf8(goTo[i].caption));
        Mnutobo[i]->setShortcut(QKeySequence(goTo[i].key));
        connect(Mnutobo[i], &QAction::triggered, this,
                [this, i] { BookGoTo(*this, static_cast<BookGoToItem>(i)); });
    }
    const Item index[8] = {{"Visualizza per pag.", Qt::CTRL | Qt::Key_G},
                           {"Visualizza alfabetico", Qt::CTRL | Qt::Key_H},
                           {"Aggiungi  Selezionato", QKeyCombination(Qt::Key_F4)},
                           {"Agg. righe contenenti..", {}},
                           {"Agg. righe dopo FF", {}},
                           {"Correggi", {}},
                           {"Togli", {}},
                           {"Svuota", {}}};
    for (int i = 0; i < 8; ++i) {
        Mnuind[i] = NN3->addAction(QString::fromUtf8(index[i].caption));
        Mnuind[i]->setShortcut(QKeySequence(index[i].key));
        connect(Mnuind[i], &QAction::triggered, this,
                [this, i] { IndexCommand(*this, static_cast<IndexMenuItem>(i)); });
    }
    auto *choice = new QActionGroup(this);
    const char *right[2] = {"Cerca", "Aggiunge ad indice"};
    for (int i = 0; i < 2; ++i) {
        Txdex[i] = NNtdx->addAction(QString::fromUtf8(right[i]));
        Txdex[i]->setCheckable(true);
        choice->addAction(Txdex[i]);
    }
    Txdex[0]->setChecked(true);
    // The keys work while the menu bar is hidden too.
    for (QMenu *menu : {NN1, NN4, NN3})
        addActions(menu->actions());
    addActions({Mnucar[1], Mnucar[2]});
    // The same keys for a rich-text book, whose type has a scale instead of the book font: only
    // one of each pair of actions is enabled at a time.
    for (int i = 0; i < 2; ++i) {
        m_scaleKeys[i] = new QAction(this);
        m_scaleKeys[i]->setShortcuts(Mnucar[1 + i]->shortcuts());
        m_scaleKeys[i]->setEnabled(false);
        connect(m_scaleKeys[i], &QAction::triggered, this,
                [this, i] { ScaleBookType(i == 0 ? +1 : -1); });
        addAction(m_scaleKeys[i]);
    }
}

bool Form2::listEvent(QListWidget *list, QEvent *event)
{
    AppState &s = state();
    const auto jump = [this, list] {
        const QListWidgetItem *item = list->currentItem();
        if (!item)
            return;
        JumpToIndexEntry(*this,
                         list == List1 ? entryJump(item->text()) : alphabeticalJump(item->text()));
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
        s.DragX = static_cast<float>(host::pixelsToTwips(p.x()));
        s.DragY = static_cast<float>(host::pixelsToTwips(p.y()));
        return false;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() != Qt::LeftButton)
            return false;
        // The grabbed point follows the pointer, past a dead zone that keeps clicks still.
        const QPointF p = list->mapFromGlobal(move->globalPosition());
        const double dx = host::pixelsToTwips(p.x()) - s.DragX;
        const double dy = host::pixelsToTwips(p.y()) - s.DragY;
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

QRect Form2::outerGeometry() const
{
    // The window system's own account of the frame: the widget's copy of it is refreshed only
    // when the window moves, and a window manager may change the frame afterwards.
    return frameOnScreen(*this);
}

double Form2::outerWidthTwips() const
{
    return host::pixelsToTwips(outerGeometry().width());
}

double Form2::innerHeightTwips() const
{
    return host::pixelsToTwips(centralWidget()->height());
}

void Form2::Load()
{
    setWindowState(Qt::WindowMinimized);
    Image1->update();
    RTBQ[1]->SetText(QStringLiteral("attendere"));
    RTBQ[1]->repaint();
}

void Form2::Activate()
{
    if (m_activating)
        return;
    m_activating = true;
    m_returnActivates = false;
    const auto done = qScopeGuard([this] { m_activating = false; });
    AppState &s = state();
    const double sliderHeight = host::geometryTwips(Slider1).height;
    host::setTopTwips(Image1, sliderHeight);
    host::setWidthTwips(Image1, outerWidthTwips());
    if (!isMinimized())
        host::setHeightTwips(Image1, innerHeightTwips() - sliderHeight);
    for (RichTextBox *box : RTBQ) {
        box->SetText(QString());
        box->SetRightMargin(0.95 * box->Width());
    }
    Label1->hide();
    showLinesPerPage();
    Mnucar[0]->setChecked(s.BookFontBold == kTrue);
    LayoutBook();
    if (!isVisible())
        show();

    if (s.PagingMode == -2) {
        // Both pages were emptied: their numbers go with them.
        for (QLabel *label : Label2)
            label->clear();
        ShowSample();
        return;
    }
    if (s.PageCount != 0) {
        s.CurPage = 0;
        ShowSlider(s.PageCount);
        SetCaption(pagesCaption(s.DocPath, s.PageCount));
        ShowPages(*this, PageTurn::NextPair);
        PlaceBookmarkIcon();
    } else {
        s.CurPage = 0;
        s.BookmarkPage = 1;
        clearPageEnd(s);
        SetCaption(QStringLiteral("Attendere riordino pagine di: ") + s.DocPath);
        if (s.PagingMode == -1) {
            StartManualPaging(*this);
        } else {
            m_laidOutWidth = RTBQ[0]->Width();
            PaginateBook(*this);
        }
    }
    resumeReaderPage(*this);
    for (int i = 0; i < 5; ++i)
        Mnucar[i]->setEnabled(!(s.IsRtf != 0 && i != 3));
    for (QAction *keys : m_scaleKeys)
        keys->setEnabled(s.IsRtf != 0);
    // The layout lets the window paint: the window manager's size may have come meanwhile.
    if (m_settling) {
        m_settleClock.start();
        QMetaObject::invokeMethod(this, &Form2::checkLaidOutSize, Qt::QueuedConnection);
    }
}

void Form2::ShowMaximizedAndActivate()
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

bool Form2::hasRequestedSize() const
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

void Form2::runPendingActivation()
{
    if (!m_activationPending)
        return;
    m_activationPending = false;
    m_sizeWait->stop();
    Activate();
}

void Form2::sizeMayHaveCome()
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

void Form2::checkLaidOutSize()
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
    if (m_laidOutWidth == 0 || RTBQ[0]->Width() == m_laidOutWidth || s.PagingMode != 0)
        return;
    // Laid out for a size the window no longer has: as the activation would have done at this one.
    s.PageCount = 0;
    Activate();
}

void Form2::sizeWaitTimedOut()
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

void Form2::LayoutBook()
{
    const double w = outerWidthTwips();
    const double sliderHeight = host::geometryTwips(Slider1).height;
    const double imageHeight = innerHeightTwips() - sliderHeight;
    // A window with no room left (minimized, or being minimized) keeps its last layout.
    if (w <= 0 || imageHeight <= 0)
        return;
    List1->hide();
    List2->hide();
    host::setWidthTwips(Image1, w);
    host::setHeightTwips(Image1, imageHeight);
    RTBQ[0]->SetLeft(0.033 * w);
    RTBQ[1]->SetLeft(0.525 * w);
    for (int i = 0; i < 2; ++i) {
        RichTextBox *box = RTBQ[i];
        box->SetWidth(0.43 * w);
        box->SetHeight(0.97 * (imageHeight - box->Top()));
        box->SetRightMargin(0.95 * box->Width());
        host::setLeftTwips(Label2[i], box->Left());
    }
    Image1->SetPages(RTBQ[0]->geometry().translated(-Image1->pos()),
                     RTBQ[1]->geometry().translated(-Image1->pos()));
    if (RTBPROVV->isVisible()) {
        // Manual pagination: the layout box covers the left page.
        RTBPROVV->SetLeft(RTBQ[0]->Left());
        RTBPROVV->SetWidth(RTBQ[0]->Width());
        RTBPROVV->SetHeight(RTBQ[0]->Height());
        RTBPROVV->SetRightMargin(RTBQ[0]->RightMargin());
    }
    host::setWidthTwips(Slider1, w - 2 * host::geometryTwips(Slider1).left);
    if (state().PageCount != 0)
        PlaceBookmarkIcon();
    if (Menu->isVisible()) {
        const auto menu = host::geometryTwips(Menu);
        host::setTopTwips(Menu, host::geometryTwips(Image1).top + 200);
        host::setLeftTwips(Menu, 0.495 * w - menu.width / 2);
    }
}

void Form2::showLinesPerPage()
{
    Mnucar[3]->setText(QStringLiteral("Righe per pagina: ") +
                       QString::number(state().LinesPerPage));
}

void Form2::PlaceBookmarkIcon()
{
    const AppState &s = state();
    if (s.PageCount == 0)
        return;
    const auto slider = host::geometryTwips(Slider1);
    host::setLeftTwips(Slib,
                       slider.left + (s.BookmarkPage - 1) * (slider.width - 140) / s.PageCount);
}

void Form2::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        StoreIndex(*this);
        AppState &s = state();
        if (s.CurPage != 0) {
            int32_t pos = s.PageEnd[std::clamp<int>(s.CurPage - 1, 0, kMaxPages)];
            ShowCaretAt(m_editor.Editor(), pos);
        }
        hide();
        emit Closed();
    }
    event->accept();
}

void Form2::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutBook();
    // The activation waits for the size the window is shown at; it runs once this resize has
    // reached every child.
    if (m_activationPending || m_settling)
        QMetaObject::invokeMethod(this, &Form2::sizeMayHaveCome, Qt::QueuedConnection);
}

void Form2::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A window manager may give the maximized size while the window still counts as minimized
    // (mapped from the minimized state Load leaves), and only then restore it: that is the moment
    // the window has its size.
    if (event->type() == QEvent::WindowStateChange && (m_activationPending || m_settling))
        QMetaObject::invokeMethod(this, &Form2::sizeMayHaveCome, Qt::QueuedConnection);
}

void Form2::onFocusWindowChanged(QWindow *window)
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

bool Form2::readerKey(int key)
{
    AppState &s = state();
    if (s.PageCount == 0 || RTBPROVV->isVisible())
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
        s.CurPage = 1;
        ShowPages(*this, PageTurn::PairFromCurPage);
        return true;
    case Qt::Key_End:
        s.CurPage = s.PageCount;
        ShowPages(*this, PageTurn::PairFromCurPage);
        return true;
    default:
        return false;
    }
}

void Form2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        return;
    }
    if (!readerKey(event->key()))
        QMainWindow::keyPressEvent(event);
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            wheelTypeSize(wheel->angleDelta().y());
            return true;
        }
        // Without Ctrl a page's view scrolls as a text box's does.
        if (watched == RTBQ[0]->viewport() || watched == RTBQ[1]->viewport())
            return false;
    }
    for (QListWidget *list : {List1, List2}) {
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

void Form2::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier)
        wheelTypeSize(event->angleDelta().y());
    else
        wheelTurn(event->angleDelta().y());
}

void Form2::wheelTypeSize(int delta)
{
    // A notch is a step; a touchpad's small turns add up to one.
    m_sizeWheel += delta;
    const int steps = m_sizeWheel / 120;
    m_sizeWheel -= steps * 120;
    // A rich book is laid out again for a new size: the notches of one turn make one layout.
    if (state().IsRtf != 0) {
        if (steps != 0)
            ScaleBookType(steps);
        return;
    }
    for (int i = 0; i < std::abs(steps); ++i)
        StepTypeSize(steps > 0 ? +1 : -1);
}

void Form2::wheelTurn(int delta)
{
    if (delta == 0 || state().PageCount == 0)
        return;
    // A burst of wheel events (a fast flick, a touchpad) turns one pair.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool burst = now - m_lastWheelTurn < 150;
    m_lastWheelTurn = now;
    if (burst)
        return;
    ShowPages(*this, delta < 0 ? PageTurn::NextPair : PageTurn::PreviousPair);
}
