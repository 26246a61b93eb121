// libFuzzer target: reads any bytes as RTF, then checks that writing the document and
// reading the result back gives the same text, paragraphs and formatting, for the whole
// document and for a range of it.

#include "flatdocument.h"
#include "host/rtf/rtfimage.h"
#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Installed by LLVMFuzzerInitialize, so the warnings Qt logs while reading malformed input are
// dropped rather than printed on every run.
void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Aborting is what makes libFuzzer keep the input as a crash. The message names the comparison
// that differed.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "round trip differs: %s\n", what);
    std::abort();
}

// The formatting compared, run by run, between the document read from the input and the one read
// back from its written RTF. The defaulted == compares every field, image bytes included.
struct Run {
    QString family;
    double points;
    int weight;
    bool italic, underline, strike;
    QRgb fore;
    // Kept beside fore so that a run that sets a foreground brush is told apart from one that sets
    // none.
    bool hasFore;
    QByteArray imageBytes;
    bool operator==(const Run &) const = default;
};

Run runOf(const QTextCharFormat &f)
{
    // Only the first family counts; value(0) gives an empty name when the format lists none.
    const QStringList families = f.fontFamilies().toStringList();
    return Run{families.value(0),
               f.fontPointSize(),
               f.fontWeight(),
               f.fontItalic(),
               f.fontUnderline(),
               f.fontStrikeOut(),
               f.foreground().color().rgb(),
               f.hasProperty(QTextFormat::ForegroundBrush),
               f.property(rtf::ImageBytes).toByteArray()};
}

using Flat = FlatDocument<Run>;

// A range may cut a surrogate pair in two; half a character reads back as U+FFFD.
QString withLoneSurrogatesReplaced(QString text)
{
    // Walks UTF-16 units. A valid high/low pair is skipped whole by the extra ++i, so only lone
    // halves become U+FFFD. For example, a high surrogate as the last unit has no partner and is
    // replaced.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pairStart =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pairStart)
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(ignoreMessages);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    const QByteArray written = rtf::writeRtf(doc);
    // The written bytes must themselves be recognised as RTF before they are read back.
    if (!rtf::isRtfSource(written))
        fail("not RTF");
    QTextDocument again;
    QTextCursor againCursor(&again);
    rtf::insertRtf(againCursor, written);
    const Flat a = flatten(doc, runOf);
    const Flat b = flatten(again, runOf);
    // Checked in three parts, so the message names the first kind of difference: text, then
    // alignment, then formatting.
    if (a.blocks != b.blocks)
        fail("text");
    if (a.alignments != b.alignments)
        fail("alignment");
    if (!(a.formats == b.formats))
        fail("formatting");

    // Read into the middle of a document, over a selection: the text around it stays.
    {
        QTextDocument host;
        QTextCursor setup(&host);
        setup.insertText(QStringLiteral("Prima riga"));
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        setup.insertBlock(centred);
        setup.insertText(QStringLiteral("seconda riga"));
        const QString before = host.toRawText();
        // The host text is 10 + 1 + 12 = 23 characters, so from (0 to 22) always falls inside it.
        // The min keeps the selection end at 23 at most, before the document's final paragraph
        // end. For example, size 45 gives from 22 and to 23.
        const int from = int(size % 23);
        QTextCursor selection(&host);
        selection.setPosition(from);
        selection.setPosition(std::min(from + 3, host.characterCount() - 1),
                              QTextCursor::KeepAnchor);
        const int to = selection.selectionEnd();
        rtf::insertRtf(selection,
                       QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        const QString after = host.toRawText();
        // Only the text before the selection and after it is checked; whatever the RTF inserted
        // between them may be anything.
        if (!after.startsWith(before.left(from)) || !after.endsWith(before.mid(to)))
            fail("text around the insertion");
    }

    // A range chosen by the input's own size.
    const int length = doc.characterCount() - 1;
    if (length > 0) {
        const int from = int(size % size_t(length));
        // This keeps from ≤ to ≤ length. For example, length 10 and size 100 give from 0 and to 0
        // + 14 % 11 = 3.
        const int to = from + int((size / 7) % size_t(length - from + 1));
        QTextCursor selection(&doc);
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        QTextDocument part;
        QTextCursor partCursor(&part);
        rtf::insertRtf(partCursor, rtf::writeRtf(doc, from, to));
        const QString want = withLoneSurrogatesReplaced(selection.selectedText());
        if (part.toRawText() != want) {
            if (qEnvironmentVariableIsSet("FUZZ_RTF_VERBOSE")) {
                std::fprintf(stderr, "range %d..%d\n got: %s\nwant: %s\n", from, to,
                             part.toRawText().toUtf8().toPercentEncoding(" ").constData(),
                             want.toUtf8().toPercentEncoding(" ").constData());
            }
            fail("range text");
        }
    }
    return 0;
}
