/*
 * Builds and runs the main editor window. The constructor creates the status label, the editor and
 * its hidden helper controls, then the menus; Load runs the start-up and then refreshes every menu
 * title. Mouse and key events on the editor record the last button and shift in the shared
 * AppState, and EditorClick reads them to update the status line or apply an end-of-line click.
 * The window keeps at most one About window and raises it over itself when shown, and the first
 * close that goes through runs the shut-down once.
 */
#include "core/form1.h"

#include "appearance/form3.h"
#include "core/settings.h"
#include "book/bookcommands.h"
#include "core/startup.h"
#include "core/statusline.h"
#include "documents/filecommand.h"
#include "editing/editcommand.h"
#include "editing/editmenu.h"
#include "editing/showcaret.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace {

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
    // A menu whose actions are all hidden or separators gets a disabled title, and so does an
    // empty menu.
    bool any = false;
    for (QAction *a : menu->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    menu->menuAction()->setEnabled(any);
}

} // namespace

// clicked is emitted on every release over the label, after the base handling, whatever the
// button.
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
    // The controls come first because the commands connected in buildMenus act on RTB and Label1.
    buildControls();
    buildMenus();
    host::setGeometryTwips(this, {768, 2196, 6180, 4260});
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // Resizes of the client area reach eventFilter, which lays the editor out again.
    client->installEventFilter(this);

    Label1 = new ClickLabel(client);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setFont(statusFont());
    Label1->setAutoFillBackground(true);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(p);
    host::setGeometryTwips(Label1, {30, 0, 3970, 220});
    connect(Label1, &ClickLabel::clicked, this, &Form1::statusLabelClick);

    RTB = new RichTextBox(client);
    host::setGeometryTwips(RTB, {36, 336, 2604, 1620});
    // EditorClick switches on the button stored here.
    connect(RTB, &RichTextBox::MouseDown, this, [this](int button, int, double, double) {
        m_state.LastButton = static_cast<int16_t>(button);
    });
    connect(RTB, &RichTextBox::KeyDown, this,
            [this](int, int shift) { m_state.LastShift = static_cast<int16_t>(shift); });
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
    host::setGeometryTwips(Progbar, {36, 300, 3912, 240});
    Progbar->hide();

    Label3 = new QLabel(client);
    host::setGeometryTwips(Label3, {120, 810, 1900, 250});
    Label3->hide();

    RTBLETT = new RichTextBox(client);
    host::setGeometryTwips(RTBLETT, {156, 1356, 792, 1944});
    RTBLETT->hide();

    // The five hidden buttons share top and size and differ only in these left edges, in twips.
    const double lefts[5] = {1740, 2040, 2460, 2820, 3180};
    for (int i = 0; i < 5; ++i) {
        Botlett[i] = new QToolButton(client);
        host::setGeometryTwips(Botlett[i], {lefts[i], 0, 240, 240});
        Botlett[i]->hide();
    }

    Framcer = new QFrame(client);
    Framcer->setFrameStyle(QFrame::Box | QFrame::Raised);
    host::setGeometryTwips(Framcer, {756, 1512, 3912, 2220});
    Framcer->hide();
    Ricamb = new RichTextBox(Framcer);
    Ricamb->hide();

    Framel = new QGroupBox(client);
    // The caption keeps clear of the frame's left edge. (A style sheet no longer hands the
    // frame's white text down to its lines: they say it themselves.)
    Framel->setStyleSheet(QStringLiteral(
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; } QLabel { color: white; }"));
    host::setGeometryTwips(Framel, {3708, 900, 3612, 1524});
    Framel->hide();
    // buildElementiFrame fills Framel, so it can run only after the frame exists.
    buildElementiFrame(*this);
    connect(RTB, &RichTextBox::GotFocus, this, [this] { takeLibraryChoice(*this); });
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    NNfil = bar->addMenu(QStringLiteral("File"));
    // The separator and the recent-document entry are added before buildFileMenu runs, and they
    // stay hidden until ShowRecentEntry gives the entry a path.
    Mnufile[14] = NNfil->addSeparator();
    Mnufile[15] = NNfil->addAction(QString());
    Mnufile[14]->setVisible(false);
    Mnufile[15]->setVisible(false);
    // The entry runs File command 15, the same number as its slot in Mnufile.
    connect(Mnufile[15], &QAction::triggered, this, [this] { FileCommand(*this, 15); });
    buildFileMenu(*this);

    NNedt = bar->addMenu(QStringLiteral("Edit"));
    buildEditMenu(*this);
    NNcer = bar->addMenu(QStringLiteral("Cerca"));

    NNset = bar->addMenu(QStringLiteral("Set"));
    NNtxt = NNset->addMenu(QStringLiteral("Testo"));
    NNrtf = NNset->addMenu(QStringLiteral("RTF"));
    NNlib = NNset->addMenu(QStringLiteral("Libro"));
    for (QMenu *sub : {NNtxt, NNrtf, NNlib})
        sub->menuAction()->setVisible(false); // until they have items
    Mnusaopt = NNset->addAction(QStringLiteral("Salva opzioni"));
    connect(Mnusaopt, &QAction::triggered, this, [this] { SaveSettings(m_state); });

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
    NNlibr = bar->addMenu(QStringLiteral("Libro"));
    NNhlp = bar->addMenu(QStringLiteral("Help"));
    MnuAbout = NNhlp->addAction(QStringLiteral("About"));
    connect(MnuAbout, &QAction::triggered, this, &Form1::ShowAbout);
    buildBookMenus(*this);

    // Each title is refreshed before its menu opens and once now. A disabled title cannot be
    // opened, so Load refreshes them all again after start-up has added or shown items.
    for (QMenu *menu : {NNfil, NNedt, NNcer, NNset, NNvai, NNleg, NNlibr, NNhlp}) {
        connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshMenuTitle(menu); });
        refreshMenuTitle(menu);
    }
}

void Form1::Load()
{
    runStartup(*this);
    for (QMenu *menu : {NNfil, NNedt, NNcer, NNset, NNvai, NNleg, NNlibr, NNhlp})
        refreshMenuTitle(menu);
}

double Form1::outerWidthTwips() const
{
    // frameGeometry includes the window frame, so this is the width on screen, not the client
    // width.
    return host::pixelsToTwips(frameGeometry().width());
}

double Form1::innerHeightTwips() const
{
    // Only the central widget counts, so the menu bar's height is left out.
    return host::pixelsToTwips(centralWidget()->height());
}

void Form1::UpdateCaption()
{
    setWindowTitle(editorCaption(RTB->TextLength(), m_state.DocPath));
}

void Form1::EditorClick()
{
    // With any stored button other than 1 nothing changes, also when GoToStart or GoToEnd call
    // this.
    switch (m_state.LastButton) {
    case 1:
        if (m_state.EolClickMode == 0) {
            const int32_t caret = RTB->SelStart();
            // The line is taken for the character after the caret: with the caret at 0, the line
            // of character 1 is shown and stored in ReadLine.
            const int32_t line = RTB->GetLineFromChar(caret + 1);
            Label1->setText(caretStatusText(line, m_state.LineCount, caret));
            m_state.ReadLine = line;
        } else {
            ApplyEolClick(*this);
        }
        break;
    default:
        break;
    }
}

void Form1::statusLabelClick()
{
    // Outside end-of-line click mode, a click on the label does nothing.
    if (m_state.EolClickMode == 0)
        return;
    m_state.EolClickMode = 0;
    Label1->setText(kEolEndedText);
    QPalette p = Label1->palette();
    // The grey background marks that the mode has ended.
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    Label1->setPalette(p);
}

void Form1::ShowAbout()
{
    // One About window is kept, and a second request brings the existing one forward.
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new Form3(m_host, this);
    // Accepting the About window shows the editor and brings it to the front. The connection is
    // made once, together with the window.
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
    // The caret goes ten characters before the end: with 250 characters it is placed at 240, and
    // the status line follows.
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
    // The caret goes 100 characters past the bookmark first and then onto it: a bookmark at 500 is
    // shown at 600, then at 500.
    int32_t ahead = m_state.BookmarkPos + 100;
    ShowCaretAt(*RTB, ahead);
    int32_t at = m_state.BookmarkPos;
    ShowCaretAt(*RTB, at);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on, so the resize itself is not swallowed.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        LayoutEditor();
    return QMainWindow::eventFilter(watched, event);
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
    // The caption shows the path as it is; the path itself travels in the entry's data.
    Mnufile[15]->setText(QString(path).replace(u'&', QStringLiteral("&&")));
    Mnufile[15]->setData(path);
}

void Form1::ApplyEditorFormat()
{
    // These calls apply to the selection. Alignment, italic, strike-through and underline are
    // reset, and the background colour is set for the whole control.
    RTB->SetSelFontName(m_state.TextFontName);
    RTB->SetSelFontSize(m_state.TextFontSize);
    RTB->SetSelBold(m_state.TextFontBold != 0);
    RTB->SetSelAlignment(0);
    RTB->SetSelItalic(false);
    RTB->SetSelStrikeThru(false);
    RTB->SetSelUnderline(false);
    RTB->SetSelColor(m_state.TextForeColor);
    RTB->SetBackColor(m_state.TextBackColor);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // m_unloaded makes the confirmation and runShutdown happen only on the first close that goes
    // through. Refusing to leave keeps the window open and leaves the flag unset.
    if (!m_unloaded && !confirmLeaveDocument(*this)) {
        event->ignore();
        return;
    }
    if (!m_unloaded) {
        m_unloaded = true;
        runShutdown(*this);
    }
    event->accept();
}
