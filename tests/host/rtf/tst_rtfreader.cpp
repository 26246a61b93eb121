// The reader's rules, one small RTF snippet per case.

#include "host/rtf/rtfimage.h"
#include "host/rtf/rtfreader.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Flattens the document to plain text, one line per text block. Each paragraph break the reader
// makes shows as one '\n', and a trailing empty block leaves a trailing '\n'.
QString textOf(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// Reads the source into a fresh document at its start and returns the flattened text. Most
// data-driven cases compare only this string.
QString readText(const QByteArray &source)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, source);
    return textOf(doc);
}

// The format of the character at position (0-based).
QTextCharFormat formatAt(const QTextDocument &doc, int position)
{
    // QTextCursor needs a non-const document; this cursor only reads from it.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // stands one past the wanted character: position 0 becomes cursor position 1.
    c.setPosition(position + 1);
    return c.charFormat();
}

// Builds a real 2 by 3 red PNG in memory, so the picture test can embed genuine image bytes and
// later check the decoded size.
QByteArray pngBytes()
{
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs each slot once per row of its matching _data slot; QFETCH pulls that row's columns
// by name.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void detectsRtf_data();
    void detectsRtf();
    void readsText_data();
    void readsText();
    void decodesCodePages_data();
    void decodesCodePages();
    void readsUnicode_data();
    void readsUnicode();
    void skipsWhatIsNotText_data();
    void skipsWhatIsNotText();
    void survivesMalformedInput_data();
    void survivesMalformedInput();
    void keepsCharacterFormatting_data();
    void keepsCharacterFormatting();
    void keepsAlignment_data();
    void keepsAlignment();
    void readsPngAndJpegPictures();
    void skipsOtherPictures_data();
    void skipsOtherPictures();
    void replacesSelectionAsOneUndoStep();
};

void TestRtfReader::detectsRtf_data()
{
    // Detection allows leading blanks and line ends, then needs the lowercase prefix. The version
    // digit is not checked, as the rtf0 row shows.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain start") << QByteArray("{\\rtf1\\ansi x}") << true;
    QTest::newRow("blanks and line ends first") << QByteArray(" \r\n\t\n{\\rtf1}") << true;
    QTest::newRow("rtf0") << QByteArray("{\\rtf0}") << true;
    QTest::newRow("junk first") << QByteArray("/{\\rtf1}") << false;
    QTest::newRow("text") << QByteArray("Ciao {\\rtf1}") << false;
    // Input shorter than the prefix must be rejected without reading past its end.
    QTest::newRow("cut short") << QByteArray("{\\rt") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Matching is case-sensitive, so an uppercase control word is not RTF.
    QTest::newRow("uppercase") << QByteArray("{\\RTF1}") << false;
}

void TestRtfReader::detectsRtf()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, expected);
    QCOMPARE(rtf::isRtfSource(data), expected);
}

void TestRtfReader::readsText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // \par and \line both become block breaks, \tab a tab character, and \page a form feed kept
    // inside the text.
    QTest::newRow("breaks") << QByteArray(R"({\rtf1 a\par b\line c\tab d\page e})")
                            << QStringLiteral("a\nb\nc\td\fe");
    QTest::newRow("final par gives an empty paragraph")
        << QByteArray(R"({\rtf1 a\par })") << QStringLiteral("a\n");
    // Raw CR and LF in the source produce nothing. Only a backslash directly before them makes a
    // paragraph, for both LF and CRLF, as the next row checks.
    QTest::newRow("source line ends are not text")
        << QByteArray("{\\rtf1 a\r\nb\rc\nd}") << QStringLiteral("abcd");
    QTest::newRow("backslash before a line end is a paragraph")
        << QByteArray("{\\rtf1 a\\\nb\\\r\nc}") << QStringLiteral("a\nb\nc");
    // The single space after \b is its delimiter and is dropped, while both spaces between a and b
    // are text. The space after \b0 is dropped too, giving "a  bc".
    QTest::newRow("control word delimiter")
        << QByteArray(R"({\rtf1 \b a  b\b0 c})") << QStringLiteral("a  bc");
    QTest::newRow("escaped characters")
        << QByteArray(R"({\rtf1 \{x\}\\y})") << QStringLiteral("{x}\\y");
    // \~, \- and \_ map to no-break space, soft hyphen and non-breaking hyphen.
    QTest::newRow("control symbols")
        << QByteArray(R"({\rtf1 a\~b\-c\_d})") << QStringLiteral("a\u00A0b\u00ADc\u2011d");
    QTest::newRow("symbol words")
        << QByteArray(R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})")
        << QStringLiteral("\u2014\u2013\u2018\u2019\u201C\u201D\u2022");
    QTest::newRow("spaces and joiners")
        << QByteArray(R"({\rtf1 \enspace\emspace\qmspace\zwj\zwnj})")
        << QStringLiteral("\u2002\u2003\u2005\u200D\u200C");
    // Tables are flattened. A cell inside a row ends with a tab, the cell that closes a row adds
    // none, and \row ends the paragraph, so the last row leaves an empty final block.
    QTest::newRow("table cells and rows")
        << QByteArray(R"({\rtf1 \trowd\cellx100\cellx200 a\cell b\cell\row c\cell d\cell\row})")
        << QStringLiteral("a\tb\nc\td\n");
    QTest::newRow("nested cells") << QByteArray(R"({\rtf1 a\nestcell b\nestcell\nestrow})")
                                  << QStringLiteral("a\tb\n");
    // \sect right after \par adds no second break, but \sect after text does break, so there is no
    // blank line between a and b.
    QTest::newRow("section after its last paragraph")
        << QByteArray(R"({\rtf1 a\par\sect b\sect c})") << QStringLiteral("a\nb\nc");
    // Raw bytes above 127 outside \' escapes decode with the default code page: 0xE0 gives à and
    // 0x80 gives €.
    QTest::newRow("raw bytes above 127")
        << QByteArray("{\\rtf1 citt\xe0 \x80}") << QStringLiteral("citt\u00E0 \u20AC");
    // The explicit length 12 keeps the trailing NUL, which a plain literal would cut off. Both the
    // NUL and 0x01 must give no text.
    QTest::newRow("stray control bytes") << QByteArray("{\\rtf1 a\x01"
                                                       "b}\0",
                                                       12)
                                         << QStringLiteral("ab");
    QTest::newRow("raw tab") << QByteArray("{\\rtf1 a\tb}") << QStringLiteral("a\tb");
    QTest::newRow("line separators from \\u")
        << QByteArray(R"({\rtf1 a\u8232?b\u8233?c\u13?\u10?d})") << QStringLiteral("a\nb\ncd");
    QTest::newRow("object and frame marks are not text")
        << QByteArray(R"({\rtf1 a\u65532?b\u64976?\u64977?c})") << QStringLiteral("abc");
    QTest::newRow("hidden text is kept")
        << QByteArray(R"({\rtf1 a{\v b}c})") << QStringLiteral("abc");
    // A document left with one empty block flattens to an empty string.
    QTest::newRow("no text") << QByteArray(R"({\rtf1\ansi})") << QString();
}

void TestRtfReader::readsText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::decodesCodePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // With no \ansicpg, \' bytes decode as Windows-1252: e8 gives è, 80 gives €, and 93/94 give
    // curly double quotes.
    QTest::newRow("1252 by default")
        << QByteArray(R"({\rtf1 \'e8\'80\'93\'94})") << QStringLiteral("\u00E8\u20AC\u201C\u201D");
    // Bytes that Windows-1252 leaves undefined come through as the C1 control of the same value;
    // they are not dropped or replaced.
    QTest::newRow("1252 undefined bytes kept") << QByteArray(R"({\rtf1 \'81\'8d\'8f\'90\'9d})")
                                               << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("ansicpg without font table")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})") << QStringLiteral("При");
    // A font with no \fcharset takes the document's \ansicpg, here 1250, so b3 gives ł and 9c
    // gives ś.
    QTest::newRow("ansicpg for a font without charset")
        << QByteArray(R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}\f0 \'b3\'9c})")
        << QStringLiteral("łś");
    // Each font's \fcharset picks its own code page over \ansicpg: charset 0 reads e8 as è, and
    // 161 reads e1 e2 as Greek.
    QTest::newRow("fcharset wins over ansicpg")
        << QByteArray(
               R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset161 G;}}\f0 \'e8\f1 \'e1\'e2})")
        << QStringLiteral("\u00E8αβ");
    QTest::newRow("fcharset1 means the document's code page")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 A;}}\f0 \'e0})")
        << QStringLiteral("а");
    // A font's \cpg outranks its \fcharset: 1253 gives Greek α although the charset says Latin.
    QTest::newRow("cpg wins over fcharset")
        << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset0\cpg1253 G;}}\f0 \'e1})")
        << QStringLiteral("α");
    // The current font, and with it the code page, is group state. After the inner group closes,
    // \'e0 reads as Latin à again.
    QTest::newRow("font change inside a group")
        << QByteArray(
               R"({\rtf1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 C;}}\f0 \'e0{\f1 \'e0}\'e0})")
        << QStringLiteral("\u00E0а\u00E0");
    // Double-byte code pages pair a lead byte with the next \' byte. The trail byte 0x7b equals
    // '{' in ASCII but must not open a group, since it came from an escape.
    QTest::newRow("Shift JIS pairs, trail byte looks like a brace")
        << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 \'93\'fa\'96\'7b})")
        << QStringLiteral("日本");
    QTest::newRow("GBK pairs then ASCII")
        << QByteArray(
               R"({\rtf1\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}}\f0 \'d6\'d0\'ce\'c4 ok})")
        << QStringLiteral("中文 ok");
    // A lead byte whose group ends before its trail yields U+FFFD, and the pending byte does not
    // combine with the x after the group.
    QTest::newRow("GBK lead byte cut off by a group")
        << QByteArray(R"({\rtf1\ansicpg936{\fonttbl{\f0\fcharset134 S;}}\f0 {\'d6}x})")
        << QStringLiteral("\uFFFDx");
    // \mac switches to Mac Roman, where 8e gives é and d1 an em dash.
    QTest::newRow("Mac Roman") << QByteArray(R"({\rtf1\mac \'8e\'d1})") << QStringLiteral("é—");
    QTest::newRow("Symbol font")
        << QByteArray(
               R"({\rtf1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset2 Symbol;}}\f1 abg\'b7\u61623?\f0 a})")
        << QStringLiteral("αβγ••a");
    // An unknown code page falls back to Windows-1252.
    QTest::newRow("unknown code page reads as 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg99999 \'e8})") << QStringLiteral("\u00E8");
    // Escaped bytes in a font name are decoded in that font's code page but never become text;
    // only x reaches the document.
    QTest::newRow("font name in its own code page")
        << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset204 \'c0\'f0\'e8\'e0\'eb;}}\f0 x})")
        << QStringLiteral("x");
}

void TestRtfReader::decodesCodePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::readsUnicode_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one fallback character skipped")
        << QByteArray(R"({\rtf1 \u8364?x})") << QStringLiteral("€x");
    // A \' escape counts as one fallback character, and the space after it is ordinary text.
    QTest::newRow("fallback written as hex byte")
        << QByteArray(R"({\rtf1\uc1 \u8364\'80 x})") << QStringLiteral("€ x");
    QTest::newRow("two fallback bytes")
        << QByteArray(R"({\rtf1\uc2 \u26085\'93\'fa!})") << QStringLiteral("日!");
    QTest::newRow("uc0 skips nothing")
        << QByteArray(R"({\rtf1\uc0 \u8364\'80})") << QStringLiteral("€€");
    QTest::newRow("fallback cut short by a group end")
        << QByteArray(R"({\rtf1\uc3 {\u8364?}xyz})") << QStringLiteral("€xyz");
    QTest::newRow("uc belongs to its group")
        << QByteArray(R"({\rtf1 {\uc2 \u8364??}\u8364?x})") << QStringLiteral("€€x");
    // A whole control word counts as one fallback character.
    QTest::newRow("control word counts as one fallback character")
        << QByteArray(R"({\rtf1 \u8220\ldblquote x})") << QStringLiteral("“x");
    // -28589 + 65536 = 36947 (0x9053, 道). The '*' is the skipped fallback, so the following \'b7
    // is read as ·.
    QTest::newRow("negative value counts from 65536")
        << QByteArray(R"({\rtf1 \u-28589*\'b7})") << QStringLiteral("道\u00B7");
    // -10179 + 65536 = 55357 (0xD83D) and -8704 + 65536 = 56832 (0xDE00) form the surrogate pair
    // for U+1F600. The fallback after each value is skipped on its own.
    QTest::newRow("surrogate pair as two negative values")
        << QByteArray(R"({\rtf1 \u-10179?\u-8704?})") << QStringLiteral("\U0001F600");
    QTest::newRow("surrogate pair as positive values")
        << QByteArray(R"({\rtf1 \u55357?\u56489?})") << QStringLiteral("\U0001F4A9");
    // An unpaired surrogate becomes U+FFFD, whether a high one with no low after it or a low one
    // with no high before it.
    QTest::newRow("lone high surrogate")
        << QByteArray(R"({\rtf1 \u-10179?x})") << QStringLiteral("\uFFFDx");
    QTest::newRow("lone low surrogate")
        << QByteArray(R"({\rtf1 x\u-8704?})") << QStringLiteral("x\uFFFD");
    // Values that do not fit 16 bits give no character, yet their '?' fallback is still skipped,
    // leaving only "xy".
    QTest::newRow("value beyond 16 bits dropped")
        << QByteArray(R"({\rtf1 \u99999999999999999999?x\u-70000?y})") << QStringLiteral("xy");
}

void TestRtfReader::readsUnicode()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::skipsWhatIsNotText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // Font, colour and stylesheet tables, with nested \*\panose, \*\falt and \*\cs groups, yield
    // no text.
    QTest::newRow("tables of the header")
        << QByteArray(
               R"({\rtf1{\fonttbl{\f0\fnil{\*\panose 0}Arial{\*\falt Helv};}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}{\*\cs10 Default;}}x})")
        << QStringLiteral("x");
    // \* before an unknown word skips the whole group, including its nested groups.
    QTest::newRow("ignorable destination")
        << QByteArray(R"({\rtf1 a{\*\unknownthing b{c}}d})") << QStringLiteral("ad");
    // Without \*, only the unknown word is ignored; the group's text is kept.
    QTest::newRow("unknown group without star is text")
        << QByteArray(R"({\rtf1 a{\unknownthing b}c})") << QStringLiteral("abc");
    // A field's instruction is dropped whether starred or not, and only the \fldrslt text is kept.
    QTest::newRow("field result is text, instruction is not")
        << QByteArray(
               R"({\rtf1 see {\field{\*\fldinst {HYPERLINK "http://x.it"}}{\fldrslt {\ul link}}}.})")
        << QStringLiteral("see link.");
    QTest::newRow("field instruction without star")
        << QByteArray(R"({\rtf1 p.{\field{\fldinst PAGE}{\fldrslt 3}}})") << QStringLiteral("p.3");
    // Document info, header and footer variants and footnotes are dropped, while the text around
    // the footnote stays.
    QTest::newRow("info, headers, footers, footnotes")
        << QByteArray(
               R"({\rtf1{\info{\title T}{\author A}}{\header H}{\headerl L}{\footerf F}a{\footnote\chftn N}b})")
        << QStringLiteral("ab");
    // Generated list labels from \pntext and \listtext give no text.
    QTest::newRow("list labels") << QByteArray(
                                        R"({\rtf1{\pntext\f2\'b7\tab}A\par{\listtext 2.\tab}B})")
                                 << QStringLiteral("A\nB");
    // An \object group is dropped entirely, including its \result.
    QTest::newRow("objects") << QByteArray(R"({\rtf1 a{\object{\*\objdata 0102}{\result R}}b})")
                             << QStringLiteral("ab");
    // After \bin4 and its delimiter space, exactly four raw bytes ({, }, \, x) are skipped by
    // count, so the braces there do not change nesting.
    QTest::newRow("binary data in text is skipped by length")
        << QByteArray("{\\rtf1 a\\bin4 {}\\xb}") << QStringLiteral("ab");
    // Inside a skipped group \bin2 still counts: the first two braces are data, and only the third
    // closes the group.
    QTest::newRow("binary data inside a skipped group")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin2 }}}b}") << QStringLiteral("ab");
    QTest::newRow("big blob") << QByteArray("{\\rtf1 a{\\*\\datastore " + QByteArray(100000, 'f') +
                                            "}b}")
                              << QStringLiteral("ab");
}

void TestRtfReader::skipsWhatIsNotText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::survivesMalformedInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // A surplus closing brace does not stop reading; text after it is kept.
    QTest::newRow("surplus closing brace, text after it")
        << QByteArray(R"({\rtf1 a}}b})") << QStringLiteral("ab");
    // The header group closes the outermost group early, yet the following space and bold group
    // still read as text.
    QTest::newRow("surplus brace does not end formatting state badly")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 A;}}} {\b x}})") << QStringLiteral(" x");
    // Truncated input keeps everything read before the end.
    QTest::newRow("truncated inside a group")
        << QByteArray(R"({\rtf1 a{\b b)") << QStringLiteral("ab");
    QTest::newRow("truncated after a backslash")
        << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'") << QStringLiteral("a");
    QTest::newRow("truncated inside a skipped group")
        << QByteArray("{\\rtf1 a{\\*\\x b") << QStringLiteral("a");
    // A double-byte lead byte cut off by the end of input becomes U+FFFD.
    QTest::newRow("truncated multi-byte pair")
        << QByteArray("{\\rtf1\\ansicpg932 a\\'93") << QStringLiteral("a\uFFFD");
    // A \' with non-hex digits is dropped, and the characters after it read as text.
    QTest::newRow("hex escape with bad digits")
        << QByteArray(R"({\rtf1 \'zz})") << QStringLiteral("zz");
    // A \bin length larger than the input consumes the rest of it.
    QTest::newRow("binary length beyond the file")
        << QByteArray(R"({\rtf1 a\bin99999999999999999999 bcd})") << QStringLiteral("a");
    // A negative \bin length skips no data, so b is kept.
    QTest::newRow("negative binary length")
        << QByteArray(R"({\rtf1 a\bin-5 b})") << QStringLiteral("ab");
    // A 5000-letter control word and its parameter are dropped whole, together with the space that
    // delimits them.
    QTest::newRow("control word longer than 32 letters")
        << QByteArray("{\\rtf1 a\\" + QByteArray(5000, 'q') + "7 b}") << QStringLiteral("ab");
    // Parameters overflowing 64 bits do not stop reading or hide text.
    QTest::newRow("parameters beyond 64 bits")
        << QByteArray(
               R"({\rtf1\fs99999999999999999999999 a\f-99999999999999999999 b\uc99999999999 c})")
        << QStringLiteral("abc");
    // Reading finishes across 100000 nested levels and keeps text at both the deepest level and
    // outside it.
    QTest::newRow("nesting far deeper than real files")
        << QByteArray("{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}")
        << QStringLiteral("xy");
    // A font table opened deeper than the nesting limit is still not read as text.
    QTest::newRow("destination beyond the nesting limit")
        << QByteArray("{\\rtf1 " + QByteArray(2000, '{') + "{\\fonttbl{\\f0 X;}}x" +
                      QByteArray(2000, '}') + "y}")
        << QStringLiteral("xy");
    // Input with no header starting with \*: everything up to the first closing brace is skipped,
    // and only " y" remains.
    QTest::newRow("star outside a group") << QByteArray(R"(\*\foo x} y)") << QStringLiteral(" y");
    QTest::newRow("star before text") << QByteArray(R"({\rtf1 a{\* b}c})") << QStringLiteral("ac");
    QTest::newRow("text outside any group") << QByteArray("abc") << QStringLiteral("abc");
    // A font table at the outermost level runs until the surplus brace, so only the text after it
    // remains.
    QTest::newRow("tables at the outermost level")
        << QByteArray(R"(\fonttbl{\f0 A;}} x)") << QStringLiteral(" x");
    // Without its backslash the star is plain text, but the \generator group still yields nothing.
    QTest::newRow("ignorable destination without its backslash")
        << QByteArray(R"({\rtf1 {*\generator Aspose;}x})") << QStringLiteral("*x");
}

void TestRtfReader::survivesMalformedInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::keepsCharacterFormatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    // Empty string: plain weight, upright, no underline or strike-out.
    QTest::addColumn<QString>("flags"); // b i u s: bold, italic, underline, strike-out
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("background");

    // \deff1 makes Arial the default font. The colour table's empty first entry is automatic;
    // entry 1 is red and entry 2 blue.
    const QByteArray header =
        R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}{\f2 Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";
    // An invalid colour means the format must not carry that brush property at all.
    const QColor none;
    QTest::newRow("default font and 12 pt")
        << header + "x}" << 0 << "Arial" << 12.0 << "" << none << none;
    // \fs counts half points: 21 gives 10.5 pt.
    QTest::newRow("font and half-point size")
        << header + R"(\f2\fs21 x})" << 0 << "Courier New" << 10.5 << "" << none << none;
    // A font number missing from the table falls back to the \deff font.
    QTest::newRow("unknown font number falls back to the default")
        << header + R"(\f9 x})" << 0 << "Arial" << 12.0 << "" << none << none;
    // Without a font table the expected family is Times New Roman.
    QTest::newRow("no font table")
        << QByteArray(R"({\rtf1 x})") << 0 << "Times New Roman" << 12.0 << "" << none << none;
    QTest::newRow("bold italic strike")
        << header + R"(\b\i\strike x})" << 0 << "Arial" << 12.0 << "bis" << none << none;
    QTest::newRow("toggles off with 0") << header + R"(\b\i\strike\ul x\b0\i0\strike0\ul0 y})" << 1
                                        << "Arial" << 12.0 << "" << none << none;
    QTest::newRow("ulnone") << header + R"(\ul x\ulnone y})" << 1 << "Arial" << 12.0 << "" << none
                            << none;
    // Any underline style reads as a plain underline.
    QTest::newRow("other underline styles")
        << header + R"(\uldb x\ulwave y})" << 1 << "Arial" << 12.0 << "u" << none << none;
    QTest::newRow("underline colour is not underline")
        << header + R"(\ulc1 x})" << 0 << "Arial" << 12.0 << "" << none << none;
    // Position 1 is y, after the group closed, so every attribute set inside the group is undone.
    QTest::newRow("group restores formatting")
        << header + R"({\b\f2\fs40\cf1 x}y})" << 1 << "Arial" << 12.0 << "" << none << none;
    QTest::newRow("inside the group") << header + R"({\b\f2\fs40\cf1 x}y})" << 0 << "Courier New"
                                      << 20.0 << "b" << QColor(255, 0, 0) << none;
    // \plain resets the font, size, bold and colour to the defaults.
    QTest::newRow("plain resets") << header + R"(\b\f2\fs40\cf2 x\plain y})" << 1 << "Arial" << 12.0
                                  << "" << none << none;
    // \cf0 removes the foreground property entirely; it does not set black.
    QTest::newRow("colour 0 is automatic")
        << header + R"(\cf1 x\cf0 y})" << 1 << "Arial" << 12.0 << "" << none << none;
    // An index past the colour table sets no colour.
    QTest::newRow("colour beyond the table")
        << header + R"(\cf7 x})" << 0 << "Arial" << 12.0 << "" << none << none;
    QTest::newRow("highlight") << header + R"(\highlight2 x})" << 0 << "Arial" << 12.0 << "" << none
                               << QColor(0, 0, 255);
    // Font table entries may be written without braces, separated only by semicolons.
    QTest::newRow("font table without groups")
        << QByteArray(R"({\rtf1{\fonttbl\f0\fswiss Helvetica;\f1\fnil Menlo;}\f1 x})") << 0
        << "Menlo" << 12.0 << "" << none << none;
    QTest::newRow("font name without semicolon")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Georgia}}\f0 x})") << 0 << "Georgia" << 12.0 << ""
        << none << none;
    // \fs with no parameter means 24 half points, 12 pt.
    QTest::newRow("size without parameter is 12 pt")
        << QByteArray(R"({\rtf1\fs40\fs x})") << 0 << "Times New Roman" << 12.0 << "" << none
        << none;
}

void TestRtfReader::keepsCharacterFormatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, position);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, flags);
    QFETCH(QColor, color);
    QFETCH(QColor, background);

    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, rtf);
    const QTextCharFormat f = formatAt(doc, position);
    // Exactly one family is expected, compared as a list.
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{family});
    QCOMPARE(f.fontPointSize(), points);
    // Bold means weight equal to QFont::Bold; any other weight counts as not bold.
    QCOMPARE(f.fontWeight() == QFont::Bold, flags.contains(u'b'));
    QCOMPARE(f.fontItalic(), flags.contains(u'i'));
    QCOMPARE(f.fontUnderline(), flags.contains(u'u'));
    QCOMPARE(f.fontStrikeOut(), flags.contains(u's'));
    // Presence of the brush is checked apart from its colour, so automatic colour must leave the
    // property unset.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush), color.isValid());
    if (color.isValid())
        QCOMPARE(f.foreground().color(), color);
    QCOMPARE(f.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(f.background().color(), background);
}

void TestRtfReader::keepsAlignment_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QList<int>>("alignments");
    const int left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    // \pard resets alignment to left, so c is left even with no alignment word.
    QTest::newRow("each kind") << QByteArray(R"({\rtf1\pard\qc a\par\pard\qr b\par\pard c})")
                               << QList<int>{centre, right, left};
    // \qj and \qd are read as left.
    QTest::newRow("justified reads as left")
        << QByteArray(R"({\rtf1\qj a\par\qd b})") << QList<int>{left, left};
    QTest::newRow("alignment persists until pard")
        << QByteArray(R"({\rtf1\qc a\par b\par\pard c})") << QList<int>{centre, centre, left};
    // The last alignment word before \par decides that paragraph, and the setting carries on into
    // b.
    QTest::newRow("last word before par counts")
        << QByteArray(R"({\rtf1\ql a\qr\par b})") << QList<int>{right, right};
    // Paragraph properties set inside a group end with it, so b is left-aligned.
    QTest::newRow("group ends paragraph properties")
        << QByteArray(R"({\rtf1{\qc a\par}b})") << QList<int>{centre, left};
}

void TestRtfReader::keepsAlignment()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QList<int>, alignments);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, rtf);
    QList<int> got;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        got << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    QCOMPARE(got, alignments);
}

void TestRtfReader::readsPngAndJpegPictures()
{
    const QByteArray png = pngBytes();
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a464946000101ffd9");
    // The PNG is hex inside \*\shppict with goal sizes and 50% x scale. The \nonshppict metafile
    // copy must add no picture. The JPEG is raw after \bin, its length taken from the byte count.
    const QByteArray source =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a{\\*\\shppict{\\pict\\pngblip\\picw2\\pich3"
        "\\picwgoal300\\pichgoal450\\picscalex50 " +
        png.toHex() + "\n}}{\\nonshppict{\\pict\\wmetafile8 0102}}b{\\pict\\jpegblip\\bin" +
        QByteArray::number(jpeg.size()) + " " + jpeg + "}c}";

    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, source);
    // Each picture becomes one U+FFFC in the text.
    QCOMPARE(textOf(doc), QStringLiteral("a\uFFFCb\uFFFCc"));

    // Position 1 is the character after 'a', the first picture.
    const QTextCharFormat first = formatAt(doc, 1);
    QVERIFY(first.isImageFormat());
    const QTextImageFormat image = first.toImageFormat();
    // The picture's source bytes are kept unchanged under ImageBytes.
    QCOMPARE(image.property(rtf::ImageBytes).toByteArray(), png);
    QCOMPARE(image.stringProperty(rtf::ImageKind), QStringLiteral("png"));
    QCOMPARE(image.intProperty(rtf::ImageGoalW), 300);
    // Goal twips divided by 15 give the display size: 300 / 15 = 20, then ×50% from \picscalex50
    // gives 10. The height is 450 / 15 = 30, with no y scale.
    QCOMPARE(image.width(), 300 / 15.0 * 0.5);
    QCOMPARE(image.height(), 450 / 15.0);
    // The picture character carries the current font and size, and \fs20 gives 10 pt.
    QCOMPARE(image.fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(image.fontPointSize(), 10.0);
    // The picture is registered as an image resource under the format's name, and those bytes
    // decode to 2 by 3 pixels.
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QImage decoded;
    QVERIFY(decoded.loadFromData(resource.toByteArray()));
    QCOMPARE(decoded.size(), QSize(2, 3));

    const QTextImageFormat second = formatAt(doc, 3).toImageFormat();
    QCOMPARE(second.property(rtf::ImageBytes).toByteArray(), jpeg);
    QCOMPARE(second.stringProperty(rtf::ImageKind), QStringLiteral("jpeg"));
    // Each picture gets its own resource name.
    QVERIFY(second.name() != image.name());
}

void TestRtfReader::skipsOtherPictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Metafiles, EMF, an empty PNG, a picture inside a skipped destination and an unclosed picture
    // all yield no picture character.
    QTest::newRow("metafile") << QByteArray(R"({\rtf1 a{\pict\wmetafile8\picw10 0102}b})");
    QTest::newRow("emf") << QByteArray(R"({\rtf1 a{\pict\emfblip 0102}b})");
    QTest::newRow("png without data") << QByteArray(R"({\rtf1 a{\pict\pngblip }b})");
    QTest::newRow("picture in a skipped destination")
        << QByteArray(R"({\rtf1 a{\*\shpinst{\pict\pngblip 0102}}b})");
    QTest::newRow("picture never closed") << QByteArray(R"({\rtf1 a{\pict\pngblip 0102)");
}

void TestRtfReader::skipsOtherPictures()
{
    QFETCH(QByteArray, rtf);
    const QString text = readText(rtf);
    // On failure the read text is printed.
    QVERIFY2(!text.contains(QChar::ObjectReplacementCharacter), qPrintable(text));
    QVERIFY(text.startsWith(u'a'));
}

void TestRtfReader::replacesSelectionAsOneUndoStep()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Hello"));
    QTextCursor cursor(&doc);
    // The selection covers "ell", positions 1 to 4.
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    rtf::insertRtf(cursor, R"({\rtf1 X\par {\b Y}})");
    // The selection is replaced, and the RTF paragraph break splits the block: "H" + "X\nY" + "o".
    QCOMPARE(textOf(doc), QStringLiteral("HX\nYo"));
    // The cursor ends after the insert: H 0, X 1, separator 2, Y 3, so it lands on 4.
    QCOMPARE(cursor.position(), 4);
    QVERIFY(formatAt(doc, 3).fontWeight() == QFont::Bold);
    // A single undo must revert both the removal of the selection and the insertion.
    doc.undo();
    QCOMPARE(textOf(doc), QStringLiteral("Hello"));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
