#include "editing/findreplace.h"
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "windows/azione.h"
#include "windows/findpanel.h"
#include "windows/form1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
    void clickEditor(Qt::MouseButton button, QPoint at = {20, 10})
    {
        QTest::mouseClick(m_form->RTB->viewport(), button, {}, at);
    }
    FindPanel &panel() { return *m_form->Framcer; }
    // Where the editor shows its selection, in the pixels of the panel's parent.
    QRect selectionShown()
    {
        RichTextBox &rtb = *m_form->RTB;
        QTextCursor a = rtb.textCursor();
        QTextCursor b = a;
        a.setPosition(a.selectionStart());
        b.setPosition(b.selectionEnd());
        const QRect r = rtb.cursorRect(a).united(rtb.cursorRect(b));
        return QRect(rtb.viewport()->mapTo(panel().parentWidget(), r.topLeft()), r.size());
    }

    QTemporaryDir m_dir;
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Form1> m_form;
};

void TestFindPanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_host.configDir = m_dir.path() + u'/';
    writeTestSettings(m_host.configDir);
}

void TestFindPanel::init()
{
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);
    m_form->resize(900, 600);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    if (m_form->aboutWindow())
        m_form->aboutWindow()->close();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestFindPanel::cleanup()
{
    m_form.reset();
    QVERIFY(m_host.allAnswersUsed());
}

void TestFindPanel::menuItems()
{
    const QStringList captions{"Cerca - Cambia", "Segue Cerca", "Segua Cambia", "Evidenzia"};
    const QKeySequence keys[4] = {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3),
                                  QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_E)};
    QCOMPARE(m_form->NNcer->actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m_form->Mnucer[i]->text(), captions[i]);
        QCOMPARE(m_form->Mnucer[i]->shortcut(), keys[i]);
    }
    QCOMPARE(panel().title(), QStringLiteral("Cerca - Cambia"));
    const QStringList buttons{"Cerca", "Cambia", "Prossimo", "Torna"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(panel().Tastcer[i]->text(), buttons[i]);
    QCOMPARE(panel().Paresatta->text(), QStringLiteral("Perola esatta"));
    QCOMPARE(panel().Dacap->text(), QStringLiteral("Da capo"));
    QCOMPARE(panel().Cambtut->text(), QStringLiteral("Cambia tutti"));
    QCOMPARE(panel().Cambclip->text(), QStringLiteral("Cambia con"));
    QCOMPARE(panel().Label2->text(), QStringLiteral("Caratteri di controllo:"));
}

void TestFindPanel::ctrlFOpensThePanelWithTheSelection()
{
    // The selection lies well below the editor's top-left corner, where the panel opens.
    m_form->RTB->SetText(QStringLiteral("uno\r\n").repeated(20) + QStringLiteral("uno parola due"));
    m_form->RTB->SetSelStart(20 * 5 + 4);
    m_form->RTB->SetSelLength(6);
    m_form->RTB->setFocus();
    QTest::keyClick(m_form->RTB, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(panel().isVisible());
    QCOMPARE(panel().Txric->text(), QStringLiteral("parola"));
    QCOMPARE(panel().Txric->selectedText(), QStringLiteral("parola"));
    QCOMPARE(host::geometryTwips(&panel()).left, m_form->RTB->Left());
    QCOMPARE(host::geometryTwips(&panel()).top, m_form->RTB->Top());
    QTRY_VERIFY(panel().Txric->hasFocus());
    QCOMPARE(m_state->FocusBox, int16_t(1));
}

void TestFindPanel::enterInTheSearchBoxSearches()
{
    m_form->RTB->SetText(QStringLiteral("alfa beta alfa"));
    m_form->RTB->SetSelStart(0);
    FindCommand(*m_form, FindItem::OpenPanel);
    panel().Txric->setText(QStringLiteral("alfa"));
    QTest::keyClick(panel().Txric, Qt::Key_Return);
    QCOMPARE(m_form->RTB->SelStart(), 10);
    QCOMPARE(m_form->Label1->text(),
             QStringLiteral("alfa  si trova a riga: 0 di %1 righe").arg(m_state->LineCount));
    // Enter in the replacement box does nothing special.
    QTest::keyClick(panel().Txcam, Qt::Key_Return);
    QCOMPARE(m_form->RTB->SelStart(), 10);
}

void TestFindPanel::controlCharactersAreShownAndSearched()
{
    m_form->RTB->SetText(QStringLiteral("uno\r\ndue\r\ntre"));
    m_form->RTB->SetSelStart(0);
    FindCommand(*m_form, FindItem::OpenPanel);
    panel().Txric->clear();
    panel().Txric->setFocus();
    QTest::mouseClick(panel().Eolab[0], Qt::LeftButton);
    QCOMPARE(panel().Txric->text(), QString::fromUtf8("\u240D\u240A"));
    QCOMPARE(panel().BoxText(FindPanelView::Box::Search), QStringLiteral("\r\n"));
    panel().Txcam->setFocus();
    panel().Txcam->setText(QStringLiteral(" "));
    panel().Cambtut->setChecked(true);
    m_state->SearchText = QStringLiteral("\r\n"); // a control character arms "Cambia"
    m_host.queueMsgBox(MsgAnswer::Ok);
    QTest::mouseClick(panel().Tastcer[1], Qt::LeftButton);
    QCOMPARE(m_form->RTB->Text(), QStringLiteral("uno due tre"));
    QVERIFY(!panel().isVisible());
}

void TestFindPanel::controlCharactersCanBeToldApart()
{
    // What "EOL", "LF", "CR" and "FF" put in a box, as the box draws it: each one its own picture,
    // none of them the box a font draws for a character it lacks.
    FindCommand(*m_form, FindItem::OpenPanel);
    QLineEdit &box = *panel().Txric;
    const auto drawn = [&box](const QString &text) {
        box.setText(text);
        box.deselect();
        box.clearFocus(); // no caret in the picture
        return box.grab().toImage();
    };
    QList<QImage> pictures;
    for (int i = 0; i < 4; ++i) {
        box.clear();
        box.setFocus();
        QTest::mouseClick(panel().Eolab[i], Qt::LeftButton);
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
    const host::TwipsRect start = host::geometryTwips(&panel());
    const QPoint grip(host::twipsToPixels(3000), host::twipsToPixels(150)); // the caption's band
    QTest::mousePress(&panel(), Qt::LeftButton, {}, grip);
    QMouseEvent small(QEvent::MouseMove, grip + QPoint(host::twipsToPixels(40), 0),
                      panel().mapToGlobal(grip + QPoint(host::twipsToPixels(40), 0)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&panel(), &small);
    QCOMPARE(host::geometryTwips(&panel()).left, start.left);
    const QPoint far = grip + QPoint(host::twipsToPixels(60), host::twipsToPixels(60));
    QMouseEvent big(QEvent::MouseMove, far, panel().mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(&panel(), &big);
    QCOMPARE(panel().x(), host::twipsToPixels(start.left) + host::twipsToPixels(60));
    QCOMPARE(panel().y(), host::twipsToPixels(start.top) + host::twipsToPixels(60));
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
    for (int i = 0; i < 300; ++i)
        longText += QStringLiteral("riga numero %1\r\n").arg(i);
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
    m_form->RTB->SetText(text);
    m_form->RTB->SetSelStart(0);
    if (selected >= 0)
        m_form->RTB->SetSelLength(4);
    FindCommand(*m_form, FindItem::OpenPanel);
    const QPoint designPlace(m_form->RTB->x(), m_form->RTB->y());
    if (!search.isEmpty()) {
        panel().Txric->setText(search);
        QTest::mouseClick(panel().Tastcer[0], Qt::LeftButton);
        QCOMPARE(m_form->RTB->SelText(), search);
    }
    QVERIFY(panel().isVisible());
    QTRY_VERIFY2(!panel().geometry().intersects(selectionShown()),
                 qPrintable(QStringLiteral("panel %1,%2 %3x%4 over the hit at %5,%6")
                                .arg(panel().x())
                                .arg(panel().y())
                                .arg(panel().width())
                                .arg(panel().height())
                                .arg(selectionShown().x())
                                .arg(selectionShown().y())));
    QCOMPARE(panel().pos() != designPlace, movesAway);
    // Inside the editor, whole.
    QVERIFY(m_form->RTB->geometry().contains(panel().geometry()));
}

void TestFindPanel::editCommandsHideThePanel()
{
    FindCommand(*m_form, FindItem::OpenPanel);
    QVERIFY(panel().isVisible());
    m_form->RTB->SetText(QStringLiteral("abc"));
    m_form->RTB->SetSelStart(0);
    m_form->RTB->SetSelLength(1);
    m_form->NNedt->actions().at(9)->trigger(); // "Tutto Maiuscolo"
    QVERIFY(!panel().isVisible());
}

void TestFindPanel::rightClickOpensTheQuickMenu()
{
    m_form->RTB->SetText(QStringLiteral("uno una parola molto lunga"));
    m_state->SearchText = QStringLiteral("alfa");
    clickEditor(Qt::RightButton);
    Azione *menu = m_form->quickMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->windowTitle(), QStringLiteral("   Quickmenù"));
    for (int i : {0, 1, 3})
        QVERIFY(!menu->Azio[i]->isEnabled());
    QVERIFY(menu->Azio[2]->isEnabled());
    QCOMPARE(menu->Azio[4]->text(), QStringLiteral("Cerca alfa"));
    // Each item stands in a row of its own, one under the other, in order.
    const QList<QToolButton *> rows = menu->findChildren<QToolButton *>();
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rows[i]->defaultAction(), menu->Azio[i]);
        if (i > 0)
            QVERIFY(rows[i]->y() >= rows[i - 1]->y() + rows[i - 1]->height());
    }

    m_form->RTB->SetSelStart(4);
    m_form->RTB->SetSelLength(22);
    clickEditor(Qt::RightButton);
    QCOMPARE(m_form->RTB->SelLength(), 22); // the right click keeps the selection
    for (int i = 0; i < 5; ++i)
        QVERIFY(m_form->quickMenu()->Azio[i]->isEnabled());
    QCOMPARE(m_form->quickMenu()->Azio[4]->text(), QStringLiteral("Cerca una parola molto.."));
}

void TestFindPanel::quickMenuOpensInsideTheWindow()
{
    m_form->RTB->SetText(QStringLiteral("testo"));
    const QWidget *viewport = m_form->RTB->viewport();
    clickEditor(Qt::RightButton, {10, 10});
    Azione *menu = m_form->quickMenu();
    const QPoint pointer = viewport->mapToGlobal(QPoint(10, 10));
    QCOMPARE(menu->pos(), pointer); // below and right of the pointer

    // Near the bottom right corner it opens above and to the left of the pointer.
    const QPoint corner(viewport->width() - 5, viewport->height() - 5);
    clickEditor(Qt::RightButton, corner);
    const QPoint at = viewport->mapToGlobal(corner);
    QVERIFY(menu->pos().y() < at.y());
    QVERIFY(menu->pos().x() < at.x());
    QVERIFY(menu->frameGeometry().bottom() <= m_form->frameGeometry().bottom());
}

void TestFindPanel::otherButtonHidesTheQuickMenu()
{
    m_form->RTB->SetText(QStringLiteral("testo"));
    clickEditor(Qt::RightButton);
    QVERIFY(m_form->quickMenu()->isVisible());
    clickEditor(Qt::LeftButton);
    QVERIFY(!m_form->quickMenu() || !m_form->quickMenu()->isVisible());
}

void TestFindPanel::quickMenuActionClosesIt()
{
    m_form->RTB->SetText(QStringLiteral("alfa beta"));
    m_form->RTB->SetSelStart(5);
    m_form->RTB->SetSelLength(4);
    clickEditor(Qt::RightButton);
    m_form->quickMenu()->Azio[1]->trigger(); // "Elimina e copia"
    QCOMPARE(m_form->RTB->Text(), QStringLiteral("alfa "));
    QCOMPARE(m_host.clipboard, QStringLiteral("beta"));
    QCOMPARE(m_form->Ricamb->Text(), QStringLiteral("beta"));
    QTRY_VERIFY(!m_form->quickMenu()); // unloaded after its action
}

void TestFindPanel::quickMenuShowsItsCaptionsWhole()
{
    // 25 characters, the longest caption the search item shows uncut.
    m_form->RTB->SetText(QStringLiteral("Cerca  parola molto lunga e altro"));
    m_form->RTB->SetSelStart(6);
    m_form->RTB->SetSelLength(19);
    clickEditor(Qt::RightButton, {200, 10});
    Azione *menu = m_form->quickMenu();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->Azio[4]->text(), QStringLiteral("Cerca  parola molto lunga"));
    for (const QToolButton *row : menu->findChildren<QToolButton *>()) {
        QVERIFY2(row->width() >= row->sizeHint().width(), qPrintable(row->text()));
        QVERIFY(menu->rect().contains(row->geometry()));
    }
    QVERIFY(menu->width() >= host::twipsToPixels(2136)); // never narrower than its design
    // Placed again for its new width: it still opens inside the editor window.
    QVERIFY(menu->frameGeometry().right() <=
            m_form->frameGeometry().left() + m_form->RTB->width() + menu->frameGeometry().width());
}

void TestFindPanel::escapeClosesTheQuickMenu()
{
    m_form->RTB->SetText(QStringLiteral("alfa beta"));
    clickEditor(Qt::RightButton);
    Azione *menu = m_form->quickMenu();
    QVERIFY(menu && menu->isVisible());
    const QString text = m_form->RTB->Text();
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!m_form->quickMenu());
    QCOMPARE(m_form->RTB->Text(), text); // nothing done
    QTRY_VERIFY(m_form->RTB->hasFocus());
}

QTEST_MAIN(TestFindPanel)
#include "tst_findpanel.moc"
