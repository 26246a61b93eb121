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
#include "host/qthostservices.h"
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
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <optional>
#include <utility>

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

    m_statusLine = new ClickLabel(client);
    m_statusLine->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_statusLine->setFont(statusFont());
    // The status line takes the palette's colours; only a banner's own background brings its
    // black text with it (SetStatusColor), so a dark palette never puts black on dark grey.
    m_statusLine->setAutoFillBackground(true);
    m_statusLine->setAccessibleName(QStringLiteral("Riga di stato"));
    host::setGeometryTwips(m_statusLine, {30, 0, 3970, 220});
    connect(m_statusLine, &ClickLabel::clicked, this, &EditorWindow::statusLabelClick);

    buildEditorBox(client);

    m_progressBar = new QProgressBar(client);
    m_progressBar->setTextVisible(false);
    m_progressBar->setAccessibleName(QStringLiteral("Avanzamento"));
    host::setGeometryTwips(m_progressBar, {36, 300, 3912, 240});
    m_progressBar->hide();

    buildReadingControls(client);

    m_findPanel = new ::FindPanel(*this, client);
    host::setLeftTwips(m_findPanel, 756);
    host::setTopTwips(m_findPanel, 1512);
    m_clipboardBox = m_findPanel->ClipboardBox();

    buildElementi(client);
    connect(m_editorBox, &RichTextBox::GotFocus, this, [this] { takeLibraryChoice(*this); });
}

void EditorWindow::buildEditorBox(QWidget *client)
{
    m_editorBox = new RichTextBox(client);
    host::setGeometryTwips(m_editorBox, {36, 336, 2604, 1620});
    m_editorBox->setAccessibleName(QStringLiteral("Testo"));
    m_editorBox->setAccessibleDescription(QStringLiteral("Il documento in modifica"));
    // A file dropped on the editor is a document to open, not text to type.
    m_editorBox->viewport()->installEventFilter(this);
    // A book is shown without laying out all of it first; smaller texts get Qt's own layout.
    m_editorBox->SetSeenOnlyLayoutFrom(kSeenOnlyLayoutChars);
    connect(m_editorBox, &RichTextBox::MouseDown, this,
            [this](int button, int, double x, double y) { editorMouseDown(button, x, y); });
    connect(m_editorBox, &RichTextBox::MouseMove, this, &EditorWindow::editorMouseMove);
    connect(m_editorBox, &RichTextBox::KeyDown, this, [this](int key, int shift) {
        ReadingKeyDown(*this, key);
        m_state.editor.lastShift = static_cast<int16_t>(shift);
    });
    connect(m_editorBox, &RichTextBox::Click, this, &EditorWindow::EditorClick);
    connect(m_editorBox, &RichTextBox::DblClick, this, [this] {
        // In the end-of-line-by-click modes a double click is one click: its click command has
        // run, and the word it selected must not be what the next one replaces.
        if (m_state.editor.eolClickMode != 0)
            m_editorBox->SetSelLength(0);
    });
    connect(m_editorBox, &RichTextBox::LinesCounted, this, &EditorWindow::writeStatusLine);
}

void EditorWindow::buildReadingControls(QWidget *client)
{
    m_readingLine = new QLabel(client);
    m_readingLine->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_readingLine->setAutoFillBackground(true);
    QPalette grey = m_readingLine->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    grey.setColor(QPalette::WindowText, Qt::black);
    m_readingLine->setPalette(grey);
    QFont label3Font(QStringLiteral("Arial"));
    label3Font.setPointSizeF(10.2);
    label3Font.setBold(true);
    m_readingLine->setFont(label3Font);
    m_readingLine->setAccessibleName(QStringLiteral("Riga in lettura"));
    host::setGeometryTwips(m_readingLine, {120, 810, 1900, 250});
    m_readingLine->hide();

    m_readingBox = new RichTextBox(client);
    host::setGeometryTwips(m_readingBox, {156, 1356, 792, 1944});
    m_readingBox->setAccessibleName(QStringLiteral("Brano in lettura"));
    m_readingBox->hide();

    const double lefts[5] = {1740, 2040, 2460, 2820, 3180};
    const char *pictures[5] = {"readstop", "readnext", "readpause", "readfaster", "readslower"};
    const char *tips[5] = {"Termina", "Avanti", "Pausa", "Più veloce", "Più lento"};
    for (int i = 0; i < 5; ++i) {
        m_readingButtons[i] = new QToolButton(client);
        m_readingButtons[i]->setIcon(
            QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(pictures[i]))));
        m_readingButtons[i]->setToolTip(QString::fromUtf8(tips[i]));
        m_readingButtons[i]->setAccessibleName(QString::fromUtf8(tips[i]));
        m_readingButtons[i]->setFocusPolicy(Qt::NoFocus);
        host::setGeometryTwips(m_readingButtons[i], {lefts[i], 0, 240, 240});
        m_readingButtons[i]->hide();
        connect(m_readingButtons[i], &QToolButton::clicked, this,
                [this, i] { ReadingButtonClick(*this, static_cast<ReadButton>(i)); });
    }
    m_readingTimer = new QTimer(this);
    m_readingTimer->setInterval(300);
    connect(m_readingTimer, &QTimer::timeout, this, [this] { ReadingTimerTick(*this); });
}

void EditorWindow::Load()
{
    startUp();
    restoreWindowPlace();
    refreshMenuTitles();
}

double EditorWindow::outerWidthTwips() const
{
    // The window system's account of the frame: the widget keeps the frame's margins as it first
    // read them, and while the window manager is still framing the window they can be far off
    // (a frame 1 pixel wide around a client of 452), which laid the editor box out at a sliver.
    return host::pixelsToTwips(frameOnScreen(*this).width());
}

double EditorWindow::innerHeightTwips() const
{
    return host::pixelsToTwips(centralWidget()->height());
}

void EditorWindow::UpdateCaption()
{
    setWindowTitle(host::readableFileName(editorCaption(m_editorBox->TextLength(), m_state)));
}

void EditorWindow::EditorClick()
{
    switch (m_state.editor.lastButton) {
    case 1:
        if (m_state.editor.eolClickMode == 0) {
            // A click far into a big text does not wait for its lines to be counted: the line
            // comes when the editor has counted it in idle time (LinesCounted), unless another
            // click came first. The status line is then written by writeStatusLine.
            const auto waitName = QStringLiteral("clickLineWait");
            delete findChild<QObject *>(waitName, Qt::FindDirectChildrenOnly);
            const int32_t caret = m_editorBox->SelStart();
            if (const auto line = m_editorBox->CountedLineFromChar(caret + 1, INT32_MAX)) {
                m_statusLine->setText(caretStatusText(*line, m_state.editor.lineCount, caret));
                m_state.reading.line = *line;
            } else {
                auto *wait = new QObject(this);
                wait->setObjectName(waitName);
                connect(m_editorBox, &RichTextBox::LinesCounted, wait, [this, wait, caret] {
                    if (const auto line = m_editorBox->CountedLineFromChar(caret + 1, INT32_MAX)) {
                        if (m_editorBox->SelStart() == caret)
                            m_statusLine->setText(
                                caretStatusText(*line, m_state.editor.lineCount, caret));
                        m_state.reading.line = *line;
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
    m_state.editor.lastButton = static_cast<int16_t>(button);
    if (button != 2) {
        if (m_quickMenu)
            m_quickMenu->hide();
        return;
    }
    if (!m_quickMenu)
        m_quickMenu = new QuickMenu(*this, *this);
    const QPoint at(host::twipsToPixels(xTwips), host::twipsToPixels(yTwips));
    // At the pointer as the press found it on the screen; the window's own idea of where it
    // stands may not have caught up with the window manager yet.
    const auto press = std::exchange(m_lastPress, std::nullopt);
    const QPoint pointer = press && (press->first - at).manhattanLength() <= 2
                               ? press->second
                               : m_editorBox->viewport()->mapToGlobal(at);
    m_quickMenu->PlaceAt(pointer, pointInWindow(m_editorBox->viewport()->mapTo(this, at)));
    m_editorBox->setFocus();
}

QPoint EditorWindow::pointInWindow(QPoint inClient) const
{
    const QWindow *handle = windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    return inClient + QPoint(frame.left(), frame.top());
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
        const QPoint pointer = QCursor::pos();
        m_quickMenu->PlaceAt(pointer, pointInWindow(mapFromGlobal(pointer)));
    }
    m_quickMenu->ShowQuickMenu();
}

void EditorWindow::statusLabelClick()
{
    if (m_state.editor.eolClickMode == 0)
        return;
    m_state.editor.eolClickMode = 0;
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
    m_editorBox->SetSelStart(0);
    m_editorBox->setFocus();
    EditorClick();
}

void EditorWindow::GoToEnd()
{
    int32_t pos = m_editorBox->TextLength() - 10;
    ShowCaretAt(*m_editorBox, pos);
    EditorClick();
}

void EditorWindow::SetBookmark()
{
    m_state.editor.bookmarkPos = m_editorBox->SelStart();
}

void EditorWindow::GoToBookmark()
{
    int32_t ahead = m_state.editor.bookmarkPos + 100;
    ShowCaretAt(*m_editorBox, ahead);
    int32_t at = m_state.editor.bookmarkPos;
    ShowCaretAt(*m_editorBox, at);
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        LayoutEditor();
    if (m_editorBox && watched == m_editorBox->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Where the window system saw the press on the screen, for the quick menu.
            m_lastPress = {static_cast<QMouseEvent *>(event)->position().toPoint(),
                           static_cast<QMouseEvent *>(event)->globalPosition().toPoint()};
            break;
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
    QAction *entry = action(FileItem::Recent);
    action(FileItem::RecentSeparator)->setVisible(true);
    entry->setVisible(true);
    // The caption shows the path readable; the path itself travels in the entry's data.
    entry->setText(host::readableFileName(path).replace(u'&', QStringLiteral("&&")));
    entry->setData(path);
}

QString EditorWindow::RecentEntry() const
{
    return action(FileItem::Recent)->data().toString();
}

void EditorWindow::SetStatusText(const QString &text)
{
    m_statusLine->setText(text);
}

void EditorWindow::SetStatusColor(const QColor &color)
{
    // A banner's background is light: its text is black, or white on a dark one.
    QPalette p = m_statusLine->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, color.lightnessF() < 0.5 ? Qt::white : Qt::black);
    m_statusLine->setPalette(p);
}

void EditorWindow::ShowProgress(int32_t maximum)
{
    m_progressBar->setVisible(true);
    m_progressBar->setMaximum(maximum);
    m_progressBar->setValue(0);
    host::setWidthTwips(m_progressBar, host::geometryTwips(m_statusLine).width);
}

void EditorWindow::SetProgress(int32_t maximum, int32_t value)
{
    if (maximum >= 0)
        m_progressBar->setMaximum(maximum);
    m_progressBar->setValue(value);
    // The command keeps the event loop waiting: paint now, or the bar would never move.
    m_progressBar->repaint();
}

void EditorWindow::HideProgress()
{
    m_progressBar->hide();
}

void EditorWindow::StopReading()
{
    m_state.reading.active = false;
    m_readingBox->hide();
    m_readingTimer->stop();
}

void EditorWindow::ShowReadingBox(bool shown)
{
    m_readingBox->setVisible(shown);
}

void EditorWindow::ShowReadingLine(bool shown)
{
    if (!shown)
        m_readingLine->clear();
    m_readingLine->setVisible(shown);
}

void EditorWindow::FormatReadingLine(int32_t color, const QString &font, double points, bool bold)
{
    QPalette p = m_readingLine->palette();
    p.setColor(QPalette::WindowText,
               QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    m_readingLine->setPalette(p);
    QFont f(font);
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    m_readingLine->setFont(f);
    // One line of that font, whatever the line shown later holds.
    const int frame = 2 * m_readingLine->frameWidth();
    host::setHeightTwips(m_readingLine, host::pixelsToTwips(QFontMetrics(f).height() + frame + 2));
}

void EditorWindow::SetReadingLine(const QString &text)
{
    m_readingLine->setText(text);
}

void EditorWindow::ShowReadingButtons(int count)
{
    for (int i = 0; i < 5; ++i) {
        m_readingButtons[i]->setVisible(i < count);
        if (i < count)
            m_readingButtons[i]->raise();
    }
}

bool EditorWindow::ReadingButtonsShown() const
{
    return m_readingButtons[0]->isVisible();
}

bool EditorWindow::TimerEnabled() const
{
    return m_readingTimer->isActive();
}

void EditorWindow::SetTimerEnabled(bool on)
{
    if (on)
        m_readingTimer->start();
    else
        m_readingTimer->stop();
}

int EditorWindow::TimerInterval() const
{
    return m_readingTimer->interval();
}

void EditorWindow::SetTimerInterval(int ms)
{
    m_readingTimer->setInterval(ms);
}

void EditorWindow::EnableFormatMenus(bool text, bool rich)
{
    menu(EditorMenu::Text)->setEnabled(text);
    menu(EditorMenu::Rtf)->setEnabled(rich);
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
    if (!m_bookWindow) {
        auto *book = new BookWindow(*this);
        book->setGeometry(geometry());
        m_bookWindow = book;
        // Closed is gone: the next book command makes a new window.
        connect(book, &BookWindow::Closed, this, [this] { m_bookWindow = nullptr; });
        // A window of its own (the editor can come in front of it), but it goes with the editor.
        connect(this, &QObject::destroyed, book, [book] { delete book; });
        book->Load();
    }
    return *m_bookWindow;
}

BookWindow *EditorWindow::bookWindow() const
{
    return m_bookWindow;
}

void EditorWindow::CloseBookWindow()
{
    if (m_bookWindow)
        m_bookWindow->close();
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
