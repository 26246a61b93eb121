/*
 * Drives EditCommand on a TestEditorView whose dialogs come from a ScriptedHost. Each test queues
 * the message-box and input-box answers it expects, runs an item by its index, and checks the
 * editor text, the prompts and the frame's end state. cleanup fails a test that leaves a queued
 * answer unused, so every queued answer stands for a question the command must ask. Items 15 and
 * 16 switch on click modes whose edits ApplyEolClick makes, and item 17 inserts a form feed
 * without asking.
 */
#include "editing/editcommand.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QTest>

// The Edit menu's items on an editor: the frame around them (the whole-text question, the working
// copy, progress, the caret put back, one undo step) and the end-of-line-by-click modes.
class TestEditCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeTextOnlyAfterYes();
    void selectionOnlyAndCaretBack();
    void eachItemIsOneUndoStep_data();
    void eachItemIsOneUndoStep();
    void inputBoxItems();
    void verseNumbersFromTheCaret();
    void verseNumbersRefused();
    void markupKeepsTheDocumentsFormatting();
    void otherItemsWriteBackPlainText();
    void progressBarMovesOnABigText();
    void eolByClick();
    void formFeed();

private:
    // The length is set after the start, so SetSelStart cannot undo it.
    void setText(const QString &text, int caret, int length = 0)
    {
        m_view->editor.SetText(text);
        m_view->editor.SetSelStart(caret);
        m_view->editor.SetSelLength(length);
    }
    // The index is cast straight to EditItem, so the numbers follow the item numbers in
    // slowreference.h.
    void run(int index) { EditCommand(*m_view, static_cast<EditItem>(index)); }
    QString text() const { return m_view->editor.Text(); }
    // The frame's state once a command is over.
    void verifyClosed(int caret, bool writtenBack = true)
    {
        QCOMPARE(m_view->editor.SelStart(), caret);
        QCOMPARE(m_view->editor.SelLength(), 0);
        QCOMPARE(m_state->editor.useSelection, false);
        QCOMPARE(m_host.pointer, MousePointer::Default);
        QVERIFY(!m_view->progressShown);
        if (writtenBack)
            QVERIFY(m_state->editor.workText.isEmpty());
    }

    // The host is declared before the view, so it outlives it. cleanup also resets the view before
    // checking the answers.
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TestEditorView> m_view;
};

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

void TestEditCommand::init()
{
    // State and view are built afresh for each test, and the font settings are set before the view
    // is made.
    m_state = std::make_unique<AppState>();
    m_state->settings.textFontName = QStringLiteral("Liberation Sans");
    m_state->settings.textFontSize = 10;
    m_view = std::make_unique<TestEditorView>(*m_state, m_host);
}

void TestEditCommand::cleanup()
{
    m_view.reset();
    QVERIFY(m_host.allAnswersUsed());
}

void TestEditCommand::wholeTextOnlyAfterYes()
{
    // With the caret at 2 and no selection, the whole-text question comes up. No leaves the text
    // alone; Yes runs item 0, and "uno\r\ndue  " becomes "uno due" with the trailing spaces gone.
    setText("uno" + CRLF + "due  ", 2);
    m_host.queueMsgBox(MsgAnswer::No);
    run(0);
    QCOMPARE(text(), "uno" + CRLF + "due  ");
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Non è operata alcuna selezione\r\nVuoi modificare tutto il testo?"));
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNo);
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Operazione di edit"));

    m_host.queueMsgBox(MsgAnswer::Yes);
    run(0);
    QCOMPARE(text(), QStringLiteral("uno due"));
    verifyClosed(2);
}

void TestEditCommand::selectionOnlyAndCaretBack()
{
    // A selection means no whole-text question; item 7 doubles only the CRLF inside it, and the
    // caret goes back to 3.
    setText("a" + CRLF + "b" + CRLF + "c" + CRLF + "d", 3, 4); // "b\r\nc"
    const qsizetype asked = m_host.dialogs().size();
    run(7);
    QCOMPARE(text(), "a" + CRLF + "b" + CRLF + CRLF + "c" + CRLF + "d");
    verifyClosed(3);
    QCOMPARE(m_host.dialogs().size(), asked);
}

void TestEditCommand::eachItemIsOneUndoStep_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("answer");
    // Items 3, 5 and 12 get the answers ".", "2" and "3". Item 1 asks a second yes/no question,
    // queued below. Each run must change the text, and a single undo must restore it.
    for (const int item : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        QTest::newRow(qPrintable(QString::number(item))) << item
                                                         << (item == 3    ? "."
                                                             : item == 5  ? "2"
                                                             : item == 12 ? "3"
                                                                          : "");
}

void TestEditCommand::eachItemIsOneUndoStep()
{
    QFETCH(int, item);
    QFETCH(QString, answer);
    const QString before =
        "   «uno»  <b>due</b>." + CRLF + CRLF + "   tre… è" + CRLF + "      quattro <i>x</i>  ";
    setText(before, 0);
    m_host.queueMsgBox(MsgAnswer::Yes);
    if (item == 1)
        m_host.queueMsgBox(MsgAnswer::Yes);
    if (!answer.isEmpty())
        m_host.queueInputBox(answer);
    run(item);
    QVERIFY(text() != before);
    m_view->editor.undo();
    QCOMPARE(text(), before);
}

void TestEditCommand::inputBoxItems()
{
    setText("Uno. Due.", 0);
    m_host.queueMsgBox(MsgAnswer::Yes);
    // An empty answer counts as cancelled: the text stays and the frame still closes normally.
    m_host.queueInputBox(QString()); // cancelled
    run(3);
    QCOMPARE(text(), QStringLiteral("Uno. Due."));
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Indica il carattere  dopo i quali apporre EOL"));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Apposizione EOL"));
    verifyClosed(0);

    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("."));
    run(3);
    // The frame's added space follows the second dot, so it gets a break too, and the text ends
    // with CRLF.
    QCOMPARE(text(), "Uno." + CRLF + "Due." + CRLF);

    setText("uno" + CRLF + "due", 0);
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("3"));
    run(5);
    // Indentation goes after each line end only, so the first line keeps none.
    QCOMPARE(text(), "uno" + CRLF + "   due");
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Indica il n di blank da aggiungere"));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Aggiunta blank iniziali"));
}

void TestEditCommand::verseNumbersFromTheCaret()
{
    const QString line = "   v" + CRLF;
    setText(line.repeated(7) + "   v", static_cast<int>(line.size() * 2)); // caret on line 3
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("2"));
    run(12);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Indica ogni quante righe va numerato "));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Numerazione versi"));
    // Line 3 is the block's first line; lines 4 and 6 of the block are numbered.
    QCOMPARE(text(), line.repeated(3) + "2  v" + CRLF + line + "4  v" + CRLF + line + "6  v");
    verifyClosed(static_cast<int>(line.size() * 2));

    // With the caret at the very end there is nothing to number, and nothing is asked.
    setText(line, static_cast<int>(line.size()));
    m_host.queueMsgBox(MsgAnswer::Yes);
    run(12);
    QCOMPARE(text(), line);
}

void TestEditCommand::verseNumbersRefused()
{
    const QString lines = QString("   v" + CRLF).repeated(9) + " v";
    setText(lines, 0, static_cast<int>(lines.size()));
    m_host.queueInputBox(QStringLiteral("10"));
    m_host.queueMsgBox(MsgAnswer::Ok);
    run(12);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Bisogna prima inserire un congruo numero di spazi ad inizio verso"));
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::OkOnly);
    QCOMPARE(text(), lines);
    verifyClosed(0, false);

    m_host.queueMsgBox(MsgAnswer::Yes);
    // Now nothing is selected, so Yes is queued. An answer of "0.3" leaves the text unchanged.
    m_host.queueInputBox(QStringLiteral("0.3"));
    run(12);
    QCOMPARE(text(), lines);
    verifyClosed(0, false);
}

void TestEditCommand::markupKeepsTheDocumentsFormatting()
{
    RichTextBox &rtb = m_view->editor;
    // The first five characters are coloured 255, and the caret ends at 3.
    setText("rosso <b>bel</b> giorno" + CRLF + "<i>fine</i> <u>x", 0);
    rtb.SetSelLength(5);
    rtb.SetSelColor(255);
    rtb.SetSelStart(3);
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueMsgBox(MsgAnswer::Yes);
    run(1);
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Vuoi anche trasformare i mark?"));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Trasformazione mark <...>"));
    // After the tags go, "bel" sits at 6, "fine" at 18 (16 characters plus CRLF), and "x" at 23.
    QCOMPARE(text(), "rosso bel giorno" + CRLF + "fine x");
    verifyClosed(3);
    rtb.SetSelStart(0);
    rtb.SetSelLength(5);
    QCOMPARE(rtb.SelColor(), std::optional<int32_t>(255));
    rtb.SetSelStart(6);
    rtb.SetSelLength(3);
    QCOMPARE(rtb.SelBold(), std::optional<bool>(true));
    rtb.SetSelStart(18);
    rtb.SetSelLength(4);
    QCOMPARE(rtb.SelItalic(), std::optional<bool>(true));
    rtb.SetSelStart(23);
    rtb.SetSelLength(1);
    QCOMPARE(rtb.SelUnderline(), std::optional<bool>(false)); // no "</" after it

    // On a selection: only the tags that start in it (and one just at its end).
    setText("<a>b<c>d<e>f", 3, 1);
    m_host.queueMsgBox(MsgAnswer::No);
    run(1);
    QCOMPARE(text(), QStringLiteral("<a>bd<e>f"));
}

void TestEditCommand::otherItemsWriteBackPlainText()
{
    RichTextBox &rtb = m_view->editor;
    // After SetSelStart(0) no selection remains, so the whole-text question comes up and is
    // answered Yes.
    setText("grassetto  e no", 0, 9);
    rtb.SetSelBold(true);
    rtb.SetSelStart(0);
    m_host.queueMsgBox(MsgAnswer::Yes);
    run(4);
    QCOMPARE(text(), QStringLiteral("grassetto e no"));
    rtb.SetSelStart(0);
    rtb.SetSelLength(9);
    // The result is written back as plain text, so the bold is gone even on characters item 4 did
    // not touch.
    QCOMPARE(rtb.SelBold(), std::optional<bool>(false));
}

void TestEditCommand::progressBarMovesOnABigText()
{
    const QString book = QString("Una riga  di un libro   lungo" + CRLF).repeated(60000);
    setText(book, 100);
    bool shownWithHourglass = true;
    // Records, at every progress update, whether the bar was shown with the hourglass pointer.
    m_view->progressHook = [&] {
        shownWithHourglass = shownWithHourglass && m_view->progressShown &&
                             m_host.pointer == MousePointer::Hourglass;
    };
    m_host.queueMsgBox(MsgAnswer::Yes);
    run(4);
    const QList<int32_t> values = m_view->progressValues;
    const int32_t maximum = m_view->progressMaximum;
    QVERIFY(shownWithHourglass);
    QVERIFY(values.size() > 20);
    // The first value is left out of the order check; the later ones must never go back, and the
    // last must pass half the maximum.
    QVERIFY(std::is_sorted(values.begin() + 1, values.end()));
    QVERIFY(values.last() > maximum / 2);
    QCOMPARE(text(), QString("Una riga di un libro lungo" + CRLF).repeated(60000));
    verifyClosed(100);
}

void TestEditCommand::eolByClick()
{
    RichTextBox &rtb = m_view->editor;
    setText("prima riga lunga" + CRLF + "seconda riga", 0);
    const qsizetype asked = m_host.dialogs().size();
    // Item 15 asks nothing, switches to mode 1 and shows a yellow status line.
    run(15);
    QCOMPARE(m_host.dialogs().size(), asked);
    QCOMPARE(m_state->editor.eolClickMode, int16_t(1));
    QCOMPARE(m_view->status,
             QStringLiteral("ATTENZIONE  METTE  EOL  CON  CLICK  -  per terminare click qui"));
    QCOMPARE(m_view->statusColor, QColor(255, 255, 0));

    rtb.SetSelStart(5);
    ApplyEolClick(*m_view);
    // A click at 5 puts a CRLF there, and the space after it stays at the start of the new line.
    QCOMPARE(text(), "prima" + CRLF + " riga lunga" + CRLF + "seconda riga");
    QVERIFY(m_view->status.startsWith(QStringLiteral("ATTENZIONE  METTE")));

    run(16);
    QCOMPARE(m_state->editor.eolClickMode, int16_t(2));
    QCOMPARE(m_view->status,
             QStringLiteral("ATTENZIONE  TOGLIE  EOL  CON  CLICK  -  per terminare click qui"));
    QCOMPARE(m_view->statusColor, QColor(255, 0, 255));
    // Within the first eleven characters nothing goes.
    rtb.SetSelStart(7);
    ApplyEolClick(*m_view);
    QCOMPARE(text(), "prima" + CRLF + " riga lunga" + CRLF + "seconda riga");
    // At the end of a line and at the start of the next one.
    rtb.SetSelStart(18);
    // In "prima\r\n riga lunga\r\n..." position 18 is the second CRLF, which is removed.
    ApplyEolClick(*m_view);
    QCOMPARE(text(), "prima" + CRLF + " riga lungaseconda riga");
    setText("prima riga lunga" + CRLF + "seconda riga", 0);
    // Here position 18 is just after the CRLF at 16, which is removed as well.
    rtb.SetSelStart(18);
    ApplyEolClick(*m_view);
    QCOMPARE(text(), QStringLiteral("prima riga lungaseconda riga"));
    // In the middle of a long line, nothing.
    rtb.SetSelStart(22);
    ApplyEolClick(*m_view);
    QCOMPARE(text(), QStringLiteral("prima riga lungaseconda riga"));
}

void TestEditCommand::formFeed()
{
    // The three selected characters stay; the form feed goes in at the selection start, with no
    // question asked.
    setText("uno due tre", 4, 3);
    const qsizetype asked = m_host.dialogs().size();
    run(17);
    QCOMPARE(m_host.dialogs().size(), asked);
    QCOMPARE(text(), QStringLiteral("uno \fdue tre"));
    verifyClosed(4);
    m_view->editor.undo();
    QCOMPARE(text(), QStringLiteral("uno due tre"));
}

// Needs a full application object, since the editor view is a widget.
QTEST_MAIN(TestEditCommand)
#include "tst_editcommand.moc"
