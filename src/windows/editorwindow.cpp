#include "windows/editorwindow.h"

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
#include "windows/aboutwindow.h"
#include "windows/bookwindow.h"
#include "windows/helpwindow.h"
#include "windows/librarywindow.h"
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

EditorWindow::EditorWindow(AppState &state, HostServices &host, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_host(host)
{
    setWindowTitle(QStringLiteral("Paginor by TP"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));
    buildControls();
    buildMenus();
    host::setGeometryTwips(this, {768, 2196, 6180, 4260});
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);
    setAcceptDrops(true);

    statusLine = new ClickLabel(client);
    statusLine->setFrameStyle(QFrame::Box | QFrame::Plain);
    statusLine->setFont(statusFont());
    // The status line takes the palette's colours; only a banner's own background brings its
    // black text with it (SetStatusColor), so a dark palette never puts black on dark grey.
    statusLine->setAutoFillBackground(true);
    statusLine->setAccessibleName(QStringLiteral("Riga di stato"));
    host::setGeometryTwips(statusLine, {30, 0, 3970, 220});
    connect(statusLine, &ClickLabel::clicked, this, &EditorWindow::statusLabelClick);

    editorBox = new RichTextBox(client);
    host::setGeometryTwips(editorBox, {36, 336, 2604, 1620});
    editorBox->setAccessibleName(QStringLiteral("Testo"));
    editorBox->setAccessibleDescription(QStringLiteral("Il documento in modifica"));
    // A file dropped on the editor is a document to open, not text to type.
    editorBox->viewport()->installEventFilter(this);
    // A book is shown without laying out all of it first; smaller texts get Qt's own layout.
    editorBox->SetSeenOnlyLayoutFrom(kSeenOnlyLayoutChars);
    connect(editorBox, &RichTextBox::MouseDown, this,
            [this](int button, int, double x, double y) { editorMouseDown(button, x, y); });
    connect(editorBox, &RichTextBox::MouseMove, this, &EditorWindow::editorMouseMove);
    connect(editorBox, &RichTextBox::KeyDown, this, [this](int key, int shift) {
        ReadingKeyDown(*this, key);
        m_state.LastShift = static_cast<int16_t>(shift);
    });
    connect(editorBox, &RichTextBox::Click, this, &EditorWindow::EditorClick);
    connect(editorBox, &RichTextBox::DblClick, this, [this] {
        // In the end-of-line-by-click modes a double click is one click: its click command has
        // run, and the word it selected must not be what the next one replaces.
        if (m_state.EolClickMode != 0)
            editorBox->SetSelLength(0);
    });
    connect(editorBox, &RichTextBox::LinesCounted, this, &EditorWindow::writeStatusLine);

    progressBar = new QProgressBar(client);
    progressBar->setTextVisible(false);
    progressBar->setAccessibleName(QStringLiteral("Avanzamento"));
    host::setGeometryTwips(progressBar, {36, 300, 3912, 240});
    progressBar->hide();

    readingLine = new QLabel(client);
    readingLine->setFrameStyle(QFrame::Box | QFrame::Plain);
    readingLine->setAutoFillBackground(true);
    QPalette grey = readingLine->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    grey.setColor(QPalette::WindowText, Qt::black);
    readingLine->setPalette(grey);
    QFont label3Font(QStringLiteral("Arial"));
    label3Font.setPointSizeF(10.2);
    label3Font.setBold(true);
    readingLine->setFont(label3Font);
    readingLine->setAccessibleName(QStringLiteral("Riga in lettura"));
    host::setGeometryTwips(readingLine, {120, 810, 1900, 250});
    readingLine->hide();

    readingBox = new RichTextBox(client);
    host::setGeometryTwips(readingBox, {156, 1356, 792, 1944});
    readingBox->setAccessibleName(QStringLiteral("Brano in lettura"));
    readingBox->hide();

    const double lefts[5] = {1740, 2040, 2460, 2820, 3180};
    const char *pictures[5] = {"readstop", "readnext", "readpause", "readfaster", "readslower"};
    const char *tips[5] = {"Termina", "Avanti", "Pausa", "Più veloce", "Più lento"};
    for (int i = 0; i < 5; ++i) {
        readingButtons[i] = new QToolButton(client);
        readingButtons[i]->setIcon(
            QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(pictures[i]))));
        readingButtons[i]->setToolTip(QString::fromUtf8(tips[i]));
        readingButtons[i]->setAccessibleName(QString::fromUtf8(tips[i]));
        readingButtons[i]->setFocusPolicy(Qt::NoFocus);
        host::setGeometryTwips(readingButtons[i], {lefts[i], 0, 240, 240});
        readingButtons[i]->hide();
        connect(readingButtons[i], &QToolButton::clicked, this,
                [this, i] { ReadingButtonClick(*this, static_cast<ReadButton>(i)); });
    }
    readingTimer = new QTimer(this);
    readingTimer->setInterval(300);
    connect(readingTimer, &QTimer::timeout, this, [this] { ReadingTimerTick(*this); });

    findPanel = new ::FindPanel(*this, client);
    host::setLeftTwips(findPanel, 756);
    host::setTopTwips(findPanel, 1512);
    clipboardBox = findPanel->clipboardBox;

    elementsFrame = new QGroupBox(client);
    // The caption keeps clear of the frame's left edge. (A style sheet no longer hands the
    // frame's white text down to its lines: they say it themselves.)
    elementsFrame->setStyleSheet(QStringLiteral(
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; } QLabel { color: white; }"));
    host::setGeometryTwips(elementsFrame, {3708, 900, 3612, 1524});
    elementsFrame->setAccessibleName(QStringLiteral("Elementi"));
    elementsFrame->hide();
    buildElementi();
    connect(editorBox, &RichTextBox::GotFocus, this, [this] { takeLibraryChoice(*this); });
}

void EditorWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    fileMenu = bar->addMenu(QStringLiteral("File"));
    fileActions[14] = fileMenu->addSeparator();
    fileActions[15] = fileMenu->addAction(QString());
    fileActions[14]->setVisible(false);
    fileActions[15]->setVisible(false);
    connect(fileActions[15], &QAction::triggered, this,
            [this] { FileCommand(*this, FileItem::Recent); });
    const QList<QAction *> items =
        buildFileMenu(*fileMenu, fileActions[static_cast<int>(FileItem::RecentSeparator)], *this);
    for (int i = 0; i < items.size(); ++i)
        fileActions[i] = items[i];
    recentMenu = buildRecentMenu(*fileMenu, fileActions[static_cast<int>(FileItem::Save)], *this);

    editMenu = bar->addMenu(QStringLiteral("Edit"));
    buildEditMenu(*editMenu, *this);
    findMenu = bar->addMenu(QStringLiteral("Cerca"));
    const QList<QAction *> findItems = buildFindMenu(*findMenu, *this);
    std::copy(findItems.begin(), findItems.end(), findActions.begin());

    setMenu = bar->addMenu(QStringLiteral("Set"));
    textMenu = setMenu->addMenu(QStringLiteral("Testo"));
    rtfMenu = setMenu->addMenu(QStringLiteral("RTF"));
    bookSettingsMenu = setMenu->addMenu(QStringLiteral("Libro"));
    buildLookMenus(*textMenu, *rtfMenu, *this);
    saveOptionsAction = setMenu->addAction(QStringLiteral("Salva opzioni"));
    connect(saveOptionsAction, &QAction::triggered, this, [this] {
        if (!SaveSettings(m_state))
            m_host.MsgBox(settingsNotSavedMessage(m_state));
    });

    goToMenu = bar->addMenu(QStringLiteral("Vai_a"));
    goToStartAction = goToMenu->addAction(QStringLiteral("Inizio"));
    goToEndAction = goToMenu->addAction(QStringLiteral("Fine"));
    bookmarkActions[0] = goToMenu->addAction(QStringLiteral("Metti segnalibro"));
    bookmarkActions[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    bookmarkActions[1] = goToMenu->addAction(QStringLiteral("Vai a segnalibro"));
    bookmarkActions[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(goToStartAction, &QAction::triggered, this, &EditorWindow::GoToStart);
    connect(goToEndAction, &QAction::triggered, this, &EditorWindow::GoToEnd);
    connect(bookmarkActions[0], &QAction::triggered, this, &EditorWindow::SetBookmark);
    connect(bookmarkActions[1], &QAction::triggered, this, &EditorWindow::GoToBookmark);

    readMenu = bar->addMenu(QStringLiteral("Leggi"));
    const QList<QAction *> readItems = buildReadMenu(*readMenu, *this);
    std::copy(readItems.begin(), readItems.end(), readActions.begin() + 1);
    bookMenu = bar->addMenu(QStringLiteral("Libro"));
    helpMenu = bar->addMenu(QStringLiteral("Help"));
    helpActions[0] = helpMenu->addAction(QStringLiteral("Indice"));
    helpActions[1] = helpMenu->addAction(QStringLiteral("Cerca"));
    connect(helpActions[0], &QAction::triggered, this,
            [] { HelpWindow::Show(HelpWindow::Place::Contents); });
    connect(helpActions[1], &QAction::triggered, this,
            [] { HelpWindow::Show(HelpWindow::Place::Search); });
    aboutAction = helpMenu->addAction(QStringLiteral("About"));
    connect(aboutAction, &QAction::triggered, this, &EditorWindow::ShowAbout);
    buildBookMenus(*bookMenu, *bookSettingsMenu, *this);

    for (QMenu *menu :
         {fileMenu, editMenu, findMenu, setMenu, goToMenu, readMenu, bookMenu, helpMenu}) {
        connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshMenuTitle(menu); });
        refreshMenuTitle(menu);
    }
}

void EditorWindow::Load()
{
    startUp();
    restoreWindowPlace();
    for (QMenu *menu :
         {fileMenu, editMenu, findMenu, setMenu, goToMenu, readMenu, bookMenu, helpMenu})
        refreshMenuTitle(menu);
}

double EditorWindow::outerWidthTwips() const
{
    return host::pixelsToTwips(frameGeometry().width());
}

double EditorWindow::innerHeightTwips() const
{
    return host::pixelsToTwips(centralWidget()->height());
}

void EditorWindow::UpdateCaption()
{
    setWindowTitle(host::readableFileName(editorCaption(editorBox->TextLength(), m_state)));
}

void EditorWindow::EditorClick()
{
    switch (m_state.LastButton) {
    case 1:
        if (m_state.EolClickMode == 0) {
            // A click far into a big text does not wait for its lines to be counted: the line
            // comes when the editor has counted it in idle time (LinesCounted), unless another
            // click came first. The status line is then written by writeStatusLine.
            const auto waitName = QStringLiteral("clickLineWait");
            delete findChild<QObject *>(waitName, Qt::FindDirectChildrenOnly);
            const int32_t caret = editorBox->SelStart();
            if (const auto line = editorBox->CountedLineFromChar(caret + 1, INT32_MAX)) {
                statusLine->setText(caretStatusText(*line, m_state.LineCount, caret));
                m_state.ReadLine = *line;
            } else {
                auto *wait = new QObject(this);
                wait->setObjectName(waitName);
                connect(editorBox, &RichTextBox::LinesCounted, wait, [this, wait, caret] {
                    if (const auto line = editorBox->CountedLineFromChar(caret + 1, INT32_MAX)) {
                        if (editorBox->SelStart() == caret)
                            statusLine->setText(caretStatusText(*line, m_state.LineCount, caret));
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

void EditorWindow::editorMouseDown(int button, double xTwips, double yTwips)
{
    m_state.LastButton = static_cast<int16_t>(button);
    if (button != 2) {
        if (m_quickMenu)
            m_quickMenu->hide();
        return;
    }
    if (!m_quickMenu)
        m_quickMenu = new QuickMenu(*this, *this);
    const QPoint at(host::twipsToPixels(xTwips), host::twipsToPixels(yTwips));
    m_quickMenu->PlaceAt(editorBox->viewport()->mapToGlobal(at));
    editorBox->setFocus();
}

void EditorWindow::editorMouseMove()
{
    // While the quick menu is open, the pointer over the editor keeps it in front.
    if (m_quickMenu && m_quickMenu->isVisible()) {
        m_quickMenu->raise();
        if (!m_quickMenu->isActiveWindow())
            m_quickMenu->activateWindow();
    }
}

void EditorWindow::ShowQuickMenu()
{
    // After "Inizio" or "Fine" following a right click the menu comes back, at the pointer.
    if (!m_quickMenu) {
        m_quickMenu = new QuickMenu(*this, *this);
        m_quickMenu->PlaceAt(QCursor::pos());
    }
    m_quickMenu->ShowQuickMenu();
}

void EditorWindow::statusLabelClick()
{
    if (m_state.EolClickMode == 0)
        return;
    m_state.EolClickMode = 0;
    SetStatusText(kEolEndedText);
    SetStatusColor(QColor(192, 192, 192));
}

void EditorWindow::ShowAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new AboutWindow(m_host, this);
    connect(m_about, &AboutWindow::accepted, this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_about->show();
}

void EditorWindow::GoToStart()
{
    editorBox->SetSelStart(0);
    editorBox->setFocus();
    EditorClick();
}

void EditorWindow::GoToEnd()
{
    int32_t pos = editorBox->TextLength() - 10;
    ShowCaretAt(*editorBox, pos);
    EditorClick();
}

void EditorWindow::SetBookmark()
{
    m_state.BookmarkPos = editorBox->SelStart();
}

void EditorWindow::GoToBookmark()
{
    int32_t ahead = m_state.BookmarkPos + 100;
    ShowCaretAt(*editorBox, ahead);
    int32_t at = m_state.BookmarkPos;
    ShowCaretAt(*editorBox, at);
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        LayoutEditor();
    if (editorBox && watched == editorBox->viewport()) {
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

bool EditorWindow::takeFileDrag(QDropEvent *event)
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

void EditorWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dragEnterEvent(event);
}

void EditorWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dragMoveEvent(event);
}

void EditorWindow::dropEvent(QDropEvent *event)
{
    if (!takeFileDrag(event))
        QMainWindow::dropEvent(event);
}

void EditorWindow::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_draggedFile.clear();
    QMainWindow::dragLeaveEvent(event);
}

void EditorWindow::restoreWindowPlace()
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

void EditorWindow::keepWindowPlace()
{
    const bool maximized = windowState() & Qt::WindowMaximized;
    // A maximized window still knows the place it goes back to.
    const QRect normal = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)
                             ? normalGeometry()
                             : geometry();
    if (normal.isValid())
        writeWindowPlace(sessionStateFolder(), {normal, maximized});
}

void EditorWindow::showEvent(QShowEvent *event)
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

void EditorWindow::ShowRecentEntry(const QString &path)
{
    fileActions[14]->setVisible(true);
    fileActions[15]->setVisible(true);
    // The caption shows the path readable; the path itself travels in the entry's data.
    fileActions[15]->setText(host::readableFileName(path).replace(u'&', QStringLiteral("&&")));
    fileActions[15]->setData(path);
}

QString EditorWindow::RecentEntry() const
{
    return fileActions[15]->data().toString();
}

void EditorWindow::SetStatusText(const QString &text)
{
    statusLine->setText(text);
}

void EditorWindow::SetStatusColor(const QColor &color)
{
    // A banner's background is light: its text is black, or white on a dark one.
    QPalette p = statusLine->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, color.lightnessF() < 0.5 ? Qt::white : Qt::black);
    statusLine->setPalette(p);
}

void EditorWindow::ShowProgress(int32_t maximum)
{
    progressBar->setVisible(true);
    progressBar->setMaximum(maximum);
    progressBar->setValue(0);
    host::setWidthTwips(progressBar, host::geometryTwips(statusLine).width);
}

void EditorWindow::SetProgress(int32_t maximum, int32_t value)
{
    if (maximum >= 0)
        progressBar->setMaximum(maximum);
    progressBar->setValue(value);
    // The command keeps the event loop waiting: paint now, or the bar would never move.
    progressBar->repaint();
}

void EditorWindow::HideProgress()
{
    progressBar->hide();
}

void EditorWindow::StopReading()
{
    m_state.ReadActive = 0;
    readingBox->hide();
    readingTimer->stop();
}

void EditorWindow::ShowReadingBox(bool shown)
{
    readingBox->setVisible(shown);
}

void EditorWindow::ShowReadingLine(bool shown)
{
    if (!shown)
        readingLine->clear();
    readingLine->setVisible(shown);
}

void EditorWindow::FormatReadingLine(int32_t color, const QString &font, double points, bool bold)
{
    QPalette p = readingLine->palette();
    p.setColor(QPalette::WindowText,
               QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    readingLine->setPalette(p);
    QFont f(font);
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    readingLine->setFont(f);
    // One line of that font, whatever the line shown later holds.
    const int frame = 2 * readingLine->frameWidth();
    host::setHeightTwips(readingLine, host::pixelsToTwips(QFontMetrics(f).height() + frame + 2));
}

void EditorWindow::SetReadingLine(const QString &text)
{
    readingLine->setText(text);
}

void EditorWindow::ShowReadingButtons(int count)
{
    for (int i = 0; i < 5; ++i) {
        readingButtons[i]->setVisible(i < count);
        if (i < count)
            readingButtons[i]->raise();
    }
}

bool EditorWindow::ReadingButtonsShown() const
{
    return readingButtons[0]->isVisible();
}

bool EditorWindow::TimerEnabled() const
{
    return readingTimer->isActive();
}

void EditorWindow::SetTimerEnabled(bool on)
{
    if (on)
        readingTimer->start();
    else
        readingTimer->stop();
}

int EditorWindow::TimerInterval() const
{
    return readingTimer->interval();
}

void EditorWindow::SetTimerInterval(int ms)
{
    readingTimer->setInterval(ms);
}

void EditorWindow::EnableFormatMenus(bool text, bool rich)
{
    textMenu->setEnabled(text);
    rtfMenu->setEnabled(rich);
}

void EditorWindow::ShowElementi(const Elementi &elementi)
{
    // The frame's caption shows the path as it is ("&" is no key of a group's title).
    elementsFrame->setTitle(QString(elementi.title).replace(u'&', QStringLiteral("&&")));
    auto autoSized = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
        return host::pixelsToTwips(label->sizeHint().width());
    };
    // As wide as the longer of the path (the title, in the first line's font) and the first line.
    const double pathWidth = autoSized(elementLabels[0], elementi.title);
    const double titleWidth = autoSized(elementLabels[0], elementi.lines[0]);
    for (int i = 1; i < 4; ++i)
        autoSized(elementLabels[i], elementi.lines[i]);
    PlaceElementi(std::max(pathWidth, titleWidth) + 500);
    elementsFrame->show();
    elementsFrame->raise();
}

void EditorWindow::ShowLibrary()
{
    openLibraryWindow(*this, m_state);
}

BookView &EditorWindow::Book()
{
    return BookWindowOrNew();
}

BookWindow &EditorWindow::BookWindowOrNew()
{
    if (!bookWindow) {
        auto *book = new BookWindow(*this);
        book->setGeometry(geometry());
        bookWindow = book;
        // Closed is gone: the next book command makes a new window.
        connect(book, &BookWindow::Closed, this, [this] { bookWindow = nullptr; });
        // A window of its own (the editor can come in front of it), but it goes with the editor.
        connect(this, &QObject::destroyed, book, [book] { delete book; });
        book->Load();
    }
    return *bookWindow;
}

void EditorWindow::CloseBookWindow()
{
    if (bookWindow)
        bookWindow->close();
}

void EditorWindow::buildElementi()
{
    QGroupBox *frame = elementsFrame;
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
        elementLabels[i] = label;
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
        elementButtons[i] = button;
    }
    connect(elementButtons[0], &QPushButton::clicked, frame, &QWidget::hide);
    connect(elementButtons[1], &QPushButton::clicked, frame, [this] {
        elementsFrame->hide();
        BookCommand(*this, BookItem::Open);
    });
}

void EditorWindow::closeEvent(QCloseEvent *event)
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
