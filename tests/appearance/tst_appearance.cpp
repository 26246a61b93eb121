/*
 * Checks the font, colour, underline, alignment and paste commands against the RichTextBox of a
 * TestEditorView. For each test, init builds a fresh ScriptedHost, AppState and view. The test
 * queues on the host the answers its dialogs will give: a font, a colour, or Yes/No to a question.
 * It runs a command, then reads the result back from AppState's settings and from the editor's
 * Sel* getters after selecting a range. The host records every dialog shown, and cleanup fails the
 * test if a queued answer was never consumed. Rich tests start from setRich's document, or from
 * their own RTF with per-paragraph alignments.
 */
#include "appearance/appearance.h"
#include "editing/quickmenu.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QTest>

namespace {
// Text() separates paragraphs with CRLF, as the expected strings show, and alignments() skips
// exactly these two characters between paragraphs.
const QString CRLF = QStringLiteral("\r\n");
constexpr int32_t kRed = 255;
constexpr int32_t kBlue = 0xFF0000;
} // namespace

// Set > "Testo" and Set > "RTF" on an editor through a test view.
class TestAppearance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textFontOnTheWholeText();
    void cancelledTextFontKeepsTheSettings();
    void textColours();
    void emptyTextTakesTheLook();
    void noToTheQuestionChangesNothing_data();
    void noToTheQuestionChangesNothing();
    void underlineToggles();
    void alignmentOfTheWholeText();
    void colourOfTheWholeText();
    void colourOfAMixedSelection();
    void fontOfASelection();
    void fontOfTheWholeRichText();
    void formattingSurvivesSavingAsRtf();
    void wholeRichTextBecomesOneLeftAlignedText();
    void pastedRtfKeepsTheParagraphsAlignment_data();
    void pastedRtfKeepsTheParagraphsAlignment();

private:
    // The editor belongs to m_view, so this reference is valid only between init and cleanup.
    RichTextBox &rtb() { return m_view->editor; }
    // The format of the character at pos.
    void at(int pos)
    {
        // A one-character selection makes each Sel* getter answer for a single format instead of a
        // possibly mixed range; callers that need a wider range set SelLength again afterwards.
        rtb().SetSelStart(pos);
        rtb().SetSelLength(1);
    }
    void setRich()
    {
        // The document is marked as rich before the RTF goes into the editor.
        m_state->document.isRtf = true;
        // Colour 1 of the table is red. "uno" is bold, "due" is underlined in colour 1, a plain
        // space sits between them, and \par starts a second paragraph, so Text() is "uno due" CRLF
        // "tre".
        rtb().SetTextRTF(QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\b "
                                        "uno} {\\cf1\\ul due}\\par tre}"));
    }

    // The alignment of each paragraph, 0 left, 1 right, 2 centred.
    QList<int> alignments()
    {
        // Each paragraph's alignment is read from a collapsed caret at its first character, and -1
        // is recorded when SelAlignment reports none.
        QList<int> out;
        const QStringList paragraphs = rtb().Text().split(CRLF);
        int pos = 0;
        for (const QString &p : paragraphs) {
            rtb().SetSelStart(pos);
            rtb().SetSelLength(0);
            out += rtb().SelAlignment().value_or(-1);
            // Example: for "Sinistra" CRLF "Destra" CRLF "Centro" the caret goes to 0, 10 and 18;
            // the 2 skips the CRLF.
            pos += static_cast<int>(p.size()) + 2;
        }
        return out;
    }

    // The view is built from references to the host and state, so it is declared after them and is
    // destroyed before them.
    std::unique_ptr<ScriptedHost> m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TestEditorView> m_view;
};

void TestAppearance::init()
{
    // The settings below are the baseline that the tests check for being kept (Liberation Sans,
    // 10), and they are in place before the view is constructed.
    m_host = std::make_unique<ScriptedHost>();
    m_state = std::make_unique<AppState>();
    m_state->settings.textFontName = QStringLiteral("Liberation Sans");
    m_state->settings.textFontSize = 10;
    m_state->settings.textForeColor = 0;
    m_state->settings.textBackColor = 0xFFFFFF;
    m_view = std::make_unique<TestEditorView>(*m_state, *m_host);
}

void TestAppearance::cleanup()
{
    // The view goes first, so whatever it does on teardown happens before the host is checked;
    // allAnswersUsed fails the test if a command never showed a dialog it was given an answer for.
    m_view.reset();
    QVERIFY(m_host->allAnswersUsed());
}

void TestAppearance::textFontOnTheWholeText()
{
    rtb().SetText(QStringLiteral("alfa beta") + CRLF + QStringLiteral("gamma"));
    at(0);
    // Selects "alfa" and colours it red; the caret is then moved to 6 with nothing selected, and
    // the command must put it back there.
    rtb().SetSelLength(4);
    rtb().SetSelColor(kRed); // formatting the text had
    rtb().SetSelStart(6);
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Serif");
    // 13.5 lies halfway between 13 and 14, and the stored size is the even neighbour, 14.
    chosen.size = 13.5;
    chosen.bold = true;
    chosen.italic = true;
    m_host->queueFont(chosen);
    TextFontCommand(*m_view);
    QCOMPARE(m_state->settings.textFontName, QStringLiteral("Liberation Serif"));
    QCOMPARE(m_state->settings.textFontSize, int16_t(14)); // halves to even
    QCOMPARE(m_state->settings.textFontBold, true);
    QCOMPARE(rtb().SelStart(), 6); // the caret back
    rtb().SetSelStart(0);
    rtb().SetSelLength(rtb().TextLength());
    QCOMPARE(rtb().SelFontName(), std::optional(QStringLiteral("Liberation Serif")));
    QCOMPARE(rtb().SelFontSize(), std::optional(14.0));
    QCOMPARE(rtb().SelBold(), std::optional(true));
    QCOMPARE(rtb().SelItalic(), std::optional(true));      // shown, not kept
    // The whole text is restyled from the settings, whose foreground colour is 0, so the earlier
    // red is replaced.
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(0)); // the red is gone
    // One undo step brings the old look back.
    rtb().undo();
    at(0);
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(kRed));
    QCOMPARE(rtb().Text(), QStringLiteral("alfa beta") + CRLF + QStringLiteral("gamma"));
}

void TestAppearance::cancelledTextFontKeepsTheSettings()
{
    rtb().SetText(QStringLiteral("alfa"));
    at(0);
    rtb().SetSelColor(kRed);
    // An empty choice stands for the user cancelling the font dialog.
    m_host->queueFont(std::nullopt);
    TextFontCommand(*m_view);
    QCOMPARE(m_state->settings.textFontName, QStringLiteral("Liberation Sans"));
    QCOMPARE(m_state->settings.textFontSize, int16_t(10));
    at(0);
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(0)); // the look applied all the same
    // The font dialog is recorded with the current setting's font name as its prompt.
    QCOMPARE(m_host->dialogs().last().prompt, QStringLiteral("Liberation Sans"));
}

void TestAppearance::textColours()
{
    rtb().SetText(QStringLiteral("alfa beta gamma"));
    rtb().SetSelStart(5);
    m_host->queueColor(0x00FFFF);
    // The Background item changes both the stored setting and the editor's back colour, and it
    // leaves the caret where it was.
    TextColorCommand(*m_view, TextColorItem::Background);
    QCOMPARE(m_state->settings.textBackColor, 0x00FFFF);
    QCOMPARE(rtb().BackColor(), 0x00FFFF);
    QCOMPARE(rtb().SelStart(), 5);

    m_host->queueColor(kBlue);
    TextColorCommand(*m_view, TextColorItem::Text);
    QCOMPARE(m_state->settings.textForeColor, kBlue);
    // Position 10 is the "g" of "gamma", past the caret, so the whole text took the new foreground
    // colour.
    at(10);
    QCOMPARE(rtb().SelColor(), std::optional(kBlue));

    // "Lettura" keeps the colour only; guided reading ends first, as for every colour.
    m_state->reading.active = true;
    rtb().SetSelStart(3);
    rtb().SetSelLength(4);
    m_host->queueColor(kRed);
    // The Reading item also stops guided reading and collapses the 3..7 selection to its start.
    TextColorCommand(*m_view, TextColorItem::Reading);
    QCOMPARE(m_state->settings.readColor, kRed);
    QCOMPARE(m_state->reading.active, false);
    QCOMPARE(rtb().SelStart(), 3);
    QCOMPARE(rtb().SelLength(), 0); // as "Termina" leaves it

    // Cancelled: the colour stays.
    m_host->queueColor(std::nullopt);
    TextColorCommand(*m_view, TextColorItem::Text);
    QCOMPARE(m_state->settings.textForeColor, kBlue);
}

void TestAppearance::emptyTextTakesTheLook()
{
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Mono");
    chosen.size = 12;
    m_host->queueFont(chosen);
    TextFontCommand(*m_view);
    QCOMPARE(rtb().TextLength(), 0);
    QTest::keyClicks(&rtb(), QStringLiteral("ciao"));
    rtb().SetSelStart(0);
    rtb().SetSelLength(4);
    QCOMPARE(rtb().SelFontName(), std::optional(QStringLiteral("Liberation Mono")));
    QCOMPARE(rtb().SelFontSize(), std::optional(12.0));
}

void TestAppearance::noToTheQuestionChangesNothing_data()
{
    // Rows 0 to 3 map onto the four cases of the switch in the test.
    QTest::addColumn<int>("command");
    for (int c = 0; c < 4; ++c)
        QTest::newRow(qPrintable(QString::number(c))) << c;
}

void TestAppearance::noToTheQuestionChangesNothing()
{
    QFETCH(int, command);
    setRich();
    const QString before = rtb().TextRTF();
    // With a bare caret and no selection, each command first asks whether to change the whole
    // text.
    rtb().SetSelStart(2);
    m_host->queueMsgBox(MsgAnswer::No);
    switch (command) {
    case 0:
        RtfFontCommand(*m_view);
        break;
    case 1:
        RtfUnderlineCommand(*m_view);
        break;
    case 2:
        RtfAlignCommand(*m_view, Alignment::Centre);
        break;
    default:
        RtfColorCommand(*m_view);
        break;
    }
    QCOMPARE(m_host->dialogs().last().prompt,
             QStringLiteral("Non è operata alcuna selezione\r\nVuoi modificare tutto il testo?"));
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Operazione di edit"));
    // Only the question was shown: answering No stops each command before any font or colour
    // dialog.
    QCOMPARE(m_host->dialogs().size(), 1);
    QCOMPARE(rtb().TextRTF(), before);
    QCOMPARE(rtb().SelStart(), 2);
}

void TestAppearance::underlineToggles()
{
    setRich();
    // "uno due": "due" is underlined, "uno" is not.
    rtb().SetSelStart(0);
    // Selects "uno due", where only "due" is underlined; the mixed range is underlined entirely
    // first and removed on the second call.
    rtb().SetSelLength(7);
    RtfUnderlineCommand(*m_view);
    QCOMPARE(rtb().SelUnderline(), std::optional(true));
    QCOMPARE(rtb().SelLength(), 7); // the selection stays
    RtfUnderlineCommand(*m_view);
    QCOMPARE(rtb().SelUnderline(), std::optional(false));
    // A single undo reverts only the last toggle.
    rtb().undo();
    QCOMPARE(rtb().SelUnderline(), std::optional(true));
}

void TestAppearance::alignmentOfTheWholeText()
{
    setRich();
    rtb().SetSelStart(0);
    // Yes applies the alignment to the whole text, and the whole text is left selected afterwards.
    m_host->queueMsgBox(MsgAnswer::Yes);
    RtfAlignCommand(*m_view, Alignment::Centre);
    QCOMPARE(rtb().SelLength(), rtb().TextLength()); // left selected
    QCOMPARE(rtb().SelAlignment(), std::optional<int16_t>(2));
    // With the start still at 0, a two-character selection lies in the first paragraph, so no
    // question is asked; Right reads back as 1 in the alignments() encoding.
    rtb().SetSelLength(2);
    RtfAlignCommand(*m_view, Alignment::Right);
    QCOMPARE(rtb().SelAlignment(), std::optional<int16_t>(1));
}

void TestAppearance::colourOfTheWholeText()
{
    setRich();
    rtb().SetSelStart(4);
    // Yes, then blue: unlike alignment, the colour command restores the bare caret at 4
    // afterwards.
    m_host->queueMsgBox(MsgAnswer::Yes);
    m_host->queueColor(kBlue);
    RtfColorCommand(*m_view);
    QCOMPARE(rtb().SelStart(), 4);
    QCOMPARE(rtb().SelLength(), 0);
    rtb().SetSelStart(0);
    rtb().SetSelLength(rtb().TextLength());
    QCOMPARE(rtb().SelColor(), std::optional(kBlue));
    rtb().undo(); // one step
    QVERIFY(rtb().SelColor() != std::optional(kBlue));
}

void TestAppearance::colourOfAMixedSelection()
{
    setRich();
    // A mixed selection has no single colour, so the dialog starts from the colour it last held.
    // Even when cancelled, that colour is applied to the selection, as the comparison below shows.
    m_host->dialogColor = 0x00FF00; // what the dialog last held
    rtb().SetSelStart(0);
    rtb().SetSelLength(7); // "uno" default, "due" in colour 1
    m_host->queueColor(std::nullopt);
    RtfColorCommand(*m_view);
    QCOMPARE(m_host->dialogs().last().prompt, QString::number(0x00FF00));
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(0x00FF00));
    QCOMPARE(rtb().SelLength(), 7); // a selection of the user's stays
}

void TestAppearance::fontOfASelection()
{
    setRich();
    rtb().SetSelStart(4);
    // Characters 4 to 6 are "due". The command collapses the selection to its start, and since
    // only a selection changed, the settings stay as they were.
    rtb().SetSelLength(3); // "due"
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Serif");
    chosen.size = 20;
    m_host->queueFont(chosen);
    RtfFontCommand(*m_view);
    QCOMPARE(rtb().SelStart(), 4);
    QCOMPARE(rtb().SelLength(), 0);
    at(5);
    QCOMPARE(rtb().SelFontName(), std::optional(QStringLiteral("Liberation Serif")));
    QCOMPARE(rtb().SelFontSize(), std::optional(20.0));
    at(0);
    QVERIFY(rtb().SelFontName() != std::optional(QStringLiteral("Liberation Serif")));
    QCOMPARE(m_state->settings.textFontName,
             QStringLiteral("Liberation Sans")); // settings untouched
    rtb().undo();                                // one step
    at(5);
    QVERIFY(rtb().SelFontSize() != std::optional(20.0));
}

void TestAppearance::fontOfTheWholeRichText()
{
    setRich();
    rtb().SetSelStart(2);
    // Restyling the whole rich text also stores the font in the settings and clears the bold of
    // "uno" and the underline of "due", while leaving the characters unchanged.
    m_host->queueMsgBox(MsgAnswer::Yes);
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Mono");
    chosen.size = 11;
    m_host->queueFont(chosen);
    RtfFontCommand(*m_view);
    QCOMPARE(m_state->settings.textFontName, QStringLiteral("Liberation Mono"));
    QCOMPARE(m_state->settings.textFontSize, int16_t(11));
    rtb().SetSelStart(0);
    rtb().SetSelLength(rtb().TextLength());
    QCOMPARE(rtb().SelFontName(), std::optional(QStringLiteral("Liberation Mono")));
    QCOMPARE(rtb().SelBold(), std::optional(false));
    QCOMPARE(rtb().SelUnderline(), std::optional(false));
    QCOMPARE(rtb().Text(), QStringLiteral("uno due") + CRLF + QStringLiteral("tre"));
}

void TestAppearance::formattingSurvivesSavingAsRtf()
{
    setRich();
    // The font command collapses the selection, so "uno" is selected again before the colour. The
    // colour command keeps a user's selection, so alignment and underline act on "uno" without
    // asking.
    rtb().SetSelStart(0);
    rtb().SetSelLength(3);
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Serif");
    chosen.size = 18;
    m_host->queueFont(chosen);
    RtfFontCommand(*m_view);
    rtb().SetSelStart(0);
    rtb().SetSelLength(3);
    m_host->queueColor(kBlue);
    RtfColorCommand(*m_view);
    RtfAlignCommand(*m_view, Alignment::Right);
    RtfUnderlineCommand(*m_view);

    // A fresh box reparses the saved RTF, so only formatting written into that RTF can reach it.
    RichTextBox reopened;
    reopened.SetTextRTF(rtb().TextRTF());
    QCOMPARE(reopened.Text(), rtb().Text());
    reopened.SetSelStart(0);
    reopened.SetSelLength(3);
    QCOMPARE(reopened.SelFontName(), std::optional(QStringLiteral("Liberation Serif")));
    QCOMPARE(reopened.SelFontSize(), std::optional(18.0));
    QCOMPARE(reopened.SelColor(), std::optional(kBlue));
    QCOMPARE(reopened.SelUnderline(), std::optional(true));
    QCOMPARE(reopened.SelAlignment(), std::optional<int16_t>(1));
}

void TestAppearance::wholeRichTextBecomesOneLeftAlignedText()
{
    // A centred title, left paragraphs with colours, a highlight and a bigger font, and a
    // right-aligned last paragraph.
    m_state->document.isRtf = true;
    rtb().SetTextRTF(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red255\\green0\\blue0;"
        "\\red0\\green0\\blue255;}\\pard\\qc{\\b\\fs36 Titolo}\\par\\pard\\ql Primo {\\cf1 "
        "rosso}\\par"
        "\\pard Secondo {\\highlight2 evidenziato}\\par\\pard\\qr Ultimo a destra}"));
    // A title centred with \qc, then two paragraphs on \ql or the default left, then \qr on the
    // last one.
    QCOMPARE(alignments(), (QList<int>{2, 0, 0, 1}));
    const QString text = rtb().Text();
    // "Titolo" plus CRLF is 8 characters, so the caret sits at the start of the second paragraph
    // with nothing selected, which leads to the whole-text question.
    rtb().SetSelStart(8);
    m_host->queueMsgBox(MsgAnswer::Yes);
    HostServices::FontChoice chosen;
    chosen.name = QStringLiteral("Liberation Sans");
    chosen.size = 12;
    m_host->queueFont(chosen);
    RtfFontCommand(*m_view);

    QCOMPARE(rtb().Text(), text);
    QCOMPARE(alignments(), (QList<int>{0, 0, 0, 0}));
    rtb().SetSelStart(0);
    rtb().SetSelLength(rtb().TextLength());
    QCOMPARE(rtb().SelFontName(), std::optional(QStringLiteral("Liberation Sans")));
    QCOMPARE(rtb().SelFontSize(), std::optional(12.0));
    QCOMPARE(rtb().SelBold(), std::optional(false));
    QCOMPARE(rtb().SelColor(), std::optional<int32_t>(0));
    const QString saved = rtb().TextRTF();
    // The trailing space keeps the bold word from matching control words that merely start with b,
    // such as \blue in a colour table.
    for (const char *word : {"\\qr", "\\qc", "\\highlight", "\\cb", "\\b "})
        QVERIFY2(!saved.contains(QLatin1String(word)), word);
    // What is typed next, at the end of the last paragraph, is left-aligned too.
    rtb().SetSelStart(rtb().TextLength());
    // Text inserted at the very end must not bring back the right alignment that the last
    // paragraph used to have.
    rtb().SetSelText(QStringLiteral(" ancora"));
    QCOMPARE(alignments().last(), 0);

    // One undo step takes the typing back, one more the whole command.
    rtb().undo();
    rtb().undo();
    QCOMPARE(rtb().Text(), text);
    QCOMPARE(alignments(), (QList<int>{2, 0, 0, 1}));
}

void TestAppearance::pastedRtfKeepsTheParagraphsAlignment_data()
{
    QTest::addColumn<QString>("clipboard");
    // "Sinistra" is 8 characters, so "Destra" spans 10 to 16 and "Centro" starts at 18; position 4
    // splits "Sini" from "stra".
    QTest::addColumn<int>("at"); // where the paste goes, in "Sinistra\r\nDestra\r\nCentro"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // A bold word in a left-aligned paragraph, a centred word, and two pasted paragraphs, the
    // first centred and the second left.
    const QString word = QStringLiteral("{\\rtf1\\ansi\\pard\\ql {\\b parola}}");
    const QString centred = QStringLiteral("{\\rtf1\\ansi\\pard\\qc parola}");
    const QString twoParagraphs = QStringLiteral("{\\rtf1\\ansi\\pard\\qc uno\\par\\pard\\ql due}");
    const QString crlf = CRLF;
    // Into a paragraph that has text, the paragraph keeps its alignment.
    QTest::newRow("word at the end of a right paragraph")
        << word << 16
        << QStringLiteral("Sinistra") + crlf + QStringLiteral("Destraparola") + crlf +
               QStringLiteral("Centro")
        << QList<int>{0, 1, 2};
    // At 10 the word goes in front of "Destra", which stays right-aligned.
    QTest::newRow("word at the start of a right paragraph")
        << word << 10
        << QStringLiteral("Sinistra") + crlf + QStringLiteral("parolaDestra") + crlf +
               QStringLiteral("Centro")
        << QList<int>{0, 1, 2};
    // A centred word pasted inside "Sinistra" does not change that paragraph's left alignment.
    QTest::newRow("centred word into a left paragraph")
        << centred << 4
        << QStringLiteral("Siniparolastra") + crlf + QStringLiteral("Destra") + crlf +
               QStringLiteral("Centro")
        << QList<int>{0, 1, 2};
    // Two paragraphs at the end of the right one: it keeps its alignment; the paragraph made of
    // pasted text alone takes the pasted alignment.
    QTest::newRow("two paragraphs at the end of a right paragraph")
        << twoParagraphs << 16
        << QStringLiteral("Sinistra") + crlf + QStringLiteral("Destrauno") + crlf +
               QStringLiteral("due") + crlf + QStringLiteral("Centro")
        << QList<int>{0, 1, 0, 2};
}

void TestAppearance::pastedRtfKeepsTheParagraphsAlignment()
{
    QFETCH(QString, clipboard);
    QFETCH(int, at);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    m_state->document.isRtf = true;
    // Three paragraphs aligned left, right and centred, read back as 0, 1 and 2.
    rtb().SetTextRTF(QStringLiteral("{\\rtf1\\ansi\\pard\\ql Sinistra\\par\\pard\\qr "
                                    "Destra\\par\\pard\\qc Centro}"));
    QCOMPARE(alignments(), (QList<int>{0, 1, 2}));
    // The clipboard is the host's own, so the paste reads exactly this RTF string.
    m_host->ClipboardSetText(clipboard);
    rtb().SetSelStart(at);
    // The paste goes through the quick menu at the bare caret set above.
    QuickMenuAction(*m_view, QuickItem::Paste);
    QCOMPARE(rtb().Text(), text);
    QCOMPARE(alignments(), expected);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
