#include "host/textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using host::TextEncoding;

class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void detectsEncodingAndLineEnds_data();
    void detectsEncodingAndLineEnds();
    void everyWindows1252ByteSurvives();
    void corpusFilesRoundTrip_data();
    void corpusFilesRoundTrip();
    void unrepresentableTextFallsBackToUtf8();
    void atomicWriteReplacesOrLeavesOldFile();
};

void TestTextCodec::detectsEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("lfOnly");

    QTest::newRow("ascii is 1252") << QByteArray("abc\r\ndef") << "abc\r\ndef" << false << false << false;
    QTest::newRow("utf8 accents") << QByteArray("perch\xC3\xA9\n") << QString::fromUtf8("perché\r\n") << true << false << true;
    QTest::newRow("utf8 bom only ascii") << QByteArray("\xEF\xBB\xBFxy") << "xy" << true << true << false;
    QTest::newRow("1252 quotes") << QByteArray("\x93" "ciao\x94") << QString::fromUtf8("“ciao”") << false << false << false;
    QTest::newRow("overlong is not utf8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯") << false << false << false;
    QTest::newRow("surrogate is not utf8") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€") << false << false << false;
    QTest::newRow("truncated sequence") << QByteArray("a\xC3") << QString::fromUtf8("aÃ") << false << false << false;
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << "a\r\nb\r\n" << false << false << false;
    QTest::newRow("mixed ends") << QByteArray("a\nb\r\nc\rd") << "a\r\nb\r\nc\r\nd" << false << false << false;
    QTest::newRow("lf then cr pair") << QByteArray("a\n\rb") << "a\r\n\r\nb" << false << false << false;
    QTest::newRow("empty") << QByteArray() << QString() << false << false << false;
}

void TestTextCodec::detectsEncodingAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    QFETCH(bool, bom);
    QFETCH(bool, lfOnly);
    const host::DecodedText d = host::decodeText(bytes);
    QCOMPARE(d.text, text);
    QCOMPARE(d.form.encoding == TextEncoding::Utf8, utf8);
    QCOMPARE(d.form.byteOrderMark, bom);
    QCOMPARE(d.form.lfOnly, lfOnly);
}

void TestTextCodec::everyWindows1252ByteSurvives()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all.append(static_cast<char>(b));
    }
    host::DecodedText d = host::decodeText(all);
    QCOMPARE(d.form.encoding, TextEncoding::Windows1252);
    // Byte b stands at b - 3: byte 0 and the CR and LF were left out before it.
    QCOMPARE(d.text.at(0x81 - 3), QChar(0x81));
    QCOMPARE(d.text.at(0x9D - 3), QChar(0x9D));
    QCOMPARE(d.text.at(0x80 - 3), QChar(0x20AC));
    QCOMPARE(host::encodeText(d.text, d.form), all);
    QCOMPARE(d.form.encoding, TextEncoding::Windows1252);
}

void TestTextCodec::corpusFilesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("latin-1 crlf") << "promessi_sposi.txt" << false;
    QTest::newRow("utf-8 bom crlf") << "divina_commedia.txt" << true;
    QTest::newRow("utf-8 lf") << "aquile_della_steppa.txt" << true;
    QTest::newRow("cp1252 crlf") << "divina_commedia_1997_cp1252.txt" << false;
}

void TestTextCodec::corpusFilesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(bool, utf8);
    QFile file(QStringLiteral(PAGINOR_CORPUS "/texts/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    host::DecodedText d = host::decodeText(bytes);
    QCOMPARE(d.form.encoding == TextEncoding::Utf8, utf8);
    QVERIFY(!d.text.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
    QCOMPARE(host::encodeText(d.text, d.form), bytes);
}

void TestTextCodec::unrepresentableTextFallsBackToUtf8()
{
    host::TextFileForm form{TextEncoding::Windows1252, false, false};
    const QString text = QString::fromUtf8("città \u4E2D");
    QCOMPARE(host::encodeText(text, form), text.toUtf8());
    QCOMPARE(form.encoding, TextEncoding::Utf8);
}

void TestTextCodec::atomicWriteReplacesOrLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(host::writeFileAtomically(path, "old"));
    QVERIFY(host::writeFileAtomically(path, "new"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    QVERIFY(!host::writeFileAtomically(dir.filePath(QStringLiteral("missing/b.txt")), "x"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
