#include "host/richtextbox.h"
#include "reading/guidedreading.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int kDownArrow = 40;

// The worked text: 15 lines of 34 characters, each ended by CR LF (540 characters).
QString fifteenLines()
{
    QString text;
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("Riga %1 ").arg(i + 1, 2, 10, QChar(u'0')).leftJustified(34, u'x') +
                CRLF;
    return text;
}

// A host that runs something while a message is on screen, as the event loop of a real
// message box lets the reading timer tick.
class TickingHost : public ScriptedHost {
public:
    std::function<void()> whileShown;
    MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons, const QString &title) override
    {
        if (whileShown)
            whileShown();
        return ScriptedHost::MsgBox(prompt, buttons, title);
    }
};

} // namespace

// Guided reading on an editor through a test view: the passages of period and line reading,
// the buttons, the timer's interval and the end of the text.
class TestGuidedReading : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void periodReadingWorkedExample();
    void periodReadingStartsTwoAfterTheCaret();
    void periodReadingOfARealTextLeavesNothingOut_data();
    void periodReadingOfARealTextLeavesNothingOut();
    void shortTextIsOnePassage();
    void lastPassageWithoutLineEndIsShown();
    void readingBoxFormat();
    void lineReadingWorkedExample();
    void lineReadingFromTheLastLineEndsAtOnce();
    void lineReadingFollowsWrappedLines();
    void timedReadingAndItsButtons();
    void intervalButtonsIgnoredInPeriodReading();
    void downArrowAdvancesWhileTheButtonsShow();
    void lineReadingStopsPeriodReading();
    void stopClearsTheReading();
    void tickWhileTheEndIsShownIsDropped();

private:
    void setText(const QString &text, int caret)
    {
        rtb().SetText(text);
        rtb().SetSelStart(caret);
    }
    RichTextBox &rtb() { return m_view->editor; }
    TestReadingView &reading() { return m_view->reading; }
    // The passage just shown, as the reading state names it.
    // The editor's selection as the document holds it (and draws it): a break as U+2029.
    QString drawnSelection() const { return m_view->editor.textCursor().selectedText(); }
    QString passage() const
    {
        return m_view->editor.Text().mid(m_state->reading.start - m_state->reading.length,
                                         m_state->reading.length);
    }
    void verifyEnded()
    {
        QCOMPARE(m_host->dialogs().last().prompt, QStringLiteral("Terminata Lettura"));
        QCOMPARE(m_state->reading.active, false);
        QCOMPARE(m_state->reading.start, 0);
        QCOMPARE(m_state->reading.length, 0);
        QVERIFY(!reading().boxShown);
        QVERIFY(!reading().lineShown);
        QCOMPARE(reading().buttons, 0);
        QVERIFY(!reading().timerOn);
        QVERIFY(m_view->clicks > 0); // the status line written as after a click
    }

    std::unique_ptr<TickingHost> m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TestEditorView> m_view;
};

void TestGuidedReading::init()
{
    m_host = std::make_unique<TickingHost>();
    m_state = std::make_unique<AppState>();
    m_state->editor.lineCount = 15;
    m_state->settings.textFontName = QStringLiteral("Liberation Sans");
    m_state->settings.textFontSize = 10;
    m_state->settings.readColor = 0x0000C0;
    m_view = std::make_unique<TestEditorView>(*m_state, *m_host);
    // Wide enough that no line of the worked texts wraps.
    rtb().SetWidth(40000);
    rtb().SetHeight(4000);
    rtb().SetRightMargin(36000);
}

void TestGuidedReading::cleanup()
{
    m_view.reset();
    QVERIFY(m_host->allAnswersUsed());
}

void TestGuidedReading::periodReadingWorkedExample()
{
    const QString text = fifteenLines();
    setText(text, 0);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    QCOMPARE(m_state->reading.active, true);
    QVERIFY(reading().boxShown);
    QCOMPARE(reading().buttons, 2);
    QVERIFY(!reading().timerOn);

    struct Step {
        int start, last, firstLine, lastLine;
    };
    // Each passage after the first starts right after the line feed that ended the one before.
    const Step steps[] = {{0, 214, 1, 6}, {216, 430, 7, 12}, {432, 537, 13, 15}};
    for (const Step &step : steps) {
        if (&step != steps)
            ReadingButtonClick(*m_view, ReadButton::Next);
        QCOMPARE(m_state->reading.start - m_state->reading.length, step.start);
        QCOMPARE(m_state->reading.start, step.last + 1);
        QCOMPARE(m_state->editor.bookmarkPos, step.start);
        QCOMPARE(m_view->status, QStringLiteral(" Lettura da riga %1 a riga%2 di 15 righe")
                                     .arg(step.firstLine)
                                     .arg(step.lastLine));
        // The box repeats the passage; the editor selects it. The CR it ends on stands before
        // the line end, which stays unselected.
        QCOMPARE(reading().box.Text(), RichTextBox::AssignedText(passage()));
        QCOMPARE(rtb().SelStart(), step.start);
        QCOMPARE(rtb().SelText(), passage());
        QString drawn = passage();
        if (drawn.endsWith(u'\r'))
            drawn.chop(1);
        QCOMPARE(drawnSelection(), drawn.replace(CRLF, QChar(QChar::ParagraphSeparator)));
    }
    m_host->queueMsgBox(MsgAnswer::Ok);
    ReadingButtonClick(*m_view, ReadButton::Next);
    verifyEnded();
}

void TestGuidedReading::periodReadingStartsTwoAfterTheCaret()
{
    setText(fifteenLines(), 5);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    QCOMPARE(m_state->reading.start - m_state->reading.length, 7);
    QCOMPARE(m_state->reading.start, 215); // the line feed of line 6, as from 0
}

void TestGuidedReading::periodReadingOfARealTextLeavesNothingOut_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("CR LF") << QStringLiteral("promessi_sposi.txt");
    QTest::newRow("LF alone") << QStringLiteral("aquile_della_steppa.txt");
}

void TestGuidedReading::periodReadingOfARealTextLeavesNothingOut()
{
    // The passages, each with the line feed that ends it, make up the text from its start.
    QFETCH(QString, file);
    QVERIFY(rtb().LoadFile(QStringLiteral(PAGINOR_TEST_DATA "/corpus/texts/") + file,
                           FileKind::PlainText));
    const QString text = rtb().Text();
    ReadCommand(*m_view, ReadItem::ByPeriod);
    QString read;
    for (int step = 0; step < 40; ++step) {
        if (step > 0)
            ReadingButtonClick(*m_view, ReadButton::Next);
        const int32_t start = m_state->reading.start - m_state->reading.length;
        QCOMPARE(start, read.size());
        QCOMPARE(rtb().SelText(), passage());
        QCOMPARE(reading().box.Text(), RichTextBox::AssignedText(passage()));
        QCOMPARE(text.at(m_state->reading.start), u'\n');
        read += passage() + u'\n';
    }
    QCOMPARE(read, text.left(read.size()));
    QVERIFY(read.size() > 40 * 200);
    QVERIFY(m_host->dialogs().isEmpty());
}

void TestGuidedReading::shortTextIsOnePassage()
{
    setText(QStringLiteral("Breve testo.") + CRLF + QStringLiteral("Seconda riga."), 0);
    const int32_t n = rtb().TextLength();
    ReadCommand(*m_view, ReadItem::ByPeriod);
    QCOMPARE(m_state->reading.start - m_state->reading.length, 0);
    QCOMPARE(m_state->reading.length, n - 2); // ends two characters before the text's end
    m_host->queueMsgBox(MsgAnswer::Ok);
    ReadingButtonClick(*m_view, ReadButton::Next);
    verifyEnded();
}

void TestGuidedReading::lastPassageWithoutLineEndIsShown()
{
    // Three short lines, then a paragraph of 400 characters: from 200 on there is no line end.
    const QString head = QStringLiteral("Uno.") + CRLF + QStringLiteral("Due.") + CRLF +
                         QStringLiteral("Tre.") + CRLF;
    const QString tail(400, u'a');
    setText(head + tail, 0);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    QCOMPARE(m_state->reading.length, rtb().TextLength() - 2);
    QCOMPARE(reading().box.Text(), (head + tail).left(rtb().TextLength() - 2));
    m_host->queueMsgBox(MsgAnswer::Ok);
    ReadingButtonClick(*m_view, ReadButton::Next);
    verifyEnded();
}

void TestGuidedReading::readingBoxFormat()
{
    setText(fifteenLines(), 0);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    RichTextBox &box = reading().box;
    box.SetSelStart(0);
    box.SetSelLength(10);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(true));
    QCOMPARE(box.SelFontSize(), std::optional<double>(12));
    QCOMPARE(box.SelColor(), std::optional<int32_t>(0x0000C0));
    // The next passage keeps it.
    ReadingButtonClick(*m_view, ReadButton::Next);
    box.SetSelStart(0);
    box.SetSelLength(10);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(box.SelColor(), std::optional<int32_t>(0x0000C0));
}

void TestGuidedReading::lineReadingWorkedExample()
{
    const QString text = fifteenLines();
    setText(text, 0);
    ReadCommand(*m_view, ReadItem::ByLine);
    QCOMPARE(reading().buttons, 5);
    QVERIFY(reading().lineShown);
    QCOMPARE(reading().lineColor, 0x0000C0);
    QCOMPARE(reading().lineFont, QStringLiteral("Liberation Sans"));
    QVERIFY(!reading().timerOn);
    // The first line read is line 2, without its first character.
    QCOMPARE(m_state->reading.start, 37);
    QCOMPARE(m_state->reading.length, 33);
    QCOMPARE(m_view->status, QStringLiteral("Lettura a comando a riga: 2 di 15 righe"));
    QCOMPARE(reading().line, text.mid(37, 33));
    QCOMPARE(rtb().SelText(), text.mid(37, 33));
    // Then each line from the line feed before it: the label shows the line itself.
    for (int line = 3; line <= 15; ++line) {
        ReadingButtonClick(*m_view, ReadButton::Next);
        const int start = (line - 1) * 36 - 1;
        QCOMPARE(m_state->reading.start, start);
        QCOMPARE(m_state->reading.length, 35);
        QCOMPARE(m_state->editor.bookmarkPos, start);
        QCOMPARE(reading().line, text.mid(start + 1, 34));
        // The editor highlights the line itself: none of it left out, nothing of the one above.
        QCOMPARE(rtb().SelText(), text.mid(start + 1, 34));
        QCOMPARE(drawnSelection(), text.mid(start + 1, 34));
        QCOMPARE(m_view->status,
                 QStringLiteral("Lettura a comando a riga: %1 di 15 righe").arg(line));
    }
    QCOMPARE(m_state->reading.start, 503);
    m_host->queueMsgBox(MsgAnswer::Ok);
    ReadingButtonClick(*m_view, ReadButton::Next);
    verifyEnded();
    QCOMPARE(m_state->reading.line, 0);
}

void TestGuidedReading::lineReadingFromTheLastLineEndsAtOnce()
{
    setText(QStringLiteral("Prima riga lunga abbastanza") + CRLF + QStringLiteral("Ultima riga"),
            30);
    m_host->queueMsgBox(MsgAnswer::Ok);
    ReadCommand(*m_view, ReadItem::ByLine);
    verifyEnded();
}

void TestGuidedReading::lineReadingFollowsWrappedLines()
{
    // One paragraph wrapped into display lines, and a last line without a line end: every
    // step reads the next display line, and shows all of it.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("parola%1 ").arg(i);
    rtb().SetWidth(3000);
    rtb().SetRightMargin(2700);
    setText(text + CRLF + QStringLiteral("ultima riga senza fine di riga"), 0);
    bool ended = false;
    m_host->whileShown = [this, &ended] {
        ended = true;
        m_host->queueMsgBox(MsgAnswer::Ok);
    };
    // The text of display line number line of the paragraph.
    const auto displayLine = [this](int line) {
        const QTextBlock block = rtb().document()->firstBlock();
        rtb().GetLineFromChar(block.length()); // laid out
        const QTextLine l = block.layout()->lineAt(line);
        return block.text().mid(l.textStart(), l.textLength()).trimmed();
    };
    ReadCommand(*m_view, ReadItem::ByLine);
    QCOMPARE(m_state->reading.line, 1);
    const int lines = rtb().document()->firstBlock().layout()->lineCount();
    QVERIFY(lines > 5);
    for (int line = 2; line < lines; ++line) {
        ReadingButtonClick(*m_view, ReadButton::Next);
        QVERIFY(!ended);
        QCOMPARE(m_state->reading.line, line);
        QCOMPARE(reading().line.trimmed(), displayLine(line));
    }
    ReadingButtonClick(*m_view, ReadButton::Next);
    QCOMPARE(reading().line, QStringLiteral("ultima riga senza fine di riga"));
    QVERIFY(!ended);
    ReadingButtonClick(*m_view, ReadButton::Next);
    QVERIFY(ended);
    verifyEnded();
}

void TestGuidedReading::timedReadingAndItsButtons()
{
    setText(fifteenLines(), 0);
    ReadCommand(*m_view, ReadItem::Timed);
    QVERIFY(reading().timerOn);
    QCOMPARE(m_view->status, QStringLiteral("Lettura temporizzata a riga: 2 di 15 righe"));
    ReadingTimerTick(*m_view);
    QCOMPARE(m_state->reading.start, 71);

    ReadingButtonClick(*m_view, ReadButton::Pause);
    QVERIFY(!reading().timerOn);
    QCOMPARE(m_view->status, QStringLiteral("PAUSA - Intervallo di lettura: 0,3"));
    ReadingTimerTick(*m_view); // a tick of a stopped timer does nothing
    QCOMPARE(m_state->reading.start, 71);
    ReadingButtonClick(*m_view, ReadButton::Pause);
    QVERIFY(reading().timerOn);

    ReadingButtonClick(*m_view, ReadButton::Slower);
    QCOMPARE(reading().interval, 400);
    QVERIFY(!reading().timerOn); // paused until "pause" is pressed again
    QCOMPARE(m_view->status, QStringLiteral("PAUSA - Intervallo di lettura: 0,4"));
    QCOMPARE(m_state->editor.stepDelta, int16_t(100));
    for (int i = 0; i < 5; ++i)
        ReadingButtonClick(*m_view, ReadButton::Faster);
    QCOMPARE(reading().interval, 100); // the shortest
    QCOMPARE(m_view->status, QStringLiteral("PAUSA - Intervallo di lettura: 0,1"));
    QCOMPARE(m_state->editor.stepDelta, int16_t(-100));
}

void TestGuidedReading::intervalButtonsIgnoredInPeriodReading()
{
    setText(fifteenLines(), 0);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    const QString status = m_view->status;
    for (ReadButton b : {ReadButton::Pause, ReadButton::Faster, ReadButton::Slower})
        ReadingButtonClick(*m_view, b);
    QCOMPARE(reading().interval, 300);
    QVERIFY(!reading().timerOn);
    QCOMPARE(m_view->status, status);
}

void TestGuidedReading::downArrowAdvancesWhileTheButtonsShow()
{
    setText(fifteenLines(), 0);
    ReadingKeyDown(*m_view, kDownArrow); // no reading: nothing
    QCOMPARE(m_state->reading.start, 0);
    ReadCommand(*m_view, ReadItem::ByLine);
    QCOMPARE(m_state->reading.start, 37);
    ReadingKeyDown(*m_view, kDownArrow);
    QCOMPARE(m_state->reading.start, 71);
    ReadingKeyDown(*m_view, 38); // the up arrow is only a key
    QCOMPARE(m_state->reading.start, 71);
}

void TestGuidedReading::lineReadingStopsPeriodReading()
{
    setText(fifteenLines(), 0);
    ReadCommand(*m_view, ReadItem::ByPeriod);
    rtb().SetSelStart(0);
    ReadCommand(*m_view, ReadItem::ByLine);
    QCOMPARE(m_state->reading.active, false);
    QVERIFY(!reading().boxShown);
    QCOMPARE(m_state->reading.start, 37); // found afresh from the caret: the old length is gone
}

void TestGuidedReading::stopClearsTheReading()
{
    setText(fifteenLines(), 0);
    ReadCommand(*m_view, ReadItem::Timed);
    ReadingButtonClick(*m_view, ReadButton::Stop);
    QCOMPARE(m_state->reading.start, 0);
    QCOMPARE(m_state->reading.length, 0);
    QCOMPARE(reading().buttons, 0);
    QVERIFY(!reading().lineShown);
    QVERIFY(reading().line.isEmpty());
    QVERIFY(!reading().timerOn);
    QCOMPARE(rtb().SelLength(), 0);
    QCOMPARE(m_view->clicks, 1);
    QVERIFY(m_host->dialogs().isEmpty());
}

void TestGuidedReading::tickWhileTheEndIsShownIsDropped()
{
    setText(fifteenLines(), 400);
    ReadCommand(*m_view, ReadItem::Timed);
    int messages = 0;
    m_host->whileShown = [this, &messages] {
        ++messages;
        m_host->queueMsgBox(MsgAnswer::Ok);
        ReadingTimerTick(*m_view); // the timer ticks while the message waits
    };
    for (int i = 0; i < 10 && messages == 0; ++i)
        ReadingTimerTick(*m_view);
    QCOMPARE(messages, 1);
    verifyEnded();
}

QTEST_MAIN(TestGuidedReading)
#include "tst_guidedreading.moc"
