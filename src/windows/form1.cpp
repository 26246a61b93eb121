#include "windows/form1.h"

#include "book/bookcommands.h"
#include "documents/filecommand.h"
#include "documents/readerplace.h"
#include "editing/editcommand.h"
#include "editing/editorformat.h"
#include "editing/showcaret.h"
#include "editing/statusline.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "reading/guidedreading.h"
#include "state/sessionstate.h"
#include "state/settings.h"
#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/helpwindow.h"
#include "windows/libri.h"
#include "windows/menus.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

// Two million characters: a long novel is still laid out whole, in a moment.
constexpr qsizetype kSeenOnlyLayoutChars = 2'000'000;

QFont statusFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(6.6);
    f.setBold(true);
    return f;
}

// A menu title is offered only while it has something to show.
void refreshMenuTitle(QMenu *menu)
{
    bool any = false;
    for (QAction *a : menu->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    menu->menuAction()->setEnabled(any);
}

// The local file a drag carries (the first of its addresses, when that names one); nothing when
// it carries none.
std::optional<QString> draggedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    // The address holds the name's bytes percent-encoded; toLocalFile would decode them as UTF-8
    // and lose a name that is no UTF-8.
    return host::decodeFileName(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    emit clicked();
}

Form1::Form1(AppState &state, HostServices &host, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_host(host)
{
    setWindowTitle(QStringLiteral("Paginor by TP"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));
    buildControls();
    buildMenus();
    host::setGeometryTwips(this, {768, 2196, 6180, 4260});
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);
    setAcceptDrops(true);

    Label1 = new ClickLabel(client);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setFont(statusFont());
    // The status line takes the palette's colours; only a banner's own background brings its
    // black text with it (SetStatusColor), so a dark palette never puts black on dark grey.
    Label1->setAutoFillBackground(true);
    Label1->setAccessibleName(QStringLiteral("Riga di stato"));
    host::setGeometryTwips(Label1, {30, 0, 3970, 220});
    connect(Label1, &ClickLabel::clicked, this, &Form1::statusLabelClick);

    RTB = new RichTextBox(client);
    host::setGeometryTwips(RTB, {36, 336, 2604, 1620});
    RTB->setAccessibleName(QStringLiteral("Testo"));
    RTB->setAccessibleDescription(QStringLiteral("Il documento in modifica"));
    // A file dropped on the editor is a document to open, not text to type.
    RTB->viewport()->installEventFilter(this);
    // A book is shown without laying out all of it first; smaller texts get Qt's own layout.
    RTB->SetSeenOnlyLayoutFrom(kSeenOnlyLayoutChars);
    connect(RTB, &RichTextBox::MouseDown, this,
            [this](int button, int, double x, double y) { editorMouseDown(button, x, y); });
    connect(RTB, &RichTextBox::MouseMove, this, &Form1::editorMouseMove);
    connect(RTB, &RichTextBox::KeyDown, this, [this](int key, int shift) {
        ReadingKeyDown(*this, key);
        m_state.LastShift = static_cast<int16_t>(shift);
    });
    connect(RTB, &RichTextBox::Click, this, &Form1::EditorClick);
    connect(RTB, &RichTextBox::DblClick, this, [this] {
        // In the end-of-line-by-click modes a double click is one click: its click command has
        // run, and the word it selected must not be what the next one replaces.
        if (m_state.EolClickMode != 0)
            RTB->SetSelLength(0);
    });
    connect(RTB, &RichTextBox::LinesCounted, this, &Form1::writeStatusLine);

    Progbar = new QProgressBar(client);
    Progbar->setTextVisible(false);
    Progbar->setAccessibleName(QStringLiteral("Avanzamento"));
    host::setGeometryTwips(Progbar, {36, 300, 3912, 240});
    Progbar->hide();

    Label3 = new QLabel(client);
    Label3->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label3->setAutoFillBackground(true);
    QPalette grey = Label3->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    grey.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(grey);
    QFont label3Font(QStringLiteral("Arial"));
    label3Font.setPointSizeF(10.2);
    label3Font.setBold(true);
    Label3->setFont(label3Font);
    Label3->setAccessibleName(QStringLiteral("Riga in lettura"));
    host::setGeometryTwips(Label3, {120, 810, 1900, 250});
    Label3->hide();

    RTBLETT = new RichTextBox(client);
    host::setGeometryTwips(RTBLETT, {156, 1356, 792, 1944});
    RTBLETT->setAccessibleName(QStringLiteral("Brano in lettura"));
    RTBLETT->hide();

    const double lefts[5] = {1740, 2040, 2460, 2820, 3180};
    const char *pictures[5] = {"readstop", "readnext", "readpause", "readfaster", "readslower"};
    const char *tips[5] = {"Termina", "Avanti", "Pausa", "Più veloce", "Più lento"};
    for (int i = 0; i < 5; ++i) {
        Botlett[i] = new QToolButton(client);
        Botlett[i]->setIcon(
            QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(pictures[i]))));
        Botlett[i]->setToolTip(QString::fromUtf8(tips[i]));
        Botlett[i]->setAccessibleName(QString::fromUtf8(tips[i]));
        Botlett[i]->setFocusPolicy(Qt::NoFocus);
        host::setGeometryTwips(Botlett[i], {lefts[i], 0, 240, 240});
        Botlett[i]->hide();
        connect(Botlett[i], &QToolButton::clicked, this,
                [this, i] { ReadingButtonClick(*this, static_cast<ReadButton>(i)); });
    }
    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, [this] { ReadingTimerTick(*this); });

    Framcer = new ::FindPanel(*this, client);
    host::setLeftTwips(Framcer, 756);
    host::setTopTwips(Framcer, 1512);
    Ricamb = Framcer->Ricamb;

    Framel = new QGroupBox(client);
    // The caption keeps clear of the frame's left edge. (A style sheet no longer hands the
    // frame's white text down to its lines: they say it themselves.)
    Framel->setStyleSheet(QStringLiteral(
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; } QLabel { color: white; }"));
    host::setGeometryTwips(Framel, {3708, 900, 3612, 1524});
    Framel->setAccessibleName(QStringLiteral("Elementi"));
    Framel->hide();
    buildElementi();
    connect(RTB, &RichTextBox::GotFocus, this, [this] { takeLibraryChoice(*this); });
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    NNfil = bar->addMenu(QStringLiteral("File"));
    Mnufile[14] = NNfil->addSeparator();
    Mnufile[15] = NNfil->addAction(QString());
    Mnufile[14]->setVisible(false);
    Mnufile[15]->setVisible(false);
    connect(Mnufile[15], &QAction::triggered, this,
            [this] { FileCommand(*this, FileItem::Recent); });
    const QList<QAction *> items =
        buildFileMenu(*NNfil, Mnufile[static_cast<int>(FileItem::RecentSeparator)], *this);
    for (int i = 0; i < items.size(); ++i)
        Mnufile[i] = items[i];
    NNrecent = buildRecentMenu(*NNfil, Mnufile[static_cast<int>(FileItem::Save)], *this);

    NNedt = bar->addMenu(QStringLiteral("Edit"));
    buildEditMenu(*NNedt, *this);
    NNcer = bar->addMenu(QStringLiteral("Cerca"));
    const QList<QAction *> findItems = buildFindMenu(*NNcer, *this);
    std::copy(findItems.begin(), findItems.end(), Mnucer.begin());

    NNset = bar->addMenu(QStringLiteral("Set"));
    NNtxt = NNset->addMenu(QStringLiteral("Testo"));
    NNrtf = NNset->addMenu(QStringLiteral("RTF"));
    NNlib = NNset->addMenu(QStringLiteral("Libro"));
    buildLookMenus(*NNtxt, *NNrtf, *this);
    Mnusaopt = NNset->addAction(QStringLiteral("Salva opzioni"));
    connect(Mnusaopt, &QAction::triggered, this, [this] {
        if (!SaveSettings(m_state))
            m_host.MsgBox(settingsNotSavedMessage(m_state));
    });

    NNvai = bar->addMenu(QStringLiteral("Vai_a"));
    Mnutop = NNvai->addAction(QStringLiteral("Inizio"));
    Mnubot = NNvai->addAction(QStringLiteral("Fine"));
    Mnuslib[0] = NNvai->addAction(QStringLiteral("Metti segnalibro"));
    Mnuslib[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    Mnuslib[1] = NNvai->addAction(QStringLiteral("Vai a segnalibro"));
    Mnuslib[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(Mnutop, &QAction::triggered, this, &Form1::GoToStart);
    connect(Mnubot, &QAction::triggered, this, &Form1::GoToEnd);
    connect(Mnuslib[0], &QAction::triggered, this, &Form1::SetBookmark);
    connect(Mnuslib[1], &QAction::triggered, this, &Form1::GoToBookmark);

    NNleg = bar->addMenu(QStringLiteral("Leggi"));
    const QList<QAction *> readItems = buildReadMenu(*NNleg, *this);
    std::copy(readItems.begin(), readItems.end(), Mnulet.begin() + 1);
    NNlibr = bar->addMenu(QStringLiteral("Libro"));
    NNhlp = bar->addMenu(QStringLiteral("Help"));
    Mnuhelp[0] = NNhlp->addAction(QStringLiteral("Indice"));
    Mnuhelp[1] = NNhlp->addAction(QStringLiteral("Cerca"));
    connect(Mnuhelp[0], &QAction::triggered, this,
            [] { HelpWindow::Show(HelpWindow::Place::Contents); });
    connect(Mnuhelp[1], &QAction::triggered, this,
            [] { HelpWindow::Show(HelpWindow::Place::Search); });
    MnuAbout = NNhlp->addAction(QStringLiteral("About"));
    connect(MnuAbout, &QAction::triggered, this, &Form1::ShowAbout);
    buildBookMenus(*NNlibr, *NNlib, *this);

    for (QMenu *menu : {NNfil, NNedt, NNcer, NNset, NNvai, NNleg, NNlibr, NNhlp}) {
        connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshMenuTitle(menu); });
        refreshMenuTitle(menu);
    }
}

void Form1::Load()
{
    startUp();
    restoreWindowPlace();
    for (QMenu *menu : {NNfil, NNedt, NNcer, NNset, NNvai, NNleg, NNlibr, NNhlp})
        refreshMenuTitle(menu);
}

double Form1::outerWidthTwips() const
{
    return host::pixelsToTwips(frameGeometry().width());
}

double Form1::innerHeightTwips() const
{
    return host::pixelsToTwips(centralWidget()->height());
}

void Form1::UpdateCaption()
{
    setWindowTitle(host::readableFileName(editorCaption(RTB->TextLength(), m_state)));
}

void Form1::EditorClick()
{
    switch (m_state.LastButton) {
    case 1:
        if (m_state.EolClickMode == 0) {
            // A click far into a big text does not wait for its lines to be counted: the line
            // comes when the editor has counted it in idle time (LinesCounted), unless another
            // click came first. The status line is then written by writeStatusLine.
            const auto waitName = QStringLiteral("clickLineWait");
            delete findChild<QObject *>(waitName, Qt::FindDirectChildrenOnly);
            const int32_t caret = RTB->SelStart();
            if (const auto line = RTB->CountedLineFromChar(caret + 1, INT32_MAX)) {
                Label1->setText(caretStatusText(*line, m_state.LineCount, caret));
                m_state.ReadLine = *line;
            } else {
                auto *wait = new QObject(this);
                wait->setObjectName(waitName);
                connect(RTB, &RichTextBox::LinesCounted, wait, [this, wait, caret] {
                    if (const auto line = RTB->CountedLineFromChar(caret + 1, INT32_MAX)) {
                        if (RTB->SelStart() == caret)
                            Label1->setText(caretStatusText(*line, m_state.LineCount, caret));
                        m_state.ReadLine = *line;
                        wait->deleteLater();
                    }
                });
            }
        } else {
            ApplyEolClick(*this);
        }
        break;
    case 2:
        ShowQuickMenu();
        break;
    default:
        break;
    }
}

void Form1::editorMouseDown(int button, double xTwips, double yTwips)
{
    m_state.LastButton = static_cast<int16_t>(button);
    if (button != 2) {
        if (m_quickMenu)
            m_quickMenu->hide();
        return;
    }
    if (!m_quickMenu)
        m_quickMenu = new Azione(*this, *this);
    const QPoint at(host::twipsToPixels(xTwips), host::twipsToPixels(yTwips));
    m_quickMenu->PlaceAt(RTB->viewport()->mapToGlobal(at));
    RTB->setFocus();
}

void Form1::editorMouseMove()
{
    // While the quick menu is open, the pointer over the editor keeps it in front.
    if (m_quickMenu && m_quickMenu->isVisible()) {
        m_quickMenu->raise();
        if (!m_quickMenu->isActiveWindow())
            m_quickMenu->activateWindow();
    }
}

void Form1::ShowQuickMenu()
{
    // After "Inizio" or "Fine" following a right click the menu comes back, at the pointer.
    if (!m_quickMenu) {
        m_quickMenu = new Azione(*this, *this);
        m_quickMenu->PlaceAt(QCursor::pos());
    }
    m_quickMenu->ShowQuickMenu();
}

void Form1::statusLabelClick()
{
    if (m_state.EolClickMode == 0)
        return;
    m_state.EolClickMode = 0;
    SetStatusText(kEolEndedText);
    SetStatusColor(QColor(192, 192, 192));
}

void Form1::ShowAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new Form3(m_host, this);
    connect(m_about, &Form3::accepted, this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_about->show();
}

void Form1::GoToStart()
{
    RTB->SetSelStart(0);
    RTB->setFocus();
    EditorClick();
}

void Form1::GoToEnd()
{
    int32_t pos = RTB->TextLength() - 10;
    ShowCaretAt(*RTB, pos);
    EditorClick();
}

void Form1::SetBookmark()
{
    m_state.BookmarkPos = RTB->SelStart();
}

void Form1::GoToBookmark()
{
    int32_t ahead = m_state.BookmarkPos + 100;
    ShowCaretAt(*RTB, ahead);
    int32_t at = m_state.BookmarkPos;
    ShowCaretAt(*RTB, at);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        LayoutEditor();
    if (RTB && watched == RTB->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (takeFileDrag(static_cast<QDropEvent *>(event)))
                return true;
            break;
        case QEvent::DragLeave:
            m_draggedFile.clear();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::takeFileDrag(QDropEvent *event)
{
    std::optional<QString> dragged = draggedFile(event->mimeData());
    // Under X11 the dropping program may fail to hand its addresses over once more at the drop
    // (Qt's own drags do, under XTest): the drop is the same drag as its last move.
    if (!dragged && event->type() == QEvent::Drop && !m_draggedFile.isEmpty() &&
        event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        dragged = m_draggedFile;
    m_draggedFile = event->type() == QEvent::Drop ? QString() : dragged.value_or(QString());
    if (!dragged)
        return false;
    const QString path = *dragged;
    // A folder is no document, nor is its name text to type.
    if (host::isFolder(path)) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // The program that dragged the file waits until the drop is over: the question about the
        // current document's changes comes after it.
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                activateWindow();
                openDocumentFile(*this, path);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dragEnterEvent(event);
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dragMoveEvent(event);
}

void Form1::dropEvent(QDropEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dropEvent(event);
}

void Form1::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_draggedFile.clear();
    QMainWindow::dragLeaveEvent(event);
}

void Form1::restoreWindowPlace()
{
    const std::optional<WindowPlace> place = readWindowPlace(sessionStateFolder());
    if (!place)
        return;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    if (const std::optional<QRect> fitted = fitOnScreens(place->normal, screens))
        setGeometry(*fitted);
    if (place->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void Form1::keepWindowPlace()
{
    const bool maximized = windowState() & Qt::WindowMaximized;
    // A maximized window still knows the place it goes back to.
    const QRect normal = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)
                             ? normalGeometry()
                             : geometry();
    if (normal.isValid())
        writeWindowPlace(sessionStateFolder(), {normal, maximized});
}

void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // At start-up the About window opens first; once the editor is on screen in the same place,
    // the About window must still be the one in front.
    QTimer::singleShot(0, this, [this] {
        if (m_about && m_about->isVisible()) {
            m_about->raise();
            m_about->activateWindow();
        }
    });
}

void Form1::ShowRecentEntry(const QString &path)
{
    Mnufile[14]->setVisible(true);
    Mnufile[15]->setVisible(true);
    // The caption shows the path readable; the path itself travels in the entry's data.
    Mnufile[15]->setText(host::readableFileName(path).replace(u'&', QStringLiteral("&&")));
    Mnufile[15]->setData(path);
}

QString Form1::RecentEntry() const
{
    return Mnufile[15]->data().toString();
}

void Form1::SetStatusText(const QString &text)
{
    Label1->setText(text);
}

void Form1::SetStatusColor(const QColor &color)
{
    // A banner's background is light: its text is black, or white on a dark one.
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, color.lightnessF() < 0.5 ? Qt::white : Qt::black);
    Label1->setPalette(p);
}

void Form1::ShowProgress(int32_t maximum)
{
    Progbar->setVisible(true);
    Progbar->setMaximum(maximum);
    Progbar->setValue(0);
    host::setWidthTwips(Progbar, host::geometryTwips(Label1).width);
}

void Form1::SetProgress(int32_t maximum, int32_t value)
{
    if (maximum >= 0)
        Progbar->setMaximum(maximum);
    Progbar->setValue(value);
    // The command keeps the event loop waiting: paint now, or the bar would never move.
    Progbar->repaint();
}

void Form1::HideProgress()
{
    Progbar->hide();
}

void Form1::StopReading()
{
    m_state.ReadActive = 0;
    RTBLETT->hide();
    Timer1->stop();
}

void Form1::ShowReadingBox(bool shown)
{
    RTBLETT->setVisible(shown);
}

void Form1::ShowReadingLine(bool shown)
{
    if (!shown)
        Label3->clear();
    Label3->setVisible(shown);
}

void Form1::FormatReadingLine(int32_t color, const QString &font, double points, bool bold)
{
    QPalette p = Label3->palette();
    p.setColor(QPalette::WindowText,
               QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    Label3->setPalette(p);
    QFont f(font);
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    Label3->setFont(f);
    // One line of that font, whatever the line shown later holds.
    const int frame = 2 * Label3->frameWidth();
    host::setHeightTwips(Label3, host::pixelsToTwips(QFontMetrics(f).height() + frame + 2));
}

void Form1::SetReadingLine(const QString &text)
{
    Label3->setText(text);
}

void Form1::ShowReadingButtons(int count)
{
    for (int i = 0; i < 5; ++i) {
        Botlett[i]->setVisible(i < count);
        if (i < count)
            Botlett[i]->raise();
    }
}

bool Form1::ReadingButtonsShown() const
{
    return Botlett[0]->isVisible();
}

bool Form1::TimerEnabled() const
{
    return Timer1->isActive();
}

void Form1::SetTimerEnabled(bool on)
{
    if (on)
        Timer1->start();
    else
        Timer1->stop();
}

int Form1::TimerInterval() const
{
    return Timer1->interval();
}

void Form1::SetTimerInterval(int ms)
{
    Timer1->setInterval(ms);
}

void Form1::EnableFormatMenus(bool text, bool rich)
{
    NNtxt->setEnabled(text);
    NNrtf->setEnabled(rich);
}

void Form1::ShowElementi(const Elementi &elementi)
{
    // The frame's caption shows the path as it is ("&" is no key of a group's title).
    Framel->setTitle(QString(elementi.title).replace(u'&', QStringLiteral("&&")));
    auto autoSized = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
        return host::pixelsToTwips(label->sizeHint().width());
    };
    // As wide as the longer of the path (the title, in the first line's font) and the first line.
    const double pathWidth = autoSized(Labelem[0], elementi.title);
    const double titleWidth = autoSized(Labelem[0], elementi.lines[0]);
    for (int i = 1; i < 4; ++i)
        autoSized(Labelem[i], elementi.lines[i]);
    PlaceElementi(std::max(pathWidth, titleWidth) + 500);
    Framel->show();
    Framel->raise();
}

void Form1::ShowLibrary()
{
    openLibraryWindow(*this, m_state);
}

BookView &Form1::Book()
{
    return BookWindowOrNew();
}

Form2 &Form1::BookWindowOrNew()
{
    if (!BookWindow) {
        auto *book = new Form2(*this);
        book->setGeometry(geometry());
        BookWindow = book;
        // Closed is gone: the next book command makes a new window.
        connect(book, &Form2::Closed, this, [this] { BookWindow = nullptr; });
        // A window of its own (the editor can come in front of it), but it goes with the editor.
        connect(this, &QObject::destroyed, book, [book] { delete book; });
        book->Load();
    }
    return *BookWindow;
}

void Form1::CloseBookWindow()
{
    if (BookWindow)
        BookWindow->close();
}

void Form1::buildElementi()
{
    QGroupBox *frame = Framel;
    QFont frameFont(QStringLiteral("Arial"));
    frameFont.setPointSizeF(9);
    frameFont.setBold(true);
    frame->setFont(frameFont);
    frame->setAutoFillBackground(true);
    QPalette green = frame->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    green.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(green);

    const double sizes[4] = {10.2, 7.8, 7.8, 7.8};
    const double tops[4] = {300, 500, 700, 900};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(frame);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(sizes[i]);
        f.setBold(true);
        label->setFont(f);
        host::setGeometryTwips(label, {120, tops[i], 1000, 200});
        Labelem[i] = label;
    }
    const char *captions[2] = {"OK", "Apri Libro"};
    const double lefts[2] = {120, 1332};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(captions[i]), frame);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.8);
        f.setBold(true);
        button->setFont(f);
        host::setGeometryTwips(button, {lefts[i], 1188, 1092, 220});
        Framok[i] = button;
    }
    connect(Framok[0], &QPushButton::clicked, frame, &QWidget::hide);
    connect(Framok[1], &QPushButton::clicked, frame, [this] {
        Framel->hide();
        BookCommand(*this, BookItem::Open);
    });
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded && !confirmLeaveDocument(*this)) {
        event->ignore();
        return;
    }
    if (!m_unloaded) {
        m_unloaded = true;
        keepWindowPlace();
        shutDown();
        // After the book window has closed, which puts the caret at the reader's page.
        keepReaderPlace(*this);
    }
    event->accept();
}
