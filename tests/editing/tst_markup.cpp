/*
 * Checks planMarkup and applyMarkupPlan. planMarkup reads tags of the form <...> in a range of
 * text and returns a MarkupPlan: the text that is left, the removed ranges and the ranges to
 * format for each kind. applyMarkupPlan carries that plan out on a RichTextBox. Plans are checked
 * against slow::markup, a character-by-character reference, by turning both into text plus one
 * format bit set per character. Box results are read back into the same digit string through
 * boxBits, with line ends masked on both sides. Further tests check that formatting outside the
 * tags survives, that one undo reverts a whole plan, and that a 125000-tag batch goes through.
 */
#include "editing/markup.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "slowreference.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Mark-up tags removed and turned into formatting: the plan against the loop the item is
// described with, and the plan applied to the rich text control.
class TestMarkup : public QObject {
    Q_OBJECT
private slots:
    void describedResults_data();
    void describedResults();
    void agreesWithTheLoop_data();
    void agreesWithTheLoop();
    void agreesWithTheLoopOnRandomTexts();
    void agreesWithTheLoopOnBooks();
    void keepsTheFormattingAround();
    void undoesInOneStep();
    void manyTagsInOneBatch();
};

namespace {

// Texts are built with CR LF line ends, the two characters that the box's Text() shows for each
// paragraph break; boxBits and maskSeparators depend on that width.
const QString CRLF = QStringLiteral("\r\n");

// The plan as format bits on the characters of its text.
slow::MarkedText planned(const MarkupPlan &plan)
{
    // Every character starts unformatted; the ranges index plan.text, not the source, so the
    // vector is sized on plan.text.
    slow::MarkedText t{plan.text, std::vector<uint8_t>(plan.text.size(), 0)};
    // Kind k sets bit 1 << k, giving 1, 2 and 4 for kinds 0, 1 and 2, the weights that the tests
    // and boxBits use for bold, underline and italic; overlapping ranges add up, so nested bold
    // and italic give 5.
    for (int kind = 0; kind < 3; ++kind) {
        for (const TextRange &r : plan.formatted[kind]) {
            for (int32_t k = r.start; k < r.start + r.length; ++k)
                t.bits[k] |= uint8_t(1 << kind);
        }
    }
    return t;
}

QString withoutRemoved(const QString &text, const MarkupPlan &plan)
{
    QString out = text;
    // Removes back to front so each earlier range keeps its offset, which takes the ranges as
    // ascending source offsets. For "Un <B>bel</B> giorno" with removed (3,3) and (9,4), cutting
    // 9..12 first and then 3..5 leaves "Un bel giorno".
    for (auto it = plan.removed.rbegin(); it != plan.removed.rend(); ++it)
        out.remove(it->start, it->length);
    return out;
}

// Checks plan and loop agree on text; returns a description of the first difference.
QString compareWithLoop(const QString &text, int32_t start, int32_t endPos, bool transform)
{
    EditProgress progress;
    const MarkupPlan plan = planMarkup(text, start, endPos, transform, progress);
    slow::MarkedText expected{text, std::vector<uint8_t>(text.size(), 0)};
    slow::markup(expected, start, endPos, transform);
    const slow::MarkedText got = planned(plan);
    // Text is compared before bits, so a text mismatch is reported with both strings and not as a
    // formatting difference.
    if (got.text != expected.text)
        return "text \"" + got.text + "\" expected \"" + expected.text + "\"";
    if (got.bits != expected.bits)
        return QStringLiteral("formatting differs");
    // The removed ranges, cut from the source, must rebuild plan.text, so the two parts of the
    // plan cannot disagree unnoticed.
    if (withoutRemoved(text, plan) != plan.text)
        return QStringLiteral("removed ranges do not give the text");
    // An empty string means agreement; callers compare the result against QString().
    return {};
}

QString bitsOf(const slow::MarkedText &t)
{
    QString s;
    // One digit from 0 to 7 per character, the same encoding as the bits column of
    // describedResults_data.
    for (const uint8_t b : t.bits)
        s += QChar(u'0' + b);
    return s;
}

// Format bits of every character of the box, as planned() gives them.
QString boxBits(RichTextBox &box)
{
    QString s;
    const QTextDocument *doc = box.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Any weight from DemiBold up counts as bold; one digit is repeated over the whole
            // fragment because a fragment has a single format.
            const int bits = (f.fontWeight() >= QFont::DemiBold ? 1 : 0) |
                             (f.fontUnderline() ? 2 : 0) | (f.fontItalic() ? 4 : 0);
            s += QString(it.fragment().length(), QChar(u'0' + bits));
        }
        // Added only between blocks, so the last block adds no dots and every position lines up
        // with Text().
        if (b.next().isValid()) {
            // The separator stands for CR LF; its own format is not looked at.
            s += QStringLiteral("..");
        }
    }
    return s;
}

QString maskSeparators(const QString &bits, const QString &text)
{
    QString out = bits;
    // Puts '.' at every CR and LF of text so that formatting at line ends is ignored on both
    // sides; for "a\r\nb", both "4444" and the box's "4..4" become "4..4".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            out[i] = u'.';
    }
    return out;
}

} // namespace

void TestMarkup::describedResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("transform");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("bits"); // 1 bold, 2 underline, 4 italic per character

    QTest::newRow("bold") << "Un <B>bel</B> giorno" << true << "Un bel giorno"
                          << "0001110000000";
    QTest::newRow("no transform") << "Un <B>bel</B> giorno" << false << "Un bel giorno"
                                  << "0000000000000";
    QTest::newRow("underline and italic") << "<u>a</u> e <i>b</i>" << true << "a e b"
                                          << "20004";
    QTest::newRow("tags side by side") << "<P><B>x</B>" << false << "x"
                                       << "0";
    QTest::newRow("side by side formatted") << "<P><B>x</B>" << true << "x"
                                            << "1";
    QTest::newRow("nested") << "<b><i>x</i></b>y" << true << "xy"
                            << "50";
    QTest::newRow("less-than alone") << "a < b" << true << "a < b"
                                     << "00000";
    // Everything from < to the next > goes and the spaces around it stay, so "a < b > c" loses "<
    // b >" and keeps two spaces.
    QTest::newRow("less-than up to greater-than") << "a < b > c" << true << "a  c"
                                                  << "0000";
    // The characters between <br> and the next tag come out bold, as the bits show.
    QTest::newRow("br counts as bold") << "a<br>b</p>c" << true << "abc"
                                       << "010";
    // An opening tag with no later closing tag formats nothing.
    QTest::newRow("no closing tag") << "<b>abc" << true << "abc"
                                    << "000";
    // A tag may run over CR LF; the tag and its line end both go, and "d" is bold up to </x>.
    QTest::newRow("across a line end") << "a<b" + CRLF + "c>d</x>" << true << "ad"
                                       << "01";
    QTest::newRow("tag at the end") << "ab<>" << false << "ab"
                                    << "00";
    QTest::newRow("formatting over a line end")
        << "<i>a" + CRLF + "b</i>" << true << "a" + CRLF + "b"
        << "4444";
}

void TestMarkup::describedResults()
{
    QFETCH(QString, text);
    QFETCH(bool, transform);
    QFETCH(QString, expected);
    QFETCH(QString, bits);
    EditProgress progress;
    // The plan is checked on its own first and is then applied to a box holding the raw text, so
    // both results meet the same expected string.
    const MarkupPlan plan = planMarkup(text, 0, text.size(), transform, progress);
    QCOMPARE(plan.text, expected);
    QCOMPARE(bitsOf(planned(plan)), bits);

    RichTextBox box;
    box.SetText(text);
    applyMarkupPlan(box, plan);
    QCOMPARE(box.Text(), expected);
    // Line-end positions are masked on both sides because the box has no per-character format for
    // CR and LF.
    QCOMPARE(maskSeparators(boxBits(box), expected), maskSeparators(bits, expected));
}

void TestMarkup::agreesWithTheLoop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("endPos");
    // Selections that stop before, inside or after tags, or that start past the text; each row
    // runs with transform off and on.
    QTest::newRow("selection ends before a tag") << "ab<i>cd" << 0 << 2;
    QTest::newRow("selection ends inside a tag") << "ab<i>cd<b>e" << 0 << 3;
    QTest::newRow("reaches past the end by the deleted length") << "<a>x<b>yz<c>" << 0 << 4;
    QTest::newRow("selection in the middle") << "<a>b<c>d<e>f" << 3 << 8;
    QTest::newRow("start beyond the end") << "<a>" << 9 << 9;
    QTest::newRow("nothing selected but the tag") << "x<b>y</b>" << 1 << 4;
}

void TestMarkup::agreesWithTheLoop()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, endPos);
    for (const bool transform : {false, true})
        QCOMPARE(compareWithLoop(text, start, endPos, transform), QString());
}

void TestMarkup::agreesWithTheLoopOnRandomTexts()
{
    // CR LF is listed twice to make line ends more common; the dotless i and the è bring in
    // non-ASCII text.
    const QStringList pieces{"<", ">",  "</", "<b>",  "<B",   "<u>", "<I>", "</b>", "<br>",
                             "a", "bc", " ",  "\r\n", "\r\n", "x>",  "<<",  "ı",    "è"};
    // A fixed seed brings back the same failing text on every run.
    QRandomGenerator rng(4242);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = rng.bounded(0, 40);
        for (int i = 0; i < n; ++i)
            text += pieces[rng.bounded(static_cast<int>(pieces.size()))];
        // The upper bound of bounded is exclusive, so start runs from 0 to the size plus 1 and
        // sometimes lies past the end.
        const int start = rng.bounded(0, static_cast<int>(text.size()) + 2);
        // Half the time endPos is the text end; otherwise it is anything from start to the size
        // plus 1.
        const int endPos = rng.bounded(2) ? static_cast<int>(text.size())
                                          : rng.bounded(start, static_cast<int>(text.size()) + 2);
        const bool transform = rng.bounded(2) == 1;
        const QString difference = compareWithLoop(text, start, endPos, transform);
        if (!difference.isEmpty())
            QFAIL(qPrintable(difference + " on \"" + text + "\""));
    }
}

void TestMarkup::agreesWithTheLoopOnBooks()
{
    // Books with tags: the corpus texts with the odd tag put in at line starts and ends.
    const QStringList books = QDir(QStringLiteral(PAGINOR_CORPUS "/texts")).entryList({"*.txt"});
    QVERIFY(!books.isEmpty());
    for (const QString &name : books) {
        QFile f(QStringLiteral(PAGINOR_CORPUS "/texts/") + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each book is capped at its first 60000 characters, and each is checked with transform
        // off and on.
        QString text = host::decodeText(f.readAll()).text.left(60000);
        text.replace(QStringLiteral(".\r\n"), QStringLiteral(".</i>\r\n<I>"));
        text.replace(QStringLiteral(", "), QStringLiteral(",<br> "));
        for (const bool transform : {false, true})
            QCOMPARE(compareWithLoop(text, 0, text.size(), transform), QString());
    }
}

void TestMarkup::keepsTheFormattingAround()
{
    RichTextBox box;
    // Source offsets: "rosso" 0-4, "<b>" 6-8, "grassetto" 9-17, "</b>" 18-21, CR LF 23-24, "fine"
    // 25-28.
    box.SetText(QStringLiteral("rosso <b>grassetto</b> ") + CRLF + QStringLiteral("fine"));
    box.SetSelStart(0);
    box.SetSelLength(5);
    box.SetSelColor(255);
    box.SetSelStart(0);
    box.SetSelLength(19); // "rosso <b>grassetto<"
    box.SetSelAlignment(2);
    box.SetSelStart(25);
    box.SetSelLength(4);
    box.SetSelItalic(true);

    EditProgress progress;
    applyMarkupPlan(box, planMarkup(box.Text(), 0, box.TextLength(), true, progress));
    // Seven tag characters go, so "grassetto" moves to 6-14 and "fine" moves from 25 to 18, the
    // offsets checked below.
    QCOMPARE(box.Text(), QStringLiteral("rosso grassetto ") + CRLF + QStringLiteral("fine"));
    box.SetSelStart(0);
    box.SetSelLength(5);
    QCOMPARE(box.SelColor(), std::optional<int32_t>(255));
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
    box.SetSelStart(6);
    box.SetSelLength(9);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(box.SelAlignment(), std::optional<int16_t>(2));
    box.SetSelStart(18);
    box.SetSelLength(4);
    QCOMPARE(box.SelItalic(), std::optional<bool>(true));
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
}

void TestMarkup::undoesInOneStep()
{
    RichTextBox box;
    const QString text =
        QStringLiteral("<p>Un <b>bel</b> giorno</p>") + CRLF + QStringLiteral("<i>x</i>");
    box.SetText(text);
    EditProgress progress;
    applyMarkupPlan(box, planMarkup(box.Text(), 0, box.TextLength(), true, progress));
    QCOMPARE(box.Text(), QStringLiteral("Un bel giorno") + CRLF + QStringLiteral("x"));
    // One undo brings back the raw text, and offsets 10-12, "el<" in the source, are not bold any
    // more.
    box.undo();
    QCOMPARE(box.Text(), text);
    box.SetSelStart(10);
    box.SetSelLength(3);
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
    box.redo();
    QCOMPARE(box.Text(), QStringLiteral("Un bel giorno") + CRLF + QStringLiteral("x"));
}

void TestMarkup::manyTagsInOneBatch()
{
    // Over a hundred thousand tags, in a box that follows every change of its text.
    QString text;
    // Each line has five tags, <p>, <b>, </b>, <i> and </i>, so 25000 lines give 125000 removed
    // ranges and 25000 bold ranges.
    for (int i = 0; i < 25000; ++i)
        text += QStringLiteral("<p>riga <b>%1</b> e <i>corsivo</i>\r\n").arg(i);
    RichTextBox box;
    box.SetText(text);
    EditProgress progress;
    const MarkupPlan plan = planMarkup(box.Text(), 0, box.TextLength(), true, progress);
    QCOMPARE(plan.removed.size(), size_t(125000));
    applyMarkupPlan(box, plan);
    QCOMPARE(box.Text(), plan.text);
    QVERIFY(box.Text().startsWith(QStringLiteral("riga 0 e corsivo\r\nriga 1 e")));
    QCOMPARE(plan.formatted[MarkBold].size(), size_t(25000));
    // lastIndexOf finds the number on the final line, at the far end of the batch.
    box.SetSelStart(box.Text().lastIndexOf(QStringLiteral("24999")));
    box.SetSelLength(5);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    // A single undo reverts the whole batch.
    box.undo();
    QCOMPARE(box.Text(), text);
}

QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
