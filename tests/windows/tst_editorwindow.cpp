/*
 * Qt Test suite that drives the editor window through a scripted host and checks what the reader
 * would see. Each test gets a fresh AppState and window from init. It acts through the window's
 * controls, menu actions, FileCommand/EditCommand calls or synthetic mouse and drag events. It
 * then compares the status line, the twips layout, the state fields and the dialogs the host
 * recorded. The host answers message boxes and file choices from queues that a test fills before
 * the command that asks. cleanup fails the test if any queued answer was left unused, and the
 * window-place tests close and start the program again to see what survives a run.
 */
#include "documents/filecommand.h"
#include "editing/editcommand.h"
#include "editing/statusline.h"
#include "editorfixture.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "state/sessionstate.h"
#include "state/settings.h"
#include "statefolder.h"
#include "testfiles.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The editor window's layout, status line and Vai_a menu.
class TestEditorWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in declaration order: initTestCase once, then init and cleanup
    // around every other slot. Each slot ending in _data supplies the rows for the slot of the
    // same name.
    void initTestCase();
    void init();
    void cleanup();
    void statusTexts();
    void editorWidthFollowsTheWindow();
    void minimizedWindowKeepsItsLayout();
    void shortTextKeepsTheLineCount();
    void leftClickShowsTheCaretLine();
    void otherButtonsDoNothing();
    void eolModeBannerAndStatusClick();
    void readingButtonsAndBoxes();
    void vaiAMenu();
    void bookmarks();
    void bigTextShowsBeforeItsLinesAreCounted();
    void caretLineFarIntoABigTextComesOnceCounted();
    void clickFarIntoABigTextDoesNotWaitForTheCount();
    void undoStaysInTheDocumentShown();
    void doubleClickInEolModeIsOneClick();
    void editMenuItems();
    void readingMenuAndTheFileCommands();
    void helpMenuItems();
    void menusShowTheirCommandsInOrder();
    void saveOptionsSaysWhenItCannotWrite();
    void elementiFrameGoesWithItsDocument_data();
    void elementiFrameGoesWithItsDocument();
    void windowPlaceIsKeptBetweenRuns();
    void windowPlaceIsRestoredOnlyWhereItFits();
    void commandLineDocumentOpensWhereItWasLeft();
    void droppedFileOpensAsApriDoes_data();
    void droppedFileOpensAsApriDoes();
    void dropsOtherThanAFile_data();
    void dropsOtherThanAFile();

private:
    // Closes the editor as the reader does, and starts the program again.
    void restart()
    {
        // close() returns false if the window refuses to close, and that fails the test here.
        // Because QVERIFY only returns from this helper, the calling test goes on with start()
        // skipped.
        QVERIFY(m_form->close());
        start();
    }
    void start()
    {
        // The state is replaced before the window, so the new window is built on fresh state and
        // not on what the previous run left in memory.
        m_state = std::make_unique<AppState>();
        // Assigning to m_form destroys any window it still held, so start() can be called twice in
        // a row without restart().
        m_form = startEditor(*m_state, m_host);
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Drags data over target and drops it at the middle (the drop carrying atDrop when given):
    // whether the drop was accepted.
    static bool drop(QWidget *target, const QMimeData &data, const QMimeData *atDrop = nullptr)
    {
        // All three events use the same point and a copy action, as a real drag that ends where it
        // started over the target.
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // When the enter event is refused, Qt sends no move or drop. The helper does the same, so
        // a refused drag reports false without the target seeing a drop.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // atDrop lets the drop carry other data than the enter and move events saw, which is how a
        // drag whose data fails at the drop is imitated.
        QDropEvent dropped(QPointF(at), Qt::CopyAction, atDrop ? atDrop : &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    // Resizes the window so that its outer width (borders included) is outerPixels.
    void resizeOuter(int outerPixels, int height)
    {
        // The difference between frame width and client width is the border. For example, with an
        // 8-pixel border, outerPixels 400 resizes the client area to 392 so the frame ends up 400
        // wide.
        m_form->resize(outerPixels - (m_form->frameGeometry().width() - m_form->width()), height);
    }

    // Holds the settings folder and the files the tests write. It lives as long as the test
    // object, so it is shared by every test in the run.
    QTemporaryDir m_dir;
    // One host serves every test. Its queued answers, its command line and its dialog log carry
    // over from test to test unless a test clears them.
    ScriptedHost m_host;
    // Declared before m_form, so at destruction the window goes first and the state it was started
    // with is still alive while it closes.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
};

void TestEditorWindow::initTestCase()
{
    // Test mode makes QStandardPaths return test locations, so a run does not read or write the
    // user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // The trailing slash matters because file names are appended directly to configDir, as with
    // Paginor.ini further down.
    m_host.configDir = m_dir.path() + u'/';
    // Written once for the whole run, so every test's window starts from the same settings file.
    writeTestSettings(m_host.configDir);
}

void TestEditorWindow::init()
{
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestEditorWindow::cleanup()
{
    // The window is destroyed before the check, so answers consumed while it closes still count.
    m_form.reset();
    // A test that queues an answer its command never asks for fails here, even if its own checks
    // passed.
    QVERIFY(m_host.allAnswersUsed());
}

void TestEditorWindow::statusTexts()
{
    QCOMPARE(caretStatusText(2, 120, 56),
             QStringLiteral("Il cursore si trova a riga: 3 di 120 righe e su car 57"));
    // The first line is shown plus one (4 becomes 5), while the second number appears exactly as
    // passed (7).
    QCOMPARE(readingStatusText(4, 7, 120),
             QStringLiteral(" Lettura da riga 5 a riga7 di 120 righe"));
    QCOMPARE(editorCaption(32, QStringLiteral("Nuovo testo.txt")),
             QStringLiteral(" 32  L=Nuovo testo.txt"));
}

void TestEditorWindow::editorWidthFollowsTheWindow()
{
    // At 96 dpi a pixel is 15 twips, so 400 outer pixels make 6000 twips. The editor gets 6000 −
    // 172 = 5828 of them.
    resizeOuter(400, 300); // 6000 twips wide at 96 dpi
    // QTRY waits because the resize reaches the window as events and the layout follows them.
    QTRY_COMPARE(controls(*m_form).editorBox->Width(), 5828.0);
    // The right margin is kept at 90% of the editor width: 5828 × 0.9 = 5245.2 twips.
    QCOMPARE(controls(*m_form).editorBox->RightMargin(), 5828.0 * 0.9);
    const double inner = m_form->innerHeightTwips();
    // The editor's height is the inner height less 120 and 220 twips, the room above and below it.
    QCOMPARE(controls(*m_form).editorBox->Height(), inner - 120 - 220);
    // The status line is laid out with the same width as the editor.
    QCOMPARE(host::geometryTwips(controls(*m_form).statusLine).width, 5828.0);
    // Laying out twice gives the same result.
    m_form->LayoutEditor();
    QCOMPARE(controls(*m_form).editorBox->Height(), inner - 120 - 220);
}

void TestEditorWindow::minimizedWindowKeepsItsLayout()
{
    resizeOuter(400, 300);
    QTRY_COMPARE(controls(*m_form).editorBox->Width(), 5828.0);
    // While minimized, a resize followed by a layout must not shrink or stretch the editor to the
    // minimized size.
    m_form->showMinimized();
    m_form->resize(600, 300);
    m_form->LayoutEditor();
    // The check runs only where the platform really minimized the window; some window systems
    // ignore the request.
    if (m_form->isMinimized())
        QCOMPARE(controls(*m_form).editorBox->Width(), 5828.0);
    m_form->showNormal();
    resizeOuter(600, 300);
    // Once restored, the width follows the window again: 600 pixels × 15 = 9000 twips, less 172,
    // gives 8828.
    QTRY_COMPARE(controls(*m_form).editorBox->Width(), 600 * 15.0 - 172);
}

void TestEditorWindow::shortTextKeepsTheLineCount()
{
    controls(*m_form).editorBox->SetText(QString(40, u'x'));
    m_form->LayoutEditor();
    // Forty characters with no line end give no count.
    QCOMPARE(m_state->editor.lineCount, int16_t(0));
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += QStringLiteral("riga\r\n");
    controls(*m_form).editorBox->SetText(lines + QStringLiteral("ultima"));
    m_form->LayoutEditor();
    // Thirty CRLF pairs followed by the unterminated "ultima" give a count of 30.
    QCOMPARE(m_state->editor.lineCount, int16_t(30));
    controls(*m_form).editorBox->SetText(QStringLiteral("corto"));
    m_form->LayoutEditor();
    // The layout after the shorter text leaves the count at 30 rather than counting "corto" again.
    QCOMPARE(m_state->editor.lineCount, int16_t(30));
}

void TestEditorWindow::leftClickShowsTheCaretLine()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("uno\r\ndue\r\ntre"));
    m_form->LayoutEditor();
    // The click lands at the top left of the viewport, on the first character, and goes through
    // the editor's own mouse handling.
    QTest::mouseClick(controls(*m_form).editorBox->viewport(), Qt::LeftButton, {}, QPoint(1, 2));
    // The editor records the left button as 1; EditorClick acts on that field, which is why later
    // tests set it by hand.
    QCOMPARE(m_state->editor.lastButton, int16_t(1));
    QCOMPARE(controls(*m_form).statusLine->text(),
             QStringLiteral("Il cursore si trova a riga: 1 di %1 righe e su car 1")
                 .arg(m_state->editor.lineCount));
    // reading.line is zero-based, so the first line is 0.
    QCOMPARE(m_state->reading.line, 0);

    // In "uno\r\ndue\r\ntre" offset 6 is the "u" of "due". The status line shows it as riga 2 and
    // car 7, because car counts from the start of the whole text, not of the line.
    controls(*m_form).editorBox->SetSelStart(6);
    // EditorClick is called directly, so the status comes from SelStart and lastButton without a
    // mouse event.
    m_form->EditorClick();
    QCOMPARE(controls(*m_form).statusLine->text(),
             QStringLiteral("Il cursore si trova a riga: 2 di %1 righe e su car 7")
                 .arg(m_state->editor.lineCount));
    QCOMPARE(m_state->reading.line, 1);
}

void TestEditorWindow::otherButtonsDoNothing()
{
    controls(*m_form).statusLine->setText(QStringLiteral("prima"));
    // Button codes 0 and 4 are neither the left (1) nor the right (2) button that the other tests
    // use. The click leaves the status text as it was.
    for (int16_t button : {int16_t(0), int16_t(4)}) {
        m_state->editor.lastButton = button;
        m_form->EditorClick();
        QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("prima"));
    }
}

void TestEditorWindow::eolModeBannerAndStatusClick()
{
    // Mode 1 is the state that "Mette EOL a Click" enters, in which a click puts a line end at the
    // caret.
    m_state->editor.eolClickMode = 1;
    controls(*m_form).statusLine->setText(QStringLiteral("banner"));
    // The layout is run with the mode on; the banner text must survive it.
    m_form->LayoutEditor();
    // Only a left click puts its line end.
    const QString before = controls(*m_form).editorBox->Text();
    m_state->editor.lastButton = 2;
    m_form->EditorClick();
    QCOMPARE(controls(*m_form).editorBox->Text(), before);
    m_state->editor.lastButton = 1;
    m_form->EditorClick();
    // The left click adds exactly two characters, the CR and LF of one line end, and the status
    // line still shows the banner instead of the caret position.
    QCOMPARE(controls(*m_form).editorBox->Text().size(), before.size() + 2);
    QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("banner"));

    // A click on the status line is how the reader leaves the mode.
    QTest::mouseClick(controls(*m_form).statusLine, Qt::LeftButton);
    QCOMPARE(m_state->editor.eolClickMode, int16_t(0));
    QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("Terminata Procedura EOL"));
    // The background is set back to a plain grey of 192, 192, 192 when the mode ends.
    QCOMPARE(controls(*m_form).statusLine->palette().color(QPalette::Window),
             QColor(192, 192, 192));

    // Outside the mode, a click on the status line does nothing, so the text set here stays.
    controls(*m_form).statusLine->setText(QStringLiteral("altro"));
    QTest::mouseClick(controls(*m_form).statusLine, Qt::LeftButton);
    QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("altro"));
}

void TestEditorWindow::readingButtonsAndBoxes()
{
    m_form->resize(400, 300);
    for (QToolButton *b : controls(*m_form).readingButtons)
        b->show();
    m_state->reading.active = true;
    // Button 2 is moved by hand so the check below can tell whether the layout moved it.
    host::setLeftTwips(controls(*m_form).readingButtons[2], 2460);
    controls(*m_form).readingBox->show();
    m_form->LayoutEditor();
    const auto label = host::geometryTwips(controls(*m_form).statusLine);
    // The first two reading buttons sit at the right end of the status line, 240 twips each:
    // button 0 ends at the right edge and button 1 sits just left of it.
    QCOMPARE(host::geometryTwips(controls(*m_form).readingButtons[0]).left,
             label.left + label.width - 240);
    QCOMPARE(host::geometryTwips(controls(*m_form).readingButtons[1]).left,
             label.left + label.width - 480);
    QCOMPARE(host::geometryTwips(controls(*m_form).readingButtons[2]).left,
             2460.0); // not placed while reading
    // With reading active, the layout writes the reading range into the status line, one-based
    // from the first line.
    QVERIFY(controls(*m_form).statusLine->text().startsWith(
        QStringLiteral(" Lettura da riga 1 a riga")));

    // The reading box takes the lower half of the editor's place.
    const double full = m_form->innerHeightTwips() - 120 - 220;
    // Halving the full height and giving the editor full − full/2 keeps the two heights summing to
    // full even when full is odd.
    QCOMPARE(controls(*m_form).readingBox->Height(), full / 2);
    QCOMPARE(controls(*m_form).editorBox->Height(), full - full / 2);
    QCOMPARE(controls(*m_form).readingBox->Top(),
             controls(*m_form).editorBox->Top() + controls(*m_form).editorBox->Height());
    // The reading box keeps the same 90% right margin as the editor.
    QCOMPARE(controls(*m_form).readingBox->RightMargin(),
             0.9 * controls(*m_form).readingBox->Width());

    controls(*m_form).readingBox->hide();
    controls(*m_form).readingLine->show();
    m_form->LayoutEditor();
    // The single reading line takes 250 twips of height plus 100 twips of spacing from the
    // editor's place.
    QCOMPARE(controls(*m_form).editorBox->Height(), full - 250 - 100);
    // The reading line starts 50 twips below the editor, half of the 100-twip spacing.
    QCOMPARE(host::geometryTwips(controls(*m_form).readingLine).top,
             controls(*m_form).editorBox->Top() + controls(*m_form).editorBox->Height() + 50);
}

void TestEditorWindow::vaiAMenu()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("0123456789abcdefghij"));
    controls(*m_form).editorBox->SetSelStart(5);
    // Set so the status update after each jump is treated as following a left click.
    m_state->editor.lastButton = 1;
    m_form->action(GoToItem::End)->trigger();
    // For this 20-character text with the caret at 5, "Fine" puts the caret at offset 10, shown as
    // car 11, with nothing selected.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 10);
    QCOMPARE(controls(*m_form).editorBox->SelLength(), 0);
    QVERIFY(controls(*m_form).statusLine->text().endsWith(QStringLiteral("e su car 11")));
    m_form->action(GoToItem::Start)->trigger();
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 0);
    QVERIFY(controls(*m_form).statusLine->text().endsWith(QStringLiteral("e su car 1")));

    controls(*m_form).editorBox->SetText(QStringLiteral("12345678"));
    controls(*m_form).editorBox->SetSelStart(4);
    m_form->action(GoToItem::End)->trigger();
    // For the 8-character text with the caret at 4, "Fine" puts the caret at offset 0.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 0);

    QCOMPARE(m_form->action(GoToItem::SetBookmark)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+M")));
    QCOMPARE(m_form->action(GoToItem::GoToBookmark)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+S")));
}

void TestEditorWindow::bookmarks()
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("riga numero %1\r\n").arg(i);
    controls(*m_form).editorBox->SetText(text);
    m_form->action(GoToItem::GoToBookmark)->trigger(); // no bookmark yet: the start
    // With no bookmark set, going to it puts the caret at the start.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 0);
    controls(*m_form).editorBox->SetSelStart(321);
    m_form->action(GoToItem::SetBookmark)->trigger();
    QCOMPARE(m_state->editor.bookmarkPos, 321);
    controls(*m_form).editorBox->SetSelStart(5);
    m_form->action(GoToItem::GoToBookmark)->trigger();
    // Going back to the bookmark restores offset 321 and leaves the bookmark as it was.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 321);
    QCOMPARE(m_state->editor.bookmarkPos, 321);

    m_state->editor.bookmarkPos =
        1000000; // beyond the end: clamped, but the bookmark keeps its value
    m_form->action(GoToItem::GoToBookmark)->trigger();
    // TextLength − 2 is the offset just before the final CRLF, the furthest place the caret is
    // put.
    QCOMPARE(controls(*m_form).editorBox->SelStart(),
             controls(*m_form).editorBox->TextLength() - 2);
    QCOMPARE(m_state->editor.bookmarkPos, 1000000);
}

void TestEditorWindow::bigTextShowsBeforeItsLinesAreCounted()
{
    QString lines;
    // Forty thousand lines is more than a short int can count, which brings in both the deferred
    // count and its cap.
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("riga %1 di un testo lungo\r\n").arg(i);
    // The spy is made before SetText so it cannot miss a LinesCounted emitted early.
    QSignalSpy counted(controls(*m_form).editorBox, &RichTextBox::LinesCounted);
    controls(*m_form).editorBox->SetText(lines);
    m_form->LayoutEditor();
    QCOMPARE(m_state->editor.lineCount, int16_t(0)); // not counted yet: the text is shown first
    // wait() runs the event loop until the signal comes, so the count happens in idle time and not
    // inside LayoutEditor.
    QVERIFY(counted.wait());
    // The count stops at the largest the status line shows, and the status line shows it.
    QCOMPARE(m_state->editor.lineCount, int16_t(32767));
    QCOMPARE(controls(*m_form).statusLine->text(),
             QStringLiteral("Il cursore si trova a riga: 1 di 32767 righe e su car 1"));
}

// The status line never makes a command wait for the lines of a big text to be counted (the
// window lays itself out before every File command): the caret's line far into the text is
// shown once the editor has counted that far in idle time.
void TestEditorWindow::caretLineFarIntoABigTextComesOnceCounted()
{
    QString lines;
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("riga %1 di un testo lungo\r\n").arg(i);
    // Adding "fine" with no line end makes the last line number 40001: 40000 CRLFs plus one.
    controls(*m_form).editorBox->SetText(lines + QStringLiteral("fine"));
    // TextLength − 2 lands inside "fine", on the last line.
    controls(*m_form).editorBox->SetSelStart(controls(*m_form).editorBox->TextLength() - 2);
    controls(*m_form).statusLine->setText(QStringLiteral("prima"));
    m_form->LayoutEditor();
    // Right after the layout the status line has not been written yet, because the caret's line is
    // not yet counted.
    QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("prima"));
    // The caret line is shown as 40001 even though the total is capped at 32767. The character
    // shown is the offset plus one, here TextLength − 1.
    const QString shown =
        QStringLiteral("Il cursore si trova a riga: 40001 di 32767 righe e su car %1")
            .arg(controls(*m_form).editorBox->TextLength() - 1);
    // Sixty seconds leaves room for the idle-time count of 40000 lines on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(controls(*m_form).statusLine->text(), shown, 60000);
    // Once counted, the status line is written at once.
    controls(*m_form).statusLine->setText(QStringLiteral("prima"));
    m_form->LayoutEditor();
    // The second layout reads the counted line, so the status line is written within the call,
    // with no waiting.
    QCOMPARE(controls(*m_form).statusLine->text(), shown);
}

void TestEditorWindow::clickFarIntoABigTextDoesNotWaitForTheCount()
{
    QString lines;
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("riga %1 di un testo lungo\r\n").arg(i);
    controls(*m_form).editorBox->SetText(lines + QStringLiteral("fine"));
    const int32_t far = controls(*m_form).editorBox->TextLength() - 2;
    const QString farShown =
        QStringLiteral("Il cursore si trova a riga: 40001 di %1 righe e su car %2");

    // The click answers at once; the line and the status line come once counted.
    m_state->editor.lastButton = 1;
    // The 7 is a marker that shows whether the click changed reading.line.
    m_state->reading.line = 7;
    controls(*m_form).editorBox->SetSelStart(far);
    controls(*m_form).statusLine->setText(QStringLiteral("prima"));
    m_form->EditorClick();
    QCOMPARE(controls(*m_form).statusLine->text(), QStringLiteral("prima"));
    // Neither the status line nor reading.line changed during the call: the answer waits for the
    // count.
    QCOMPARE(m_state->reading.line, 7);
    // reading.line is zero-based, so the last line is 40000.
    QTRY_COMPARE_WITH_TIMEOUT(m_state->reading.line, 40000, 60000);
    QCOMPARE(controls(*m_form).statusLine->text(),
             farShown.arg(m_state->editor.lineCount).arg(far + 1));

    // Once counted, a click there answers at once.
    m_state->reading.line = 7;
    controls(*m_form).statusLine->setText(QStringLiteral("prima"));
    m_form->EditorClick();
    QCOMPARE(m_state->reading.line, 40000);
    QCOMPARE(controls(*m_form).statusLine->text(),
             farShown.arg(m_state->editor.lineCount).arg(far + 1));

    // A click whose count is still to come is forgotten when another click comes first.
    controls(*m_form).editorBox->SetText(lines + QStringLiteral("fine"));
    controls(*m_form).editorBox->SetSelStart(far);
    m_form->EditorClick();
    controls(*m_form).editorBox->SetSelStart(6);
    m_form->EditorClick();
    // The later click at offset 6, on the first line, wins.
    QCOMPARE(m_state->reading.line, 0);
    // Waits until the editor can give the far click's line from its count, the moment the earlier
    // click's deferred answer would arrive.
    QTRY_VERIFY_WITH_TIMEOUT(
        controls(*m_form).editorBox->CountedLineFromChar(far + 1, INT32_MAX).has_value(), 60000);
    // Lets any queued answer for the forgotten click run before the check, so a late write to
    // reading.line would be seen.
    QCoreApplication::processEvents();
    QCOMPARE(m_state->reading.line, 0);
}

void TestEditorWindow::undoStaysInTheDocumentShown()
{
    // Right after start-up the prompt text is the document: nothing to undo.
    const QString prompt = controls(*m_form).editorBox->Text();
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(controls(*m_form).editorBox->Text(), prompt);

    const QString a = m_dir.filePath(QStringLiteral("a.txt"));
    const QString b = m_dir.filePath(QStringLiteral("b.txt"));
    writeFile(a, "testo del primo documento");
    writeFile(b, "testo del secondo");
    for (const QString &path : {a, b}) {
        // Each queued file is the answer to the file dialog that the next Open asks.
        m_host.queueFile(path);
        FileCommand(*m_form, FileItem::Open);
    }
    // Undo after opening b must not bring back a's text or the prompt. Each opened document starts
    // a fresh undo history.
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("testo del secondo"));
    // The document stays unmodified, so undo did nothing at all.
    QVERIFY(!controls(*m_form).editorBox->document()->isModified());

    // The user's own edits are undone as before, back to the document as it was opened.
    controls(*m_form).editorBox->SetSelStart(5);
    // The two characters are typed through key events so they enter the undo history as the user's
    // edits.
    QTest::keyClicks(controls(*m_form).editorBox, QStringLiteral("xy"));
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_Z, Qt::ControlModifier);
    // Two undos are given so every step of the typing is undone. The result must stop at b's text
    // as opened, not go further back.
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("testo del secondo"));

    FileCommand(*m_form, FileItem::NewText); // "Nuovo testo"
    const QString fresh = controls(*m_form).editorBox->Text();
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_Z, Qt::ControlModifier);
    // A new text also starts with nothing to undo.
    QCOMPARE(controls(*m_form).editorBox->Text(), fresh);
}

void TestEditorWindow::doubleClickInEolModeIsOneClick()
{
    const QString text = QStringLiteral("una parola lunga nel testo");
    controls(*m_form).editorBox->SetText(text);
    // Index 15 of the Edit items is "Mette EOL a Click", as editMenuItems checks. The command
    // turns on the click-for-line-end mode.
    EditCommand(*m_form, static_cast<EditItem>(15)); // "Mette EOL a Click"
    QWidget *view = controls(*m_form).editorBox->viewport();
    // 80 pixels to the right of the caret lands inside the one line of text, away from the caret's
    // own place.
    const QPoint at = controls(*m_form)
                          .editorBox->cursorRect(controls(*m_form).editorBox->textCursor())
                          .center() +
                      QPoint(80, 0);
    // Press, release, press, double-click, release is the order Qt delivers for a real double
    // click. The test feeds it in full so the window sees two presses.
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dbl);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    // One line end, and every letter still there.
    const QString now = controls(*m_form).editorBox->Text();
    // Only one line end is put, though the mouse was pressed twice.
    QCOMPARE(now.count(QStringLiteral("\r\n")), 1);
    // Removing that line end gives back the original text, so the double click selected and
    // replaced no word.
    QCOMPARE(QString(now).remove(QStringLiteral("\r\n")), text);
    // No selection remains where a double click would normally select a word.
    QCOMPARE(controls(*m_form).editorBox->SelLength(), 0);
}

void TestEditorWindow::editMenuItems()
{
    const QList<QAction *> items = m_form->menu(EditorMenu::Edit)->actions();
    // Eighteen entries, counting the separator.
    QCOMPARE(items.size(), 18);
    const QStringList captions{"Toglie gli EOL",
                               "Toglie o trasforma i mark <..>",
                               "Toglie gli LF e CR",
                               "Mette EOL dopo  .....",
                               "Toglie  spazi eccedenti",
                               "Aggiunge spazi a capo",
                               "Toglie spazi a capo",
                               "Raddoppia gli EOL  ",
                               "Toglie EOL multipli",
                               "Tutto Maiuscolo",
                               "Tutto Minuscolo",
                               "Maiuscola a capoverso",
                               "Numera Versi",
                               "Trasforma accentate",
                               "",
                               "Mette EOL a Click",
                               "Toglie EOL a Click",
                               "Appone FF  "};
    for (int i = 0; i < 18; ++i)
        QCOMPARE(items[i]->text(), captions[i]);
    // Entry 14 is the separator, which has an empty caption.
    QVERIFY(items[14]->isSeparator());
    // Only "Appone FF", the last entry, has a shortcut.
    QCOMPARE(items[17]->shortcut(), QKeySequence(Qt::Key_F2));

    // Chosen from the menu, an item runs on the editor.
    controls(*m_form).editorBox->SetText(QStringLiteral("a  b"));
    controls(*m_form).editorBox->SetSelStart(0);
    // The command asks one question before acting. The queued Yes answers it, and cleanup fails if
    // it is never asked.
    m_host.queueMsgBox(MsgAnswer::Yes);
    // Entry 4 is "Toglie spazi eccedenti", which turns the two spaces of "a  b" into one.
    items[4]->trigger();
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("a b"));
}

void TestEditorWindow::readingMenuAndTheFileCommands()
{
    const QStringList captions{"Per periodo", "Per  rigo", "Temporizzata", "Termina"};
    QCOMPARE(m_form->menu(EditorMenu::Read)->actions().size(), 4);
    // The Read items are numbered 1 to 4, so the cast from i maps onto the captions from index 0.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(m_form->action(static_cast<ReadItem>(i))->text(), captions[i - 1]);

    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Una riga di testo abbastanza lunga, numero %1.\r\n").arg(i);
    controls(*m_form).editorBox->SetText(text);
    // Marked unmodified so the later File → Open does not ask whether to save.
    controls(*m_form).editorBox->document()->setModified(false);
    m_form->action(ReadItem::Timed)->trigger(); // "Temporizzata"
    QVERIFY(controls(*m_form).readingTimer->isActive());
    // The timer ticks every 300 milliseconds.
    QCOMPARE(controls(*m_form).readingTimer->interval(), 300);
    QVERIFY(controls(*m_form).readingLine->isVisible());
    // A tick of the timer reads the next line.
    const int32_t before = m_state->reading.start;
    // reading.start advancing within two seconds means the timer's ticks move the reading on.
    QTRY_VERIFY_WITH_TIMEOUT(m_state->reading.start > before, 2000);

    // A File command stops the timer, even when the user then cancels it.
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::Open);
    QVERIFY(!controls(*m_form).readingTimer->isActive());

    m_form->action(ReadItem::ByPeriod)->trigger(); // "Per periodo"
    QVERIFY(controls(*m_form).readingBox->isVisible());
    // The reading box is laid out below the editor, never over it.
    QVERIFY(controls(*m_form).readingBox->geometry().top() >=
            controls(*m_form).editorBox->geometry().bottom());
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::Open);
    QVERIFY(!controls(*m_form).readingBox->isVisible());
    // The cancelled Open also ends reading, not just the box.
    QCOMPARE(m_state->reading.active, false);
}

void TestEditorWindow::helpMenuItems()
{
    const QList<QAction *> help = m_form->menu(EditorMenu::Help)->actions();
    const QStringList captions{"Indice", "Cerca", "About"};
    QCOMPARE(help.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(help[i]->text(), captions[i]);
}

namespace {

// One entry of a menu as the reader sees it: a command's action or a submenu, its caption ("-" a
// separator) and its shortcuts.
template <typename Command, typename Menu> struct MenuEntry {
    // Either a command, whose action the window gives, or a submenu, whose menuAction stands in
    // the parent menu.
    std::variant<Command, Menu> what;
    QString text;
    // Shortcuts written as QKeySequence::PortableText lists them, joined by "; ". Empty means the
    // entry has no shortcut.
    QString keys = {};
};

// The menu shows exactly entries, each the action the window gives for its command or submenu.
template <typename Window, typename Command, typename Menu>
void checkMenu(const Window &window, QWidget *menu, const QList<MenuEntry<Command, Menu>> &entries)
{
    // A null menu fails here, before its actions are read.
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MenuEntry<Command, Menu> &entry = entries[i];
        const Command *command = std::get_if<Command>(&entry.what);
        // Each entry's action is fetched from the window by its command or submenu, so the check
        // covers both the caption and the mapping from command to action.
        QAction *expected = command ? window.action(*command)
                                    : window.menu(std::get<Menu>(entry.what))->menuAction();
        QAction *a = actions[i];
        // Comparing pointers makes sure the menu holds the very action object the window hands
        // out, not a look-alike with the same caption. The entry's text names the failing entry in
        // the message.
        QVERIFY2(a == expected, qPrintable(entry.text));
        // Separators are compared as "-", since their own text is empty.
        QCOMPARE(a->isSeparator() ? QStringLiteral("-") : a->text(), entry.text);
        // All shortcuts are compared, so an action with two, such as "Ctrl++; Ctrl+=", must list
        // both in order.
        QCOMPARE(QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText),
                 entry.keys);
    }
}

} // namespace

void TestEditorWindow::menusShowTheirCommandsInOrder()
{
    using E = MenuEntry<EditorCommand, EditorMenu>;
    using M = EditorMenu;
    const auto check = [this](QWidget *menu, const QList<E> &entries) {
        checkMenu(*m_form, menu, entries);
    };
    // The menu bar holds the top-level menus' actions, checked in the order the reader sees them.
    check(m_form->menuBar(), {{M::File, "File"},
                              {M::Edit, "Edit"},
                              {M::Find, "Cerca"},
                              {M::Set, "Set"},
                              {M::GoTo, "Vai_a"},
                              {M::Read, "Leggi"},
                              {M::Book, "Libro"},
                              {M::Help, "Help"}});
    // Separators and the recent-files entry are actions the window gives by their own FileItem
    // values, so their places in the menu are checked too.
    check(m_form->menu(M::File), {{FileItem::Open, "Apri ..."},
                                  {M::Recent, "Recenti"},
                                  {FileItem::Save, "Salva"},
                                  {FileItem::SaveAs, "Salva con nome ..."},
                                  {FileItem::SaveSelection, "Salva sel. con nome ..."},
                                  {FileItem::SaveAsRtf, "Salva come RTF"},
                                  {FileItem::NewText, "Nuovo testo"},
                                  {FileItem::NewRtf, "Nuovo RTF"},
                                  {FileItem::OpenLibrary, "Apri Biblioteca", "Ctrl+B"},
                                  {FileItem::CopySelection, "Copia sel. in appunti", "Ctrl+C"},
                                  {FileItem::CopyAll, "Copia tutto  in appunti", "Ctrl+T"},
                                  {FileItem::Paste, "Importa da appunti", "Ctrl+V"},
                                  {FileItem::InsertFile, "Inserisci file"},
                                  {FileItem::Separator, "-"},
                                  {FileItem::Quit, "Fine"},
                                  {FileItem::RecentSeparator, "-"},
                                  {FileItem::Recent, ""}});
    QList<E> edit;
    // The Edit entries come from editItemCaption for every index, so this check and
    // editMenuItems's fixed captions must agree.
    for (int i = 0; i < kEditItemCount; ++i) {
        const auto item = static_cast<EditItem>(i);
        // Only the FormFeed item carries a shortcut, F2.
        edit.append({item, editItemCaption(item), item == EditItem::FormFeed ? "F2" : ""});
    }
    check(m_form->menu(M::Edit), edit);
    check(m_form->menu(M::Find), {{FindItem::OpenPanel, "Cerca - Cambia", "Ctrl+F"},
                                  {FindItem::FindNext, "Segue Cerca", "F3"},
                                  {FindItem::ReplaceNext, "Segua Cambia", "F4"},
                                  {FindItem::Highlight, "Evidenzia", "Ctrl+E"}});
    check(m_form->menu(M::Set), {{M::Text, "Testo"},
                                 {M::Rtf, "RTF"},
                                 {M::BookSettings, "Libro"},
                                 {SetItem::SaveOptions, "Salva opzioni"}});
    check(m_form->menu(M::Text), {{SetItem::TextFont, "Caratteri"}, {M::TextColor, "Colore"}});
    check(m_form->menu(M::TextColor), {{TextColorItem::Background, "Sfondo"},
                                       {TextColorItem::Text, "Caratteri"},
                                       {TextColorItem::Reading, "Lettura"}});
    check(m_form->menu(M::Rtf), {{SetItem::RtfFont, "Carattere"},
                                 {SetItem::RtfUnderline, "Sottolineato"},
                                 {M::Alignment, "Allineamento"},
                                 {SetItem::RtfColor, "Colore"}});
    check(m_form->menu(M::Alignment), {{Alignment::Left, "Sinistro"},
                                       {Alignment::Right, "Destro"},
                                       {Alignment::Centre, "Centrato"}});
    check(m_form->menu(M::BookSettings), {{SetItem::BookFont, "Carattere"},
                                          {SetItem::BookLines, "Righe per pagina"},
                                          {SetItem::BookPreview, "Anteprima"}});
    check(m_form->menu(M::GoTo), {{GoToItem::Start, "Inizio"},
                                  {GoToItem::End, "Fine"},
                                  {GoToItem::SetBookmark, "Metti segnalibro", "Ctrl+M"},
                                  {GoToItem::GoToBookmark, "Vai a segnalibro", "Ctrl+S"}});
    check(m_form->menu(M::Read), {{ReadItem::ByPeriod, "Per periodo"},
                                  {ReadItem::ByLine, "Per  rigo"},
                                  {ReadItem::Timed, "Temporizzata"},
                                  {ReadItem::Stop, "Termina"}});
    check(m_form->menu(M::Book), {{BookItem::Open, "Apri"},
                                  {BookItem::Refresh, "Refresh"},
                                  {BookItem::ManualPaging, "Impaginazione manuale"},
                                  {BookItem::Sample, "Campione"}});
    check(
        m_form->menu(M::Help),
        {{HelpItem::Contents, "Indice"}, {HelpItem::Search, "Cerca"}, {HelpItem::About, "About"}});

    // The book window's, before its first activation.
    using BE = MenuEntry<BookWindowCommand, BookMenu>;
    using BM = BookMenu;
    // The book window is made here if it does not exist yet.
    const BookWindow &book = m_form->BookWindowOrNew();
    const auto checkBook = [&book](QWidget *menu, const QList<BE> &entries) {
        checkMenu(book, menu, entries);
    };
    checkBook(book.menuBar(), {{BM::Search, "Cerca"},
                               {BM::GoTo, "Vai a ..."},
                               {BM::Index, "Indice"},
                               {BM::Settings, "Parametri"},
                               {BookBarItem::HideMenus, "Occulta"},
                               {BM::RightButton, "Tasto Dx"},
                               {BookBarItem::Refresh, "Refresh"},
                               {BookBarItem::Return, "Torna"},
                               {BookBarItem::Help, "Help"},
                               {BM::Print, "Stampa"}});
    checkBook(book.menu(BM::Search), {{BookSearchItem::Phrase, "Cerca ...", "Ctrl+F"},
                                      {BookSearchItem::Next, "Segue_cerca", "F3"},
                                      {BookSearchItem::PageBreaks, "Cerca salti pagina"}});
    checkBook(book.menu(BM::GoTo), {{BookGoToItem::Start, "Inizio testo", "Ctrl+A"},
                                    {BookGoToItem::End, "Fine testo", "Ctrl+Z"},
                                    {BookGoToItem::Bookmark, "Segnalibro", "Ctrl+S"}});
    checkBook(book.menu(BM::Index),
              {{IndexMenuItem::ByPage, "Visualizza per pag.", "Ctrl+G"},
               {IndexMenuItem::Alphabetical, "Visualizza alfabetico", "Ctrl+H"},
               {IndexMenuItem::AddSelected, "Aggiungi  Selezionato", "F4"},
               {IndexMenuItem::AddKeywordLines, "Agg. righe contenenti.."},
               {IndexMenuItem::AddFormFeedLines, "Agg. righe dopo FF"},
               {IndexMenuItem::Correct, "Correggi"},
               {IndexMenuItem::Remove, "Togli"},
               {IndexMenuItem::Empty, "Svuota"}});
    checkBook(book.menu(BM::Settings), {{ParametersItem::Bold, "Grassetto"},
                                        {ParametersItem::Larger, "Aum. car", "Ctrl++; Ctrl+="},
                                        {ParametersItem::Smaller, "Dim. car", "Ctrl+-"},
                                        {ParametersItem::LinesPerPage, "Righe per pagina"},
                                        {ParametersItem::Sample, "Campione"},
                                        {BM::Theme, "Tema"}});
    checkBook(
        book.menu(BM::Theme),
        {{BookTheme::Paper, "Carta"}, {BookTheme::Sepia, "Seppia"}, {BookTheme::Night, "Notte"}});
    checkBook(book.menu(BM::RightButton), {{RightButtonItem::Search, "Cerca"},
                                           {RightButtonItem::AddToIndex, "Aggiunge ad indice"}});
    checkBook(book.menu(BM::Print), {{PrintMenuItem::ExportPdf, "Esporta PDF ..."},
                                     {PrintMenuItem::Print, "Stampa ..."}});
    // Bold is the one entry checked to be a toggle.
    QVERIFY(book.action(ParametersItem::Bold)->isCheckable());
}

void TestEditorWindow::elementiFrameGoesWithItsDocument_data()
{
    // The item is kept as an int so the data column needs no registered enum type. It is cast back
    // to FileItem when used.
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("fails");
    QTest::newRow("Nuovo testo") << static_cast<int>(FileItem::NewText) << false;
    QTest::newRow("Nuovo RTF") << static_cast<int>(FileItem::NewRtf) << false;
    // OpenCurrent on a path that does not exist imitates a document that fails to open.
    QTest::newRow("a document that cannot be opened")
        << static_cast<int>(FileItem::OpenCurrent) << true;
}

void TestEditorWindow::elementiFrameGoesWithItsDocument()
{
    QFETCH(int, item);
    QFETCH(bool, fails);
    const QString document = m_dir.filePath(QStringLiteral("elementi.txt"));
    writeFile(document, "Il titolo\r\nil testo\r\n");
    m_state->document.path = document;
    // Opening an existing document is what shows the elements frame, titled with its path.
    FileCommand(*m_form, FileItem::OpenCurrent);
    QVERIFY(controls(*m_form).elementsFrame->isVisible());
    QCOMPARE(controls(*m_form).elementsFrame->title(), document);

    if (fails) {
        // The path is switched to a missing file so the second OpenCurrent fails. The Ok answers
        // the error box it shows.
        m_state->document.path = m_dir.filePath(QStringLiteral("non c'è.txt"));
        m_host.queueMsgBox(MsgAnswer::Ok);
    }
    FileCommand(*m_form, static_cast<FileItem>(item));
    // The frame is hidden both when a new text or RTF replaces the document and when opening
    // fails.
    QVERIFY(!controls(*m_form).elementsFrame->isVisible());
}

void TestEditorWindow::saveOptionsSaysWhenItCannotWrite()
{
    // The folder is gone: the options are not saved, and the reader is told so.
    m_state->folders.settingsDir = m_dir.filePath(QStringLiteral("sparita/"));
    // Counting dialogs before the command makes the check below independent of any dialog earlier
    // in the test.
    const qsizetype before = m_host.dialogs().size();
    m_host.queueMsgBox(MsgAnswer::Ok);
    m_form->action(SetItem::SaveOptions)->trigger();
    QCOMPARE(m_host.dialogs().size(), before + 1);
    QCOMPARE(m_host.dialogs().last().prompt, settingsNotSavedMessage(*m_state));
    // The message shows only an OK button: it informs and asks nothing.
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::OkOnly);
}

void TestEditorWindow::windowPlaceIsKeptBetweenRuns()
{
    StateFolder folder;
    const QRect place(40, 50, 500, 300);
    m_form->setGeometry(place);
    // restart closes the window, which writes its place, and starts a new one that reads it back.
    restart();
    // The place read back is the rectangle set above, not maximized.
    QCOMPARE(readWindowPlace(folder.path()), (WindowPlace{place, false}));
    QCOMPARE(m_form->geometry(), place);

    // Maximized, it comes back maximized, and goes back to its own place when restored.
    m_form->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(m_form->isMaximized());
    restart();
    // The saved place keeps the normal rectangle with the maximized flag set, so both the state
    // and the place come back.
    QCOMPARE(readWindowPlace(folder.path()), (WindowPlace{place, true}));
    QTRY_VERIFY(m_form->isMaximized());
    // normalGeometry is where the window goes when it is restored from maximized.
    QCOMPARE(m_form->normalGeometry(), place);

    // The settings file keeps its twelve lines.
    QCOMPARE(readAll(m_host.configDir + QStringLiteral("Paginor.ini")).count("\r\n"), 12);
}

void TestEditorWindow::windowPlaceIsRestoredOnlyWhereItFits()
{
    StateFolder folder;
    // The screen the window currently opens on serves as the reference for the places written
    // below.
    const QRect screen = m_form->screen()->availableGeometry();
    // Beyond every screen but small enough for one: moved just inside it.
    QVERIFY(writeWindowPlace(folder.path(), {QRect(screen.right() + 300, 60, 400, 250), false}));
    // start replaces the window without closing it, so this run reads the place just written.
    start();
    // QRect's right() is left + width − 1, so a 400-wide window with left = screen.right() − 399
    // ends exactly at the screen's right edge. The top, 60, is kept.
    QCOMPARE(m_form->geometry(), QRect(screen.right() - 399, 60, 400, 250));

    // Larger than any screen: the editor starts as it does without a remembered place.
    QVERIFY(writeWindowPlace(folder.path(), {QRect(0, 0, screen.width() + 100, 300), false}));
    start();
    // The window takes the same size as the about window, the size it starts with when no
    // remembered place applies.
    QCOMPARE(m_form->size(), m_form->aboutWindow()->size());
}

void TestEditorWindow::commandLineDocumentOpensWhereItWasLeft()
{
    StateFolder folder;
    const QString file = m_dir.filePath(QStringLiteral("dalla riga di comando.txt"));
    writeFile(file, "Prima riga\r\nSeconda riga, dove il lettore era rimasto.\r\n");
    // Records that the reader had reached offset 20 in this file, the start of "Seconda riga".
    QVERIFY(rememberReaderPlace(folder.path(), file, 20, 0));
    // The file is passed as the command line of the next start.
    m_host.commandLine = file;
    start();
    // Cleared at once because the host is shared: later tests' init would otherwise open this file
    // too.
    m_host.commandLine.clear();
    QCOMPARE(m_state->document.path, file);
    // The caret is put at the remembered offset when the document opens.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 20);
}

void TestEditorWindow::droppedFileOpensAsApriDoes_data()
{
    QTest::addColumn<bool>("onTheEditor"); // or on the status line
    QTest::addColumn<QByteArray>("name");
    // The & checks that the name is shown as text and not taken as a menu or group-box mnemonic.
    const QByteArray name = "trascinato & lasciato.txt";
    QTest::newRow("editor") << true << name;
    QTest::newRow("status line") << false << name;
    // A name that is no UTF-8 comes percent-encoded in the address, and is opened by its bytes.
    QTest::newRow("name not UTF-8") << true << QByteArray("vecchio\xe9 & lasciato.txt");
}

void TestEditorWindow::droppedFileOpensAsApriDoes()
{
    QFETCH(bool, onTheEditor);
    QFETCH(QByteArray, name);
    const QString folder = m_dir.filePath(QStringLiteral("lasciati cadere/"));
    QVERIFY(QDir().mkpath(folder));
    // decodeFileName turns the raw bytes into the name the file is created under, so the name that
    // is not UTF-8 still gives a file on disk.
    const QString file = folder + host::decodeFileName(name);
    // readableFileName gives the form shown to the reader in captions and dialogs.
    const QString shown = host::readableFileName(file);
    QCOMPARE(host::replaceFile(file, "Il documento trascinato\r\nCon una seconda riga.\r\n"),
             host::WriteResult::Written);
    QMimeData data;
    // The address as a file manager gives it.
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + host::encodeFileName(file).toPercentEncoding("/") + "\r\n");
    data.setText(shown); // as file managers add it
    // The editor is reached through its viewport, which receives drag events for a scroll area,
    // while the status line takes them directly.
    QWidget *target =
        onTheEditor ? controls(*m_form).editorBox->viewport() : controls(*m_form).statusLine;

    // The current document was changed: the question comes first, and "Annulla" keeps it.
    controls(*m_form).editorBox->SetText(QStringLiteral("Un testo cambiato\r\n"));
    // Marked modified so the drop must ask about saving before anything is opened.
    controls(*m_form).editorBox->document()->setModified(true);
    const qsizetype asked = m_host.dialogs().size();
    m_host.queueMsgBox(MsgAnswer::Cancel);
    QVERIFY(drop(target, data));
    // QTRY because the question is asked after the drop event returns, not inside it.
    QTRY_COMPARE(m_host.dialogs().size(), asked + 1);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il testo Nuovo testo.txt è stato modificato.\r\nVuoi salvarlo?"));
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Un testo cambiato\r\n"));
    // Cancel leaves the unsaved text and the untitled path untouched.
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));

    // "No": the file opens as "Apri ..." opens the one chosen in its dialog. (Under X11 the
    // dragging program may fail to give its addresses at the drop itself.)
    QMimeData failedAtDrop;
    // An empty address list at the drop forces the window to use the addresses it saw at drag
    // enter.
    failedAtDrop.setData(QStringLiteral("text/uri-list"), QByteArray());
    m_host.queueMsgBox(MsgAnswer::No);
    QVERIFY(drop(target, data, &failedAtDrop));
    // The file must open with the drop carrying no usable address.
    QTRY_COMPARE(m_state->document.path, file);
    QCOMPARE(controls(*m_form).editorBox->Text(),
             QStringLiteral("Il documento trascinato\r\nCon una seconda riga.\r\n"));
    QVERIFY(!controls(*m_form).editorBox->document()->isModified());
    // The library folder becomes the dropped file's folder, as it does after a file is chosen with
    // "Apri ...".
    QCOMPARE(m_state->folders.libraryDir, folder);
    QCOMPARE(m_form->RecentEntry(), file);
    QVERIFY(controls(*m_form).elementsFrame->isVisible());
    QCOMPARE(controls(*m_form).elementsFrame->title(),
             QString(shown).replace(u'&', QStringLiteral("&&")));
    QCOMPARE(m_form->windowTitle(), QStringLiteral(" 48  L=") + shown);
    // Exactly one more dialog, the No answered above: opening the file raised no error box.
    QCOMPARE(m_host.dialogs().size(), asked + 2);
}

void TestEditorWindow::dropsOtherThanAFile_data()
{
    // The kind is a plain number picked in the switch below: 0 text, 1 folder, 2 web address.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text"); // what the editor holds afterwards
    // Text dragged in is typed where it falls, as the editor always did.
    QTest::newRow("text") << 0 << true << QStringLiteral("parole nuove");
    // A folder is no document; its name is not typed either.
    QTest::newRow("folder") << 1 << false << QString();
    // A web address is text.
    QTest::newRow("web address") << 2 << true << QStringLiteral("https://example.org/libro.txt");
}

void TestEditorWindow::dropsOtherThanAFile()
{
    QFETCH(int, kind);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    controls(*m_form).editorBox->SetText(QString());
    const qsizetype asked = m_host.dialogs().size();
    QMimeData data;
    switch (kind) {
    case 0:
        data.setText(QStringLiteral("parole nuove"));
        break;
    case 1:
        // A folder is given both as a local URL and as text, as a file manager would give it.
        data.setUrls({QUrl::fromLocalFile(m_dir.path())});
        data.setText(m_dir.path());
        break;
    default:
        // A web URL is not local, so it is not taken as a document to open.
        data.setUrls({QUrl(QStringLiteral("https://example.org/libro.txt"))});
        data.setText(QStringLiteral("https://example.org/libro.txt"));
        break;
    }
    QCOMPARE(drop(controls(*m_form).editorBox->viewport(), data), accepted);
    // Lets any work the drop left queued run before the editor, the path and the dialogs are
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(controls(*m_form).editorBox->Text(), text);
    // The untitled document stays current: nothing was opened.
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));
    // No dialog was asked: a refused folder does not bring up an error.
    QCOMPARE(m_host.dialogs().size(), asked);
}

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
