/*
 * Checks ShowCaretAt, which takes a position by reference, writes back the clamped value, leaves
 * an empty selection there and scrolls it into view.
 */
#include "editing/showcaret.h"
#include "host/richtextbox.h"

#include <QScrollBar>
#include <QTest>

class TestShowCaret : public QObject {
    Q_OBJECT
private slots:
    void landsExactlyOnTheClampedPosition_data();
    void landsExactlyOnTheClampedPosition();
    void scrollsTheCaretIntoView();
};

void TestShowCaret::landsExactlyOnTheClampedPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<int>("caret");

    // Forty-eight x characters and CR LF make 50 characters. The rows expect positions above the
    // length minus 2 to come back as the length minus 2, and negatives as 0, so 60 and 49 give 48,
    // and "ab" with 1 gives 0.
    const QString fifty = QString(48, u'x') + QStringLiteral("\r\n");
    QTest::newRow("negative") << "abcde" << -5 << 0 << 0;
    QTest::newRow("zero") << "abcde" << 0 << 0 << 0;
    QTest::newRow("inside") << "abcde" << 2 << 2 << 2;
    QTest::newRow("same letter earlier") << "aXaYZ" << 2 << 2 << 2;
    QTest::newRow("same letter other case") << "AXaYZ" << 2 << 2 << 2;
    QTest::newRow("beyond the end of a text ending in crlf") << fifty << 60 << 48 << 48;
    QTest::newRow("length minus 3 stays") << fifty << 47 << 47 << 47;
    QTest::newRow("length minus 2 becomes the cr") << fifty << 49 << 48 << 48;
    QTest::newRow("just after a line end") << "ab\r\ncd" << 4 << 4 << 4;
    QTest::newRow("two characters") << "ab" << 1 << 0 << 0;
    QTest::newRow("empty text") << "" << 3 << 0 << 0;
}

void TestShowCaret::landsExactlyOnTheClampedPosition()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(int, clamped);
    QFETCH(int, caret);
    RichTextBox box;
    box.SetText(text);
    // A non-empty selection is set first, to show that the call collapses it to length 0.
    box.SetSelStart(1);
    box.SetSelLength(2);
    int32_t p = pos;
    ShowCaretAt(box, p);
    QCOMPARE(p, clamped);
    QCOMPARE(box.SelStart(), caret);
    QCOMPARE(box.SelLength(), 0);
}

void TestShowCaret::scrollsTheCaretIntoView()
{
    RichTextBox box;
    box.resize(300, 100);
    box.show();
    // Scrolling can only be seen on a shown and exposed widget.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QString text;
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("riga %1\r\n").arg(i);
    box.SetText(text);
    int32_t p = text.indexOf(QStringLiteral("riga 400"));
    ShowCaretAt(box, p);
    // The scroll bar is polled until the view that was laid out again has moved.
    QTRY_VERIFY(box.verticalScrollBar()->value() > 0); // once the layout is back
    QVERIFY(box.viewport()->rect().contains(box.cursorRect().center()));
}

QTEST_MAIN(TestShowCaret)
#include "tst_showcaret.moc"
