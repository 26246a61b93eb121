/*
 * Tests three number helpers with data-driven rows. numberWithSign puts a blank where a minus
 * would go for zero and positive values. leadingNumber reads a number from the start of text,
 * skipping blanks first, and gives 0 when none is found. roundHalfEven rounds exact halves to the
 * even neighbour. Each slot reads its _data rows through QFETCH.
 */
#include "state/numbertext.h"

#include <QTest>

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void numberWithSign_data();
    void numberWithSign();
    void leadingNumber_data();
    void leadingNumber();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
};

void TestNumberText::numberWithSign_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // Zero counts as non-negative, so it also gets a leading blank: " 0" and "-1" are both two
    // characters wide.
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("positive") << qint64(32) << " 32";
    QTest::newRow("negative") << qint64(-1) << "-1";
}

void TestNumberText::numberWithSign()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // The global-scope prefix calls the helper rather than the test slot of the same name.
    QCOMPARE(::numberWithSign(value), text);
}

void TestNumberText::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "25" << 25.0;
    QTest::newRow("blanks before") << "   7 righe" << 7.0;
    QTest::newRow("decimal point") << "0.3" << 0.3;
    // Only "." is a decimal point, so reading "2,5" stops at the comma and gives 2.0, not 2.5.
    QTest::newRow("comma is not a separator") << "2,5" << 2.0;
    QTest::newRow("negative") << "-12abc" << -12.0;
    QTest::newRow("none") << "abc" << 0.0;
    // A sign with no digit after it gives 0, the same as text with no number.
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestNumberText::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(::leadingNumber(text), value);
}

void TestNumberText::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");
    // Exact halves go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2, -2.5 to -2. Values off
    // the half, such as 2.6 and 0.3, round to the nearest whole number.
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("2.6") << 2.6 << qint64(3);
    QTest::newRow("0.3") << 0.3 << qint64(0);
}

void TestNumberText::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
