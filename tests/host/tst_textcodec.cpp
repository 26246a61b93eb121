/*
 * Tests the host text codec. decodeText picks one of four encodings (Windows-1252, UTF-8, UTF-16
 * LE or BE) and records the byte-order mark and line-end form in a TextFileForm, giving text with
 * CR LF line ends. encodeText and encodeTextTo write that text back through the form, and may
 * switch the form to UTF-8. Table rows come from each slot's _data twin; corpus books load from
 * PAGINOR_CORPUS, random cases use fixed seeds so every run sees the same bytes, and readTextFile
 * is checked through a temporary file.
 */
#include "host/textcodec.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <numeric>

using host::TextEncoding;

// Registers the enum with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(host::TextEncoding)

namespace {

// Reads a book from the corpus texts folder; a file that cannot be opened yields an empty array,
// which filesRoundTripByteForByte rejects through its size check.
QByteArray corpusBook(const QString &name)
{
    QFile file(QStringLiteral(PAGINOR_CORPUS "/texts/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// text as UTF-16 bytes of the given order, with a byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // Each QChar is one UTF-16 code unit, so surrogate halves, paired or lone, are written
        // exactly as stored, with no check.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// Keeps what encodeTextTo hands it, as a file being written would.
class CollectingSink : public host::ByteSink {
public:
    QByteArray bytes;
    int pieces = 0;
    int restarts = 0;
    int refuseAfter = -1; // refuses the piece after this many, when not negative

    bool put(QByteArrayView piece) override
    {
        // A refused piece is neither counted nor kept, so after a refusal pieces still equals
        // refuseAfter.
        if (pieces == refuseAfter)
            return false;
        ++pieces;
        bytes += piece;
        return true;
    }
    bool restart() override
    {
        ++restarts;
        // Drops everything collected so far, so after a fallback the sink holds only what was
        // written from the new start.
        bytes.clear();
        return true;
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the slot of the same
// name without it.
class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void detectsEncodingAndLineEnds_data();
    void detectsEncodingAndLineEnds();
    void everyWindows1252ByteSurvives();
    void filesRoundTripByteForByte_data();
    void filesRoundTripByteForByte();
    void decodesAsQtDoes();
    void readsFilesAsItDecodesBytes();
    void encodesPartsAsOneText_data();
    void encodesPartsAsOneText();
    void unrepresentableTextFallsBackToUtf8();
    void encodesInSlicesAsWhole_data();
    void encodesInSlicesAsWhole();
};

void TestTextCodec::detectsEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("lfOnly");

    // In every row the expected text has CR LF line ends. lfOnly is true only where the input's
    // line ends are all lone LFs and there is at least one; empty input and CR LF input both give
    // false.
    const auto utf8 = TextEncoding::Utf8, cp1252 = TextEncoding::Windows1252;
    // Plain ASCII counts as Windows-1252: UTF-8 is reported only for a byte-order mark or a valid
    // multi-byte sequence.
    QTest::newRow("ascii is 1252")
        << QByteArray("abc\r\ndef") << "abc\r\ndef" << cp1252 << false << false;
    QTest::newRow("utf8 accents") << QByteArray("perch\xC3\xA9\n")
                                  << QString::fromUtf8("perché\r\n") << utf8 << false << true;
    QTest::newRow("utf8 bom only ascii")
        << QByteArray("\xEF\xBB\xBFxy") << "xy" << utf8 << true << false;
    QTest::newRow("utf8 four bytes")
        << QByteArray("a\xF0\x9F\x98\x80\r") << QString::fromUtf8("a\U0001F600\r\n") << utf8
        << false << false;
    QTest::newRow("1252 quotes") << QByteArray("\x93"
                                               "ciao\x94")
                                 << QString::fromUtf8("“ciao”") << cp1252 << false << false;
    // C0 AF is an overlong form, so the bytes are read one by one as Windows-1252.
    QTest::newRow("overlong is not utf8")
        << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯") << cp1252 << false << false;
    // ED A0 80 would encode a surrogate half, which UTF-8 forbids, so each byte becomes its
    // Windows-1252 character instead.
    QTest::newRow("surrogate is not utf8")
        << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€") << cp1252 << false << false;
    QTest::newRow("truncated sequence")
        << QByteArray("a\xC3") << QString::fromUtf8("aÃ") << cp1252 << false << false;
    // One invalid byte anywhere turns the whole file into Windows-1252, so the valid C3 A9 before
    // it decodes as two characters.
    QTest::newRow("bad byte after utf8")
        << QByteArray("\xC3\xA9\n\xFF\n") << QString::fromUtf8("Ã©\r\nÿ\r\n") << cp1252 << false
        << true;
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << "a\r\nb\r\n" << cp1252 << false << false;
    QTest::newRow("mixed ends") << QByteArray("a\nb\r\nc\rd") << "a\r\nb\r\nc\r\nd" << cp1252
                                << false << false;
    // An LF followed by a CR is two line ends, not one pair, so it yields two CR LF pairs.
    QTest::newRow("lf then cr pair")
        << QByteArray("a\n\rb") << "a\r\n\r\nb" << cp1252 << false << false;
    // Empty input still gets a form: Windows-1252, no mark, not LF-only.
    QTest::newRow("empty") << QByteArray() << QString() << cp1252 << false << false;
    QTest::newRow("utf16 le") << utf16(QStringLiteral("città\r\nx"), false)
                              << QStringLiteral("città\r\nx") << TextEncoding::Utf16LE << true
                              << false;
    QTest::newRow("utf16 be lone lf") << utf16(QStringLiteral("a\nb\n"), true) << "a\r\nb\r\n"
                                      << TextEncoding::Utf16BE << true << true;
    QTest::newRow("utf16 le lone cr") << utf16(QStringLiteral("a\rb"), false) << "a\r\nb"
                                      << TextEncoding::Utf16LE << true << false;
    // CR and LF bytes inside UTF-16 characters are not line ends.
    QTest::newRow("utf16 le crlf bytes in chars")
        << utf16(QString(QChar(0x0D0A)), false) << QString(QChar(0x0D0A)) << TextEncoding::Utf16LE
        << true << false;
    // A mark with nothing after it is still UTF-16 LE with its mark, and the text is empty.
    QTest::newRow("utf16 mark alone")
        << QByteArray("\xFF\xFE") << QString() << TextEncoding::Utf16LE << true << false;
    // An odd byte count rules out UTF-16 even after FF FE, so the mark's bytes decode as
    // Windows-1252 characters.
    QTest::newRow("odd length is not utf16")
        << QByteArray("\xFF\xFE"
                      "a")
        << QString::fromUtf8("ÿþa") << cp1252 << false << false;
}

void TestTextCodec::detectsEncodingAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, bom);
    QFETCH(bool, lfOnly);
    // decodeText returns the text and the form it found: encoding, byteOrderMark and lfOnly.
    const host::DecodedText d = host::decodeText(bytes);
    QCOMPARE(d.text, text);
    QCOMPARE(d.form.encoding, encoding);
    QCOMPARE(d.form.byteOrderMark, bom);
    QCOMPARE(d.form.lfOnly, lfOnly);
}

void TestTextCodec::everyWindows1252ByteSurvives()
{
    QByteArray all;
    // Byte 0 is skipped, and so are CR and LF, so that line-end normalization cannot change the
    // text.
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
    // Encoding the text back must reproduce every byte, and the form must not have been switched
    // to UTF-8 along the way.
    QCOMPARE(host::encodeText(d.text, d.form), all);
    QCOMPARE(d.form.encoding, TextEncoding::Windows1252);
}

void TestTextCodec::filesRoundTripByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    // Books come as raw bytes; aquile is decoded and encoded again as UTF-8, and divina drops its
    // first three bytes, the mark of the "utf-8 bom crlf" row, so utf16() writes the only mark.
    const QByteArray promessi = corpusBook(QStringLiteral("promessi_sposi.txt"));
    const QString aquile = QString::fromUtf8(corpusBook(QStringLiteral("aquile_della_steppa.txt")));
    const QString divina =
        QString::fromUtf8(corpusBook(QStringLiteral("divina_commedia.txt")).mid(3));
    QTest::newRow("latin-1 crlf") << promessi << TextEncoding::Windows1252;
    QTest::newRow("utf-8 bom crlf")
        << corpusBook(QStringLiteral("divina_commedia.txt")) << TextEncoding::Utf8;
    QTest::newRow("utf-8 lf") << aquile.toUtf8() << TextEncoding::Utf8;
    QTest::newRow("cp1252 crlf") << corpusBook(QStringLiteral("divina_commedia_1997_cp1252.txt"))
                                 << TextEncoding::Windows1252;
    QTest::newRow("utf-16 le crlf") << utf16(divina, false) << TextEncoding::Utf16LE;
    QTest::newRow("utf-16 be crlf") << utf16(divina, true) << TextEncoding::Utf16BE;
    QTest::newRow("utf-16 le lf") << utf16(aquile, false) << TextEncoding::Utf16LE;
    // Windows "Unicode" files may hold halves of characters; they come back as they were.
    QTest::newRow("utf-16 lone surrogates") << utf16(QString::fromUtf16(u"a\xD800"
                                                                        u"b\r\n\xDC00"),
                                                     false)
                                            << TextEncoding::Utf16LE;
}

void TestTextCodec::filesRoundTripByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    // Guards against a corpus book that could not be read and came back empty.
    QVERIFY(bytes.size() > 2);
    host::DecodedText d = host::decodeText(bytes);
    QCOMPARE(d.form.encoding, encoding);
    // The pattern matches a CR with no LF after it or an LF with no CR before it, so decoded text
    // may hold only CR LF pairs.
    QVERIFY(!d.text.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
    // A byte-for-byte match shows the form kept the mark and the line-end style exactly.
    QCOMPARE(host::encodeText(d.text, d.form), bytes);
    QCOMPARE(d.form.encoding, encoding);
}

void TestTextCodec::decodesAsQtDoes()
{
    // Random byte strings, mostly valid UTF-8 with line ends of every kind: whatever the codec
    // takes for UTF-8 it decodes as Qt does, and everything else as Windows-1252.
    QRandomGenerator random(9);
    const QString alphabet = QString::fromUtf8("ab \r\n\r\nàé€\U0001F600\u2029");
    for (int round = 0; round < 2000; ++round) {
        QString source;
        for (int n = random.bounded(40); n > 0; --n)
            source += alphabet.mid(random.bounded(alphabet.size()), 1);
        QByteArray bytes = source.toUtf8();
        // In one round of four, one byte is overwritten with a random value, which often breaks
        // the UTF-8.
        if (random.bounded(4) == 0 && !bytes.isEmpty())
            bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        const host::DecodedText d = host::decodeText(bytes);
        const bool multiByte =
            std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
        // UTF-8 must be chosen exactly when some byte has its high bit set and the whole array is
        // valid UTF-8; otherwise the result is Windows-1252.
        QCOMPARE(d.form.encoding == TextEncoding::Utf8, multiByte && bytes.isValidUtf8());
        const QString expected = d.form.encoding == TextEncoding::Utf8
                                     ? QString::fromUtf8(bytes)
                                     : host::decodeWindows1252(bytes);
        // decodeText must equal a plain decode followed by normalizeLineEnds.
        QCOMPARE(d.text, host::normalizeLineEnds(expected));
        // A copy, because encodeText may change the form it is given.
        host::TextFileForm form = d.form;
        // Only the text must survive the round trip: lone CRs or LFs in the input come back as the
        // form's single line-end style, so the bytes may differ.
        QCOMPARE(host::decodeText(host::encodeText(d.text, form)).text, d.text);
    }
}

void TestTextCodec::readsFilesAsItDecodesBytes()
{
    // A file's bytes are decoded in the memory its text fills. Texts that grow much (lone LFs),
    // that shrink (three-byte characters) or do both in turn put its bytes in the text's way.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("testo.txt"));
    // Writes the bytes to the file and reads them back. A raw file keeps its bytes untouched; any
    // other file must decode exactly as decodeText decodes the same bytes, in text and in all
    // three form fields.
    const auto check = [&path](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const std::optional<host::TextFile> read =
            host::readTextFile(path, [](QByteArrayView b) { return b.startsWith("{\\rtf"); });
        QVERIFY(read);
        if (bytes.startsWith("{\\rtf")) {
            QVERIFY(read->raw);
            QCOMPARE(read->bytes, bytes);
            return;
        }
        QVERIFY(!read->raw);
        const host::DecodedText expected = host::decodeText(bytes);
        QCOMPARE(read->decoded.text, expected.text);
        QCOMPARE(read->decoded.form.encoding, expected.form.encoding);
        QCOMPARE(read->decoded.form.byteOrderMark, expected.form.byteOrderMark);
        QCOMPARE(read->decoded.form.lfOnly, expected.form.lfOnly);
    };
    const QByteArray euro = "\xE2\x82\xAC", grin = "\xF0\x9F\x98\x80";
    // 5000 lone LFs become 10000 characters of CR LF, so the text doubles; each three-byte euro
    // becomes one character, so the text shrinks; the mixes make the text alternately grow and
    // shrink.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("\n"), QByteArray(5000, '\n'), QByteArray(5000, '\r'),
          QByteArray(3000, '\n') + euro.repeated(2000),
          euro.repeated(2000) + QByteArray(3000, '\n'),
          QByteArray("\xEF\xBB\xBF") + QByteArray(900, '\n') + euro.repeated(900),
          (QByteArray(40, '\n') + euro.repeated(40) + grin).repeated(100),
          QByteArray("citt\xE0\n").repeated(2000), QByteArray("{\\rtf1 x}"),
          utf16(QStringLiteral("a\nb\r\nc\r").repeated(500), false),
          corpusBook(QStringLiteral("promessi_sposi.txt"))})
        check(bytes);

    // A fixed seed, so the 300 random files are the same on every run.
    QRandomGenerator random(11);
    const QList<QByteArray> pieces = {"ab", "\n", "\r", "\r\n", "\xC3\xA0", euro, grin, "\xE0"};
    for (int round = 0; round < 300; ++round) {
        // Each file leans on a few pieces, so that some are mostly line ends and others mostly
        // long characters.
        QList<int> weights;
        for (qsizetype k = 0; k < pieces.size(); ++k)
            weights << random.bounded(k == pieces.size() - 1 ? 2 : 10);
        const int total = std::accumulate(weights.begin(), weights.end(), 0);
        QByteArray bytes;
        // If every weight is zero, total is zero and the loop is skipped, leaving an empty file.
        for (int n = random.bounded(3000); n > 0 && total > 0; --n) {
            int pick = random.bounded(total);
            qsizetype k = 0;
            // Weighted pick: with weights {3, 0, 5} and pick 4, subtracting 3 leaves 1, the zero
            // weight is passed over, and 1 < 5 selects piece 2.
            while (pick >= weights[k])
                pick -= weights[k++];
            bytes += pieces[k];
        }
        check(bytes);
    }
}

void TestTextCodec::encodesPartsAsOneText_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("lfOnly");
    // Crosses the four encodings with CR LF and LF-only output, giving eight rows.
    for (const auto &[name, encoding] :
         {std::pair{"utf-8", TextEncoding::Utf8}, std::pair{"1252", TextEncoding::Windows1252},
          std::pair{"utf-16le", TextEncoding::Utf16LE},
          std::pair{"utf-16be", TextEncoding::Utf16BE}}) {
        QTest::addRow("%s crlf", name) << encoding << false;
        QTest::addRow("%s lf", name) << encoding << true;
    }
}

void TestTextCodec::encodesPartsAsOneText()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, lfOnly);
    // A CR LF pair and a surrogate pair (where the encoding has one) each split between two
    // parts, an empty part between.
    const bool cp1252 = encoding == TextEncoding::Windows1252;
    const QString a = QString::fromUtf8("Perché\r\nfine\r");
    // 0xD83D ends b and 0xDE00 starts c; together they form one character, U+1F600.
    const QString b = QStringLiteral("\n* INDICE * ") + QChar(cp1252 ? 0xE9 : 0xD83D);
    const QString c = QChar(cp1252 ? 0x20AC : 0xDE00) + QStringLiteral("\r\n");
    // Fields are encoding, byteOrderMark and lfOnly, in that order.
    host::TextFileForm one{encoding, false, lfOnly};
    host::TextFileForm parts = one;
    const QByteArray expected = host::encodeText(a + b + c, one);
    // The list form must give the same bytes as the joined text, even with an empty part and with
    // pairs split across parts.
    QCOMPARE(host::encodeText({a, QString(), b, c}, parts), expected);
    QCOMPARE(parts.encoding, one.encoding);
    // What is written reads back as the text.
    QCOMPARE(host::decodeText(expected).text, a + b + c);
    // With lfOnly no CR is written, so the CR ending a and the LF starting b are written as one
    // line end, not two.
    QCOMPARE(expected.contains('\r'), !lfOnly);
}

void TestTextCodec::unrepresentableTextFallsBackToUtf8()
{
    // The form asks for Windows-1252, but U+4E2D has no byte there.
    host::TextFileForm form{TextEncoding::Windows1252, false, false};
    const QString text = QString::fromUtf8("città \u4E2D");
    // The whole text, not just the failing character, comes out as UTF-8, and the form is switched
    // to record that.
    QCOMPARE(host::encodeText(text, form), text.toUtf8());
    QCOMPARE(form.encoding, TextEncoding::Utf8);

    // Halves of characters cannot be UTF-8: each is written as the replacement character.
    host::TextFileForm utf8;
    QCOMPARE(host::encodeText(QString::fromUtf16(u"a\xD800"
                                                 u"b\xDC00"),
                              utf8),
             QByteArray("a\xEF\xBF\xBD"
                        "b\xEF\xBF\xBD"));
}

void TestTextCodec::encodesInSlicesAsWhole_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<bool>("lfOnly");
    QTest::addColumn<QString>("unit"); // repeated into a book of some megabytes
    QTest::addColumn<QString>("end");  // after it
    QTest::addColumn<TextEncoding>("written");
    const QString crLf = QStringLiteral("\r\n");
    // U+1F600 as its two UTF-16 halves.
    const QString pair = QString::fromUtf16(u"\xD83D\xDE00");
    const QString latin = QString::fromUtf8("città € ");
    const QString han = QString::fromUtf8("\u4E2D");
    // A book made of pairs alone, after one more unit or none: wherever it is cut into slices,
    // some cut falls between the halves of a pair, unless the cutting keeps pairs whole.
    for (const int offset : {0, 1}) {
        const QString tag = QStringLiteral(" after %1").arg(offset);
        const QString lead = QString(offset, u'a');
        QTest::newRow(qPrintable("Windows-1252 CR LF, LF only" + tag))
            << TextEncoding::Windows1252 << false << true << lead + crLf << QString()
            << TextEncoding::Windows1252;
        QTest::newRow(qPrintable("UTF-8 CR LF, LF only" + tag))
            << TextEncoding::Utf8 << false << true << lead + crLf << QString()
            << TextEncoding::Utf8;
        QTest::newRow(qPrintable("UTF-8 surrogate pairs" + tag))
            << TextEncoding::Utf8 << false << false << lead + pair << QString()
            << TextEncoding::Utf8;
        QTest::newRow(qPrintable("UTF-16 LE CR LF, LF only" + tag))
            << TextEncoding::Utf16LE << true << true << lead + crLf << QString()
            << TextEncoding::Utf16LE;
    }
    QTest::newRow("UTF-8 with its mark")
        << TextEncoding::Utf8 << true << false << latin + crLf << QString() << TextEncoding::Utf8;
    QTest::newRow("UTF-16 BE") << TextEncoding::Utf16BE << true << false << latin + pair
                               << QString() << TextEncoding::Utf16BE;
    // A character Windows-1252 has no byte for, far past the first slices: the file starts again
    // as UTF-8.
    QTest::newRow("Windows-1252 turning UTF-8 at the end")
        << TextEncoding::Windows1252 << false << false << latin + crLf << han << TextEncoding::Utf8;
    QTest::newRow("lone high half at the very end") << TextEncoding::Utf8 << false << false << latin
                                                    << QString(QChar(0xD83D)) << TextEncoding::Utf8;
    QTest::newRow("empty UTF-16") << TextEncoding::Utf16LE << true << false << QString()
                                  << QString() << TextEncoding::Utf16LE;
}

void TestTextCodec::encodesInSlicesAsWhole()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(bool, lfOnly);
    QFETCH(QString, unit);
    QFETCH(QString, end);
    QFETCH(TextEncoding, written);
    // The unit is repeated to about three million characters; a two-character CR LF unit gives 1.5
    // million copies, and an empty unit leaves just end.
    const QString text =
        (unit.isEmpty() ? QString() : unit.repeated(3'000'000 / unit.size())) + end;
    host::TextFileForm whole{encoding, byteOrderMark, lfOnly};
    // Encoding the whole text at once gives the expected bytes and the encoding actually written.
    const QByteArray expected = host::encodeText(text, whole);
    QCOMPARE(whole.encoding, written);

    // The text as an editor keeps it after edits: pieces of uneven lengths.
    const QStringView all(text);
    // Three views: the first third, an empty view at the cut, and the rest.
    const std::vector<QStringView> parts{all.first(text.size() / 3), all.sliced(text.size() / 3, 0),
                                         all.sliced(text.size() / 3)};
    host::TextFileForm form{encoding, byteOrderMark, lfOnly};
    CollectingSink sink;
    // encodeTextTo streams the bytes into the sink in slices and returns whether every put and
    // restart succeeded.
    QVERIFY(host::encodeTextTo(parts, form, sink));
    QCOMPARE(form.encoding, whole.encoding);
    QCOMPARE(form.byteOrderMark, whole.byteOrderMark);
    // The sink is restarted exactly once when the encoding had to switch, and never otherwise.
    QCOMPARE(sink.restarts, written == encoding ? 0 : 1);
    if (!text.isEmpty())
        QVERIFY(sink.pieces > 2); // no slice holds a book
    // The sizes are compared first, so a length mismatch is reported as two numbers.
    QCOMPARE(sink.bytes.size(), expected.size());
    QVERIFY(sink.bytes == expected);

    // A sink that fails is told of no more slices, and the encoding says so.
    if (sink.pieces > 1) {
        // A fresh form, because the first run may have switched form to UTF-8.
        host::TextFileForm again{encoding, byteOrderMark, lfOnly};
        CollectingSink refusing;
        refusing.refuseAfter = 1;
        // The first put is accepted and the second refused, so encodeTextTo must report failure.
        QVERIFY(!host::encodeTextTo(parts, again, refusing));
        QCOMPARE(refusing.pieces, 1);
    }
}

// Runs the tests under a QCoreApplication, with no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
