/*
 * Drives the find panel, the find commands, highlighting and the quick menu on the RichTextBox
 * inside a TestEditorView. A ScriptedHost answers message and input boxes from a queue and records
 * each dialog shown. init builds a fresh host, AppState and view for every test, and cleanup then
 * requires every queued answer to have been taken. Most tests set the editor's text and selection,
 * fill the panel's boxes, and press a button or run a FindCommand. They then check the editor, the
 * find fields of AppState, the panel and the recorded dialogs. replaceAllInText and
 * replaceAllRanges are compared with what the editor itself does.
 */
#include "editing/findreplace.h"
#include "editing/quickmenu.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QRandomGenerator>
#include <QTest>

using Box = FindPanelView::Box;
using Option = FindPanelView::Option;

// The "Cerca" menu, its panel, highlighting and the quick menu, driven on an editor through a
// test view; the replace-all planner checked against the editor itself.
class TestFindReplace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openPanelTakesTheSelection();
    void searchStartsOnePastTheCaret();
    void fromStartQuestionAtTheEnd();
    void matchCaseOption();
    void statusLineNamesTheLine();
    void replaceSelectedHit_data();
    void replaceSelectedHit();
    void replaceFindsFirstThenReplaces();
    void lineEndSearchAlwaysArms();
    void replaceOneAgreesWithReplaceAll_data();
    void replaceOneAgreesWithReplaceAll();
    void replaceAllEveryOccurrence_data();
    void replaceAllEveryOccurrence();
    void replaceAllIsOneUndoStep();
    void replaceAllFromTheClipboardInARichDocument();
    void plannerAgreesWithTheEditor();
    void emptySearchTextDoesNothing();
    void nextAfterReplaceNextShowsThePanel();
    void controlCharactersGoToTheLastFocusedBox();
    void closeButton();

    void highlight_data();
    void highlight();
    void highlightNothingFound();
    void highlightIsOneUndoStep();

    void quickMenuCaptions();
    void quickCopyAndCutInARichDocument();
    void quickPasteAndDelete();
    void quickSearchFromTwoPastTheSelection();

private:
    // The length counts from the caret just set; the default of 0 leaves a bare caret.
    void setText(const QString &text, int caret, int length = 0)
    {
        rtb().SetText(text);
        rtb().SetSelStart(caret);
        rtb().SetSelLength(length);
    }
    RichTextBox &rtb() { return m_view->editor; }
    TestFindPanel &panel() { return m_view->findPanel; }
    // The panel's boxes filled, then one of its buttons pressed.
    void press(FindButton button, const QString &search, const QString &replace = {})
    {
        panel().search = search;
        panel().replace = replace;
        FindPanelClick(*m_view, button);
    }
    // Needs at least one recorded dialog.
    QString lastPrompt() const { return m_host->dialogs().last().prompt; }

    std::unique_ptr<ScriptedHost> m_host;
    std::unique_ptr<AppState> m_state;
    // The view is built from the state and host, so it is declared last and reset first in
    // cleanup.
    std::unique_ptr<TestEditorView> m_view;
};

namespace {
const QString CRLF = QStringLiteral("\r\n");
// The SelColor value a highlighted character has.
constexpr int32_t kRed = 255;
} // namespace

void TestFindReplace::init()
{
    m_host = std::make_unique<ScriptedHost>();
    m_state = std::make_unique<AppState>();
    m_view = std::make_unique<TestEditorView>(*m_state, *m_host);
}

void TestFindReplace::cleanup()
{
    m_view.reset();
    // Fails the test if an answer was queued that no dialog asked for.
    QVERIFY(m_host->allAnswersUsed());
}

void TestFindReplace::openPanelTakesTheSelection()
{
    // Selecting "due" (start 4, length 3) makes it the search text in both the state and the box.
    // The replace box shows find.replaceText, arming is dropped, and the three one-shot options
    // are cleared.
    setText(QStringLiteral("uno due tre"), 4, 3);
    m_state->find.replaceText = QStringLiteral("DUE");
    m_state->find.replaceArmed = true;
    for (Option o :
         {Option::FromStart, Option::MatchCase, Option::FromClipboard, Option::ReplaceAll})
        panel().SetChecked(o, true);
    FindCommand(*m_view, FindItem::OpenPanel);
    QCOMPARE(m_state->find.searchText, QStringLiteral("due"));
    QCOMPARE(panel().search, QStringLiteral("due"));
    QCOMPARE(panel().replace, QStringLiteral("DUE"));
    QCOMPARE(m_state->find.replaceArmed, false);
    QVERIFY(panel().shown && panel().focused && panel().selected > 0);
    QVERIFY(!panel().Checked(Option::FromStart));
    QVERIFY(!panel().Checked(Option::MatchCase));
    QVERIFY(!panel().Checked(Option::FromClipboard));
    QVERIFY(panel().Checked(Option::ReplaceAll)); // keeps its state

    // Without a selection the last search text stays.
    rtb().SetSelStart(0);
    FindCommand(*m_view, FindItem::OpenPanel);
    QCOMPARE(panel().search, QStringLiteral("due"));
}

void TestFindReplace::searchStartsOnePastTheCaret()
{
    // With the caret at 0 the search begins at 1, so the "alfa" at 0 is passed over and the one at
    // 10 is found.
    setText(QStringLiteral("alfa beta alfa"), 0);
    press(FindButton::Find, QStringLiteral("alfa"));
    QCOMPARE(rtb().SelStart(), 10);
    QCOMPARE(rtb().SelLength(), 4);
    QCOMPARE(m_host->pointer, MousePointer::Default);

    rtb().SetSelStart(0);
    // FromStart searches from 0 and then clears itself.
    panel().SetChecked(Option::FromStart, true);
    press(FindButton::Find, QStringLiteral("alfa"));
    QCOMPARE(rtb().SelStart(), 0);
    QVERIFY(!panel().Checked(Option::FromStart)); // one-shot
}

void TestFindReplace::fromStartQuestionAtTheEnd()
{
    // With the hit at 10 selected, Next searches from 11, finds nothing and asks about starting
    // again. Yes searches from 0.
    setText(QStringLiteral("alfa beta alfa"), 10, 4);
    m_host->queueMsgBox(MsgAnswer::Yes);
    press(FindButton::Next, QStringLiteral("alfa"));
    QCOMPARE(lastPrompt(),
             "alfa" + CRLF + "Fino alla fine non si trova" + CRLF + "Vuoi cercare da capo?");
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Ricerca terminata"));
    QCOMPARE(m_host->dialogs().last().buttons, MsgButtons::YesNo);
    QCOMPARE(rtb().SelStart(), 0); // the hit at the first character is found
    QCOMPARE(rtb().SelLength(), 4);

    // This time No hides the panel and leaves the caret at 10.
    panel().shown = true;
    rtb().SetSelStart(10);
    m_host->queueMsgBox(MsgAnswer::No);
    press(FindButton::Next, QStringLiteral("alfa"));
    QVERIFY(!panel().shown);
    QCOMPARE(rtb().SelStart(), 10);
}

void TestFindReplace::matchCaseOption()
{
    // Case is ignored by default, so "Alfa" finds "alfa" at 3.
    setText(QStringLiteral("xx alfa"), 0);
    press(FindButton::Find, QStringLiteral("Alfa"));
    QCOMPARE(rtb().SelStart(), 3);

    rtb().SetSelStart(0);
    // With MatchCase there is no hit, and the only dialog is the start-again question, answered
    // No.
    panel().SetChecked(Option::MatchCase, true);
    m_host->queueMsgBox(MsgAnswer::No);
    press(FindButton::Find, QStringLiteral("Alfa"));
    QCOMPARE(m_host->dialogs().size(), 1);
}

void TestFindReplace::statusLineNamesTheLine()
{
    setText("uno" + CRLF + "due" + CRLF + "tre", 0);
    // The test sets lineCount itself; the status line's "di 3 righe" comes from it.
    m_state->editor.lineCount = 3;
    press(FindButton::Find, QStringLiteral("tre"));
    // The line as the control counts it, from 0.
    QCOMPARE(m_view->status, QStringLiteral("tre  si trova a riga: 2 di 3 righe"));
}

void TestFindReplace::replaceSelectedHit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    // In each row the selection already covers a four-letter hit, so one press replaces it and
    // disarms. The "other case" row shows the hit test ignores case.
    QTest::newRow("in the middle") << "uno alfa alfa" << 4 << "uno BETA alfa" << 9;
    QTest::newRow("at the first character") << "alfa alfa" << 0 << "BETA alfa" << 5;
    QTest::newRow("other case") << "uno ALFA" << 4 << "uno BETA" << 6;
}

void TestFindReplace::replaceSelectedHit()
{
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    m_state->find.searchText = QStringLiteral("alfa");
    setText(text, selected, 4);
    press(FindButton::Replace, QStringLiteral("alfa"), QStringLiteral("BETA"));
    QCOMPARE(rtb().Text(), expected);
    // One past the replacement (clamped at the end of the text).
    QCOMPARE(rtb().SelStart(), caret);
    QCOMPARE(m_state->find.replaceArmed, false);
}

void TestFindReplace::replaceFindsFirstThenReplaces()
{
    // Nothing is selected, so the first press only finds and selects the hit at 4. The second
    // press replaces that selected hit and leaves the later "alfa" alone.
    m_state->find.searchText = QStringLiteral("prima");
    setText(QStringLiteral("uno alfa due alfa"), 0);
    press(FindButton::Replace, QStringLiteral("alfa"), QStringLiteral("X"));
    QCOMPARE(rtb().Text(), QStringLiteral("uno alfa due alfa")); // found, not replaced
    QCOMPARE(rtb().SelStart(), 4);
    QCOMPARE(rtb().SelLength(), 4);
    press(FindButton::Replace, QStringLiteral("alfa"), QStringLiteral("X"));
    QCOMPARE(rtb().Text(), QStringLiteral("uno X due alfa"));
}

void TestFindReplace::lineEndSearchAlwaysArms()
{
    setText("uno" + CRLF + "due" + CRLF + "tre" + CRLF + "quattro", 0);
    m_state->find.searchText = QStringLiteral("altro");
    // The first press selects the CRLF after "uno" and the second press joins those two lines.
    press(FindButton::Replace, CRLF, QStringLiteral(" "));
    QCOMPARE(rtb().Text(), "uno" + CRLF + "due" + CRLF + "tre" + CRLF + "quattro");
    press(FindButton::Replace, CRLF, QStringLiteral(" "));
    QCOMPARE(rtb().Text(), "uno due" + CRLF + "tre" + CRLF + "quattro");
    // From now on the search text starts with a control character: each press replaces.
    rtb().SetSelStart(4);
    press(FindButton::Replace, CRLF, QStringLiteral(" "));
    QCOMPARE(rtb().Text(), "uno due tre" + CRLF + "quattro");
}

void TestFindReplace::replaceOneAgreesWithReplaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    const QString lines = "alfa beta alfa" + CRLF + "Alfa e alfabeto" + CRLF + "uno" + CRLF +
                          "due" + CRLF + "tre" + CRLF;
    // "\nuno" starts on the LF, and the CR before it goes too: "alfabeto\r\nuno" becomes
    // "alfabetoX".
    QTest::newRow("starts on the LF")
        << lines << QStringLiteral("\nuno")
        << "alfa beta alfa" + CRLF + "Alfa e alfabetoX" + CRLF + "due" + CRLF + "tre" + CRLF;
    // "uno\r" ends on the CR; the CRLF after "uno" survives whole, giving "X\r\n".
    QTest::newRow("ends on the CR") << lines << QStringLiteral("uno\r")
                                    << "alfa beta alfa" + CRLF + "Alfa e alfabeto" + CRLF + "X" +
                                           CRLF + "due" + CRLF + "tre" + CRLF;
    // A lone "\n" takes the whole CRLF ("unoXdue"), while a lone "\r" puts X before it and keeps
    // the line end.
    QTest::newRow("the LF alone") << "uno" + CRLF + "due" << QStringLiteral("\n")
                                  << QStringLiteral("unoXdue");
    QTest::newRow("the CR alone") << "uno" + CRLF + "due" << QStringLiteral("\r")
                                  << "unoX" + CRLF + "due";
    // A hit spanning the line end removes it: "o\r\nd" in "uno\r\ndue" leaves "unXue".
    QTest::newRow("across the line end") << "uno" + CRLF + "due"
                                         << "o" + CRLF + "d" << QStringLiteral("unXue");
}

void TestFindReplace::replaceOneAgreesWithReplaceAll()
{
    // "Cerca", then "Cambia" on the hit, leaves what "Cambia tutti" and the batch command leave.
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    setText(text, 0);
    // The same replacement three ways: Find then Replace, an armed FindNext with ReplaceAll
    // checked, and the replaceAllInText planner. All three must give the row's expected text.
    press(FindButton::Find, search, QStringLiteral("X"));
    // The selection must equal the search exactly, even when the search starts or ends inside a
    // CRLF.
    QCOMPARE(rtb().SelText(), search);
    press(FindButton::Replace, search, QStringLiteral("X"));
    QCOMPARE(rtb().Text(), expected);

    setText(text, 0);
    panel().SetChecked(Option::ReplaceAll, true);
    m_state->find.replaceArmed = true;
    m_state->find.searchText = search;
    m_state->find.replaceText = QStringLiteral("X");
    // Answers the count message that replace-all shows.
    m_host->queueMsgBox(MsgAnswer::Ok);
    FindCommand(*m_view, FindItem::FindNext);
    QCOMPARE(rtb().Text(), expected);
    qsizetype count = 0;
    QCOMPARE(replaceAllInText(text, search, QStringLiteral("X"), false, count), expected);
}

void TestFindReplace::replaceAllEveryOccurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    QTest::newRow("first character and neighbours") << "xaaa"
                                                    << "a"
                                                    << "b" << false << "xbbb" << 3;
    QTest::newRow("at position 0") << "aXa"
                                   << "a"
                                   << "b" << false << "bXb" << 2;
    QTest::newRow("replacement holds the search") << "a a"
                                                  << "a"
                                                  << "aa" << false << "aa aa" << 2;
    // Hits don't overlap: "aa" in "aaaa" is replaced twice. Text put in is not searched again, so
    // "a a" with "aa" becomes "aa aa".
    QTest::newRow("non-overlapping") << "aaaa"
                                     << "aa"
                                     << "b" << false << "bb" << 2;
    QTest::newRow("case ignored") << "Alfa alfa"
                                  << "ALFA"
                                  << "x" << false << "x x" << 2;
    QTest::newRow("case matched") << "Alfa alfa"
                                  << "alfa"
                                  << "x" << true << "Alfa x" << 1;
    QTest::newRow("line ends joined") << "a\r\nb\r\nc"
                                      << "\r\n"
                                      << " " << false << "a b c" << 2;
    QTest::newRow("lines broken") << "a;b"
                                  << ";"
                                  << "\r\n"
                                  << false << "a\r\nb" << 1;
    // A lone LF as the replacement goes in as a full CRLF.
    QTest::newRow("lone LF replacement is a line end") << "a;b"
                                                       << ";"
                                                       << "\n"
                                                       << false << "a\r\nb" << 1;
    QTest::newRow("nothing") << "abc"
                             << "z"
                             << "y" << false << "abc" << 0;
}

void TestFindReplace::replaceAllEveryOccurrence()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(QString, expected);
    QFETCH(int, count);
    setText(text, 0);
    panel().SetChecked(Option::ReplaceAll, true);
    panel().SetChecked(Option::MatchCase, matchCase);
    panel().shown = true;
    m_state->find.replaceArmed = true;
    m_state->find.searchText = search;
    m_state->find.replaceText = replacement;
    m_host->queueMsgBox(MsgAnswer::Ok);
    // Replace-all runs through FindNext on the armed state. Afterwards ReplaceAll is unchecked,
    // the panel hidden, arming cleared, no progress shown, and editor.workText still holds the
    // text from before the change.
    FindCommand(*m_view, FindItem::FindNext);
    QCOMPARE(rtb().Text(), expected);
    QCOMPARE(lastPrompt(), replacedMessage(search, replacement, count));
    QVERIFY(!panel().Checked(Option::ReplaceAll));
    QVERIFY(!panel().shown);
    QCOMPARE(m_state->find.replaceArmed, false);
    QCOMPARE(m_state->editor.workText, text); // the text as it was before
    QVERIFY(!m_view->progressShown);

    // Starting at -1 proves that replaceAllInText wrote the count itself.
    qsizetype n = -1;
    QCOMPARE(replaceAllInText(text, search, replacement, matchCase, n), expected);
    QCOMPARE(n, count);
}

void TestFindReplace::replaceAllIsOneUndoStep()
{
    const QString before = QStringLiteral("una casa e una cosa e una rosa");
    setText(before, 0);
    m_state->find.searchText = QStringLiteral("a");
    panel().SetChecked(Option::ReplaceAll, true);
    m_host->queueMsgBox(MsgAnswer::Ok);
    // A hit is selected, so "Cambia" arms, and with "Cambia tutti" replaces every hit.
    rtb().SetSelStart(2);
    rtb().SetSelLength(1);
    press(FindButton::Replace, QStringLiteral("a"), QStringLiteral("A"));
    QCOMPARE(rtb().Text(), QStringLiteral("unA cAsA e unA cosA e unA rosA"));
    QCOMPARE(lastPrompt(), QStringLiteral("Cambiato a con A  7 volte"));
    // One undo restores every replacement and one redo brings them all back.
    rtb().undo();
    QCOMPARE(rtb().Text(), before);
    rtb().redo();
    QCOMPARE(rtb().Text(), QStringLiteral("unA cAsA e unA cosA e unA rosA"));
}

void TestFindReplace::replaceAllFromTheClipboardInARichDocument()
{
    m_state->document.isRtf = true;
    rtb().SetTextRTF(QStringLiteral("{\\rtf1\\ansi uno X due X tre}"));
    m_host->clipboard = QStringLiteral("{\\rtf1\\ansi {\\b Y}}");
    m_state->find.searchText = QStringLiteral("X");
    m_state->find.replaceText = QStringLiteral("nome");
    m_state->find.replaceArmed = true;
    panel().SetChecked(Option::ReplaceAll, true);
    // FromClipboard inserts the clipboard's RTF, so each bold Y takes the place of an X.
    panel().SetChecked(Option::FromClipboard, true);
    m_host->queueMsgBox(MsgAnswer::Ok);
    FindCommand(*m_view, FindItem::ReplaceNext);
    QCOMPARE(rtb().Text(), QStringLiteral("uno Y due Y tre"));
    // The replacement text is named even though the clipboard's text went in.
    QCOMPARE(lastPrompt(), QStringLiteral("Cambiato X con nome  2 volte"));
    // The two Y's sit at 4 and 10 of "uno Y due Y tre".
    for (int at : {4, 10}) {
        rtb().SetSelStart(at);
        rtb().SetSelLength(1);
        QCOMPARE(rtb().SelBold(), std::optional<bool>(true));
    }
    // Text outside the replacements keeps its plain weight.
    rtb().SetSelStart(0);
    rtb().SetSelLength(3);
    QCOMPARE(rtb().SelBold(), std::optional<bool>(false));
}

// The plain-text planner (used by paginor-batch) gives the text the editor holds after
// replacing the same ranges, on texts full of line ends, surrogate pairs and case pairs.
void TestFindReplace::plannerAgreesWithTheEditor()
{
    // Fixed seed 7: 300 texts of 1 to 29 pieces each, the same on every run.
    QRandomGenerator random(7);
    const QString pieces[] = {QStringLiteral("a"),
                              QStringLiteral("A"),
                              QStringLiteral("b"),
                              CRLF,
                              QString::fromUtf8("\xF0\x9F\x98\x80"),
                              QStringLiteral(" ")};
    // Searches that start or end inside a line end or a surrogate pair among them.
    const QString searches[] = {
        QStringLiteral("a"),    QStringLiteral("\n"),  QStringLiteral("\r"),
        QStringLiteral("a\r"),  QStringLiteral("\nb"), QString(QChar(0xD83D)),
        QString(QChar(0xDE00)), QStringLiteral("aA"),  CRLF};
    const QString replacements[] = {QStringLiteral(""), QStringLiteral("x"), CRLF,
                                    QStringLiteral("\r"), QStringLiteral("a")};
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int n = random.bounded(1, 30);
        for (int i = 0; i < n; ++i)
            text += pieces[random.bounded(6)];
        const QString &search = searches[random.bounded(9)];
        const QString with = replacements[random.bounded(5)];
        const bool matchCase = random.bounded(2) == 1;
        // A fresh box for each round, so no earlier replacement is carried over.
        RichTextBox box;
        box.SetText(text);
        // The planner and the ranges work on the text as the box reports it, the same characters
        // ReplaceRanges acts on.
        const QString before = box.Text();
        const std::vector<TextRange> ranges = replaceAllRanges(before, search, matchCase);
        box.ReplaceRanges(ranges, with, false);
        qsizetype count = 0;
        const QString planned = replaceAllInText(before, search, with, matchCase, count);
        QCOMPARE(planned, box.Text());
        // The planner's count must equal the number of ranges the box replaced.
        QCOMPARE(count, static_cast<qsizetype>(ranges.size()));
        // On every round, Text() must equal the control's plain text with each \n written as CRLF.
        QCOMPARE(box.Text(), box.toPlainText().replace(QChar(u'\n'), CRLF));
    }
}

void TestFindReplace::emptySearchTextDoesNothing()
{
    // With an empty search, each command and button does nothing and no dialog appears.
    setText(QStringLiteral("alfa"), 0);
    m_state->find.searchText.clear();
    FindCommand(*m_view, FindItem::FindNext);
    FindCommand(*m_view, FindItem::ReplaceNext);
    press(FindButton::Next, QString());
    // Armed by "" equal to the empty selection, with "Cambia tutti": still nothing.
    panel().SetChecked(Option::ReplaceAll, true);
    press(FindButton::Replace, QString(), QStringLiteral("x"));
    QCOMPARE(rtb().Text(), QStringLiteral("alfa"));
    QVERIFY(m_host->dialogs().isEmpty());
}

void TestFindReplace::nextAfterReplaceNextShowsThePanel()
{
    setText(QStringLiteral("uno alfa"), 0);
    m_state->find.searchText = QStringLiteral("alfa");
    // ReplaceNext uses find.searchText, not the box. It finds the hit at 4, then shows and focuses
    // the panel.
    panel().SetBoxText(Box::Search, QStringLiteral("altro")); // F4 does not read the boxes
    FindCommand(*m_view, FindItem::ReplaceNext);
    QCOMPARE(rtb().SelStart(), 4);
    QVERIFY(panel().shown && panel().focused);

    panel().Hide();
    // FindNext from 0 finds the hit at 4 again but leaves the panel hidden.
    rtb().SetSelStart(0);
    FindCommand(*m_view, FindItem::FindNext);
    QCOMPARE(rtb().SelStart(), 4);
    QVERIFY(!panel().shown);
}

void TestFindReplace::controlCharactersGoToTheLastFocusedBox()
{
    panel().search = QStringLiteral("a");
    panel().replace = QStringLiteral("b");
    // focusBox 0 and 2 send the character to the replace box, 1 to the search box. Index 0 adds
    // CRLF; 1, 2 and 3 add LF, CR and form feed.
    m_state->find.focusBox = 0;
    ControlCharacterClick(*m_view, 0);
    QCOMPARE(panel().replace, "b" + CRLF);
    m_state->find.focusBox = 1;
    for (int i = 1; i < 4; ++i)
        ControlCharacterClick(*m_view, i);
    QCOMPARE(panel().search, QStringLiteral("a\n\r\f"));
    m_state->find.focusBox = 2;
    ControlCharacterClick(*m_view, 3);
    QCOMPARE(panel().replace, "b" + CRLF + "\f");
}

void TestFindReplace::closeButton()
{
    // Close hides the panel, reduces the two-character selection to a caret and disarms.
    setText(QStringLiteral("alfa"), 0, 2);
    panel().shown = true;
    m_state->find.replaceArmed = true;
    FindPanelClick(*m_view, FindButton::Close);
    QVERIFY(!panel().shown);
    QCOMPARE(rtb().SelLength(), 0);
    QCOMPARE(m_state->find.replaceArmed, false);
}

void TestFindReplace::highlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("red");
    QTest::addColumn<int>("count");
    // Highlighting counts overlapping hits: "aa" in "aaaa" at 0, 1 and 2 makes 3 and turns all
    // four characters red, where replace-all counts 2.
    QTest::newRow("inside words, case ignored")
        << "Alfa e alfabeto"
        << "alfa" << QList<int>{0, 1, 2, 3, 7, 8, 9, 10} << 2;
    QTest::newRow("overlapping") << "aaaa"
                                 << "aa" << QList<int>{0, 1, 2, 3} << 3;
}

void TestFindReplace::highlight()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QList<int>, red);
    QFETCH(int, count);
    // The word comes from the input box and becomes find.searchText. Afterwards the caret at 2 is
    // restored with no selection.
    setText(text, 2);
    m_host->queueInputBox(word);
    m_host->queueMsgBox(MsgAnswer::Ok);
    m_state->find.searchText = QStringLiteral("prima");
    FindCommand(*m_view, FindItem::Highlight);
    const ScriptedHost::Dialog &asked = m_host->dialogs().at(0);
    QCOMPARE(asked.prompt, QStringLiteral("Immetti la parola da evidenziare"));
    QCOMPARE(asked.title, QStringLiteral("Evidenziazione"));
    QCOMPARE(lastPrompt(), word + " Evidenziato " + QString::number(count) + " volte");
    QCOMPARE(m_state->find.searchText, word);
    QCOMPARE(rtb().SelStart(), 2);
    QCOMPARE(rtb().SelLength(), 0);
    // Each character is selected on its own and its colour checked against the expected red
    // positions.
    for (int i = 0; i < text.size(); ++i) {
        rtb().SetSelStart(i);
        rtb().SetSelLength(1);
        QCOMPARE(rtb().SelColor() == kRed, red.contains(i));
    }
}

void TestFindReplace::highlightNothingFound()
{
    // For an unknown word and for a cancelled (empty) answer, only the question is recorded, the
    // selection at 3 (length 2) stays, and nothing turns red.
    for (const QString &answer : {QStringLiteral("zeta"), QString()}) {
        setText(QStringLiteral("alfa beta"), 3, 2);
        const qsizetype asked = m_host->dialogs().size();
        m_host->queueInputBox(answer);
        FindCommand(*m_view, FindItem::Highlight);
        QCOMPARE(m_host->dialogs().size(), asked + 1); // the question only
        QCOMPARE(rtb().SelStart(), 3);
        QCOMPARE(rtb().SelLength(), 2);
        rtb().SetSelStart(0);
        rtb().SetSelLength(9);
        QVERIFY(rtb().SelColor() != kRed);
    }
}

void TestFindReplace::highlightIsOneUndoStep()
{
    setText(QStringLiteral("e e e e"), 0);
    m_host->queueInputBox(QStringLiteral("e"));
    m_host->queueMsgBox(MsgAnswer::Ok);
    FindCommand(*m_view, FindItem::Highlight);
    rtb().SetSelStart(0);
    rtb().SetSelLength(1);
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(kRed));
    // After one undo, even the last "e" (at 6) is no longer red and the text is unchanged, so the
    // whole highlight came off in one step.
    rtb().undo();
    rtb().SetSelStart(6);
    rtb().SetSelLength(1);
    QVERIFY(rtb().SelColor() != kRed);
    QCOMPARE(rtb().Text(), QStringLiteral("e e e e"));
}

void TestFindReplace::quickMenuCaptions()
{
    // Captions for items 0 to 4 in QuickItem order, padded with spaces.
    const QString expected[5] = {
        QStringLiteral("Copia in appunti     "), QStringLiteral("Elimina e copia        "),
        QStringLiteral("Importa da appunti"), QStringLiteral("Elimina                        "),
        QStringLiteral("Cerca                       ")};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(quickMenuCaption(static_cast<QuickItem>(i)), expected[i]);
    // The search caption is "Cerca " plus the text, kept whole up to 25 characters. The
    // 28-character one keeps its first 22 and adds "..".
    QCOMPARE(quickSearchCaption(QStringLiteral("alfa")), QStringLiteral("Cerca alfa"));
    QCOMPARE(quickSearchCaption(QStringLiteral("una parola molto lunga")),
             QStringLiteral("Cerca una parola molto.."));
    QCOMPARE(quickSearchCaption(QStringLiteral("diciannove caratter")), // 25 in all: whole
             QStringLiteral("Cerca diciannove caratter"));

    setText(QStringLiteral("uno due"), 4, 3);
    m_state->find.searchText = QStringLiteral("alfa");
    // quickSearchText takes the selection; with nothing selected it falls back to find.searchText.
    QCOMPARE(quickSearchText(*m_view), QStringLiteral("due"));
    rtb().SetSelLength(0);
    QCOMPARE(quickSearchText(*m_view), QStringLiteral("alfa"));
}

void TestFindReplace::quickCopyAndCutInARichDocument()
{
    m_state->document.isRtf = true;
    rtb().SetTextRTF(QStringLiteral("{\\rtf1\\ansi uno {\\b due} tre}"));
    rtb().SetSelStart(4);
    rtb().SetSelLength(3);
    // A cut in an RTF document puts RTF on the clipboard and "due", still bold, into the replace
    // box.
    QuickMenuAction(*m_view, QuickItem::Cut);
    QCOMPARE(rtb().Text(), QStringLiteral("uno  tre"));
    QVERIFY(m_host->clipboard.startsWith(QStringLiteral("{\\rtf")));
    QCOMPARE(m_view->replace.Text(), QStringLiteral("due"));
    m_view->replace.SetSelStart(0);
    m_view->replace.SetSelLength(3);
    QCOMPARE(m_view->replace.SelBold(), std::optional<bool>(true));

    m_state->document.isRtf = false;
    setText(QStringLiteral("alfa beta"), 0, 4);
    // A copy in a plain document puts plain text on the clipboard and in the replace box, leaves
    // the editor's text, and reduces the selection to a caret.
    QuickMenuAction(*m_view, QuickItem::Copy);
    QCOMPARE(m_host->clipboard, QStringLiteral("alfa"));
    QCOMPARE(m_view->replace.Text(), QStringLiteral("alfa"));
    QCOMPARE(rtb().Text(), QStringLiteral("alfa beta"));
    QCOMPARE(rtb().SelLength(), 0);
}

void TestFindReplace::quickPasteAndDelete()
{
    setText(QStringLiteral("alfa beta"), 5, 4);
    m_host->clipboard.clear();
    QuickMenuAction(*m_view, QuickItem::Paste); // nothing to paste: the selection stays
    QCOMPARE(rtb().Text(), QStringLiteral("alfa beta"));
    m_host->clipboard = QStringLiteral("gamma");
    // "gamma" replaces the selected "beta"; Delete then removes the five selected characters "alfa
    // ".
    QuickMenuAction(*m_view, QuickItem::Paste);
    QCOMPARE(rtb().Text(), QStringLiteral("alfa gamma"));
    rtb().SetSelStart(0);
    rtb().SetSelLength(5);
    QuickMenuAction(*m_view, QuickItem::Delete);
    QCOMPARE(rtb().Text(), QStringLiteral("gamma"));

    m_state->document.isRtf = true;
    m_host->clipboard = QStringLiteral("{\\rtf1\\ansi {\\i x}}");
    rtb().SetSelStart(0);
    // In RTF mode, pasting at caret 0 inserts the clipboard's text "x".
    QuickMenuAction(*m_view, QuickItem::Paste);
    QCOMPARE(rtb().Text(), QStringLiteral("xgamma"));
}

void TestFindReplace::quickSearchFromTwoPastTheSelection()
{
    // A word that stands once: the search from two after its start misses, Yes finds it again.
    setText(QStringLiteral("uno parola due"), 4, 6);
    m_host->queueMsgBox(MsgAnswer::Yes);
    QuickMenuAction(*m_view, QuickItem::Search);
    // The selected word becomes find.searchText.
    QCOMPARE(m_state->find.searchText, QStringLiteral("parola"));
    QCOMPARE(lastPrompt(),
             "parola" + CRLF + "Fino alla fine non si trova" + CRLF + "Vuoi cercare da capo?");
    QCOMPARE(rtb().SelStart(), 4);
    QCOMPARE(rtb().SelLength(), 6);

    // Nothing selected: find.searchText, from two past the caret, case ignored.
    setText(QStringLiteral("Parola parola"), 0);
    // find.searchText still holds "parola" from above. The search starts at 2, so the "Parola" at
    // 0 is skipped and the "parola" at 7 is found.
    QuickMenuAction(*m_view, QuickItem::Search);
    QCOMPARE(rtb().SelStart(), 7);

    setText(QStringLiteral("abc"), 0);
    m_state->find.searchText = QStringLiteral("zz");
    // "zz" is nowhere, and No leaves the caret at 0.
    m_host->queueMsgBox(MsgAnswer::No);
    QuickMenuAction(*m_view, QuickItem::Search);
    QCOMPARE(rtb().SelStart(), 0);
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
