/*
 * Qt Test cases that drive a full EditorWindow, built by startEditor over a ScriptedHost, and
 * check four things: the find menu's captions and shortcuts; the find panel's opening, searching,
 * control-character entry, dragging and placement clear of the selected hit; the hiding of the
 * panel by an edit command; and the right-click quick menu's items, placement and closing. init
 * gives each test function a fresh AppState and window, with any start-up About window closed and
 * the editor active so key clicks and focus checks work. cleanup destroys the window first and
 * then fails the test if a message-box answer queued on m_host was never consumed. Child widgets
 * are reached through controls().
 */
#include "editing/findreplace.h"
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "windowcontrols.h"
#include "windows/editorwindow.h"
#include "windows/findpanel.h"
#include "windows/quickmenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The "Cerca" menu and the find panel in the editor window, and the quick menu a right click
// opens.
class TestFindPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuItems();
    void ctrlFOpensThePanelWithTheSelection();
    void enterInTheSearchBoxSearches();
    void controlCharactersAreShownAndSearched();
    void controlCharactersCanBeToldApart();
    void draggingHasADeadZone();
    void panelLeavesTheSelectedHitInView_data();
    void panelLeavesTheSelectedHitInView();
    void editCommandsHideThePanel();
    void rightClickOpensTheQuickMenu();
    void quickMenuOpensInsideTheWindow();
    void otherButtonHidesTheQuickMenu();
    void quickMenuActionClosesIt();
    void quickMenuShowsItsCaptionsWhole();
    void escapeClosesTheQuickMenu();

private:
    // Clicks go to the viewport because a scroll area's content receives its mouse events there;
    // the default point lies near the top-left of the text.
    void clickEditor(Qt::MouseButton button, QPoint at = {20, 10})
    {
        QTest::mouseClick(controls(*m_form).editorBox->viewport(), button, {}, at);
    }
    FindPanel &panel() { return *controls(*m_form).findPanel; }
    // Where the editor shows its selection, in the pixels of the panel's parent.
    QRect selectionShown()
    {
        // The result is in the coordinates of the panel's parent so that it can be compared
        // directly with panel().geometry().
        RichTextBox &rtb = *controls(*m_form).editorBox;
        QTextCursor a = rtb.textCursor();
        QTextCursor b = a;
        // Each copy is collapsed to one end of the selection, because cursorRect reports a caret
        // box, not the selection's area. The united boxes span a one-line hit; for a selection
        // over several lines they give only the bounding box of its two ends.
        a.setPosition(a.selectionStart());
        b.setPosition(b.selectionEnd());
        const QRect r = rtb.cursorRect(a).united(rtb.cursorRect(b));
        return QRect(rtb.viewport()->mapTo(panel().parentWidget(), r.topLeft()), r.size());
    }

    // Holds the configuration directory for the whole test case; initTestCase points
    // m_host.configDir into it.
    QTemporaryDir m_dir;
    ScriptedHost m_host;
    // m_form is declared after m_state, so it is destroyed before the state it was started with;
    // cleanup also resets it explicitly.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
};

void TestFindPanel::initTestCase()
{
    // QStandardPaths is switched to its test locations so the run does not read or write the
    // user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // configDir is stored with a trailing '/'.
    m_host.configDir = m_dir.path() + u'/';
    // The settings are written once, before any editor starts, so every init reads the same ones.
    writeTestSettings(m_host.configDir);
}

void TestFindPanel::init()
{
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);
    // A fixed size keeps the pixel checks repeatable, such as the panel lying inside the editor
    // and the quick menu opening near the corner.
    m_form->resize(900, 600);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Any About window shown at start-up is closed so it cannot keep the activation.
    if (m_form->aboutWindow())
        m_form->aboutWindow()->close();
    m_form->activateWindow();
    // Key clicks and the focus checks below need the editor window to be the active one.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestFindPanel::cleanup()
{
    m_form.reset();
    // Each test that expects a message box queues its answer before acting; an answer left over
    // means the expected box never appeared.
    QVERIFY(m_host.allAnswersUsed());
}

void TestFindPanel::menuItems()
{
    // The captions and key sequences are index-aligned with FindItem 0 to 3, so the order of that
    // enum is part of what is checked.
    const QStringList captions{"Cerca - Cambia", "Segue Cerca", "Segua Cambia", "Evidenzia"};
    const QKeySequence keys[4] = {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3),
                                  QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_E)};
    QCOMPARE(m_form->menu(EditorMenu::Find)->actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m_form->action(static_cast<FindItem>(i))->text(), captions[i]);
        QCOMPARE(m_form->action(static_cast<FindItem>(i))->shortcut(), keys[i]);
    }
    QCOMPARE(panel().title(), QStringLiteral("Cerca - Cambia"));
    // The buttons in this order; later tests use findButtons[0] to search and findButtons[1] to
    // replace.
    const QStringList buttons{"Cerca", "Cambia", "Prossimo", "Torna"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(controls(panel()).findButtons[i]->text(), buttons[i]);
    QCOMPARE(controls(panel()).wholeWordCheck->text(), QStringLiteral("Perola esatta"));
    QCOMPARE(controls(panel()).fromStartCheck->text(), QStringLiteral("Da capo"));
    QCOMPARE(controls(panel()).replaceAllCheck->text(), QStringLiteral("Cambia tutti"));
    QCOMPARE(controls(panel()).replaceWithClipboard->text(), QStringLiteral("Cambia con"));
    QCOMPARE(controls(panel()).controlCharsLabel->text(),
             QStringLiteral("Caratteri di controllo:"));
}

void TestFindPanel::ctrlFOpensThePanelWithTheSelection()
{
    // The selection lies well below the editor's top-left corner, where the panel opens.
    controls(*m_form).editorBox->SetText(QStringLiteral("uno\r\n").repeated(20) +
                                         QStringLiteral("uno parola due"));
    // Each "uno\r\n" is 5 characters, so 20 * 5 = 100 is the start of the last line; adding 4
    // skips "uno " and lands on "parola", which is 6 characters long.
    controls(*m_form).editorBox->SetSelStart(20 * 5 + 4);
    controls(*m_form).editorBox->SetSelLength(6);
    controls(*m_form).editorBox->setFocus();
    // The key goes to the editor box, so Ctrl+F reaches the panel through the window's shortcut,
    // not through a direct call.
    QTest::keyClick(controls(*m_form).editorBox, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(panel().isVisible());
    QCOMPARE(controls(panel()).searchBox->text(), QStringLiteral("parola"));
    // The search text is also selected, so typing replaces it.
    QCOMPARE(controls(panel()).searchBox->selectedText(), QStringLiteral("parola"));
    // The panel opens at the editor's top-left corner in twips; the selection lies far below, so
    // the panel has no reason to move.
    QCOMPARE(host::geometryTwips(&panel()).left, controls(*m_form).editorBox->Left());
    QCOMPARE(host::geometryTwips(&panel()).top, controls(*m_form).editorBox->Top());
    // QTRY_ because the focus reaches the search box only after events have been processed.
    QTRY_VERIFY(controls(panel()).searchBox->hasFocus());
    // The test expects focusBox to be 1 while the search box holds the focus.
    QCOMPARE(m_state->find.focusBox, int16_t(1));
}

void TestFindPanel::enterInTheSearchBoxSearches()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("alfa beta alfa"));
    controls(*m_form).editorBox->SetSelStart(0);
    FindCommand(*m_form, FindItem::OpenPanel);
    controls(panel()).searchBox->setText(QStringLiteral("alfa"));
    QTest::keyClick(controls(panel()).searchBox, Qt::Key_Return);
    // In "alfa beta alfa" the hits start at 0 and 10; with the caret at 0, Return selects the hit
    // at 10, not the one under the caret.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 10);
    // The status line gives the hit's line, 0 here because the text has a single line, and the
    // total from m_state->editor.lineCount.
    QCOMPARE(controls(*m_form).statusLine->text(),
             QStringLiteral("alfa  si trova a riga: 0 di %1 righe").arg(m_state->editor.lineCount));
    // Enter in the replacement box does nothing special.
    QTest::keyClick(controls(panel()).replaceBox, Qt::Key_Return);
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 10);
}

void TestFindPanel::controlCharactersAreShownAndSearched()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("uno\r\ndue\r\ntre"));
    controls(*m_form).editorBox->SetSelStart(0);
    FindCommand(*m_form, FindItem::OpenPanel);
    // The box is cleared and focused first, so the label's characters are the only text in the
    // search box.
    controls(panel()).searchBox->clear();
    controls(panel()).searchBox->setFocus();
    QTest::mouseClick(controls(panel()).controlCharLabels[0], Qt::LeftButton);
    // The box shows U+240D and U+240A, the Unicode pictures for CR and LF, while BoxText hands the
    // real "\r\n" to the search.
    QCOMPARE(controls(panel()).searchBox->text(), QString::fromUtf8("\u240D\u240A"));
    QCOMPARE(panel().BoxText(FindPanelView::Box::Search), QStringLiteral("\r\n"));
    controls(panel()).replaceBox->setFocus();
    controls(panel()).replaceBox->setText(QStringLiteral(" "));
    // With replace all checked, one click turns "uno\r\ndue\r\ntre" into "uno due tre".
    controls(panel()).replaceAllCheck->setChecked(true);
    m_state->find.searchText = QStringLiteral("\r\n"); // a control character arms "Cambia"
    // The replace-all click raises a single message box; its Ok answer is queued before the click,
    // and cleanup checks that it was used.
    m_host.queueMsgBox(MsgAnswer::Ok);
    QTest::mouseClick(controls(panel()).findButtons[1], Qt::LeftButton);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("uno due tre"));
    QVERIFY(!panel().isVisible());
}

void TestFindPanel::controlCharactersCanBeToldApart()
{
    // What "EOL", "LF", "CR" and "FF" put in a box, as the box draws it: each one its own picture,
    // none of them the box a font draws for a character it lacks.
    FindCommand(*m_form, FindItem::OpenPanel);
    QLineEdit &box = *controls(panel()).searchBox;
    // Renders the box with the given text, no selection highlight and no caret, so two pictures
    // differ only where the drawn characters differ.
    const auto drawn = [&box](const QString &text) {
        box.setText(text);
        box.deselect();
        box.clearFocus(); // no caret in the picture
        return box.grab().toImage();
    };
    QList<QImage> pictures;
    for (int i = 0; i < 4; ++i) {
        box.clear();
        // Each label is clicked into an empty, focused search box, so each picture holds exactly
        // what one label inserts.
        box.setFocus();
        QTest::mouseClick(controls(panel()).controlCharLabels[i], Qt::LeftButton);
        pictures += drawn(box.text());
    }
    const QImage missing = drawn(QString(QChar(0xE000))); // a private-use character: no glyph
    const QImage empty = drawn(QString());
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(pictures[i] != empty, qPrintable(QString::number(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY2(pictures[i] != pictures[j], qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    }
    // A character without a glyph is not what a single control character is drawn as.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(pictures[i] != missing, qPrintable(QString::number(i)));
}

void TestFindPanel::draggingHasADeadZone()
{
    FindCommand(*m_form, FindItem::OpenPanel);
    // The starting geometry in twips; the later checks are offsets from it.
    const host::TwipsRect start = host::geometryTwips(&panel());
    const QPoint grip(host::twipsToPixels(3000), host::twipsToPixels(150)); // the caption's band
    QTest::mousePress(&panel(), Qt::LeftButton, {}, grip);
    // A move of 40 twips with the left button held, sent directly so no other event is
    // synthesised; it falls inside the dead zone, so the panel stays put.
    QMouseEvent small(QEvent::MouseMove, grip + QPoint(host::twipsToPixels(40), 0),
                      panel().mapToGlobal(grip + QPoint(host::twipsToPixels(40), 0)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&panel(), &small);
    QCOMPARE(host::geometryTwips(&panel()).left, start.left);
    // A diagonal move of 60 twips in each direction leaves the dead zone.
    const QPoint far = grip + QPoint(host::twipsToPixels(60), host::twipsToPixels(60));
    QMouseEvent big(QEvent::MouseMove, far, panel().mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(&panel(), &big);
    // Past the dead zone the panel follows the whole offset from the press, so its new x is
    // start.left + 60 twips, with nothing subtracted for the dead zone.
    QCOMPARE(panel().x(), host::twipsToPixels(start.left) + host::twipsToPixels(60));
    QCOMPARE(panel().y(), host::twipsToPixels(start.top) + host::twipsToPixels(60));
    // The release ends the drag gesture begun by the press.
    QTest::mouseRelease(&panel(), Qt::LeftButton, {}, far);
}

void TestFindPanel::panelLeavesTheSelectedHitInView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");   // selected before the panel opens; -1: none
    QTest::addColumn<QString>("search"); // then looked for with "Cerca"; empty: nothing
    QTest::addColumn<bool>("movesAway");
    const QString shortText =
        QStringLiteral("alfa beta alfa\r\nAlfa e alfabeto\r\nuno\r\ndue\r\ntre\r\n");
    QString longText;
    // 300 lines, so "numero 250" lies beyond the first screen and the editor must scroll to it.
    for (int i = 0; i < 300; ++i)
        longText += QStringLiteral("riga numero %1\r\n").arg(i);
    // With the "selected" column at 0, the first four characters, "alfa", are selected before the
    // panel opens; no search follows.
    QTest::newRow("selection on the first line, Ctrl+F") << shortText << 0 << QString() << true;
    QTest::newRow("hit on the first line, Cerca")
        << shortText << -1 << QStringLiteral("beta") << true;
    QTest::newRow("hit on the third line, Cerca")
        << shortText << -1 << QStringLiteral("uno") << true;
    // A hit the editor scrolls to is shown at the bottom of the view: the panel stays put.
    QTest::newRow("hit far down, Cerca") << longText << -1 << QStringLiteral("numero 250") << false;
}

void TestFindPanel::panelLeavesTheSelectedHitInView()
{
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(QString, search);
    QFETCH(bool, movesAway);
    controls(*m_form).editorBox->SetText(text);
    controls(*m_form).editorBox->SetSelStart(0);
    // Only the sign of "selected" matters: any non-negative value selects four characters from
    // position 0.
    if (selected >= 0)
        controls(*m_form).editorBox->SetSelLength(4);
    FindCommand(*m_form, FindItem::OpenPanel);
    // The editor's top-left in its parent's pixels, where the panel first opens.
    const QPoint designPlace(controls(*m_form).editorBox->x(), controls(*m_form).editorBox->y());
    if (!search.isEmpty()) {
        controls(panel()).searchBox->setText(search);
        // "Cerca" searches from the caret at 0; the comparison confirms the hit is now the
        // selection.
        QTest::mouseClick(controls(panel()).findButtons[0], Qt::LeftButton);
        QCOMPARE(controls(*m_form).editorBox->SelText(), search);
    }
    QVERIFY(panel().isVisible());
    // QTRY_ because the panel is moved after the selection and any scroll have settled; on failure
    // the message gives both positions.
    QTRY_VERIFY2(!panel().geometry().intersects(selectionShown()),
                 qPrintable(QStringLiteral("panel %1,%2 %3x%4 over the hit at %5,%6")
                                .arg(panel().x())
                                .arg(panel().y())
                                .arg(panel().width())
                                .arg(panel().height())
                                .arg(selectionShown().x())
                                .arg(selectionShown().y())));
    // For the far hit the editor scrolls it to the bottom of the view, clear of the panel, so the
    // panel must keep its first place.
    QCOMPARE(panel().pos() != designPlace, movesAway);
    // Inside the editor, whole.
    QVERIFY(controls(*m_form).editorBox->geometry().contains(panel().geometry()));
}

void TestFindPanel::editCommandsHideThePanel()
{
    FindCommand(*m_form, FindItem::OpenPanel);
    QVERIFY(panel().isVisible());
    controls(*m_form).editorBox->SetText(QStringLiteral("abc"));
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelLength(1);
    // Any edit command is expected to hide the panel, as the test name says; Upper stands for them
    // here.
    m_form->action(EditItem::Upper)->trigger(); // "Tutto Maiuscolo"
    QVERIFY(!panel().isVisible());
}

void TestFindPanel::rightClickOpensTheQuickMenu()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("uno una parola molto lunga"));
    // The search item's caption uses find.searchText when nothing is selected.
    m_state->find.searchText = QStringLiteral("alfa");
    // No selection: Copy, Cut and Delete are disabled, Paste is not.
    clickEditor(Qt::RightButton);
    QuickMenu *menu = m_form->quickMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->windowTitle(), QStringLiteral("   Quickmenù"));
    for (QuickItem item : {QuickItem::Copy, QuickItem::Cut, QuickItem::Delete})
        QVERIFY(!menu->action(item)->isEnabled());
    QVERIFY(menu->action(QuickItem::Paste)->isEnabled());
    QCOMPARE(menu->action(QuickItem::Search)->text(), QStringLiteral("Cerca alfa"));
    // Each item stands in a row of its own, one under the other, in order.
    const QList<QToolButton *> rows = menu->findChildren<QToolButton *>();
    // The menu has exactly five tool buttons, taken in child order and matched to QuickItem 0 to
    // 4.
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rows[i]->defaultAction(), menu->action(static_cast<QuickItem>(i)));
        if (i > 0)
            QVERIFY(rows[i]->y() >= rows[i - 1]->y() + rows[i - 1]->height());
    }

    // From 4 for 22 characters selects "una parola molto lunga", to the end of the 26-character
    // text.
    controls(*m_form).editorBox->SetSelStart(4);
    controls(*m_form).editorBox->SetSelLength(22);
    clickEditor(Qt::RightButton);
    QCOMPARE(controls(*m_form).editorBox->SelLength(), 22); // the right click keeps the selection
    // With a selection, all five items are enabled.
    for (int i = 0; i < 5; ++i)
        QVERIFY(m_form->quickMenu()->action(static_cast<QuickItem>(i))->isEnabled());
    // "Cerca " plus the 22 selected characters makes 28, more than the 25 shown whole, so the
    // caption is cut and ends in "..".
    QCOMPARE(m_form->quickMenu()->action(QuickItem::Search)->text(),
             QStringLiteral("Cerca una parola molto.."));
}

void TestFindPanel::quickMenuOpensInsideTheWindow()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("testo"));
    const QWidget *viewport = controls(*m_form).editorBox->viewport();
    clickEditor(Qt::RightButton, {10, 10});
    QuickMenu *menu = m_form->quickMenu();
    const QPoint pointer = viewport->mapToGlobal(QPoint(10, 10));
    // With room below and to the right, the menu's top-left is exactly the pointer's global
    // position.
    QCOMPARE(menu->pos(), pointer); // below and right of the pointer

    // Near the bottom right corner it opens above and to the left of the pointer.
    const QPoint corner(viewport->width() - 5, viewport->height() - 5);
    clickEditor(Qt::RightButton, corner);
    const QPoint at = viewport->mapToGlobal(corner);
    QVERIFY(menu->pos().y() < at.y());
    QVERIFY(menu->pos().x() < at.x());
    // The menu is pulled up far enough that its bottom stays within the editor window's frame.
    QVERIFY(menu->frameGeometry().bottom() <= m_form->frameGeometry().bottom());

    // The window system saw the press elsewhere on the screen than where the window still thinks
    // it stands (the window manager has just moved it): the menu opens at the pointer the reader
    // sees, and still below and right of it, as the press lay near the editor's corner.
    QWidget *box = controls(*m_form).editorBox->viewport();
    // The global position is offset by (37, 21) from what mapToGlobal gives for the local (10,
    // 10).
    const QPoint seen = pointer + QPoint(37, 21);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(seen), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // sendEvent delivers the event exactly as built, so the press keeps the global position that
    // disagrees with the local one.
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(seen), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    QVERIFY(m_form->quickMenu()->isVisible());
    // The menu opens at the event's global position, not at one mapped from the local point.
    QCOMPARE(m_form->quickMenu()->pos(), seen);
}

void TestFindPanel::otherButtonHidesTheQuickMenu()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("testo"));
    clickEditor(Qt::RightButton);
    QVERIFY(m_form->quickMenu()->isVisible());
    clickEditor(Qt::LeftButton);
    // After another button's click, the menu is either unloaded (null) or hidden; both pass.
    QVERIFY(!m_form->quickMenu() || !m_form->quickMenu()->isVisible());
}

void TestFindPanel::quickMenuActionClosesIt()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("alfa beta"));
    // Selects "beta", 4 characters from position 5 of "alfa beta".
    controls(*m_form).editorBox->SetSelStart(5);
    controls(*m_form).editorBox->SetSelLength(4);
    clickEditor(Qt::RightButton);
    m_form->quickMenu()->action(QuickItem::Cut)->trigger(); // "Elimina e copia"
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("alfa "));
    // Cut text reaches the host's clipboard and is also shown in the window's clipboard box.
    QCOMPARE(m_host.clipboard, QStringLiteral("beta"));
    QCOMPARE(controls(*m_form).clipboardBox->Text(), QStringLiteral("beta"));
    QTRY_VERIFY(!m_form->quickMenu()); // unloaded after its action
}

void TestFindPanel::quickMenuShowsItsCaptionsWhole()
{
    // 25 characters, the longest caption the search item shows uncut.
    controls(*m_form).editorBox->SetText(QStringLiteral("Cerca  parola molto lunga e altro"));
    // From 6 for 19 characters selects " parola molto lunga", the second space included; with
    // "Cerca " in front the caption is 25 characters long.
    controls(*m_form).editorBox->SetSelStart(6);
    controls(*m_form).editorBox->SetSelLength(19);
    clickEditor(Qt::RightButton, {200, 10});
    QuickMenu *menu = m_form->quickMenu();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->action(QuickItem::Search)->text(), QStringLiteral("Cerca  parola molto lunga"));
    for (const QToolButton *row : menu->findChildren<QToolButton *>()) {
        // No row is narrower than its size hint, so none of the captions is elided, and every row
        // lies inside the menu.
        QVERIFY2(row->width() >= row->sizeHint().width(), qPrintable(row->text()));
        QVERIFY(menu->rect().contains(row->geometry()));
    }
    QVERIFY(menu->width() >= host::twipsToPixels(2136)); // never narrower than its design
    // Placed again for its new width: it still opens inside the editor window.
    QVERIFY(menu->frameGeometry().right() <= m_form->frameGeometry().left() +
                                                 controls(*m_form).editorBox->width() +
                                                 menu->frameGeometry().width());
}

void TestFindPanel::escapeClosesTheQuickMenu()
{
    controls(*m_form).editorBox->SetText(QStringLiteral("alfa beta"));
    clickEditor(Qt::RightButton);
    QuickMenu *menu = m_form->quickMenu();
    QVERIFY(menu && menu->isVisible());
    // The text is kept so the test can show that Escape ran no action.
    const QString text = controls(*m_form).editorBox->Text();
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape unloads the menu rather than only hiding it.
    QTRY_VERIFY(!m_form->quickMenu());
    QCOMPARE(controls(*m_form).editorBox->Text(), text); // nothing done
    // The focus returns to the editor box once the menu is gone.
    QTRY_VERIFY(controls(*m_form).editorBox->hasFocus());
}

QTEST_MAIN(TestFindPanel)
#include "tst_findpanel.moc"
