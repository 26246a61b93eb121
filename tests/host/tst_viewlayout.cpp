/*
 * Tests ViewLayout, the document layout that lays out only the paragraphs in view, by setting it
 * beside Qt's own layout on the same text and width. Each test builds a RichTextBox with seen-only
 * layout on and, mostly, a twin with it off. It then edits or scrolls both and compares line
 * counts, block rectangles, document heights, click positions and caret moves. The helpers load
 * corpus texts with CRLF line ends, count the blocks holding a layout, and force every block to be
 * measured. Pending layout and idle measuring only run inside processEvents, so the tests call it
 * before each comparison.
 */
#include "host/richtextbox.h"
#include "host/viewlayout.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace {

// Returns an empty string when the file cannot be opened, so that data row runs on empty text.
// Line ends are first folded to LF so that existing CRLF pairs are not doubled, then all turned
// into CRLF: "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
QString corpusText(const QString &name)
{
    QFile file(QStringLiteral(PAGINOR_CORPUS "/texts/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
}

// A shown editor box holding text, laid out by our layout (seenOnly) or by Qt's.
std::unique_ptr<RichTextBox> shownBox(const QString &text, bool seenOnly, bool rtf = false,
                                      double widthTwips = 9000)
{
    auto box = std::make_unique<RichTextBox>();
    box->SetSelFontName(QStringLiteral("Liberation Sans"));
    box->SetSelFontSize(10);
    box->SetWidth(widthTwips);
    box->SetHeight(6000);
    // The argument is the threshold for switching to ViewLayout, as the last test shows. 1 turns
    // it on for any non-empty text, and 0 leaves Qt's layout in place.
    box->SetSeenOnlyLayoutFrom(seenOnly ? 1 : 0);
    box->show();
    if (rtf)
        box->SetTextRTF(text);
    else
        box->SetText(text);
    box->SetSelStart(0);
    // Lets the show, the text change and the first layout pass finish before the caller inspects
    // the box.
    QCoreApplication::processEvents();
    return box;
}

// A block whose QTextLayout has no lines has not been laid out, so this counts the paragraphs that
// actually hold layout data.
int laidOutBlocks(const QTextDocument &doc)
{
    int count = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        count += b.layout()->lineCount() > 0 ? 1 : 0;
    return count;
}

// The height of the document with every block measured.
qreal heightOfAll(const QTextDocument &doc)
{
    // Only valid on a document that uses ViewLayout, otherwise the cast yields null. lineCount
    // measures each block, and blockTop at blockCount(), one past the last block, is the bottom of
    // the last one, so the full height.
    auto *view = qobject_cast<ViewLayout *>(doc.documentLayout());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        view->lineCount(b);
    return view->blockTop(doc.blockCount());
}

} // namespace

// Each slot compares ViewLayout with Qt's layout on one kind of change: initial layout, lazy
// layout of a long text, program edits, typing and undo, edits out of view, one huge paragraph,
// and the size and picture rules for switching.
class TestViewLayout : public QObject {
    Q_OBJECT
private slots:
    void breaksAndStandsAsQtLayoutDoes_data();
    void breaksAndStandsAsQtLayoutDoes();
    void laysOutOnlyWhatIsSeen();
    void followsEditsAndWidths();
    void followsTypingAndUndo();
    void followsEditsOutOfView();
    void longParagraphAnswersAsQtLayoutDoes();
    void onlyBigDocumentsWithoutPicturesGetIt();
};

void TestViewLayout::breaksAndStandsAsQtLayoutDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<double>("widthTwips");
    // Capped so the row stays large but the test stays fast.
    const QString novel = corpusText(QStringLiteral("promessi_sposi.txt")).left(300000);
    QTest::newRow("novel") << novel << false << 9000.0;
    // Wide enough for most lines to be known as one line without a layout.
    QTest::newRow("novel, wide") << novel << false << 30000.0;
    QTest::newRow("verses") << corpusText(QStringLiteral("divina_commedia.txt")).left(100000)
                            << false << 9000.0;
    // Covers tab stops, runs of empty paragraphs, and a 3000-character word that has to be broken
    // inside itself.
    QTest::newRow("tabs, empty lines, a long word")
        << QStringLiteral("a\tb\t\tc\r\n\r\n\r\n") + QString(3000, u'x') +
               QStringLiteral("\r\nfine")
        << false << 30000.0;
    // RTF row: paragraphs with different alignments and font sizes, where line heights differ from
    // block to block.
    QTest::newRow("rtf: alignment, sizes, bold")
        << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 Primo paragrafo "
                          "lungo lungo lungo lungo lungo lungo lungo lungo lungo lungo lungo "
                          "lungo lungo lungo lungo lungo lungo lungo lungo lungo.\\par\\qc "
                          "{\\b\\fs48 Centrato grande}\\par\\qr a destra\\par\\ql\\fs16 piccolo "
                          "\\par}")
        << true << 9000.0;
}

void TestViewLayout::breaksAndStandsAsQtLayoutDoes()
{
    // Every paragraph gets the same lines, the same height and the same place as with Qt's
    // layout, whether it was measured for a count or laid out to be shown; so does every line
    // number the status line shows.
    QFETCH(QString, text);
    QFETCH(bool, rtf);
    QFETCH(double, widthTwips);
    const auto ours = shownBox(text, true, rtf, widthTwips);
    const auto qts = shownBox(text, false, rtf, widthTwips);
    QVERIFY(ours->LaysOutSeenOnly());
    QVERIFY(!qts->LaysOutSeenOnly());
    auto *view = qobject_cast<ViewLayout *>(ours->document()->documentLayout());
    QVERIFY(view);
    QAbstractTextDocumentLayout *qt = qts->document()->documentLayout();
    const QTextDocument &doc = *ours->document();
    QCOMPARE(doc.blockCount(), qts->document()->blockCount());

    // Measured first, then laid out.
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++n) {
        const QTextBlock q = qts->document()->findBlockByNumber(n);
        // Forces Qt to lay out this block, otherwise q.layout() would have no lines to compare
        // with the count ViewLayout measured.
        qt->blockBoundingRect(q);
        QCOMPARE(view->lineCount(b), q.layout()->lineCount());
    }
    // At this point ours has only measured its blocks, so the height comes from counts, not from
    // layouts.
    QCOMPARE(view->documentSize().height(), qt->documentSize().height());
    n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++n) {
        const QTextBlock q = qts->document()->findBlockByNumber(n);
        // blockBoundingRect makes ViewLayout really lay the block out, so b.layout() is filled for
        // the line-count comparison below.
        const QRectF mine = view->blockBoundingRect(b);
        const QRectF theirs = qt->blockBoundingRect(q);
        QCOMPARE(b.layout()->lineCount(), q.layout()->lineCount());
        QCOMPARE(mine.height(), theirs.height());
        QCOMPARE(mine.top(), theirs.top());
    }
    QCOMPARE(view->documentSize().height(), qt->documentSize().height());
    // The start, a third, the middle and the end of the text, so line numbers are checked before,
    // inside and after the region in view.
    for (int32_t pos : {0, ours->TextLength() / 3, ours->TextLength() / 2, ours->TextLength()})
        QCOMPARE(ours->GetLineFromChar(pos), qts->GetLineFromChar(pos));
}

void TestViewLayout::laysOutOnlyWhatIsSeen()
{
    QString text;
    // 20000 paragraphs, each too long for one line at the default width, so no height can be known
    // without measuring.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Riga %1 di un testo lungo, che va a capo quando la riga finisce "
                               "prima della fine della frase.\r\n")
                    .arg(i);
    const auto box = shownBox(text, true);
    const QTextDocument &doc = *box->document();
    // Right after showing, only the paragraphs near the top have been laid out.
    QVERIFY(laidOutBlocks(doc) < 100);
    // The full height is already reported, well beyond what the laid-out blocks alone would give.
    QVERIFY(box->document()->documentLayout()->documentSize().height() > box->height() * 100);

    // The end of the text, shown: the caret's paragraph is laid out, the middle is not.
    box->SetSelStart(box->TextLength());
    box->ScrollToCaret();
    QCoreApplication::processEvents();
    QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    QVERIFY(box->viewport()->rect().contains(box->cursorRect()));
    // It stays in view while the paragraphs above it are measured in idle time.
    auto *view = qobject_cast<ViewLayout *>(box->document()->documentLayout());
    // Polls through the event loop until idle measuring has covered every block.
    QTRY_VERIFY(view->knowsAllHeights());
    QCoreApplication::processEvents();
    QVERIFY(box->viewport()->rect().contains(box->cursorRect()));
    QCOMPARE(view->documentSize().height(), heightOfAll(doc));
    QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    // Idle measuring counted the lines of every block but kept layouts for few of them.
    QVERIFY(laidOutBlocks(doc) < 500);
    // Block 10000 is in the middle, far from both views, so it holds no layout.
    QVERIFY(!doc.findBlockByNumber(10000).layout()->lineCount());

    // A click lands on the character under the pointer.
    const QTextBlock last = doc.findBlockByNumber(doc.blockCount() - 2);
    const QRect r = box->cursorRect(QTextCursor(last));
    // The click falls 2 pixels right of the caret at the start of that paragraph, so it must land
    // on its first or second position.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, r.center() + QPoint(2, 0));
    QCOMPARE(box->textCursor().block().blockNumber(), last.blockNumber());
    QVERIFY(box->textCursor().positionInBlock() <= 1);
    // The number of laid-out blocks once the click has been handled, to check that counting adds
    // none.
    const int shown = laidOutBlocks(doc);

    // Counting the lines before the caret keeps no layout of what it counted.
    const int32_t line = box->GetLineFromChar(box->TextLength());
    QVERIFY(line >= 20000);
    QCOMPARE(laidOutBlocks(doc), shown);
}

void TestViewLayout::followsEditsAndWidths()
{
    // After edits that add and remove paragraphs, and a new width, the heights are those Qt's
    // layout gives the resulting text.
    QString text;
    // repeated copies the whole line with its CRLF, so i%3 gives 1 to 3 identical paragraphs: i =
    // 2 gives three.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Paragrafo %1 con qualche parola in più per andare a capo.\r\n")
                    .arg(i)
                    .repeated(1 + i % 3);
    const auto ours = shownBox(text, true);
    ours->SetSelStart(100);
    // Adds three paragraph breaks near the top, one of them leaving an empty paragraph.
    ours->SetSelText(QStringLiteral("nuovo\r\ninserito\r\n\r\n"));
    ours->SetSelStart(5000);
    // Removes 3000 characters, joining whatever paragraphs that range spans.
    ours->SetSelLength(3000);
    ours->SetSelText(QString());
    ours->SetSelStart(9000);
    ours->SetSelText(QStringLiteral(" e qui una frase che allunga il paragrafo di parecchio"));
    // A wider right margin narrows the text width, so every block must be laid out again.
    ours->SetRightMargin(5000);
    QCoreApplication::processEvents();

    // Qt's box gets the resulting text fresh, so it is the reference for what the edits should
    // produce.
    const auto qts = shownBox(ours->Text(), false);
    qts->SetRightMargin(5000);
    QCoreApplication::processEvents();
    auto *view = qobject_cast<ViewLayout *>(ours->document()->documentLayout());
    QVERIFY(view);
    QAbstractTextDocumentLayout *qt = qts->document()->documentLayout();
    int n = 0;
    for (QTextBlock b = ours->document()->begin(); b.isValid(); b = b.next(), ++n)
        QCOMPARE(view->blockBoundingRect(b),
                 qt->blockBoundingRect(qts->document()->findBlockByNumber(n)));
    QCOMPARE(view->documentSize(), qt->documentSize());
}

void TestViewLayout::followsTypingAndUndo()
{
    // Typing, deleting and undoing change the document while it is laid out (program edits
    // suspend the layout, these do not): every block keeps the height Qt's layout gives it.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Riga %1 con parole che vanno a capo quando la riga è lunga.\r\n")
                    .arg(i)
                    .repeated(1 + i % 2);
    const auto ours = shownBox(text, true);
    // Undo then only reaches edits made by this test, not the loading of the text.
    ours->ClearUndoHistory();
    auto *view = qobject_cast<ViewLayout *>(ours->document()->documentLayout());
    QVERIFY(view);
    // A fixed seed keeps the sequence of edits the same from run to run.
    QRandomGenerator random(5);
    for (int round = 0; round < 150; ++round) {
        QTextCursor c(ours->document());
        c.setPosition(random.bounded(ours->document()->characterCount() - 1));
        // One round in three selects up to 400 characters, cut short at the end of the text, so
        // the key that follows replaces or deletes a range.
        if (random.bounded(3) == 0)
            c.setPosition(std::min(c.position() + random.bounded(400),
                                   ours->document()->characterCount() - 1),
                          QTextCursor::KeepAnchor);
        ours->setTextCursor(c);
        switch (random.bounded(5)) {
        case 0:
            QTest::keyClick(ours->viewport(), Qt::Key_Return);
            break;
        case 1:
            QTest::keyClick(ours->viewport(), Qt::Key_Backspace);
            break;
        case 2:
            QTest::keyClick(ours->viewport(), Qt::Key_Delete);
            break;
        case 3:
            QTest::keyClick(ours->viewport(), Qt::Key_Z, Qt::ControlModifier);
            break;
        default:
            QTest::keyClicks(ours->viewport(), QStringLiteral("parola nuova "));
        }
        // Events run only every tenth round, so several edits pile up between layout passes.
        if (round % 10 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // The edits did not replace ViewLayout with another layout.
    QVERIFY(view == ours->document()->documentLayout());

    // The same document, formats and all, laid out by Qt at the same width.
    QTextEdit qts;
    // A clone keeps the formats that typing left, which plain text would lose.
    qts.setDocument(ours->document()->clone(&qts));
    qts.setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Wrapping at the page width of our document gives Qt the same line width.
    qts.setLineWrapColumnOrWidth(int(ours->document()->pageSize().width()));
    qts.show();
    QCoreApplication::processEvents();
    QAbstractTextDocumentLayout *qt = qts.document()->documentLayout();
    QCOMPARE(qts.document()->pageSize().width(), ours->document()->pageSize().width());
    int n = 0;
    for (QTextBlock b = ours->document()->begin(); b.isValid(); b = b.next(), ++n) {
        // The lambda lays out Qt's block first, so its line count is filled before it is compared.
        QCOMPARE(view->lineCount(b), [&] {
            const QTextBlock q = qts.document()->findBlockByNumber(n);
            qt->blockBoundingRect(q);
            return q.layout()->lineCount();
        }());
    }
    QCOMPARE(view->documentSize(), qt->documentSize());
    n = 0;
    for (QTextBlock b = ours->document()->begin(); b.isValid(); b = b.next(), ++n)
        QCOMPARE(view->blockBoundingRect(b),
                 qt->blockBoundingRect(qts.document()->findBlockByNumber(n)));
}

void TestViewLayout::followsEditsOutOfView()
{
    // Edits nobody looks at (no view scrolls to them): measured blocks that change are measured
    // again, and the blocks added and removed keep the others in their places.
    QTextDocument doc;
    // No widget here: the document and its layout are driven directly, so no view ever scrolls to
    // the edits.
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    doc.setDocumentMargin(0);
    auto *view = new ViewLayout(&doc);
    doc.setDocumentLayout(view);
    // Width 300 with no page height, so the document is one unbounded page.
    doc.setPageSize(QSizeF(300, -1));
    QString text;
    // Every i adds a short paragraph and then a paragraph with 0 to 2 long sentences. For i = 0
    // that paragraph is empty.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Riga %1 breve.\n").arg(i) +
                QStringLiteral("Una riga lunga, che va a capo due o tre volte a questa larghezza "
                               "di pagina. ")
                    .repeated(i % 3) +
                u'\n';
    QTextCursor(&doc).insertText(text);

    // A measured line made longer in place wraps: it is measured again.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        view->lineCount(b);
    // Block 2 is "Riga 1 breve.", the short paragraph of i = 1, which fits in one line.
    QCOMPARE(view->lineCount(doc.findBlockByNumber(2)), 1);
    // Twenty words at its start make it wrap, without adding or removing a block.
    QTextCursor(doc.findBlockByNumber(2)).insertText(QStringLiteral("parole ").repeated(20));
    QVERIFY(view->lineCount(doc.findBlockByNumber(2)) > 1);

    QRandomGenerator random(8);
    const QStringList inserts = {QStringLiteral("\n"), QStringLiteral("x\ny\nz"),
                                 QStringLiteral(" parole in più che allungano la riga "),
                                 QStringLiteral("\n\n\n")};
    for (int round = 0; round < 200; ++round) {
        // Everything measured, as after idle time, so that stale counts would show.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            view->lineCount(b);
        QTextCursor c(&doc);
        // The cursor starts anywhere in the text and, half the time, selects up to 300 characters
        // from there.
        c.setPosition(random.bounded(doc.characterCount() - 1));
        if (random.bounded(2) == 0)
            c.setPosition(std::min(c.position() + random.bounded(300), doc.characterCount() - 1),
                          QTextCursor::KeepAnchor);
        // One time in three nothing is inserted, so a selection is simply deleted.
        c.insertText(random.bounded(3) == 0 ? QString() : inserts[random.bounded(inserts.size())]);
    }
    QTextDocument *copy = doc.clone(&doc);
    // Passing null gives the clone Qt's default layout again.
    copy->setDocumentLayout(nullptr); // Qt's own
    // The clone is given the same page width so its lines wrap at the same place.
    copy->setPageSize(doc.pageSize());
    QAbstractTextDocumentLayout *qt = copy->documentLayout();
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++n) {
        const QTextBlock q = copy->findBlockByNumber(n);
        qt->blockBoundingRect(q);
        QCOMPARE(view->lineCount(b), q.layout()->lineCount());
    }
    QCOMPARE(view->documentSize().height(), qt->documentSize().height());
}

void TestViewLayout::longParagraphAnswersAsQtLayoutDoes()
{
    // One paragraph long enough for its layout to keep its working data between paints: clicks,
    // caret places and caret moves inside it stay as Qt's layout gives them, before and after
    // edits and their undo change the paragraph under that data.
    QString text;
    // No line break is ever added, so the whole text stays one paragraph of at least 200000
    // characters.
    for (int i = 0; text.size() < 200000; ++i)
        text += QStringLiteral("parola%1 e un'altra, più lunga; ").arg(i);
    const auto ours = shownBox(text, true);
    const auto qts = shownBox(text, false);
    QCOMPARE(ours->document()->blockCount(), 1);
    ours->ClearUndoHistory();
    qts->ClearUndoHistory();
    // Compares both boxes at the top, middle and bottom scroll positions. At each it checks the
    // position hit by three viewport points and the caret rectangle there, then sends the same
    // eight key presses to both.
    const auto compareAll = [&](const char *when) {
        QCOMPARE(ours->Text(), qts->Text());
        for (const int scroll :
             {0, ours->verticalScrollBar()->maximum() / 2, ours->verticalScrollBar()->maximum()}) {
            ours->verticalScrollBar()->setValue(scroll);
            qts->verticalScrollBar()->setValue(scroll);
            QCOMPARE(ours->verticalScrollBar()->value(), qts->verticalScrollBar()->value());
            for (const QPoint at : {QPoint(3, 4), QPoint(150, 41), QPoint(299, 200)}) {
                const int mine = ours->cursorForPosition(at).position();
                QVERIFY2(mine == qts->cursorForPosition(at).position(), when);
                QTextCursor a(ours->document()), b(qts->document());
                a.setPosition(mine);
                b.setPosition(mine);
                QVERIFY2(ours->cursorRect(a) == qts->cursorRect(b), when);
            }
        }
        // Caret moves that ask the paragraph's layout: lines, line ends, words, characters.
        for (const auto key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Right, Qt::Key_Up}) {
            for (const Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ControlModifier}) {
                QTest::keyClick(ours->viewport(), key, mods);
                QTest::keyClick(qts->viewport(), key, mods);
                QVERIFY2(ours->textCursor().position() == qts->textCursor().position(), when);
            }
        }
    };
    QTextCursor c(ours->document()), q(qts->document());
    // The middle of the paragraph, so the view and the caret are far from its start.
    c.setPosition(100000);
    q.setPosition(100000);
    ours->setTextCursor(c);
    qts->setTextCursor(q);
    QCoreApplication::processEvents();
    compareAll("as set");

    // Each box gets the same edits: typing at 150000, a Ctrl+Backspace word deletion, then a
    // Delete at 20.
    for (QTextEdit *box :
         {static_cast<QTextEdit *>(ours.get()), static_cast<QTextEdit *>(qts.get())}) {
        QTextCursor at(box->document());
        at.setPosition(150000);
        box->setTextCursor(at);
        QTest::keyClicks(box->viewport(), QStringLiteral("parole nuove e lunghissime "));
        QTest::keyClick(box->viewport(), Qt::Key_Backspace, Qt::ControlModifier);
        at.setPosition(20);
        box->setTextCursor(at);
        QTest::keyClick(box->viewport(), Qt::Key_Delete);
    }
    QCoreApplication::processEvents();
    compareAll("edited");

    for (QTextEdit *box :
         {static_cast<QTextEdit *>(ours.get()), static_cast<QTextEdit *>(qts.get())}) {
        // Three undos take back the three edits, and the check below confirms the original text
        // returns.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box->viewport(), Qt::Key_Z, Qt::ControlModifier);
    }
    QCoreApplication::processEvents();
    QCOMPARE(ours->Text(), text);
    compareAll("undone");
}

void TestViewLayout::onlyBigDocumentsWithoutPicturesGetIt()
{
    RichTextBox box;
    // Seen-only layout switches on only from 1000 characters.
    box.SetSeenOnlyLayoutFrom(1000);
    box.show();
    // 500 characters, below the threshold.
    box.SetText(QString(500, u'a'));
    QCoreApplication::processEvents();
    QVERIFY(!box.LaysOutSeenOnly());
    // 2000 characters, at or above the threshold.
    box.SetText(QString(2000, u'a'));
    QCoreApplication::processEvents();
    QVERIFY(box.LaysOutSeenOnly());
    QCOMPARE(box.Text(), QString(2000, u'a')); // the switch left the text alone
    // Back below the threshold, Qt's layout is used again.
    box.SetText(QStringLiteral("corto"));
    QCoreApplication::processEvents();
    QVERIFY(!box.LaysOutSeenOnly());

    // A picture is left to Qt's layout, however big the document.
    box.SetSeenOnlyLayoutFrom(1);
    QVERIFY(box.LaysOutSeenOnly());
    QFile picture(QStringLiteral(PAGINOR_CORPUS "/rtf/rtfjs_simplepngbin.rtf"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    // The RTF bytes are read as Latin-1 and handed over as text.
    box.SetTextRTF(QString::fromLatin1(picture.readAll()));
    QCoreApplication::processEvents();
    // The picture sits in the document as an object replacement character.
    QVERIFY(box.document()->toRawText().contains(QChar::ObjectReplacementCharacter));
    QVERIFY(!box.LaysOutSeenOnly());
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestViewLayout)
#include "tst_viewlayout.moc"
