#include "book/bookcommands.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "documents/filecommand.h"
#include "editing/showcaret.h"
#include "editorfixture.h"
#include "host/qthostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "testfiles.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kWait = 20000; // ms: a window manager or a dialog on a loaded machine
// Laying the whole novel out, at a narrow page and again at the page shown, on a loaded machine.
constexpr int kLayoutWait = 90000;

QWindow *focusWindow()
{
    return QGuiApplication::focusWindow();
}

// A window as the reader sees it: mapped, exposed, given a size and holding the focus.
bool shownWithFocus(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return window->isVisible() && handle && handle->isExposed() && focusWindow() == handle &&
           window->width() > 1 && window->height() > 1;
}

// The window's frame as the window manager put it, asked of the window system (the widget's own
// frameGeometry() may lag behind).
QRect frameOnScreen(QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameGeometry() : QRect();
}

// Modal dialogs that tests await (whenDialogShows), and what went wrong with dialogs since the
// last test ended.
int g_dialogsAwaited = 0;
QStringList g_dialogTrouble;

QString describeDialog(QWidget *dialog)
{
    QString said = QStringLiteral("\"%1\"").arg(dialog->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        said += QStringLiteral(": ") + box->text();
    else if (auto *input = qobject_cast<QInputDialog *>(dialog))
        said += QStringLiteral(": ") + input->labelText();
    return said;
}

void closeDialog(QWidget *dialog)
{
    if (auto *modal = qobject_cast<QDialog *>(dialog))
        modal->reject();
    else
        dialog->close();
}

// Runs answer on the next modal dialog once it is on screen, framed by the window manager, and
// has the focus; the dialog's own event loop holds the caller until answer closes it. A dialog
// that never gets there is closed, so that the suite goes on, and the test fails.
void whenDialogShows(std::function<void(QWidget *)> answer)
{
    ++g_dialogsAwaited;
    auto *poll = new QTimer;
    poll->setInterval(20);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, answer, clock] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool ready =
            dialog && shownWithFocus(dialog) && !dialog->windowHandle()->frameMargins().isNull();
        if (!ready && !clock->hasExpired(kWait))
            return;
        poll->stop();
        poll->deleteLater();
        if (ready) {
            answer(dialog);
        } else if (dialog) {
            g_dialogTrouble << QStringLiteral("a dialog never came up with its frame and the "
                                              "focus, and was closed: ") +
                                   describeDialog(dialog);
            closeDialog(dialog);
        } else {
            g_dialogTrouble << QStringLiteral("an awaited dialog never showed");
        }
        // Only now: an answer that takes its time must not look like a stray dialog.
        --g_dialogsAwaited;
    });
    poll->start();
}

// Closes a modal dialog that no test awaits: a click that reached the wrong window opens one, and
// its event loop would hold the suite until ctest stops it. The test then fails, saying so.
class StrayDialogGuard : public QObject {
public:
    StrayDialogGuard()
    {
        m_poll.setInterval(200);
        connect(&m_poll, &QTimer::timeout, this, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || g_dialogsAwaited > 0)
                return;
            g_dialogTrouble << QStringLiteral("a dialog no test awaited was open, and was "
                                              "closed: ") +
                                   describeDialog(dialog);
            closeDialog(dialog);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

// Waits until the real pointer at global would reach widget (or one of its children): no other
// window lies over it there, as the window manager stacks them. False when it never does.
bool waitUntilOnTopAt(QWidget *widget, QPoint global)
{
    return QTest::qWaitFor(
        [widget, global] {
            QWidget *under = QApplication::widgetAt(global);
            return under && (under == widget || widget->isAncestorOf(under));
        },
        kWait);
}

// A click of the real pointer (through the X server, as a user's click: grabs, focus and the
// window manager take part) at pos in widget, once widget is the one under the pointer there.
// The server takes the move and the click in order.
void realClick(QWidget *widget, QPoint pos, int button = 1)
{
    const QPoint at = widget->mapToGlobal(pos);
    if (!waitUntilOnTopAt(widget, at)) {
        const QWidget *under = QApplication::widgetAt(at);
        QTest::qFail(qPrintable(QStringLiteral("another window lies over %1 at %2,%3: %4")
                                    .arg(widget->metaObject()->className())
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(under ? under->window()->windowTitle()
                                               : QStringLiteral("none of the program's"))),
                     __FILE__, __LINE__);
        return;
    }
    const ProgramRun run =
        runProgram(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QString::number(button)});
    if (run.status != 0)
        QTest::qFail("xdotool could not click (is it installed?)", __FILE__, __LINE__);
}

// The real pointer pressed at from in widget, moved by offset, and released.
void realDrag(QWidget *widget, QPoint from, QPoint offset)
{
    const QPoint a = widget->mapToGlobal(from);
    if (!waitUntilOnTopAt(widget, a)) {
        QTest::qFail("another window lies over the widget to drag", __FILE__, __LINE__);
        return;
    }
    const QPoint b = a + offset;
    const auto n = [](int v) { return QString::number(v); };
    const ProgramRun run =
        runProgram(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), n(a.x()), n(a.y()), QStringLiteral("mousedown"),
                    QStringLiteral("1"), QStringLiteral("mousemove"), n(a.x() + offset.x() / 2),
                    n(a.y() + offset.y() / 2), QStringLiteral("mousemove"), n(b.x()), n(b.y()),
                    QStringLiteral("mouseup"), QStringLiteral("1")});
    if (run.status != 0)
        QTest::qFail("xdotool could not drag (is it installed?)", __FILE__, __LINE__);
}

// A key pressed on the real keyboard, into the window that has the focus.
void realKey(const QString &key)
{
    const ProgramRun run = runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    if (run.status != 0)
        QTest::qFail("xdotool could not press a key (is it installed?)", __FILE__, __LINE__);
}

// The window a dialog belongs to.
QWidget *ownerOf(QWidget *dialog)
{
    return dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

// The 1-based page shown on the left of the book.
QString leftPageLabel(const BookWindow &book)
{
    return controls(book).pageNumbers[0]->text();
}

} // namespace

// The program on an X server with a window manager: maximizing, focus and activation, the owners
// of dialogs and where windows and boxes are placed, which the offscreen platform cannot show.
class TestRealScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void messageBoxBeforeAnyWindowIsCentred();
    // The editor as the program starts it; every later case goes on from where the one before
    // left the program.
    void startProgram();
    void elementiFrameLiesInsideTheEditor();
    void bookIsLaidOutAtItsShownSize();
    void bookIsLaidOutAtItsFinalSize_data();
    void bookIsLaidOutAtItsFinalSize();
    void menusKeepThePage();
    void parametersKeepThePage();
    void dialogsBelongToTheBook();
    void keyboardComesBackToABoxFromTheWindowItBlocks();
    void inputBoxesFitTheirTitles_data();
    void inputBoxesFitTheirTitles();
    void returnFromTheEditorShowsPagesOneAndTwo();
    void quickMenuOpensAtThePointerAndActs();
    void findPanelOpensByItsKeyAndIsDragged();
    void lineReadingByButtonsAndKey();
    void aboutAndQuickMenuHaveNoMinimiseOrMaximise();
    void helpOpensOverTheWindowThatAsked();

private:
    // Opens menu from bar with a click, then clicks item in it (or closes it when item is null).
    void choose(QMenuBar *bar, QMenu *menu, QAction *item);
    BookWindow &book() { return *m_form->bookWindow(); }
    void showPair(int left);
    void waitForFocus(QWidget *window);
    void bringForward(QWidget *window);
    // The book shown maximized, and its pages those the engine gives at the width of its boxes.
    void checkLaidOutAtShownSize();

    StrayDialogGuard m_strayDialogs;
    QTemporaryDir m_dir;
    QString m_document;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QtHostServices> m_host;
    std::unique_ptr<EditorWindow> m_form;
};

void TestRealScreen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/paginor")));
    writeTestSettings(m_dir.path() + QStringLiteral("/paginor/"), "Liberation Sans");
    // A long folder name makes the "Elementi" frame wider than the editor at start-up.
    const QString folder = m_dir.path() + QStringLiteral("/una cartella dal nome molto lungo per "
                                                         "la cornice degli elementi del libro");
    QVERIFY(QDir().mkpath(folder));
    m_document = folder + QStringLiteral("/promessi_sposi.txt");
    QVERIFY(QFile::copy(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"), m_document));
}

void TestRealScreen::startProgram()
{
    m_state = std::make_unique<AppState>();
    m_host = std::make_unique<QtHostServices>(QStringList());
    m_form = std::make_unique<EditorWindow>(*m_state, *m_host);
    m_host->setDialogParent(m_form.get());
    m_form->Load();
    m_form->show();
    QVERIFY(m_form->aboutWindow());
    QVERIFY(QTest::qWaitForWindowExposed(m_form->aboutWindow()));
    m_form->aboutWindow()->accept();
    waitForFocus(m_form.get());
}

void TestRealScreen::cleanupTestCase()
{
    if (m_form)
        delete m_form->bookWindow();
    m_form.reset();
}

void TestRealScreen::cleanup()
{
    // A test that failed with the quick menu open leaves the next one its editor.
    if (m_form && m_form->quickMenu())
        m_form->quickMenu()->close();
    // The next test starts once the focus has come back to a window of the program: a dialog or
    // a menu that just closed hands it back some time later.
    if (!QTest::qWaitFor(
            [] {
                const bool anyShown = std::ranges::any_of(
                    QApplication::topLevelWidgets(), [](QWidget *w) { return w->isVisible(); });
                return (focusWindow() || !anyShown) && !QApplication::activeModalWidget() &&
                       !QApplication::activePopupWidget();
            },
            kWait))
        g_dialogTrouble << QStringLiteral("the focus never came back to a window of the program");
    const QStringList trouble = std::exchange(g_dialogTrouble, {});
    if (!trouble.isEmpty())
        QFAIL(qPrintable(trouble.join(QStringLiteral("; "))));
}

void TestRealScreen::waitForFocus(QWidget *window)
{
    if (QTest::qWaitFor(
            [window] { return window->windowHandle() && focusWindow() == window->windowHandle(); },
            kWait))
        return;
    const QWindow *focus = focusWindow();
    QFAIL(qPrintable(
        QStringLiteral("\"%1\" never got the focus; it is with %2")
            .arg(window->windowTitle(), focus ? QStringLiteral("\"%1\"").arg(focus->title())
                                              : QStringLiteral("no window of the program"))));
}

// Puts window in front with the focus, as a reader's click on it would, and waits until it has
// the focus. A window that has it already is left alone: a request for it would still be on its
// way to the window manager, and could take the focus back later in the test.
void TestRealScreen::bringForward(QWidget *window)
{
    if (!window->windowHandle() || focusWindow() != window->windowHandle()) {
        window->raise();
        window->activateWindow();
    }
    waitForFocus(window);
}

void TestRealScreen::choose(QMenuBar *bar, QMenu *menu, QAction *item)
{
    realClick(bar, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    if (item)
        realClick(menu, menu->actionGeometry(item).center());
    else
        realKey(QStringLiteral("Escape"));
    QTRY_VERIFY(!menu->isVisible());
}

void TestRealScreen::showPair(int left)
{
    m_state->book.curPage = static_cast<int16_t>(left);
    ShowPages(book(), PageTurn::PairFromCurPage);
    QCOMPARE(leftPageLabel(book()), QStringLiteral("pag. %1").arg(left));
}

void TestRealScreen::messageBoxBeforeAnyWindowIsCentred()
{
    // The editor exists but is not shown yet, as when start-up finds no settings file.
    QWidget editor;
    QtHostServices host({});
    host.setDialogParent(&editor);
    QRect placed;
    whenDialogShows([&placed](QWidget *box) {
        placed = frameOnScreen(box);
        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    host.MsgBox(QStringLiteral("su /nessuna/cartella/paginor.ini non si trova"), MsgButtons::OkOnly,
                {});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred on the screen (the box settles its size after it is placed: a little off).
    QVERIFY2(std::abs(placed.center().x() - screen.center().x()) <= screen.width() / 10 &&
                 std::abs(placed.center().y() - screen.center().y()) <= screen.height() / 10,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));
}

void TestRealScreen::elementiFrameLiesInsideTheEditor()
{
    m_state->document.path = m_document;
    FileCommand(*m_form, FileItem::OpenCurrent);
    QGroupBox *frame = controls(*m_form).elementsFrame;
    QVERIFY(frame->isVisible());
    auto check = [this, frame](const char *when) {
        const QRect client = m_form->centralWidget()->rect();
        QVERIFY2(client.contains(frame->geometry()), when);
        // One line under the other, the buttons under the lines.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(controls(*m_form).elementLabels[i]->geometry().top() >=
                         controls(*m_form).elementLabels[i - 1]->geometry().bottom(),
                     when);
        QVERIFY2(controls(*m_form).elementButtons[0]->geometry().top() >
                     controls(*m_form).elementLabels[3]->geometry().bottom(),
                 when);
        QVERIFY2(frame->rect().contains(controls(*m_form).elementButtons[1]->geometry()), when);
        // The caption keeps clear of the frame's left edge.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, frame);
        QVERIFY2(caption.left() >= 4, when);
    };
    check("at start-up size");
    // Wider than the frame: it stands centred.
    const QRect screen = m_form->screen()->availableGeometry();
    m_form->resize(screen.width() - 40, screen.height() / 2);
    QTRY_COMPARE(m_form->width(), screen.width() - 40);
    check("widened");
    const int middle = m_form->centralWidget()->mapTo(m_form.get(), frame->geometry().center()).x();
    QVERIFY(std::abs(middle - frameOnScreen(m_form.get()).width() / 2) <= 10);
    // Narrower again: back inside.
    m_form->resize(300, 300);
    QTRY_COMPARE(m_form->width(), 300);
    check("narrowed");
    controls(*m_form).elementButtons[0]->click();
    QVERIFY(!frame->isVisible());
}

void TestRealScreen::checkLaidOutAtShownSize()
{
    BookWindow &b = book();
    const QRect area = b.screen()->availableGeometry();
    // The callers have waited for the layout already: these waits are short, so that a window
    // the window manager leaves unmaximized fails here rather than holding the suite.
    QTRY_COMPARE_WITH_TIMEOUT(b.outerGeometry().size(), area.size(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(controls(b).pageBoxes[0]->Width(), 0.43 * b.outerWidthTwips(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!b.ActivationPending() && !b.SettlingSize(), kWait);
    const double width = controls(b).pageBoxes[0]->Width();
    const int pages = m_state->book.pageCount;
    QCOMPARE(b.Caption(), QStringLiteral("%1 (Pagine: %2)").arg(m_document).arg(pages));
    QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 1"));

    // The engine at the page width shown gives the same pages.
    AppState expected;
    expected.editor.workText = m_state->editor.workText;
    expected.settings.linesPerPage = m_state->settings.linesPerPage;
    expected.settings.bookFontName = m_state->settings.bookFontName;
    expected.settings.bookFontSize = m_state->settings.bookFontSize;
    expected.settings.bookFontBold = m_state->settings.bookFontBold;
    RichTextBox layout;
    layout.SetWidth(width);
    layout.SetRightMargin(0.95 * width);
    const int32_t loaded = loadLayoutBox(layout, expected, QString());
    BoxLines lines(layout);
    paginateText(expected, lines, loaded);
    QCOMPARE(int(expected.book.pageCount), pages);
    QCOMPARE(m_state->book.pageEnd, expected.book.pageEnd);
    if (width == std::round(width)) {
        const ProgramRun run = runProgram(QStringLiteral(PAGINOR_BATCH),
                                          {QStringLiteral("paginate"), QStringLiteral("--width"),
                                           QString::number(width), m_document});
        QCOMPARE(run.status, 0);
        QCOMPARE(
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("pageCount")).toInt(),
            pages);
    }
}

void TestRealScreen::bookIsLaidOutAtItsShownSize()
{
    // The editor as a reader leaves it after opening a document: not maximized.
    m_form->resize(600, 400);
    QTRY_COMPARE(m_form->size(), QSize(600, 400));
    bringForward(m_form.get());
    choose(m_form->menuBar(), m_form->menu(EditorMenu::Book),
           m_form->action(BookItem::Open)); // "Apri"
    QVERIFY(m_form->bookWindow());
    BookWindow &b = book();
    QTRY_VERIFY_WITH_TIMEOUT(b.Caption().contains(QStringLiteral("(Pagine: ")), kLayoutWait);
    waitForFocus(&b);
    checkLaidOutAtShownSize();
    if (QTest::currentTestFailed())
        return;

    // The book's own "Refresh" finds the same count.
    const int pages = m_state->book.pageCount;
    b.action(BookBarItem::Refresh)->trigger();
    QCOMPARE(int(m_state->book.pageCount), pages);
    QCOMPARE(m_state->book.pageEnd[pages + 1], 0);
}

void TestRealScreen::bookIsLaidOutAtItsFinalSize_data()
{
    QTest::addColumn<bool>("sizeAfterTheWait");
    // The window manager maps the window as a normal one at its old size, and maximizes it next.
    QTest::newRow("shown normal, then maximized") << false;
    // The maximized size comes only after the activation has stopped waiting for it.
    QTest::newRow("maximized after the wait") << true;
}

void TestRealScreen::bookIsLaidOutAtItsFinalSize()
{
    QFETCH(bool, sizeAfterTheWait);
    // A new book window, with the editor's size, as at start-up.
    book().close();
    QTRY_VERIFY(!m_form->bookWindow());
    bringForward(m_form.get());
    BookWindow &b = m_form->BookWindowOrNew();
    const QSize before = b.size();
    const QRect area = b.screen()->availableGeometry();
    QVERIFY(before.width() < area.width() / 2);

    if (!sizeAfterTheWait) {
        // The window on screen as a normal one at its old size, as the window manager confirms
        // it, before the program asks for the maximized size: one request at a time, since a
        // request sent while the answer to an earlier one is on its way can be undone by that
        // answer.
        b.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(b.windowHandle() && b.windowHandle()->isExposed() &&
                                     !b.windowHandle()->frameMargins().isNull(),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!b.isMaximized() && b.size() == before, kWait);
        BookCommand(*m_form, BookItem::Refresh);
    } else {
        // The window manager cannot maximize it yet: the activation lays the pages out at the size
        // the window has, then the window gets the maximized size.
        b.setMaximumSize(before);
        BookCommand(*m_form, BookItem::Refresh);
        QTRY_VERIFY_WITH_TIMEOUT(!b.ActivationPending(), kLayoutWait);
        QTRY_VERIFY_WITH_TIMEOUT(b.Caption().contains(QStringLiteral("(Pagine: ")), kLayoutWait);
        // The window manager has turned the request down: a normal window at its old size.
        QTRY_VERIFY_WITH_TIMEOUT(!b.isMaximized(), kWait);
        QVERIFY(b.outerGeometry().width() < area.width() / 2);
        b.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        b.showMaximized();
    }
    const bool maximized = QTest::qWaitFor(
        [&b, area] { return b.outerGeometry().size() == area.size(); }, kLayoutWait);
    const QRect outer = b.outerGeometry();
    QVERIFY2(maximized, qPrintable(QStringLiteral("never maximized: state %1, frame %2x%3")
                                       .arg(int(b.windowState()))
                                       .arg(outer.width())
                                       .arg(outer.height())));
    QTRY_VERIFY_WITH_TIMEOUT(!b.ActivationPending() && !b.SettlingSize() &&
                                 b.Caption().contains(QStringLiteral("(Pagine: ")),
                             kLayoutWait);
    waitForFocus(&b);
    checkLaidOutAtShownSize();
}

void TestRealScreen::menusKeepThePage()
{
    BookWindow &b = book();
    waitForFocus(&b);
    showPair(500);
    for (QAction *title : b.menuBar()->actions()) {
        QMenu *menu = title->menu();
        if (!menu || !title->isEnabled() || !title->isVisible())
            continue;
        // Closed with Escape, and with a second click on its title.
        choose(b.menuBar(), menu, nullptr);
        waitForFocus(&b);
        QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));
        realClick(b.menuBar(), b.menuBar()->actionGeometry(title).center());
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        realClick(b.menuBar(), b.menuBar()->actionGeometry(title).center());
        QTRY_VERIFY(!menu->isVisible());
        waitForFocus(&b);
        QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));
        QCOMPARE(int(m_state->book.curPage), 501);
    }
}

void TestRealScreen::parametersKeepThePage()
{
    BookWindow &b = book();
    waitForFocus(&b);
    showPair(500);
    const QString left = controls(b).pageBoxes[0]->Text();
    const int size = m_state->settings.bookFontSize;
    const bool bold = m_state->settings.bookFontBold;
    struct Step {
        int item;
        int size;
        bool bold;
    };
    for (const Step step : {Step{1, size + 1, bold}, Step{2, size, bold}, Step{0, size, !bold},
                            Step{0, size, bold}}) {
        choose(b.menuBar(), b.menu(BookMenu::Settings),
               b.action(static_cast<ParametersItem>(step.item)));
        waitForFocus(&b);
        QCOMPARE(int(m_state->settings.bookFontSize), step.size);
        QCOMPARE(m_state->settings.bookFontBold, step.bold);
        QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));
        QCOMPARE(controls(b).pageBoxes[0]->Text(), left);
        controls(b).pageBoxes[0]->SetSelStart(0);
        controls(b).pageBoxes[0]->SetSelLength(controls(b).pageBoxes[0]->TextLength());
        QCOMPARE(controls(b).pageBoxes[0]->SelFontSize().value_or(0), double(step.size));
        QCOMPARE(controls(b).pageBoxes[0]->SelBold().value_or(!step.bold), step.bold);
    }
    // The sample stays in the left page; the right one keeps page 501 and its number.
    choose(b.menuBar(), b.menu(BookMenu::Settings), b.action(ParametersItem::Sample));
    waitForFocus(&b);
    QVERIFY(
        controls(b).pageBoxes[0]->Text().startsWith(QStringLiteral("Riga # 1\r\nRiga # 2\r\n")));
    QCOMPARE(leftPageLabel(b), QString());
    QCOMPARE(controls(b).pageNumbers[1]->text(), QStringLiteral("pag. 501"));
}

void TestRealScreen::dialogsBelongToTheBook()
{
    BookWindow &b = book();
    waitForFocus(&b);
    showPair(500);
    const int lines = m_state->settings.linesPerPage;
    const int pages = m_state->book.pageCount;

    // "No" to the question: nothing changes, and the reader is back in the book.
    QWidget *owner = nullptr;
    whenDialogShows([&owner](QWidget *box) {
        owner = ownerOf(box);
        static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    });
    choose(b.menuBar(), b.menu(BookMenu::Settings), b.action(ParametersItem::LinesPerPage));
    QCOMPARE(owner, &b);
    waitForFocus(&b);
    QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));

    // "Sì", then the same number: the input box belongs to the book too, and nothing is laid out.
    QWidget *inputOwner = nullptr;
    whenDialogShows([&owner, &inputOwner, lines](QWidget *box) {
        owner = ownerOf(box);
        static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        whenDialogShows([&inputOwner, lines](QWidget *input) {
            inputOwner = ownerOf(input);
            auto *dialog = static_cast<QInputDialog *>(input);
            dialog->setTextValue(QString::number(lines));
            dialog->accept();
        });
    });
    owner = nullptr;
    choose(b.menuBar(), b.menu(BookMenu::Settings), b.action(ParametersItem::LinesPerPage));
    QCOMPARE(owner, &b);
    QCOMPARE(inputOwner, &b);
    waitForFocus(&b);
    QVERIFY(!m_form->isActiveWindow());
    QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));
    QCOMPARE(int(m_state->book.pageCount), pages);
}

// The window manager may give the X focus to the window a box blocks (the hand-back after the box
// before it, arriving late): the reader's keys must still reach the box.
void TestRealScreen::keyboardComesBackToABoxFromTheWindowItBlocks()
{
    BookWindow &b = book();
    bringForward(&b);
    QString boxId;
    QString xFocus;
    QString typed;
    whenDialogShows([&](QWidget *box) {
        auto *input = static_cast<QInputDialog *>(box);
        boxId = QString::number(input->winId());
        // Straight to the X server, as the window manager hands it back: xdotool returns once
        // the server has taken the request.
        const ProgramRun given = runProgram(
            QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::number(b.winId())});
        if (given.status == 0) {
            QTest::qWaitFor(
                [&] {
                    xFocus = QString::fromLatin1(
                        runProgram(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                            .out.trimmed());
                    return xFocus == boxId;
                },
                kWait);
        }
        if (xFocus == boxId) {
            realKey(QStringLiteral("7"));
            if (QTest::qWaitFor([input] { return !input->textValue().isEmpty(); }, kWait))
                typed = input->textValue();
        }
        input->reject();
    });
    m_host->InputBox(QStringLiteral("?"), QStringLiteral("Prova"), QString());
    QVERIFY2(xFocus == boxId, qPrintable(QStringLiteral("the X focus stayed on window %1, not on "
                                                        "the box %2 (the book is %3)")
                                             .arg(xFocus, boxId, QString::number(b.winId()))));
    QCOMPARE(typed, QStringLiteral("7"));
}

void TestRealScreen::inputBoxesFitTheirTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("lines per page") << QStringLiteral("Righe per pagina Libro");
    QTest::newRow("leading blanks") << QStringLiteral("Aggiunta blank iniziali");
    QTest::newRow("mark-up") << QStringLiteral("Trasformazione mark <...>");
}

void TestRealScreen::inputBoxesFitTheirTitles()
{
    QFETCH(QString, title);
    int width = 0;
    QFont titleFont;
    whenDialogShows([&width, &titleFont](QWidget *input) {
        width = input->width();
        titleFont = input->font();
        static_cast<QInputDialog *>(input)->reject();
    });
    QCOMPARE(m_host->InputBox(QStringLiteral("?"), title, QStringLiteral("1")), QString());
    titleFont.setBold(true);
    // The title and, beside it, the title bar's icon and buttons.
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 100,
             qPrintable(QString::number(width)));
}

void TestRealScreen::returnFromTheEditorShowsPagesOneAndTwo()
{
    BookWindow &b = book();
    bringForward(&b);
    showPair(500);
    bringForward(m_form.get());
    QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 500"));
    bringForward(&b);
    QCOMPARE(leftPageLabel(b), QStringLiteral("pag. 1"));
}

void TestRealScreen::quickMenuOpensAtThePointerAndActs()
{
    bringForward(m_form.get());
    RichTextBox &rtb = *controls(*m_form).editorBox;
    const int32_t at = static_cast<int32_t>(rtb.Text().indexOf(QStringLiteral("Renzo"), 20000));
    int32_t caret = at;
    ShowCaretAt(rtb, caret);
    rtb.SetSelLength(5);
    QApplication::processEvents();
    const QRect word = rtb.cursorRect();
    const QPoint pointer = word.center() - QPoint(word.width() / 2 + 4, 0);
    realClick(rtb.viewport(), pointer, 3);
    QTRY_VERIFY(m_form->quickMenu() && m_form->quickMenu()->isVisible());
    QuickMenu *menu = m_form->quickMenu();
    QTRY_VERIFY_WITH_TIMEOUT(shownWithFocus(menu), kWait);
    QCOMPARE(rtb.SelLength(), 5); // the right click kept the selection
    QCOMPARE(menu->action(QuickItem::Search)->text(), QStringLiteral("Cerca Renzo"));
    const QPoint global = rtb.viewport()->mapToGlobal(pointer);
    const QRect placed = frameOnScreen(menu);
    const QRect editor = frameOnScreen(m_form.get());
    // What the placement reads, for a failure that comes once in many runs: the widget's own
    // frame and the editor box's width besides the window system's frame.
    const QRect widgetFrame = m_form->frameGeometry();
    const QString where = QStringLiteral("menu at %1,%2 %3x%4, pointer at %5,%6, editor at %7,%8 "
                                         "%9x%10 (as the widget has it %11,%12 %13x%14, box %15 "
                                         "wide)")
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(global.x())
                              .arg(global.y())
                              .arg(editor.x())
                              .arg(editor.y())
                              .arg(editor.width())
                              .arg(editor.height())
                              .arg(widgetFrame.x())
                              .arg(widgetFrame.y())
                              .arg(widgetFrame.width())
                              .arg(widgetFrame.height())
                              .arg(rtb.width());
    QVERIFY2(editor.contains(placed), qPrintable(where));
    // Below and right of the pointer, or above and left of it near the edges.
    QVERIFY2(std::abs(placed.left() - global.x()) <= 2 ||
                 std::abs(placed.right() + 1 - global.x()) <= 2,
             qPrintable(where));
    QVERIFY2(std::abs(placed.top() - global.y()) <= 2 ||
                 std::abs(placed.bottom() + 1 - global.y()) <= 2,
             qPrintable(where));

    const QList<QToolButton *> rows = menu->findChildren<QToolButton *>();
    realClick(rows[0], rows[0]->rect().center()); // "Copia in appunti"
    QTRY_VERIFY(!m_form->quickMenu());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Renzo"));
    QCOMPARE(controls(*m_form).clipboardBox->Text(), QStringLiteral("Renzo"));
    waitForFocus(m_form.get()); // back in the editor
}

void TestRealScreen::findPanelOpensByItsKeyAndIsDragged()
{
    RichTextBox &rtb = *controls(*m_form).editorBox;
    waitForFocus(m_form.get());
    rtb.setFocus();
    QTRY_VERIFY(rtb.hasFocus());
    rtb.SetSelLength(5);
    realKey(QStringLiteral("ctrl+f"));
    FindPanel &panel = *controls(*m_form).findPanel;
    QTRY_VERIFY(panel.isVisible());
    QCOMPARE(controls(panel).searchBox->text(), rtb.SelText());
    QTRY_VERIFY(controls(panel).searchBox->hasFocus());

    const int32_t first = rtb.SelStart();
    const QPoint before = panel.pos();
    realDrag(&panel, QPoint(panel.width() - 20, 6), QPoint(40, 30));
    QTRY_COMPARE(panel.pos(), before + QPoint(40, 30));

    realKey(QStringLiteral("F3")); // the next hit, from the menu's key
    QTRY_VERIFY(rtb.SelStart() > first);
    QCOMPARE(rtb.SelText().toLower(), m_state->find.searchText.toLower());
    realClick(controls(panel).findButtons[3],
              controls(panel).findButtons[3]->rect().center()); // "Torna"
    QTRY_VERIFY(!panel.isVisible());
}

void TestRealScreen::lineReadingByButtonsAndKey()
{
    RichTextBox &rtb = *controls(*m_form).editorBox;
    bringForward(m_form.get());
    rtb.SetSelStart(static_cast<int32_t>(rtb.Text().indexOf(QStringLiteral("Quel ramo"))));
    choose(m_form->menuBar(), m_form->menu(EditorMenu::Read),
           m_form->action(ReadItem::ByLine)); // "Per  rigo"
    QVERIFY(controls(*m_form).readingLine->isVisible());
    QVERIFY(!controls(*m_form).readingLine->text().isEmpty());
    // The line under the editor, the buttons at the right end of the status line.
    QVERIFY(controls(*m_form).readingLine->geometry().top() >= rtb.geometry().bottom());
    QVERIFY(m_form->centralWidget()->rect().contains(controls(*m_form).readingLine->geometry()));
    for (QToolButton *b : controls(*m_form).readingButtons) {
        QVERIFY(b->isVisible());
        QVERIFY(controls(*m_form).statusLine->geometry().contains(b->geometry().center()));
    }
    const int32_t first = m_state->reading.start;
    realClick(controls(*m_form).readingButtons[1],
              controls(*m_form).readingButtons[1]->rect().center()); // next
    QTRY_VERIFY(m_state->reading.start > first);
    const int32_t second = m_state->reading.start;
    waitForFocus(m_form.get());
    QTRY_VERIFY(rtb.hasFocus());
    realKey(QStringLiteral("Down"));
    QTRY_VERIFY(m_state->reading.start > second);
    realClick(controls(*m_form).readingButtons[0],
              controls(*m_form).readingButtons[0]->rect().center()); // stop
    QTRY_VERIFY(!controls(*m_form).readingLine->isVisible());
    QVERIFY(!controls(*m_form).readingButtons[0]->isVisible());
    QCOMPARE(m_state->reading.length, 0);
}

namespace {

// The actions the window manager offers on window, once it manages the window (it lists the
// close action first of all).
QString allowedActions(const QWidget *window)
{
    QString actions;
    const bool listed = QTest::qWaitFor(
        [&actions, window] {
            const ProgramRun run = runProgram(
                QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
            actions = QString::fromUtf8(run.out);
            return run.status == 0 && actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
        },
        kWait);
    if (!listed)
        QTest::qFail("the window manager listed no actions (is xprop installed?)", __FILE__,
                     __LINE__);
    return actions;
}

bool offersMinimiseOrMaximise(const QString &actions)
{
    return actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")) ||
           actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"));
}

} // namespace

void TestRealScreen::aboutAndQuickMenuHaveNoMinimiseOrMaximise()
{
    bringForward(m_form.get());
    m_form->ShowAbout();
    QPointer<AboutWindow> about = m_form->aboutWindow();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QString aboutActions = allowedActions(about);
    QVERIFY2(!offersMinimiseOrMaximise(aboutActions), qPrintable(aboutActions));
    waitForFocus(about);
    realKey(QStringLiteral("Return")); // OK
    QTRY_VERIFY(!about);
    waitForFocus(m_form.get());

    RichTextBox &rtb = *controls(*m_form).editorBox;
    rtb.SetSelLength(0);
    realClick(rtb.viewport(), QPoint(40, 20), 3);
    QTRY_VERIFY(m_form->quickMenu() && m_form->quickMenu()->isVisible());
    QPointer<QuickMenu> menu = m_form->quickMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QString menuActions = allowedActions(menu);
    QVERIFY2(!offersMinimiseOrMaximise(menuActions), qPrintable(menuActions));
    waitForFocus(menu);
    realKey(QStringLiteral("Escape"));
    QTRY_VERIFY(!menu);
    waitForFocus(m_form.get());
}

void TestRealScreen::helpOpensOverTheWindowThatAsked()
{
    bringForward(m_form.get());
    choose(m_form->menuBar(), m_form->menu(EditorMenu::Help),
           m_form->action(HelpItem::Contents)); // "Indice"
    QWidget *help = nullptr;
    QTRY_VERIFY([&help] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("HelpWindow") && w->isVisible())
                help = w;
        }
        return help != nullptr;
    }());
    QVERIFY(QTest::qWaitForWindowExposed(help));
    waitForFocus(help);
    const QRect owner = frameOnScreen(m_form.get());
    const QRect placed = frameOnScreen(help);
    const QString where = QStringLiteral("help at %1,%2 %3x%4, editor at %5,%6 %7x%8")
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(owner.x())
                              .arg(owner.y())
                              .arg(owner.width())
                              .arg(owner.height());
    // Centred on the editor, as far as the screen lets it be.
    const QRect free = m_form->screen()->availableGeometry();
    QRect centred(QPoint(), placed.size());
    centred.moveCenter(owner.center());
    centred.moveLeft(std::clamp(centred.left(), free.left(), free.right() + 1 - centred.width()));
    centred.moveTop(std::clamp(centred.top(), free.top(), free.bottom() + 1 - centred.height()));
    QVERIFY2((placed.topLeft() - centred.topLeft()).manhattanLength() <= 8, qPrintable(where));
    QVERIFY2(free.contains(placed), qPrintable(where));
    delete help;
    waitForFocus(m_form.get());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("SKIP: no X display; scripts/test runs this suite on Xvfb with openbox");
        return PAGINOR_NO_DISPLAY_STATUS;
    }
    QApplication app(argc, argv);
    TestRealScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realscreen.moc"
