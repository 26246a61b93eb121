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
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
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
        QVERIFY(m_form->close());
        start();
    }
    void start()
    {
        m_state = std::make_unique<AppState>();
        m_form = startEditor(*m_state, m_host);
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Drags data over target and drops it at the middle (the drop carrying atDrop when given):
    // whether the drop was accepted.
    static bool drop(QWidget *target, const QMimeData &data, const QMimeData *atDrop = nullptr)
    {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, atDrop ? atDrop : &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    // Resizes the window so that its outer width (borders included) is outerPixels.
    void resizeOuter(int outerPixels, int height)
    {
        m_form->resize(outerPixels - (m_form->frameGeometry().width() - m_form->width()), height);
    }

    QTemporaryDir m_dir;
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
};

void TestEditorWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_host.configDir = m_dir.path() + u'/';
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
    m_form.reset();
    QVERIFY(m_host.allAnswersUsed());
}

void TestEditorWindow::statusTexts()
{
    QCOMPARE(caretStatusText(2, 120, 56),
             QStringLiteral("Il cursore si trova a riga: 3 di 120 righe e su car 57"));
    QCOMPARE(readingStatusText(4, 7, 120),
             QStringLiteral(" Lettura da riga 5 a riga7 di 120 righe"));
    QCOMPARE(editorCaption(32, QStringLiteral("Nuovo testo.txt")),
             QStringLiteral(" 32  L=Nuovo testo.txt"));
}

void TestEditorWindow::editorWidthFollowsTheWindow()
{
    resizeOuter(400, 300); // 6000 twips wide at 96 dpi
    QTRY_COMPARE(m_form->editorBox->Width(), 5828.0);
    QCOMPARE(m_form->editorBox->RightMargin(), 5828.0 * 0.9);
    const double inner = m_form->innerHeightTwips();
    QCOMPARE(m_form->editorBox->Height(), inner - 120 - 220);
    QCOMPARE(host::geometryTwips(m_form->statusLine).width, 5828.0);
    // Laying out twice gives the same result.
    m_form->LayoutEditor();
    QCOMPARE(m_form->editorBox->Height(), inner - 120 - 220);
}

void TestEditorWindow::minimizedWindowKeepsItsLayout()
{
    resizeOuter(400, 300);
    QTRY_COMPARE(m_form->editorBox->Width(), 5828.0);
    m_form->showMinimized();
    m_form->resize(600, 300);
    m_form->LayoutEditor();
    if (m_form->isMinimized())
        QCOMPARE(m_form->editorBox->Width(), 5828.0);
    m_form->showNormal();
    resizeOuter(600, 300);
    QTRY_COMPARE(m_form->editorBox->Width(), 600 * 15.0 - 172);
}

void TestEditorWindow::shortTextKeepsTheLineCount()
{
    m_form->editorBox->SetText(QString(40, u'x'));
    m_form->LayoutEditor();
    QCOMPARE(m_state->LineCount, int16_t(0));
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += QStringLiteral("riga\r\n");
    m_form->editorBox->SetText(lines + QStringLiteral("ultima"));
    m_form->LayoutEditor();
    QCOMPARE(m_state->LineCount, int16_t(30));
    m_form->editorBox->SetText(QStringLiteral("corto"));
    m_form->LayoutEditor();
    QCOMPARE(m_state->LineCount, int16_t(30));
}

void TestEditorWindow::leftClickShowsTheCaretLine()
{
    m_form->editorBox->SetText(QStringLiteral("uno\r\ndue\r\ntre"));
    m_form->LayoutEditor();
    QTest::mouseClick(m_form->editorBox->viewport(), Qt::LeftButton, {}, QPoint(1, 2));
    QCOMPARE(m_state->LastButton, int16_t(1));
    QCOMPARE(m_form->statusLine->text(),
             QStringLiteral("Il cursore si trova a riga: 1 di %1 righe e su car 1")
                 .arg(m_state->LineCount));
    QCOMPARE(m_state->ReadLine, 0);

    m_form->editorBox->SetSelStart(6);
    m_form->EditorClick();
    QCOMPARE(m_form->statusLine->text(),
             QStringLiteral("Il cursore si trova a riga: 2 di %1 righe e su car 7")
                 .arg(m_state->LineCount));
    QCOMPARE(m_state->ReadLine, 1);
}

void TestEditorWindow::otherButtonsDoNothing()
{
    m_form->statusLine->setText(QStringLiteral("prima"));
    for (int16_t button : {int16_t(0), int16_t(4)}) {
        m_state->LastButton = button;
        m_form->EditorClick();
        QCOMPARE(m_form->statusLine->text(), QStringLiteral("prima"));
    }
}

void TestEditorWindow::eolModeBannerAndStatusClick()
{
    m_state->EolClickMode = 1;
    m_form->statusLine->setText(QStringLiteral("banner"));
    m_form->LayoutEditor();
    // Only a left click puts its line end.
    const QString before = m_form->editorBox->Text();
    m_state->LastButton = 2;
    m_form->EditorClick();
    QCOMPARE(m_form->editorBox->Text(), before);
    m_state->LastButton = 1;
    m_form->EditorClick();
    QCOMPARE(m_form->editorBox->Text().size(), before.size() + 2);
    QCOMPARE(m_form->statusLine->text(), QStringLiteral("banner"));

    QTest::mouseClick(m_form->statusLine, Qt::LeftButton);
    QCOMPARE(m_state->EolClickMode, int16_t(0));
    QCOMPARE(m_form->statusLine->text(), QStringLiteral("Terminata Procedura EOL"));
    QCOMPARE(m_form->statusLine->palette().color(QPalette::Window), QColor(192, 192, 192));

    m_form->statusLine->setText(QStringLiteral("altro"));
    QTest::mouseClick(m_form->statusLine, Qt::LeftButton);
    QCOMPARE(m_form->statusLine->text(), QStringLiteral("altro"));
}

void TestEditorWindow::readingButtonsAndBoxes()
{
    m_form->resize(400, 300);
    for (QToolButton *b : m_form->readingButtons)
        b->show();
    m_state->ReadActive = 1;
    host::setLeftTwips(m_form->readingButtons[2], 2460);
    m_form->readingBox->show();
    m_form->LayoutEditor();
    const auto label = host::geometryTwips(m_form->statusLine);
    QCOMPARE(host::geometryTwips(m_form->readingButtons[0]).left, label.left + label.width - 240);
    QCOMPARE(host::geometryTwips(m_form->readingButtons[1]).left, label.left + label.width - 480);
    QCOMPARE(host::geometryTwips(m_form->readingButtons[2]).left,
             2460.0); // not placed while reading
    QVERIFY(m_form->statusLine->text().startsWith(QStringLiteral(" Lettura da riga 1 a riga")));

    // The reading box takes the lower half of the editor's place.
    const double full = m_form->innerHeightTwips() - 120 - 220;
    QCOMPARE(m_form->readingBox->Height(), full / 2);
    QCOMPARE(m_form->editorBox->Height(), full - full / 2);
    QCOMPARE(m_form->readingBox->Top(), m_form->editorBox->Top() + m_form->editorBox->Height());
    QCOMPARE(m_form->readingBox->RightMargin(), 0.9 * m_form->readingBox->Width());

    m_form->readingBox->hide();
    m_form->readingLine->show();
    m_form->LayoutEditor();
    QCOMPARE(m_form->editorBox->Height(), full - 250 - 100);
    QCOMPARE(host::geometryTwips(m_form->readingLine).top,
             m_form->editorBox->Top() + m_form->editorBox->Height() + 50);
}

void TestEditorWindow::vaiAMenu()
{
    m_form->editorBox->SetText(QStringLiteral("0123456789abcdefghij"));
    m_form->editorBox->SetSelStart(5);
    m_state->LastButton = 1;
    m_form->goToEndAction->trigger();
    QCOMPARE(m_form->editorBox->SelStart(), 10);
    QCOMPARE(m_form->editorBox->SelLength(), 0);
    QVERIFY(m_form->statusLine->text().endsWith(QStringLiteral("e su car 11")));
    m_form->goToStartAction->trigger();
    QCOMPARE(m_form->editorBox->SelStart(), 0);
    QVERIFY(m_form->statusLine->text().endsWith(QStringLiteral("e su car 1")));

    m_form->editorBox->SetText(QStringLiteral("12345678"));
    m_form->editorBox->SetSelStart(4);
    m_form->goToEndAction->trigger();
    QCOMPARE(m_form->editorBox->SelStart(), 0);

    QCOMPARE(m_form->bookmarkActions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QCOMPARE(m_form->bookmarkActions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
}

void TestEditorWindow::bookmarks()
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("riga numero %1\r\n").arg(i);
    m_form->editorBox->SetText(text);
    m_form->bookmarkActions[1]->trigger(); // no bookmark yet: the start
    QCOMPARE(m_form->editorBox->SelStart(), 0);
    m_form->editorBox->SetSelStart(321);
    m_form->bookmarkActions[0]->trigger();
    QCOMPARE(m_state->BookmarkPos, 321);
    m_form->editorBox->SetSelStart(5);
    m_form->bookmarkActions[1]->trigger();
    QCOMPARE(m_form->editorBox->SelStart(), 321);
    QCOMPARE(m_state->BookmarkPos, 321);

    m_state->BookmarkPos = 1000000; // beyond the end: clamped, but the bookmark keeps its value
    m_form->bookmarkActions[1]->trigger();
    QCOMPARE(m_form->editorBox->SelStart(), m_form->editorBox->TextLength() - 2);
    QCOMPARE(m_state->BookmarkPos, 1000000);
}

void TestEditorWindow::bigTextShowsBeforeItsLinesAreCounted()
{
    QString lines;
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("riga %1 di un testo lungo\r\n").arg(i);
    QSignalSpy counted(m_form->editorBox, &RichTextBox::LinesCounted);
    m_form->editorBox->SetText(lines);
    m_form->LayoutEditor();
    QCOMPARE(m_state->LineCount, int16_t(0)); // not counted yet: the text is shown first
    QVERIFY(counted.wait());
    // The count stops at the largest the status line shows, and the status line shows it.
    QCOMPARE(m_state->LineCount, int16_t(32767));
    QCOMPARE(m_form->statusLine->text(),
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
    m_form->editorBox->SetText(lines + QStringLiteral("fine"));
    m_form->editorBox->SetSelStart(m_form->editorBox->TextLength() - 2);
    m_form->statusLine->setText(QStringLiteral("prima"));
    m_form->LayoutEditor();
    QCOMPARE(m_form->statusLine->text(), QStringLiteral("prima"));
    const QString shown =
        QStringLiteral("Il cursore si trova a riga: 40001 di 32767 righe e su car %1")
            .arg(m_form->editorBox->TextLength() - 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->statusLine->text(), shown, 60000);
    // Once counted, the status line is written at once.
    m_form->statusLine->setText(QStringLiteral("prima"));
    m_form->LayoutEditor();
    QCOMPARE(m_form->statusLine->text(), shown);
}

void TestEditorWindow::clickFarIntoABigTextDoesNotWaitForTheCount()
{
    QString lines;
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("riga %1 di un testo lungo\r\n").arg(i);
    m_form->editorBox->SetText(lines + QStringLiteral("fine"));
    const int32_t far = m_form->editorBox->TextLength() - 2;
    const QString farShown =
        QStringLiteral("Il cursore si trova a riga: 40001 di %1 righe e su car %2");

    // The click answers at once; the line and the status line come once counted.
    m_state->LastButton = 1;
    m_state->ReadLine = 7;
    m_form->editorBox->SetSelStart(far);
    m_form->statusLine->setText(QStringLiteral("prima"));
    m_form->EditorClick();
    QCOMPARE(m_form->statusLine->text(), QStringLiteral("prima"));
    QCOMPARE(m_state->ReadLine, 7);
    QTRY_COMPARE_WITH_TIMEOUT(m_state->ReadLine, 40000, 60000);
    QCOMPARE(m_form->statusLine->text(), farShown.arg(m_state->LineCount).arg(far + 1));

    // Once counted, a click there answers at once.
    m_state->ReadLine = 7;
    m_form->statusLine->setText(QStringLiteral("prima"));
    m_form->EditorClick();
    QCOMPARE(m_state->ReadLine, 40000);
    QCOMPARE(m_form->statusLine->text(), farShown.arg(m_state->LineCount).arg(far + 1));

    // A click whose count is still to come is forgotten when another click comes first.
    m_form->editorBox->SetText(lines + QStringLiteral("fine"));
    m_form->editorBox->SetSelStart(far);
    m_form->EditorClick();
    m_form->editorBox->SetSelStart(6);
    m_form->EditorClick();
    QCOMPARE(m_state->ReadLine, 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->editorBox->CountedLineFromChar(far + 1, INT32_MAX).has_value(),
                             60000);
    QCoreApplication::processEvents();
    QCOMPARE(m_state->ReadLine, 0);
}

void TestEditorWindow::undoStaysInTheDocumentShown()
{
    // Right after start-up the prompt text is the document: nothing to undo.
    const QString prompt = m_form->editorBox->Text();
    QTest::keyClick(m_form->editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_form->editorBox->Text(), prompt);

    const QString a = m_dir.filePath(QStringLiteral("a.txt"));
    const QString b = m_dir.filePath(QStringLiteral("b.txt"));
    writeFile(a, "testo del primo documento");
    writeFile(b, "testo del secondo");
    for (const QString &path : {a, b}) {
        m_host.queueFile(path);
        FileCommand(*m_form, FileItem::Open);
    }
    QTest::keyClick(m_form->editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_form->editorBox->Text(), QStringLiteral("testo del secondo"));
    QVERIFY(!m_form->editorBox->document()->isModified());

    // The user's own edits are undone as before, back to the document as it was opened.
    m_form->editorBox->SetSelStart(5);
    QTest::keyClicks(m_form->editorBox, QStringLiteral("xy"));
    QTest::keyClick(m_form->editorBox, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_form->editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_form->editorBox->Text(), QStringLiteral("testo del secondo"));

    FileCommand(*m_form, FileItem::NewText); // "Nuovo testo"
    const QString fresh = m_form->editorBox->Text();
    QTest::keyClick(m_form->editorBox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_form->editorBox->Text(), fresh);
}

void TestEditorWindow::doubleClickInEolModeIsOneClick()
{
    const QString text = QStringLiteral("una parola lunga nel testo");
    m_form->editorBox->SetText(text);
    EditCommand(*m_form, static_cast<EditItem>(15)); // "Mette EOL a Click"
    QWidget *view = m_form->editorBox->viewport();
    const QPoint at =
        m_form->editorBox->cursorRect(m_form->editorBox->textCursor()).center() + QPoint(80, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dbl);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    // One line end, and every letter still there.
    const QString now = m_form->editorBox->Text();
    QCOMPARE(now.count(QStringLiteral("\r\n")), 1);
    QCOMPARE(QString(now).remove(QStringLiteral("\r\n")), text);
    QCOMPARE(m_form->editorBox->SelLength(), 0);
}

void TestEditorWindow::editMenuItems()
{
    const QList<QAction *> items = m_form->editMenu->actions();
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
    QVERIFY(items[14]->isSeparator());
    QCOMPARE(items[17]->shortcut(), QKeySequence(Qt::Key_F2));

    // Chosen from the menu, an item runs on the editor.
    m_form->editorBox->SetText(QStringLiteral("a  b"));
    m_form->editorBox->SetSelStart(0);
    m_host.queueMsgBox(MsgAnswer::Yes);
    items[4]->trigger();
    QCOMPARE(m_form->editorBox->Text(), QStringLiteral("a b"));
}

void TestEditorWindow::readingMenuAndTheFileCommands()
{
    const QStringList captions{"Per periodo", "Per  rigo", "Temporizzata", "Termina"};
    QCOMPARE(m_form->readMenu->actions().size(), 4);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(m_form->readActions[i]->text(), captions[i - 1]);

    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Una riga di testo abbastanza lunga, numero %1.\r\n").arg(i);
    m_form->editorBox->SetText(text);
    m_form->editorBox->document()->setModified(false);
    m_form->readActions[3]->trigger(); // "Temporizzata"
    QVERIFY(m_form->readingTimer->isActive());
    QCOMPARE(m_form->readingTimer->interval(), 300);
    QVERIFY(m_form->readingLine->isVisible());
    // A tick of the timer reads the next line.
    const int32_t before = m_state->ReadStart;
    QTRY_VERIFY_WITH_TIMEOUT(m_state->ReadStart > before, 2000);

    // A File command stops the timer, even when the user then cancels it.
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::Open);
    QVERIFY(!m_form->readingTimer->isActive());

    m_form->readActions[1]->trigger(); // "Per periodo"
    QVERIFY(m_form->readingBox->isVisible());
    QVERIFY(m_form->readingBox->geometry().top() >= m_form->editorBox->geometry().bottom());
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::Open);
    QVERIFY(!m_form->readingBox->isVisible());
    QCOMPARE(m_state->ReadActive, int16_t(0));
}

void TestEditorWindow::helpMenuItems()
{
    const QList<QAction *> help = m_form->helpMenu->actions();
    const QStringList captions{"Indice", "Cerca", "About"};
    QCOMPARE(help.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(help[i]->text(), captions[i]);
}

void TestEditorWindow::elementiFrameGoesWithItsDocument_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("fails");
    QTest::newRow("Nuovo testo") << static_cast<int>(FileItem::NewText) << false;
    QTest::newRow("Nuovo RTF") << static_cast<int>(FileItem::NewRtf) << false;
    QTest::newRow("a document that cannot be opened")
        << static_cast<int>(FileItem::OpenCurrent) << true;
}

void TestEditorWindow::elementiFrameGoesWithItsDocument()
{
    QFETCH(int, item);
    QFETCH(bool, fails);
    const QString document = m_dir.filePath(QStringLiteral("elementi.txt"));
    writeFile(document, "Il titolo\r\nil testo\r\n");
    m_state->DocPath = document;
    FileCommand(*m_form, FileItem::OpenCurrent);
    QVERIFY(m_form->elementsFrame->isVisible());
    QCOMPARE(m_form->elementsFrame->title(), document);

    if (fails) {
        m_state->DocPath = m_dir.filePath(QStringLiteral("non c'è.txt"));
        m_host.queueMsgBox(MsgAnswer::Ok);
    }
    FileCommand(*m_form, static_cast<FileItem>(item));
    QVERIFY(!m_form->elementsFrame->isVisible());
}

void TestEditorWindow::saveOptionsSaysWhenItCannotWrite()
{
    // The folder is gone: the options are not saved, and the reader is told so.
    m_state->SettingsDir = m_dir.filePath(QStringLiteral("sparita/"));
    const qsizetype before = m_host.dialogs().size();
    m_host.queueMsgBox(MsgAnswer::Ok);
    m_form->saveOptionsAction->trigger();
    QCOMPARE(m_host.dialogs().size(), before + 1);
    QCOMPARE(m_host.dialogs().last().prompt, settingsNotSavedMessage(*m_state));
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::OkOnly);
}

void TestEditorWindow::windowPlaceIsKeptBetweenRuns()
{
    StateFolder folder;
    const QRect place(40, 50, 500, 300);
    m_form->setGeometry(place);
    restart();
    QCOMPARE(readWindowPlace(folder.path()), (WindowPlace{place, false}));
    QCOMPARE(m_form->geometry(), place);

    // Maximized, it comes back maximized, and goes back to its own place when restored.
    m_form->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(m_form->isMaximized());
    restart();
    QCOMPARE(readWindowPlace(folder.path()), (WindowPlace{place, true}));
    QTRY_VERIFY(m_form->isMaximized());
    QCOMPARE(m_form->normalGeometry(), place);

    // The settings file keeps its twelve lines.
    QCOMPARE(readAll(m_host.configDir + QStringLiteral("Paginor.ini")).count("\r\n"), 12);
}

void TestEditorWindow::windowPlaceIsRestoredOnlyWhereItFits()
{
    StateFolder folder;
    const QRect screen = m_form->screen()->availableGeometry();
    // Beyond every screen but small enough for one: moved just inside it.
    QVERIFY(writeWindowPlace(folder.path(), {QRect(screen.right() + 300, 60, 400, 250), false}));
    start();
    QCOMPARE(m_form->geometry(), QRect(screen.right() - 399, 60, 400, 250));

    // Larger than any screen: the editor starts as it does without a remembered place.
    QVERIFY(writeWindowPlace(folder.path(), {QRect(0, 0, screen.width() + 100, 300), false}));
    start();
    QCOMPARE(m_form->size(), m_form->aboutWindow()->size());
}

void TestEditorWindow::commandLineDocumentOpensWhereItWasLeft()
{
    StateFolder folder;
    const QString file = m_dir.filePath(QStringLiteral("dalla riga di comando.txt"));
    writeFile(file, "Prima riga\r\nSeconda riga, dove il lettore era rimasto.\r\n");
    QVERIFY(rememberReaderPlace(folder.path(), file, 20, 0));
    m_host.commandLine = file;
    start();
    m_host.commandLine.clear();
    QCOMPARE(m_state->DocPath, file);
    QCOMPARE(m_form->editorBox->SelStart(), 20);
}

void TestEditorWindow::droppedFileOpensAsApriDoes_data()
{
    QTest::addColumn<bool>("onTheEditor"); // or on the status line
    QTest::addColumn<QByteArray>("name");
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
    const QString file = folder + host::decodeFileName(name);
    const QString shown = host::readableFileName(file);
    QCOMPARE(host::replaceFile(file, "Il documento trascinato\r\nCon una seconda riga.\r\n"),
             host::WriteResult::Written);
    QMimeData data;
    // The address as a file manager gives it.
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + host::encodeFileName(file).toPercentEncoding("/") + "\r\n");
    data.setText(shown); // as file managers add it
    QWidget *target = onTheEditor ? m_form->editorBox->viewport() : m_form->statusLine;

    // The current document was changed: the question comes first, and "Annulla" keeps it.
    m_form->editorBox->SetText(QStringLiteral("Un testo cambiato\r\n"));
    m_form->editorBox->document()->setModified(true);
    const qsizetype asked = m_host.dialogs().size();
    m_host.queueMsgBox(MsgAnswer::Cancel);
    QVERIFY(drop(target, data));
    QTRY_COMPARE(m_host.dialogs().size(), asked + 1);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il testo Nuovo testo.txt è stato modificato.\r\nVuoi salvarlo?"));
    QCOMPARE(m_form->editorBox->Text(), QStringLiteral("Un testo cambiato\r\n"));
    QCOMPARE(m_state->DocPath, QStringLiteral("Nuovo testo.txt"));

    // "No": the file opens as "Apri ..." opens the one chosen in its dialog. (Under X11 the
    // dragging program may fail to give its addresses at the drop itself.)
    QMimeData failedAtDrop;
    failedAtDrop.setData(QStringLiteral("text/uri-list"), QByteArray());
    m_host.queueMsgBox(MsgAnswer::No);
    QVERIFY(drop(target, data, &failedAtDrop));
    QTRY_COMPARE(m_state->DocPath, file);
    QCOMPARE(m_form->editorBox->Text(),
             QStringLiteral("Il documento trascinato\r\nCon una seconda riga.\r\n"));
    QVERIFY(!m_form->editorBox->document()->isModified());
    QCOMPARE(m_state->LibraryDir, folder);
    QCOMPARE(m_form->RecentEntry(), file);
    QVERIFY(m_form->elementsFrame->isVisible());
    QCOMPARE(m_form->elementsFrame->title(), QString(shown).replace(u'&', QStringLiteral("&&")));
    QCOMPARE(m_form->windowTitle(), QStringLiteral(" 48  L=") + shown);
    QCOMPARE(m_host.dialogs().size(), asked + 2);
}

void TestEditorWindow::dropsOtherThanAFile_data()
{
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
    m_form->editorBox->SetText(QString());
    const qsizetype asked = m_host.dialogs().size();
    QMimeData data;
    switch (kind) {
    case 0:
        data.setText(QStringLiteral("parole nuove"));
        break;
    case 1:
        data.setUrls({QUrl::fromLocalFile(m_dir.path())});
        data.setText(m_dir.path());
        break;
    default:
        data.setUrls({QUrl(QStringLiteral("https://example.org/libro.txt"))});
        data.setText(QStringLiteral("https://example.org/libro.txt"));
        break;
    }
    QCOMPARE(drop(m_form->editorBox->viewport(), data), accepted);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->editorBox->Text(), text);
    QCOMPARE(m_state->DocPath, QStringLiteral("Nuovo testo.txt"));
    QCOMPARE(m_host.dialogs().size(), asked);
}

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
