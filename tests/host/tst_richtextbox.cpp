/*
 * Qt Test cases for RichTextBox. They check that its Text, where each paragraph break reads as CR
 * LF and counts as two positions, stays in step with the QTextDocument it edits through every kind
 * of change. They also check its selection, formatting, RTF, file, undo, line counting and input
 * members. The helpers in the anonymous namespace build the references the tests compare against:
 * rebuiltText derives the expected Text from the document, formatRuns flattens its formats into
 * comparable strings, and occurrences with replaceHitByHit give the one-at-a-time result that the
 * bulk ReplaceRanges and ColorRanges must match. Each test builds its own boxes, and the random
 * tests use fixed seeds, so a failing step comes back on every run.
 */
#include "host/richtextbox.h"
#include "host/viewlayout.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

// What Text must be, rebuilt from scratch from the document: a paragraph break is CR LF, and a
// character whose format's ObjectType is QTextFormat::UserObject + a code stands for that code.
QString rebuiltText(const RichTextBox &box)
{
    QString out;
    // Blocks are visited in document order; a QTextDocument always has at least one block, so an
    // empty document rebuilds to an empty string.
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        // The CR LF goes before every block but the first, so n blocks give n - 1 line ends and
        // never a trailing one.
        if (b != box.document()->begin())
            out += QStringLiteral("\r\n");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment's text is used unless its format marks an object above UserObject: then
            // the code is the amount above UserObject, repeated once per document position of the
            // fragment. A type of UserObject + 0x2028 over a fragment of length 1 gives one
            // U+2028.
            const int type = f.charFormat().objectType();
            if (type > QTextFormat::UserObject)
                out += QString(f.length(), QChar(char16_t(type - QTextFormat::UserObject)));
            else
                out += f.text();
        }
    }
    return out;
}

// The selection as the document holds it (and the view draws it): a paragraph break as U+2029.
QString drawnSelection(const RichTextBox &box)
{
    // Unlike SelText, which gives a line end as the two characters CR LF, this gives one character
    // for it, so the two can be compared to see what the document really selected.
    return box.textCursor().selectedText();
}

// Builds count words of eight characters each, "parola0 " to "parola9 " over and over: words(3) is
// "parola0 parola1 parola2 ", 24 characters, and words(60) is 480.
QString words(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("parola%1 ").arg(i % 10);
    return out;
}

// Gives a box a fixed font and geometry in twips. Boxes set up alike wrap alike, so the tests that
// compare lines call this before any text is assigned.
void setUpBox(RichTextBox &box)
{
    box.SetSelFontName(QStringLiteral("Liberation Sans"));
    box.SetSelFontSize(10);
    box.SetWidth(6000);
    box.SetHeight(3000);
    box.SetRightMargin(4000);
}

// The document's formats, as runs of characters of one format: each paragraph starts a line with
// its block format and the format its break carries.
QString describe(const QTextFormat &format)
{
    // QDebug prints the property map into out, so two formats with the same properties give the
    // same string and runs can be compared as text.
    QString out;
    QDebug(&out) << format.properties();
    return out;
}

QStringList formatRuns(const QTextDocument &doc)
{
    QStringList out;
    QString props;
    QString text;
    // flush emits the pending run as its properties followed by its text in guillemets, then
    // empties it; an empty run emits nothing, so a paragraph without characters yields only its
    // paragraph line.
    const auto flush = [&] {
        if (!text.isEmpty())
            out << props + QStringLiteral(" \u00AB") + text + QStringLiteral("\u00BB");
        text.clear();
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A run never crosses a paragraph: what is pending is flushed before the next paragraph's
        // line is written.
        flush();
        out << QStringLiteral("paragraph ") + describe(b.blockFormat()) +
                   QStringLiteral(" break ") + describe(b.charFormat());
        // Clearing props makes the first fragment of each paragraph start a new run even when its
        // format equals the last one of the paragraph before.
        props.clear();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString fragment = describe(it.fragment().charFormat());
            // Adjacent fragments whose formats print alike are merged into one run, so a format
            // split into several fragments by edits reads the same as one fragment.
            if (fragment != props) {
                flush();
                props = fragment;
            }
            text += it.fragment().text();
        }
    }
    // The last paragraph's pending run has no next paragraph to flush it.
    flush();
    return out;
}

// A rich text of many formats: the corpus's sample, headings, lists and runs of bold and italic.
void loadRichSample(RichTextBox &box)
{
    // PAGINOR_CORPUS comes from the build. A failed load records a failure and returns from this
    // helper only.
    QVERIFY(box.LoadFile(QStringLiteral(PAGINOR_CORPUS "/rtf/d0rianb_file-sample_100kB.rtf"),
                         FileKind::Rtf));
    // Clearing the history makes the load itself not undoable, so the tests can check that one
    // undo of a bulk edit leaves nothing more to undo.
    box.ClearUndoHistory();
}

// Every occurrence of each of words in text, case ignored, in order of their starts; each search
// goes on one character after the previous hit, or (apart) after it and without overlapping
// any range taken before.
std::vector<TextRange> occurrences(const QString &text, const QStringList &words, bool apart)
{
    std::vector<TextRange> ranges;
    for (const QString &what : words) {
        // Apart, the next search starts past the whole hit, so hits of one word never overlap;
        // otherwise it starts one character on. For "lll" and "ll" that gives starts 0 and 1, and
        // apart only 0.
        const qsizetype step = apart ? what.size() : 1;
        for (qsizetype h = text.indexOf(what, 0, Qt::CaseInsensitive); h >= 0;
             h = text.indexOf(what, h + step, Qt::CaseInsensitive))
            ranges.push_back({int32_t(h), int32_t(what.size())});
    }
    // Hits of different words are interleaved by start; replaceHitByHit needs them ascending.
    std::sort(ranges.begin(), ranges.end(),
              [](const TextRange &a, const TextRange &b) { return a.start < b.start; });
    // Apart, a range starting before the end of the last one kept is dropped, which also removes
    // overlaps between hits of different words.
    if (apart) {
        std::vector<TextRange> kept;
        for (const TextRange &r : ranges) {
            if (kept.empty() || r.start >= kept.back().end())
                kept.push_back(r);
        }
        ranges = kept;
    }
    return ranges;
}

// The reference for replacing many ranges at once: each range selected and replaced in turn.
void replaceHitByHit(RichTextBox &box, const std::vector<TextRange> &ranges, const QString &with)
{
    // shift is how far the text after the ranges done so far has moved. Each range is given in
    // positions of the original text, so ranges must be ascending and must not overlap. Replacing
    // "a" by "xy" grows the text by one per hit, so a third hit at 10 in the original is selected
    // at 12.
    int32_t shift = 0;
    for (const TextRange &r : ranges) {
        // The length before and after each replacement gives the real growth. It can differ from
        // with.size() minus r.length when line ends are rewritten as CR LF or a CR goes with its
        // LF.
        const int32_t length = box.TextLength();
        box.SetSelStart(r.start + shift);
        box.SetSelLength(r.length);
        box.SetSelText(with);
        shift += box.TextLength() - length;
    }
}

} // namespace

// Each private slot is one test case, run by QTest in declaration order. A slot whose name ends in
// _data fills the table of rows, and the slot with the same name without that ending runs once per
// row.
class TestRichTextBox : public QObject {
    Q_OBJECT
private slots:
    void lineEndsReadBackAsCrLf_data();
    void lineEndsReadBackAsCrLf();
    void positionsCountLineEndsAsTwo();
    void textCacheFollowsEveryKindOfEdit_data();
    void textCacheFollowsEveryKindOfEdit();
    void textCacheKeepsUpWithEditsWhileACopyIsHeld();
    void editedTextAgreesWithAPlainString();
    void manyRangesReplacedAsOneByOne_data();
    void manyRangesReplacedAsOneByOne();
    void manyRangesColouredAsInAMixedDocument();
    void manyRangesColouredAsHitByHit_data();
    void manyRangesColouredAsHitByHit();
    void manyRangesReplacedAsHitByHit_data();
    void manyRangesReplacedAsHitByHit();
    void selectionsAroundLineEnds_data();
    void selectionsAroundLineEnds();
    void givenSelectionLastsUntilTheCaretOrTextMoves();
    void charactersTakenForBreaksAreKept();
    void untouchedCharactersAreSavedAsRead();
    void shiftEnterEndsTheParagraph();
    void nothingGoesBetweenTheHalvesOfAPair();
    void formFeedStaysACharacterOnItsLine();
    void find_data();
    void find();
    void getLineFromCharCountsWrappedLines();
    void lineCountOfABigTextArrivesWhileIdle();
    void countingABookKeepsNoLayout();
    void identicalBoxesWrapIdentically();
    void formattingSetOnEmptyBoxAppliesToNextText();
    void mixedFormattingHasNoValue();
    void alignmentCodes();
    void assignmentsAreUndoStepsAndGroupsJoinThem();
    void redoKeysAndAClearedHistory();
    void altWithALetterTypesNothing_data();
    void altWithALetterTypesNothing();
    void rtfMembersRoundTripFormatting();
    void rtfMembersTakeOtherStringsAsText();
    void selRtfCoversOnlyTheSelection();
    void rtfFilesLoadAndSave();
    void plainFilesKeepTheirForm();
    void loadAndSaveFailuresLeaveThingsAsTheyWere();
    void lockedBoxRefusesTyping();
    void clickComesFromTheUserOnly();
    void doubleClickIsOneClick();
    void geometryIsKeptInTwips();
};

// Each row gives a string to assign and the Text it must read back as. A lone LF or lone CR
// becomes CR LF, an LF followed by a CR is two line ends, and a form feed stays a character.
void TestRichTextBox::lineEndsReadBackAsCrLf_data()
{
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QString>("expected");
    QTest::newRow("crlf") << "a\r\nb"
                          << "a\r\nb";
    QTest::newRow("lone lf") << "a\nb\n"
                             << "a\r\nb\r\n";
    QTest::newRow("lone cr") << "a\rb"
                             << "a\r\nb";
    QTest::newRow("lf cr is two breaks") << "a\n\rb"
                                         << "a\r\n\r\nb";
    QTest::newRow("form feed kept") << "a\fb"
                                    << "a\fb";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRichTextBox::lineEndsReadBackAsCrLf()
{
    QFETCH(QString, assigned);
    QFETCH(QString, expected);
    RichTextBox box;
    // The same string is checked twice: assigned whole with SetText, and inserted after an x with
    // SetSelText. Both must normalise line ends alike.
    box.SetText(assigned);
    QCOMPARE(box.Text(), expected);
    box.SetText(QStringLiteral("x"));
    box.SetSelStart(1);
    box.SetSelText(assigned);
    QCOMPARE(box.Text(), u'x' + expected);
}

void TestRichTextBox::positionsCountLineEndsAsTwo()
{
    RichTextBox box;
    // Positions of this Text: a 0, b 1, CR 2, LF 3, c 4, d 5, CR 6, LF 7, CR 8, LF 9, e 10, f 11;
    // length 12.
    box.SetText(QStringLiteral("ab\r\ncd\r\n\r\nef"));
    box.SetSelStart(4);
    QCOMPARE(box.SelStart(), 4);
    box.SetSelLength(4);
    QCOMPARE(box.SelText(), QStringLiteral("cd\r\n"));
    QCOMPARE(box.SelLength(), 4);

    // Between the CR and the LF: read back as given, drawn at the CR.
    box.SetSelStart(3);
    QCOMPARE(box.SelStart(), 3);
    QCOMPARE(box.textCursor().position(), 2);
    // Selecting the CR alone covers no document character, since 2 and 3 both map to the break at
    // document position 2. So SelText reads "\r" while the cursor has no selection.
    box.SetSelStart(2);
    box.SetSelLength(1);
    QCOMPARE(box.SelLength(), 1);
    QCOMPARE(box.SelText(), QStringLiteral("\r"));
    QVERIFY(!box.textCursor().hasSelection());

    // Starts are clamped to 0 and to TextLength, and a length past the end is cut at it: from 8, a
    // length of 1000 leaves CR, LF, e, f.
    box.SetSelStart(-3);
    QCOMPARE(box.SelStart(), 0);
    box.SetSelStart(1000);
    QCOMPARE(box.SelStart(), box.TextLength());
    box.SetSelStart(8);
    box.SetSelLength(1000);
    QCOMPARE(box.SelText(), QStringLiteral("\r\nef"));

    // Deleting 4 to 10 takes "cd" and both line ends and joins the paragraphs, leaving the caret
    // where the cut began.
    box.SetSelStart(4);
    box.SetSelLength(6);
    box.SetSelText(QString());
    QCOMPARE(box.Text(), QStringLiteral("ab\r\nef"));
    QCOMPARE(box.SelStart(), 4);
    // Every Text position maps to the document and back unchanged, apart from 3, the LF, which
    // comes back as 2, its CR.
    for (int32_t p = 0; p <= box.TextLength(); ++p) {
        const int doc = box.textToDocPos(p);
        const int32_t back = box.docToTextPos(doc);
        QVERIFY2(back == p || (p == 3 && back == 2), qPrintable(QString::number(p)));
    }
}

// Each row gives a starting Text and pieces picked at random to insert: every form of line end,
// non-ASCII letters, a form feed, the empty string and longer text.
void TestRichTextBox::textCacheFollowsEveryKindOfEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("line ends and accents") << QStringLiteral("inizio\r\nmezzo\r\nfine")
                                           << QStringList{QStringLiteral("a"),
                                                          QStringLiteral("\r\n"),
                                                          QStringLiteral("\n"),
                                                          QStringLiteral("\r"),
                                                          QStringLiteral("è«»"),
                                                          QStringLiteral("\f"),
                                                          QStringLiteral("lungo testo "),
                                                          QString(),
                                                          QStringLiteral("\r\n\r\nx\ry\nz")};
    // Characters the document takes for breaks (or draws as one), and pairs of surrogates.
    const QChar para(0x2029), line(0x2028), frameStart(0xFDD0), frameEnd(0xFDD1);
    QTest::newRow("characters taken for breaks")
        << QStringLiteral("uno") + para + QStringLiteral("due") + line + QStringLiteral("tre") +
               frameStart + QStringLiteral("😀") + frameEnd
        << QStringList{QString(para),
                       QString(line),
                       QString(frameStart),
                       QString(frameEnd),
                       QStringLiteral("a") + para + QStringLiteral("\r\n") + line,
                       QStringLiteral("😀x😀"),
                       QStringLiteral("\r") + para,
                       QString(),
                       QStringLiteral("testo")};
    // The same after many plain characters, as in a book that holds one now and then.
    const QString plain = QStringLiteral("parole semplici ").repeated(9);
    // "parole semplici " repeated nine times is 144 characters, which puts these characters far
    // from the start of the text and of their paragraph.
    QTest::newRow("characters taken for breaks far into the text")
        << plain + para + plain + frameEnd + plain
        << QStringList{plain + frameStart, plain + plain + para + plain, plain};
}

// 600 random edits on one box, with Text compared to rebuiltText after each, so the first edit
// that puts Text out of step with the document fails at once.
void TestRichTextBox::textCacheFollowsEveryKindOfEdit()
{
    QFETCH(QString, start);
    QFETCH(QStringList, pieces);
    RichTextBox box;
    setUpBox(box);
    // A fixed seed makes every run take the same edits, so a failing step can be replayed.
    QRandomGenerator rng(20261213);
    box.SetText(start);
    // AssignedText gives what Text must read right after SetText of the same string, with its line
    // ends normalised.
    QCOMPARE(box.Text(), RichTextBox::AssignedText(start));
    QCOMPARE(box.Text(), rebuiltText(box));
    for (int step = 0; step < 600; ++step) {
        const int32_t len = box.TextLength();
        // op 0 to 4 (half the steps) replaces a random selection, 5 sets or clears bold over one,
        // 6 undoes, 7 redoes and 8 types through the keyboard. op 9 reassigns the whole text only
        // one time in ten, about one step in a hundred.
        const int op = rng.bounded(10);
        if (op < 5) {
            box.SetSelStart(rng.bounded(len + 1));
            // Lengths may run past the end of the text; SetSelLength cuts them at it.
            box.SetSelLength(rng.bounded(8));
            box.SetSelText(pieces[rng.bounded(pieces.size())]);
        } else if (op == 5) {
            box.SetSelStart(rng.bounded(len + 1));
            box.SetSelLength(rng.bounded(20));
            box.SetSelBold(rng.bounded(2) == 0);
        } else if (op == 6) {
            box.undo();
        } else if (op == 7) {
            box.redo();
        } else if (op == 8) {
            box.SetSelStart(rng.bounded(len + 1));
            // The keys go through the widget's own key handling: letters, a paragraph break,
            // Shift+Return, then Backspace and Delete around the caret.
            QTest::keyClicks(&box, QStringLiteral("ab"));
            QTest::keyClick(&box, Qt::Key_Return);
            QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClick(&box, Qt::Key_Backspace);
            QTest::keyClick(&box, Qt::Key_Delete);
        } else if (rng.bounded(10) == 0) {
            box.SetText(pieces[rng.bounded(pieces.size())] + QStringLiteral("nuovo\ntesto"));
        }
        QCOMPARE(box.Text(), rebuiltText(box));
    }
}

// A long text edited in many places while another part of the program keeps a copy of it (so
// that nothing can be changed in place) and reads it seldom: lengths, selections and the whole
// Text stay those of the document, through typing, line ends, undo, redo and replacements.
void TestRichTextBox::textCacheKeepsUpWithEditsWhileACopyIsHeld()
{
    RichTextBox box;
    setUpBox(box);
    // 3000 lines of 12 to 15 characters, each with three non-ASCII characters and a CR LF, so the
    // text has many paragraphs.
    QString start;
    for (int i = 0; i < 3000; ++i)
        start += QStringLiteral("riga %1 è«»\r\n").arg(i);
    box.SetText(start);
    // held shares the Text read now. It is replaced only on op 11 and checked at the end, so a
    // copy stays alive through every edit.
    QString held = box.Text();
    QRandomGenerator rng(20261214);
    const QString pieces[] = {QStringLiteral("x"),          QStringLiteral("\r\n"),
                              QStringLiteral("😀"),          QString(),
                              QStringLiteral("due parole"), QString(QChar(0x2029))};
    // near is the caret after the previous step.
    int32_t near = 0;
    for (int step = 0; step < 1500; ++step) {
        const int32_t len = box.TextLength();
        // Half the edits next to the one before, so that they meet at the edges of its pieces.
        const int32_t at = rng.bounded(2) == 0
                               ? std::clamp<int32_t>(near + rng.bounded(-3, 4), 0, len)
                               : int32_t(rng.bounded(len + 1));
        // op 0 to 4 replace, 5 and 6 type, 7 undoes, 8 redoes, 9 bolds a range, 10 replaces two
        // ranges at once, and 11 reads the whole Text into held.
        const int op = rng.bounded(12);
        if (op < 5) {
            box.SetSelStart(at);
            box.SetSelLength(rng.bounded(4));
            box.SetSelText(pieces[rng.bounded(6)]);
        } else if (op < 7) {
            box.SetSelStart(at);
            QTest::keyClicks(&box, QStringLiteral("ab"));
            QTest::keyClick(&box, Qt::Key_Return);
            QTest::keyClick(&box, Qt::Key_Backspace);
            QTest::keyClick(&box, Qt::Key_Backspace);
            QTest::keyClick(&box, Qt::Key_Delete);
        } else if (op == 7) {
            box.undo();
        } else if (op == 8) {
            box.redo();
        } else if (op == 9) {
            box.SetSelStart(at);
            box.SetSelLength(rng.bounded(10));
            box.SetSelBold(true); // the characters stay
        } else if (op == 10) {
            // Two ranges go through the bulk path, {at / 2, 2} starting no later than {at, 1},
            // both replaced by a text ending in a line end.
            box.ReplaceRanges({{at / 2, 2}, {at, 1}}, QStringLiteral("Z\r\n"), false);
        } else {
            held = box.Text(); // read now and then, and kept
        }
        // The next step's nearby edits start from where this one left the caret.
        near = box.SelStart();
        const QString rebuilt = rebuiltText(box);
        // Each step checks the length and a random window of up to 40 characters against the
        // document. The whole Text is compared only on every 50th step and at the end, so most
        // steps read only part of it.
        QCOMPARE(box.TextLength(), int32_t(rebuilt.size()));
        const int32_t from = rng.bounded(box.TextLength() + 1);
        box.SetSelStart(from);
        box.SetSelLength(rng.bounded(40));
        QCOMPARE(box.SelText(), rebuilt.mid(from, box.SelLength()));
        if (step % 50 == 0)
            QCOMPARE(box.Text(), rebuilt);
    }
    QCOMPARE(box.Text(), rebuiltText(box));
    // held is used here, so the copy lives to the end.
    QVERIFY(held.size() > 0);
}

// The pieces of an edited text read as a string edited the plain way, whatever the edits, also
// past the most pieces kept (where they are joined) and with a copy of the text held.
void TestRichTextBox::editedTextAgreesWithAPlainString()
{
    // A fixed seed gives the same edits on every run.
    QRandomGenerator rng(7);
    // Lengths 0, 10 and 200000: an empty start, a short one, and one long enough to be cut into
    // many pieces by the edits.
    for (const qsizetype length : {qsizetype(0), qsizetype(10), qsizetype(200'000)}) {
        QString plain(length, u'.');
        for (qsizetype i = 0; i < length; ++i)
            plain[i] = QChar(char16_t(u'a' + i % 26));
        host::EditedText edited;
        edited.assign(plain);
        QString held = edited.text();
        for (int step = 0; step < 6000; ++step) {
            const qsizetype at = rng.bounded(int(plain.size()) + 1);
            // removed is cut to what lies after at, so the same replacement is valid on both
            // strings.
            const qsizetype removed = std::min<qsizetype>(rng.bounded(5), plain.size() - at);
            const QString added = QString(rng.bounded(4), QChar(char16_t(u'A' + step % 26)));
            plain.replace(at, removed, added);
            edited.replace(at, removed, added);
            QCOMPARE(edited.size(), plain.size());
            const qsizetype from = rng.bounded(int(plain.size()) + 1);
            const qsizetype n = rng.bounded(30);
            QCOMPARE(edited.mid(from, n), plain.mid(from, n));
            // readsAt must accept the same window read from the plain string.
            QVERIFY(edited.readsAt(from, QStringView(plain).mid(from, n)));
            if (n > 0 && from + n <= plain.size()) {
                QString other = plain.mid(from, n);
                // Changing the window's last character to #, which the text never holds, must make
                // readsAt fail. The check is made only when the window lies wholly inside the
                // text, so the changed character is really compared.
                other[n - 1] = QChar(u'#');
                QVERIFY(!edited.readsAt(from, other));
            }
            // On every 1000th step the whole text is compared and a fresh copy taken, so later
            // edits happen while that copy is held.
            if (step % 1000 == 999) {
                QCOMPARE(edited.text(), plain);
                held = edited.text();
            }
        }
        QCOMPARE(edited.text(), plain);
        // Everything taken away while a copy is held.
        edited.replace(3, 1, u"tre");
        held = edited.text();
        // Everything is then removed while held still has the text from just before; size and text
        // must both come back empty.
        edited.replace(0, edited.size(), {});
        QCOMPARE(edited.size(), qsizetype(0));
        QCOMPARE(edited.text(), QString());
    }
}

// Each row gives a string to find and its replacement. "a\r" ends between a CR and its LF, and
// "\nb" starts there. CR LF is replaced by two lone LFs, read as two line ends. 0xDE00 is the
// second half of each 😀 in the text, and U+2029 is a character the document takes for a break.
void TestRichTextBox::manyRangesReplacedAsOneByOne_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("with");
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("a letter by two") << QStringLiteral("a") << QStringLiteral("xy");
    QTest::newRow("a letter deleted") << QStringLiteral("a") << QString();
    QTest::newRow("ending at an LF") << QStringLiteral("a\r") << QStringLiteral("Q");
    QTest::newRow("starting at an LF") << QStringLiteral("\nb") << QStringLiteral("Q");
    QTest::newRow("line ends by a line end") << crlf << QStringLiteral("\n\n");
    QTest::newRow("half a pair") << QString(QChar(0xDE00)) << QStringLiteral("h");
    QTest::newRow("by a paragraph separator") << QStringLiteral("b") << QString(QChar(0x2029));
}

// "Cambia tutti" of many hits in a plain text rewrites the text once: the text and the caret are
// those of the ranges replaced one at a time, in it and in a document of many formats; the
// formats stay and one undo step gives the text back.
void TestRichTextBox::manyRangesReplacedAsOneByOne()
{
    QFETCH(QString, search);
    QFETCH(QString, with);
    QRandomGenerator rng(11);
    // The text is 900 pieces drawn from these, so it mixes letters, spaces, line ends and
    // surrogate pairs; the seed fixes which.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\r\n"),
                              QStringLiteral("😀"), QStringLiteral(" "), QStringLiteral("a\r\nb")};
    QString text;
    for (int i = 0; i < 900; ++i)
        text += pieces[rng.bounded(6)];
    // plain and mixed take the bulk replacement and reference takes the one-by-one one; all three
    // start from the same text with no history.
    RichTextBox plain, mixed, reference;
    for (RichTextBox *box : {&plain, &mixed, &reference}) {
        setUpBox(*box);
        box->SetText(text);
        box->ClearUndoHistory();
    }
    // The last paragraph of the mixed box is centred and its first character bold: its document
    // is not one of one format.
    mixed.SetSelStart(mixed.TextLength());
    mixed.SetSelAlignment(2);
    mixed.SetSelStart(0);
    mixed.SetSelLength(1);
    mixed.SetSelBold(true);
    mixed.ClearUndoHistory();
    const QString before = plain.Text();
    const QString rtfBefore = plain.TextRTF();
    // Hits are found in the original Text, each search starting after the previous hit. So ranges
    // are ascending and do not overlap, as replaceHitByHit needs.
    std::vector<TextRange> ranges;
    for (qsizetype h = before.indexOf(search); h >= 0;
         h = before.indexOf(search, h + search.size()))
        ranges.push_back({int32_t(h), int32_t(search.size())});
    // At least 64 hits, so the replacement covers many ranges at once.
    QVERIFY(ranges.size() >= 64);
    plain.ReplaceRanges(ranges, with, false);
    mixed.ReplaceRanges(ranges, with, false);
    replaceHitByHit(reference, ranges, with);
    QCOMPARE(plain.Text(), reference.Text());
    QCOMPARE(mixed.Text(), reference.Text());
    QCOMPARE(plain.Text(), rebuiltText(plain));
    QCOMPARE(mixed.Text(), rebuiltText(mixed));
    // The caret ends where the last one-by-one replacement leaves it, with nothing selected.
    QCOMPARE(plain.SelStart(), reference.SelStart());
    QCOMPARE(mixed.SelStart(), reference.SelStart());
    QCOMPARE(plain.SelLength(), 0);
    // Over the whole text, font, size and alignment still have one value each: the ones setUpBox
    // gave and the default alignment code 0.
    plain.SetSelStart(0);
    plain.SetSelLength(plain.TextLength());
    QCOMPARE(plain.SelFontName(), std::optional<QString>(QStringLiteral("Liberation Sans")));
    QCOMPARE(plain.SelFontSize(), std::optional<double>(10));
    QCOMPARE(plain.SelAlignment(), std::optional<int16_t>(0));
    // One undo brings back the text and its RTF exactly. Nothing more is left to undo, since the
    // history was cleared before.
    plain.undo();
    QCOMPARE(plain.Text(), before);
    QCOMPARE(plain.TextRTF(), rtfBefore);
    QVERIFY(!plain.document()->isUndoAvailable());
    // Redo gives the same text as the mixed box, which already matched the reference.
    plain.redo();
    QCOMPARE(plain.Text(), mixed.Text());
}

// "Evidenzia" in a plain text colours as it does in a document of many formats, in one step.
void TestRichTextBox::manyRangesColouredAsInAMixedDocument()
{
    RichTextBox plain, mixed;
    QString text;
    // 200 repetitions of a 13-character piece with a CR LF in each.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("uno due\r\ntre ");
    for (RichTextBox *box : {&plain, &mixed}) {
        setUpBox(*box);
        box->SetText(text);
        box->ClearUndoHistory();
    }
    mixed.SetSelStart(0);
    mixed.SetSelLength(1);
    mixed.SetSelBold(true);
    mixed.ClearUndoHistory();
    std::vector<TextRange> ranges;
    // Each hit starts at an e and is 3 long. The one in "due" covers e, CR and LF, and the one in
    // "tre" runs into the next "uno", so hits cross line ends and pieces.
    for (qsizetype h = text.indexOf(u'e'); h >= 0; h = text.indexOf(u'e', h + 1))
        ranges.push_back({int32_t(h), 3}); // overlapping, and over line ends
    // The caret is set at 5 before colouring and must still be there afterwards.
    plain.SetSelStart(5);
    plain.ColorRanges(ranges, 255);
    mixed.ColorRanges(ranges, 255);
    QCOMPARE(plain.SelStart(), 5);
    // Each character is selected alone in both boxes and must have the same colour, while the font
    // stays the one setUpBox gave.
    for (int32_t p = 0; p < plain.TextLength(); ++p) {
        for (RichTextBox *box : {&plain, &mixed}) {
            box->SetSelStart(p);
            box->SetSelLength(1);
        }
        QCOMPARE(plain.SelColor(), mixed.SelColor());
        QCOMPARE(plain.SelFontName(), std::optional<QString>(QStringLiteral("Liberation Sans")));
    }
    // After one undo the whole text has a single colour again and nothing is left to undo.
    plain.undo();
    plain.SetSelStart(0);
    plain.SetSelLength(plain.TextLength());
    QVERIFY(plain.SelColor().has_value());
    QVERIFY(!plain.document()->isUndoAvailable());
}

// Words whose hits are coloured: "ll" and "l" overlap each other, and ". \r\n" crosses from one
// paragraph into the next.
void TestRichTextBox::manyRangesColouredAsHitByHit_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::newRow("a letter") << QStringList{QStringLiteral("e")};
    QTest::newRow("overlapping") << QStringList{QStringLiteral("ll"), QStringLiteral("l")};
    QTest::newRow("over line ends") << QStringList{QStringLiteral(". \r\n"), QStringLiteral("s")};
    QTest::newRow("from the first character") << QStringList{QStringLiteral("lorem")};
}

// "Evidenzia" in a document of many formats: each hit takes the colour merged into the formats it
// had, as when the hits are coloured one at a time, in one undo step that gives back every format.
void TestRichTextBox::manyRangesColouredAsHitByHit()
{
    QFETCH(QStringList, words);
    RichTextBox box, reference;
    for (RichTextBox *b : {&box, &reference})
        loadRichSample(*b);
    // before is the formats of the loaded sample, for the undo check.
    const QStringList before = formatRuns(*box.document());
    // Hits may overlap here. The reference colours them in order of their starts, each SetSelColor
    // going over what the one before coloured.
    const std::vector<TextRange> ranges = occurrences(box.Text(), words, false);
    QVERIFY(ranges.size() >= 20);
    for (const TextRange &r : ranges) {
        reference.SetSelStart(r.start);
        reference.SetSelLength(r.length);
        reference.SetSelColor(255);
    }
    // A selection from 7 to 10 is set before ColorRanges and must be the same after it.
    box.SetSelStart(7);
    box.SetSelLength(3);
    box.ColorRanges(ranges, 255);
    QCOMPARE(box.SelStart(), 7);
    QCOMPARE(box.SelLength(), 3);
    const QStringList coloured = formatRuns(*reference.document());
    QCOMPARE(formatRuns(*box.document()), coloured);
    QCOMPARE(box.Text(), reference.Text());

    box.undo();
    QCOMPARE(formatRuns(*box.document()), before);
    QVERIFY(!box.document()->isUndoAvailable());
    box.redo();
    QCOMPARE(formatRuns(*box.document()), coloured);
}

// Each row gives words to replace and the replacement. "line ends too" takes each CR LF as a hit,
// and "by a line end" puts a CR LF in place of every e.
void TestRichTextBox::manyRangesReplacedAsHitByHit_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("with");
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("a letter by another") << QStringList{QStringLiteral("e")} << QStringLiteral("E");
    QTest::newRow("a letter deleted") << QStringList{QStringLiteral("e")} << QString();
    QTest::newRow("by a longer text") << QStringList{QStringLiteral("ll")} << QStringLiteral("LLL");
    QTest::newRow("from the first character")
        << QStringList{QStringLiteral("lorem"), QStringLiteral("s")} << QStringLiteral("-");
    QTest::newRow("line ends too") << QStringList{QStringLiteral("e"), crlf} << QStringLiteral("_");
    QTest::newRow("by a line end") << QStringList{QStringLiteral("e")} << crlf;
}

// "Cambia tutti" in a document of many formats: text, formats and caret as when the hits are
// replaced one at a time, each taking the format it is typed in; one undo step gives back every
// format.
void TestRichTextBox::manyRangesReplacedAsHitByHit()
{
    QFETCH(QStringList, words);
    QFETCH(QString, with);
    RichTextBox box, reference;
    for (RichTextBox *b : {&box, &reference})
        loadRichSample(*b);
    const QString textBefore = box.Text();
    const QStringList before = formatRuns(*box.document());
    // apart keeps ranges from overlapping, which replaceHitByHit needs, since each range is
    // shifted by the growth of those before it.
    const std::vector<TextRange> ranges = occurrences(textBefore, words, true);
    QVERIFY(ranges.size() >= 64);
    replaceHitByHit(reference, ranges, with);
    box.ReplaceRanges(ranges, with, false);
    QCOMPARE(box.Text(), reference.Text());
    QCOMPARE(box.Text(), rebuiltText(box));
    const QStringList replaced = formatRuns(*reference.document());
    QCOMPARE(formatRuns(*box.document()), replaced);
    // The caret is where the last reference replacement leaves it, with no selection.
    QCOMPARE(box.SelStart(), reference.SelStart());
    QCOMPARE(box.SelLength(), 0);

    // One undo brings back the text and every format, with nothing more to undo; redo brings back
    // the replaced state.
    box.undo();
    QCOMPARE(box.Text(), textBefore);
    QCOMPARE(formatRuns(*box.document()), before);
    QVERIFY(!box.document()->isUndoAvailable());
    box.redo();
    QCOMPARE(box.Text(), reference.Text());
    QCOMPARE(formatRuns(*box.document()), replaced);
}

// A single line end, two in a row, and line ends at position 0 and at the very end.
void TestRichTextBox::selectionsAroundLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line end") << QStringLiteral("ab\r\ncd");
    QTest::newRow("two in a row") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("at both ends of the text") << QStringLiteral("\r\nx\r\n");
}

void TestRichTextBox::selectionsAroundLineEnds()
{
    // Every selection (start, end) of the text, given as SelStart then SelLength: it reads back
    // as given, the document holds (and draws) the paragraph break when the LF is taken in, and a
    // replacement takes the whole line end with its LF.
    QFETCH(QString, text);
    // n + 1 positions give (n + 1)(n + 2) / 2 selections, 28 for "ab\r\ncd". Each is tried on a
    // fresh box, so no earlier replacement affects it.
    const auto n = static_cast<int32_t>(text.size());
    // onLf(p) is true when position p holds the LF of a CR LF pair, the one place inside a line
    // end.
    const auto onLf = [&text](int32_t p) {
        return p > 0 && p < text.size() && text[p] == u'\n' && text[p - 1] == u'\r';
    };
    for (int32_t start = 0; start <= n; ++start) {
        for (int32_t end = start; end <= n; ++end) {
            const QString where = QStringLiteral("selection %1 to %2").arg(start).arg(end);
            RichTextBox box;
            box.SetText(text);
            box.SetSelStart(start);
            // As the find commands do: a hundred characters more come into view, then the hit.
            box.SetSelLength(end - start + 100);
            box.SetSelLength(end - start);
            QVERIFY2(box.SelStart() == start, qPrintable(where));
            QVERIFY2(box.SelLength() == end - start, qPrintable(where));
            QVERIFY2(box.SelText() == text.mid(start, end - start), qPrintable(where));

            // The document's selection: the CR of a pair adds nothing and its LF adds the
            // paragraph separator. For "ab\r\ncd" from 1 to 4 that is b then U+2029, and from 2 to
            // 3, the CR alone, it is empty.
            QString drawn;
            for (int32_t p = start; p < end; ++p) {
                if (onLf(p))
                    drawn += QChar::ParagraphSeparator;
                else if (text[p] != u'\r')
                    drawn += text[p];
            }
            QVERIFY2(drawnSelection(box) == drawn, qPrintable(where));

            // A CR whose LF goes goes with it; one whose LF stays is a line end with it.
            const QString expected = RichTextBox::AssignedText(
                text.left(onLf(start) ? start - 1 : start) + u'X' + text.mid(end));
            // A start on the LF moves back to take its CR too, and AssignedText turns any LF or CR
            // left alone into CR LF. In "ab\r\ncd", replacing 2 to 3 gives "abX\ncd", which reads
            // as "abX\r\ncd".
            box.SetSelText(QStringLiteral("X"));
            QVERIFY2(box.Text() == expected, qPrintable(where + QStringLiteral(": ") + box.Text()));
            QVERIFY2(box.Text() == rebuiltText(box), qPrintable(where));
        }
    }
}

void TestRichTextBox::givenSelectionLastsUntilTheCaretOrTextMoves()
{
    RichTextBox box;
    const QString text = QStringLiteral("alfabeto\r\nuno\r\ndue");
    box.SetText(text);
    // Positions: "alfabeto" 0 to 7, CR 8, LF 9, so the hit starts on the LF.
    QCOMPARE(box.Find(QStringLiteral("\nuno"), 0), 9);
    QCOMPARE(box.SelStart(), 9);
    QCOMPARE(box.SelText(), QStringLiteral("\nuno"));
    box.SetSelBold(true); // a change of format moves nothing
    QCOMPARE(box.SelText(), QStringLiteral("\nuno"));

    // The user moves the selection away and back: it is the document's again.
    QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    // The document cannot start a selection between a CR and its LF, so once the keys move it, the
    // selection reads from the CR at 8.
    QCOMPARE(box.SelStart(), 8);
    QCOMPARE(box.SelText(), QStringLiteral("\r\nuno"));

    // A change of the text before it: the same.
    box.SetSelStart(9);
    box.SetSelLength(4);
    // A cursor of the document's own inserts at position 0, outside the box's members. Everything
    // moves one place on, so the selection, the document's again, starts at the CR, now 9.
    QTextCursor elsewhere(box.document());
    elsewhere.insertText(QStringLiteral("!"));
    QCOMPARE(box.SelText(), QStringLiteral("\r\nuno"));
    QCOMPARE(box.SelStart(), 9);
}

void TestRichTextBox::charactersTakenForBreaksAreKept()
{
    RichTextBox box;
    setUpBox(box);
    const QChar para(0x2029), line(0x2028), frameStart(0xFDD0), frameEnd(0xFDD1);
    // Positions: "uno" 0 to 2, U+2029 3, "due" 4 to 6, U+FDD0 7, "tre" 8 to 10, U+FDD1 11,
    // "quattro" 12 to 18, U+2028 19, "cinque" 20 to 25, CR 26, LF 27, "sei" 28.
    const QString text = "uno" + QString(para) + "due" + frameStart + "tre" + frameEnd + "quattro" +
                         line + "cinque\r\nsei";
    box.SetText(text);
    QCOMPARE(box.Text(), text);
    // Only the CR LF makes a new block; the other characters stay inside theirs.
    QCOMPARE(box.document()->blockCount(), 2);
    // The paragraph separator is shown as a break; positions are those of Text.
    QCOMPARE(box.GetLineFromChar(4), box.GetLineFromChar(0) + 1);
    QCOMPARE(box.Find(QStringLiteral("sei"), 0), 28);

    // Typed after them, inserted next to them, deleted and brought back: each stays itself.
    box.SetSelStart(4);
    QTest::keyClicks(&box, QStringLiteral("X"));
    QCOMPARE(box.Text().mid(3, 3), QString(para) + "Xd");
    box.SetSelStart(4);
    box.SetSelText(QString(line) + frameEnd + "\r\n");
    QCOMPARE(box.Text().mid(3, 6), QString(para) + line + frameEnd + "\r\nX");
    box.SetSelStart(0);
    box.SetSelLength(box.TextLength());
    box.SetSelText(QString());
    QCOMPARE(box.Text(), QString());
    // Three undos take back the deletion, the inserted pieces and the typed X, in that order.
    box.undo();
    box.undo();
    box.undo();
    QCOMPARE(box.Text(), text);
    // Redo brings back only the typed X.
    box.redo();
    QCOMPARE(box.Text().mid(3, 3), QString(para) + "Xd");
    QCOMPARE(box.Text(), rebuiltText(box));

    // Replacements, one or many, in a paragraph of one format or not.
    box.SetText(QStringLiteral("a-b-c"));
    box.ReplaceRanges({{1, 1}, {3, 1}}, QString(para), false);
    QCOMPARE(box.Text(), "a" + QString(para) + "b" + para + "c");
    box.ReplaceRanges({{0, 1}, {2, 1}}, QStringLiteral("z"), false);
    QCOMPARE(box.Text(), "z" + QString(para) + "z" + para + "c");
    QCOMPARE(box.Text(), rebuiltText(box));
}

void TestRichTextBox::untouchedCharactersAreSavedAsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speciali.txt"));
    const QString text = QStringLiteral("prima riga\r\nsepara\u2029qui, va a capo\u2028qui, "
                                        "segna \uFDD0 e \uFDD1.\r\nfine");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();

    RichTextBox box;
    // Loading as plain text keeps every character, separators included, in Text.
    QVERIFY(box.LoadFile(path, FileKind::PlainText));
    QCOMPARE(box.Text(), text);
    // One character typed at 5 is the only change; the save must write everything else as it was
    // read.
    box.SetSelStart(5);
    QTest::keyClicks(&box, QStringLiteral("!"));
    QVERIFY(box.SaveFile(path, FileKind::PlainText));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QString(text).insert(5, u'!').toUtf8());
}

void TestRichTextBox::shiftEnterEndsTheParagraph()
{
    RichTextBox box;
    box.SetText(QStringLiteral("unadue"));
    box.SetSelStart(3);
    // Shift with Return, and Shift with the keypad's Enter, each add a paragraph break rather than
    // a break inside the paragraph: two CR LF and three blocks.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(box.Text(), QStringLiteral("una\r\n\r\ndue"));
    QCOMPARE(box.document()->blockCount(), 3);
}

void TestRichTextBox::nothingGoesBetweenTheHalvesOfAPair()
{
    RichTextBox box;
    const QString emoji = QStringLiteral("😀");
    box.SetText("a" + emoji + "b");
    box.SetSelStart(2); // between the halves: positions count UTF-16 units
    QCOMPARE(box.SelStart(), 2);
    // The line end goes in after the whole pair, not between its halves.
    box.SetSelText(QStringLiteral("\r\n"));
    QCOMPARE(box.Text(), "a" + emoji + "\r\nb");
    // A selection that starts or ends inside the pair takes in or leaves out the whole character.
    box.SetText("a" + emoji + "b" + emoji + "c");
    box.SetSelStart(2);
    box.SetSelLength(3);
    box.SetSelText(QString());
    QCOMPARE(box.Text(), "a" + emoji + "c");
    box.SetSelStart(2);
    // An argument that is not RTF is inserted as text, again after the pair.
    box.SetSelRTF(QStringLiteral("x"));
    QCOMPARE(box.Text(), "a" + emoji + "xc");
}

void TestRichTextBox::formFeedStaysACharacterOnItsLine()
{
    RichTextBox box;
    setUpBox(box);
    box.SetText(QStringLiteral("prima\fdopo"));
    QCOMPARE(box.document()->blockCount(), 1);
    QCOMPARE(box.GetLineFromChar(0), 0);
    QCOMPARE(box.GetLineFromChar(6), 0);
    QCOMPARE(box.GetLineFromChar(9), 0);
}

void TestRichTextBox::find_data()
{
    // Positions of the text: "Casa" 0 to 3, space 4, "casa" 5 to 8, CR 9, LF 10, "CASA" 11 to 14.
    // Options 0 ignores case and 4 matches it; start is where the search begins.
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected");
    // Text: "Casa casa\r\nCASA"
    QTest::newRow("ignores case") << "casa" << 0 << 0 << 0;
    QTest::newRow("from start") << "casa" << 1 << 0 << 5;
    QTest::newRow("match case") << "casa" << 0 << 4 << 5;
    QTest::newRow("match case capitals") << "CASA" << 0 << 4 << 11;
    QTest::newRow("negative start counts as 0") << "casa" << -7 << 0 << 0;
    // a at 8, then CR, LF and the C at 11, matched with case ignored.
    QTest::newRow("across line end") << "a\r\nc" << 0 << 0 << 8;
    QTest::newRow("line end alone") << "\r\n" << 0 << 0 << 9;
    QTest::newRow("not found") << "tetto" << 0 << 0 << -1;
    QTest::newRow("empty finds nothing") << "" << 0 << 0 << -1;
    QTest::newRow("start past end") << "casa" << 99 << 0 << -1;
}

void TestRichTextBox::find()
{
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, options);
    QFETCH(int, expected);
    RichTextBox box;
    box.SetText(QStringLiteral("Casa casa\r\nCASA"));
    // A failed search must leave the caret at 2.
    box.SetSelStart(2);
    QCOMPARE(box.Find(what, start, options), expected);
    if (expected >= 0) {
        QCOMPARE(box.SelStart(), expected);
        // Case is ignored in most rows, so the found text is compared in lower case.
        QCOMPARE(box.SelText().toLower(), what.toLower());
    } else {
        QCOMPARE(box.SelStart(), 2);
    }
}

void TestRichTextBox::getLineFromCharCountsWrappedLines()
{
    RichTextBox box;
    setUpBox(box);
    const QString para = words(60); // several display lines at 4000 twips
    // Two copies of the 480-character paragraph around "breve": para.size() and the position after
    // it are the first CR LF, and para.size() + 2 is the b.
    box.SetText(para + QStringLiteral("\r\nbreve\r\n") + para);
    // Lines count from 0, so the last character's line plus one is how many lines the first
    // paragraph takes.
    const int32_t firstParaLines = box.GetLineFromChar(para.size() - 1) + 1;
    QVERIFY(firstParaLines > 2);
    const int32_t shortLine = box.GetLineFromChar(para.size() + 2);
    QCOMPARE(shortLine, firstParaLines);
    QCOMPARE(box.GetLineFromChar(para.size() + 1), firstParaLines - 1); // the LF means the CR
    const int32_t last = box.GetLineFromChar(box.TextLength() - 1);
    QCOMPARE(last, 2 * firstParaLines);
    QCOMPARE(box.GetLineFromChar(box.TextLength() + 50), last);
    QCOMPARE(box.GetLineFromChar(-4), 0);

    // Lines are monotonic over the text.
    int32_t prev = 0;
    for (int32_t p = 0; p < box.TextLength(); p += 7) {
        const int32_t line = box.GetLineFromChar(p);
        QVERIFY(line >= prev);
        prev = line;
    }

    // An edit near the start moves every later line; a wider margin means fewer lines.
    box.SetSelStart(0);
    // Two empty paragraphs put before the text move its last line two on.
    box.SetSelText(QStringLiteral("\r\n\r\n"));
    QCOMPARE(box.GetLineFromChar(box.TextLength() - 1), last + 2);
    box.SetRightMargin(8000);
    QVERIFY(box.GetLineFromChar(box.TextLength() - 1) < last + 2);
}

void TestRichTextBox::lineCountOfABigTextArrivesWhileIdle()
{
    RichTextBox box;
    setUpBox(box);
    QString text;
    // 40000 lines, each ending in CR LF, so the Text ends with an empty paragraph.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("riga %1 di prova\r\n").arg(i);
    box.SetText(text);
    const int32_t end = box.TextLength() - 2;
    QSignalSpy counted(&box, &RichTextBox::LinesCounted);
    QCOMPARE(box.CountedLineFromChar(end, 100), 100); // that many come first: no need to go on
    QCOMPARE(box.CountedLineFromChar(text.indexOf(u"riga 7 "), 1000), 7);
    QCOMPARE(box.CountedLineFromChar(end, INT32_MAX), std::nullopt); // too much to lay out now
    // wait runs the event loop until LinesCounted is emitted, which the idle count does once,
    // after the whole text.
    QVERIFY(counted.wait());
    QCOMPARE(counted.count(), 1);
    QCOMPARE(box.CountedLineFromChar(end, INT32_MAX), 39999);
    QCOMPARE(box.GetLineFromChar(end), 39999);
    // An edit near the end is counted again from where it stands.
    box.SetSelStart(end);
    box.SetSelText(QStringLiteral("\r\n\r\n"));
    QCOMPARE(box.CountedLineFromChar(box.TextLength() - 2, INT32_MAX), 40001);

    // With the layout that lays out only what is seen, a paragraph longer than what is counted at
    // once is not laid out for a count: it is counted in idle time, once shown if it is.
    RichTextBox seen;
    setUpBox(seen);
    seen.SetSeenOnlyLayoutFrom(1);
    QString paragraph;
    while (paragraph.size() < 400000)
        paragraph += QStringLiteral("parole di un paragrafo senza fine ");
    // Positions: "primo" 0 to 4, its CR LF 5 and 6, and the long paragraph, block 1, from 7.
    seen.SetText(QStringLiteral("primo\r\n") + paragraph + QStringLiteral("\r\nultimo"));
    QVERIFY(seen.LaysOutSeenOnly());
    QSignalSpy seenCounted(&seen, &RichTextBox::LinesCounted);
    const auto *view = qobject_cast<const ViewLayout *>(seen.document()->documentLayout());
    QVERIFY(view);
    // Position 2 is in the first paragraph, which needs no layout of the long one, so its line
    // comes at once.
    QCOMPARE(seen.CountedLineFromChar(2, INT32_MAX), 0);
    // A position in the long paragraph and one in the last, after it, both need its lines; asking
    // for them does not lay it out.
    for (const int32_t pos : {12, seen.TextLength() - 2}) {
        QCOMPARE(seen.CountedLineFromChar(pos, INT32_MAX), std::nullopt);
        QVERIFY(!view->knowsLines(1));
    }
    QVERIFY(seenCounted.wait());
    QVERIFY(view->knowsLines(1));
    const int32_t lastLine = seen.GetLineFromChar(seen.TextLength() - 2);
    QVERIFY(lastLine > 100);
    QCOMPARE(seen.CountedLineFromChar(seen.TextLength() - 2, INT32_MAX), lastLine);
    QCOMPARE(seen.CountedLineFromChar(12, INT32_MAX), 1);
}

// Counting the lines of a book, in idle time, measures its paragraphs without keeping their lines:
// only what is shown, and the paragraph asked for with a screen above it, stay laid out.
void TestRichTextBox::countingABookKeepsNoLayout()
{
    RichTextBox box;
    setUpBox(box);
    box.SetSeenOnlyLayoutFrom(1);
    // The box is shown, so the part in view is laid out for drawing.
    box.show();
    QString text;
    for (int i = 0; i < 6000; ++i)
        text +=
            QStringLiteral("Paragrafo %1, lungo quanto basta per andare a capo almeno una volta "
                           "nella larghezza della pagina di prova.\r\n")
                .arg(i);
    box.SetText(text);
    // Processing events lets the shown part be laid out before the count is asked for.
    QCoreApplication::processEvents();
    QVERIFY(box.LaysOutSeenOnly());
    QSignalSpy counted(&box, &RichTextBox::LinesCounted);
    const int32_t end = box.TextLength() - 2;
    QCOMPARE(box.CountedLineFromChar(end, INT32_MAX), std::nullopt);
    // Counting 6000 paragraphs may take long, so the wait is up to a minute.
    QVERIFY(counted.wait(60'000));
    const std::optional<int32_t> last = box.CountedLineFromChar(end, INT32_MAX);
    // Each paragraph wraps at least once, so more than 6000 lines come before the end.
    QVERIFY(last && *last > 6000);
    int laidOut = 0;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
        laidOut += b.layout()->lineCount() > 0;
    QVERIFY2(laidOut < 300, qPrintable(QStringLiteral("%1 paragraphs laid out").arg(laidOut)));
}

void TestRichTextBox::identicalBoxesWrapIdentically()
{
    RichTextBox a, b;
    setUpBox(a);
    setUpBox(b);
    b.show(); // being shown must not change the wrapping
    // 300 words in one paragraph, then 77 in another.
    const QString text = words(300) + QStringLiteral("\r\n") + words(77);
    a.SetText(text);
    b.SetText(text);
    // Every 13th position is compared.
    for (int32_t p = 0; p < text.size(); p += 13)
        QCOMPARE(a.GetLineFromChar(p), b.GetLineFromChar(p));
}

void TestRichTextBox::formattingSetOnEmptyBoxAppliesToNextText()
{
    RichTextBox box;
    // Formats set on an empty box with no selection carry over to text assigned afterwards.
    box.SetSelFontName(QStringLiteral("DejaVu Serif"));
    box.SetSelFontSize(14);
    box.SetSelBold(true);
    box.SetSelColor(255); // red
    box.SetText(QStringLiteral("uno\r\ndue"));
    box.selectAll();
    QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("DejaVu Serif")));
    QCOMPARE(box.SelFontSize(), std::optional<double>(14));
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    // Italic was never set, so it reads false over the whole text, not no value.
    QCOMPARE(box.SelItalic(), std::optional<bool>(false));
    QCOMPARE(box.SelColor(), std::optional<int32_t>(255));
}

void TestRichTextBox::mixedFormattingHasNoValue()
{
    RichTextBox box;
    box.SetText(QStringLiteral("uno due"));
    // Italic and size 20 on "uno" only.
    box.SetSelStart(0);
    box.SetSelLength(3);
    box.SetSelItalic(true);
    box.SetSelFontSize(20);
    QCOMPARE(box.SelItalic(), std::optional<bool>(true));
    box.SetSelStart(0);
    box.SetSelLength(7);
    // Over "uno due" italic and size differ, so neither has a value. Bold was never changed, so it
    // still has one.
    QCOMPARE(box.SelItalic(), std::nullopt);
    QCOMPARE(box.SelFontSize(), std::nullopt);
    QVERIFY(box.SelBold().has_value());
    box.SetSelStart(4);
    box.SetSelLength(3);
    // "due" alone is not italic.
    QCOMPARE(box.SelItalic(), std::optional<bool>(false));
}

void TestRichTextBox::alignmentCodes()
{
    RichTextBox box;
    // Positions: "uno" 0 to 2, CR LF 3 and 4, "due" 5 to 7, CR LF 8 and 9, "tre" 10 to 12.
    // Alignment applies to the caret's paragraph: 5 is in the second and 10 in the third.
    box.SetText(QStringLiteral("uno\r\ndue\r\ntre"));
    box.SetSelStart(5);
    box.SetSelAlignment(2);
    QCOMPARE(box.SelAlignment(), std::optional<int16_t>(2));
    box.SetSelStart(10);
    box.SetSelAlignment(1);
    QCOMPARE(box.SelAlignment(), std::optional<int16_t>(1));
    box.SetSelStart(0);
    // The first paragraph keeps code 0.
    QCOMPARE(box.SelAlignment(), std::optional<int16_t>(0));
    // From 0, 12 characters reach into all three paragraphs, whose codes differ.
    box.SetSelLength(12);
    QCOMPARE(box.SelAlignment(), std::nullopt);
}

void TestRichTextBox::assignmentsAreUndoStepsAndGroupsJoinThem()
{
    RichTextBox box;
    // Two assignments make two undo steps.
    box.SetText(QStringLiteral("uno"));
    box.SetText(QStringLiteral("due"));
    box.undo();
    QCOMPARE(box.Text(), QStringLiteral("uno")); // assigning Text kept the history
    box.redo();
    QCOMPARE(box.Text(), QStringLiteral("due"));

    {
        // Edits made while the group object lives become one undo step when it goes out of scope.
        RichTextBox::EditGroup group(box);
        box.SetSelStart(3);
        box.SetSelText(QStringLiteral(" tre"));
        QCOMPARE(box.Text(), QStringLiteral("due tre")); // readable inside the group
        box.SetSelStart(0);
        box.SetSelLength(3);
        box.SetSelBold(true);
        box.SetSelText(QStringLiteral("DUE"));
    }
    QCOMPARE(box.Text(), QStringLiteral("DUE tre"));
    // The first undo takes back the whole group, the second the second assignment.
    box.undo();
    QCOMPARE(box.Text(), QStringLiteral("due"));
    box.undo();
    QCOMPARE(box.Text(), QStringLiteral("uno"));
}

void TestRichTextBox::redoKeysAndAClearedHistory()
{
    RichTextBox box;
    box.SetText(QStringLiteral("uno"));
    box.SetText(QStringLiteral("due"));
    // Each redo combination is tried after a Ctrl+Z.
    for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.Text(), QStringLiteral("uno"));
        QTest::keyClick(&box, redo.key(), redo.keyboardModifiers());
        QCOMPARE(box.Text(), QStringLiteral("due"));
    }
    // After clearing, Ctrl+Z has nothing to undo.
    box.ClearUndoHistory();
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.Text(), QStringLiteral("due"));
    // A group cleared half way starts its step afresh.
    {
        RichTextBox::EditGroup group(box);
        box.SetText(QStringLiteral("tre"));
        // Clearing inside the group drops what the group held so far, the SetText included, so the
        // step made when the group ends holds only the "!".
        box.ClearUndoHistory();
        box.SetSelStart(3);
        box.SetSelText(QStringLiteral("!"));
    }
    box.undo();
    QCOMPARE(box.Text(), QStringLiteral("tre"));
    QVERIFY(!box.document()->isUndoAvailable());
}

void TestRichTextBox::altWithALetterTypesNothing_data()
{
    // key, modifiers, the text the key event carries, and what must be inserted.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text"); // what the keyboard says the key types
    QTest::addColumn<QString>("typed");
    QTest::newRow("Alt+L") << int(Qt::Key_L) << int(Qt::AltModifier) << QStringLiteral("l")
                           << QString();
    QTest::newRow("Alt+Shift+E") << int(Qt::Key_E) << int(Qt::AltModifier | Qt::ShiftModifier)
                                 << QStringLiteral("E") << QString();
    QTest::newRow("Alt+5") << int(Qt::Key_5) << int(Qt::AltModifier) << QStringLiteral("5")
                           << QString();
    QTest::newRow("a letter") << int(Qt::Key_L) << int(Qt::NoModifier) << QStringLiteral("l")
                              << QStringLiteral("l");
    // AltGr types characters (an Italian keyboard's brackets, @, #): it is no Alt.
    QTest::newRow("AltGr") << int(Qt::Key_BracketLeft) << int(Qt::GroupSwitchModifier)
                           << QStringLiteral("[") << QStringLiteral("[");
}

void TestRichTextBox::altWithALetterTypesNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    RichTextBox box;
    box.SetText(QStringLiteral("uno"));
    box.SetSelStart(3);
    // The event is sent straight to the box with the text given, so the result does not hang on
    // the machine's keyboard layout.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&box, &press);
    QCOMPARE(box.Text(), QStringLiteral("uno") + typed);
}

void TestRichTextBox::rtfMembersRoundTripFormatting()
{
    RichTextBox a;
    a.SetSelFontName(QStringLiteral("DejaVu Sans"));
    a.SetSelFontSize(11);
    // Positions: "Titolo" 0 to 5, CR LF 6 and 7, "perché" 8 to 13, space 14, « 15, and "così» " 16
    // to 21.
    a.SetText(QString::fromUtf8("Titolo\r\nperché «così» \f pagina\r\n\r\nfine €"));
    a.SetSelStart(0);
    a.SetSelLength(6);
    a.SetSelBold(true);
    // Bold on "Titolo", and centring code 2 on its paragraph.
    a.SetSelAlignment(2);
    a.SetSelStart(16);
    a.SetSelLength(6);
    // Colour and italic on "così» ".
    a.SetSelColor(255);
    a.SetSelItalic(true);

    RichTextBox b;
    b.SetText(QStringLiteral("da sostituire"));
    // b's own text is replaced, so the undo later must give it back.
    b.SetTextRTF(a.TextRTF());
    QCOMPARE(b.Text(), a.Text());
    b.SetSelStart(0);
    b.SetSelLength(6);
    QCOMPARE(b.SelBold(), std::optional<bool>(true));
    QCOMPARE(b.SelAlignment(), std::optional<int16_t>(2));
    QCOMPARE(b.SelFontName(), std::optional<QString>(QStringLiteral("DejaVu Sans")));
    QCOMPARE(b.SelFontSize(), std::optional<double>(11));
    b.SetSelStart(16);
    b.SetSelLength(6);
    QCOMPARE(b.SelText(), a.SelText());
    QCOMPARE(b.SelColor(), std::optional<int32_t>(255));
    QCOMPARE(b.SelItalic(), std::optional<bool>(true));
    // Position 8, the p of "perché", was never bold.
    b.SetSelStart(8);
    b.SetSelLength(1);
    QCOMPARE(b.SelBold(), std::optional<bool>(false));

    b.undo(); // assigning TextRTF was one step
    QCOMPARE(b.Text(), QStringLiteral("da sostituire"));
}

void TestRichTextBox::rtfMembersTakeOtherStringsAsText()
{
    RichTextBox box;
    // The string does not start with an RTF header, so it is inserted as text, with its LF made CR
    // LF.
    box.SetTextRTF(QStringLiteral("non è {\\rtf1 questo\ntesto"));
    QCOMPARE(box.Text(), QStringLiteral("non è {\\rtf1 questo\r\ntesto"));
    box.SetSelStart(4);
    // SetSelRTF of plain text inserts it at the caret.
    box.SetSelRTF(QStringLiteral("ecco "));
    QCOMPARE(box.Text(), QStringLiteral("non ecco è {\\rtf1 questo\r\ntesto"));
    // Leading spaces before the header still make it RTF, and \par becomes a CR LF.
    box.SetTextRTF(QStringLiteral("  {\\rtf1\\ansi {\\b grassetto}\\par dopo}"));
    QCOMPARE(box.Text(), QStringLiteral("grassetto\r\ndopo"));
}

void TestRichTextBox::selRtfCoversOnlyTheSelection()
{
    RichTextBox a;
    // Positions: "uno" 0 to 2, space 3, "due" 4 to 6, CR LF 7 and 8, "tre" 9 to 11.
    a.SetText(QStringLiteral("uno due\r\ntre"));
    a.SetSelStart(4);
    a.SetSelLength(3);
    a.SetSelUnderline(true);
    a.SetSelLength(7); // "due\r\ntr"
    a.SetSelLength(8);
    const QString piece = a.SelRTF();

    RichTextBox b;
    b.SetText(QStringLiteral("[]"));
    b.SetSelStart(1);
    b.SetSelRTF(piece);
    QCOMPARE(b.Text(), QStringLiteral("[due\r\ntre]"));
    QCOMPARE(b.SelStart(), 9); // after what was inserted
    // The inserted "due" keeps its underline, and "tre", never underlined, has none.
    b.SetSelStart(1);
    b.SetSelLength(3);
    QCOMPARE(b.SelUnderline(), std::optional<bool>(true));
    b.SetSelStart(6);
    b.SetSelLength(3);
    QCOMPARE(b.SelUnderline(), std::optional<bool>(false));
}

void TestRichTextBox::rtfFilesLoadAndSave()
{
    QTemporaryDir dir;
    RichTextBox a;
    // Greek letters and an emoji, none of which is an ASCII byte, so the saved RTF must write them
    // as escapes.
    a.SetText(QString::fromUtf8("primo\r\nΩμέγα \U0001F600"));
    a.SetSelStart(0);
    a.SetSelLength(5);
    // Strikethrough on "primo".
    a.SetSelStrikeThru(true);
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    QVERIFY(a.SaveFile(path, FileKind::Rtf));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("{\\rtf1"));
    for (char c : bytes)
        QVERIFY(static_cast<unsigned char>(c) < 128); // RTF source is ASCII

    RichTextBox b;
    QVERIFY(b.LoadFile(path, FileKind::Rtf));
    QCOMPARE(b.Text(), a.Text());
    b.SetSelStart(0);
    b.SetSelLength(5);
    QCOMPARE(b.SelStrikeThru(), std::optional<bool>(true));

    // An .rtf file without the RTF header is read as text.
    const QString plain = dir.filePath(QStringLiteral("finto.rtf"));
    QFile p(plain);
    QVERIFY(p.open(QIODevice::WriteOnly));
    p.write("solo testo {non rtf}\n");
    p.close();
    // Loading as RTF a file without the header reads it as plain text, its LF becoming CR LF.
    QVERIFY(b.LoadFile(plain, FileKind::Rtf));
    QCOMPARE(b.Text(), QStringLiteral("solo testo {non rtf}\r\n"));
}

void TestRichTextBox::plainFilesKeepTheirForm()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    // Bytes that are not valid UTF-8, with lone LFs; loading reads them as the characters compared
    // below.
    const QByteArray bytes("riga \x93uno\x94\nriga due\x81\n");
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    RichTextBox box;
    QVERIFY(box.LoadFile(in, FileKind::PlainText));
    QCOMPARE(box.Text(), QString::fromUtf8("riga “uno”\r\nriga due\u0081\r\n"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // Saving writes the same bytes back: the encoding and line ends found on loading are kept.
    QVERIFY(box.SaveFile(out, FileKind::PlainText));
    QFile o(out);
    QVERIFY(o.open(QIODevice::ReadOnly));
    QCOMPARE(o.readAll(), bytes);

    // A new text is written as UTF-8 with CR LF.
    RichTextBox fresh;
    fresh.SetText(QStringLiteral("città\nnuova"));
    QVERIFY(fresh.SaveFile(out, FileKind::PlainText));
    // o is closed and reopened so the new content is read from its start.
    o.close();
    QVERIFY(o.open(QIODevice::ReadOnly));
    QCOMPARE(o.readAll(), QByteArray("citt\xC3\xA0\r\nnuova"));
}

void TestRichTextBox::loadAndSaveFailuresLeaveThingsAsTheyWere()
{
    QTemporaryDir dir;
    RichTextBox box;
    box.SetText(QStringLiteral("resta"));
    // Neither a missing file nor a directory loads, and a failed load keeps the text.
    QVERIFY(!box.LoadFile(dir.filePath(QStringLiteral("manca.txt")), FileKind::PlainText));
    QVERIFY(!box.LoadFile(dir.path(), FileKind::PlainText));
    QCOMPARE(box.Text(), QStringLiteral("resta"));
    // A save into a folder that does not exist fails and changes nothing.
    QVERIFY(!box.SaveFile(dir.filePath(QStringLiteral("no/such/dir.txt")), FileKind::PlainText));
    QCOMPARE(box.Text(), QStringLiteral("resta"));
}

void TestRichTextBox::lockedBoxRefusesTyping()
{
    RichTextBox box;
    box.SetText(QStringLiteral("fisso"));
    // Locked, the box takes no typing and no Backspace, while the program's own members still edit
    // it.
    box.SetLocked(true);
    box.SetSelStart(2);
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.Text(), QStringLiteral("fisso"));
    box.SetSelText(QStringLiteral("!")); // the program still may
    QCOMPARE(box.Text(), QStringLiteral("fi!sso"));
    box.SetLocked(false);
    // After unlocking, typing goes in at the caret, right after the "!".
    QTest::keyClicks(&box, QStringLiteral("y"));
    QCOMPARE(box.Text(), QStringLiteral("fi!ysso"));
}

void TestRichTextBox::clickComesFromTheUserOnly()
{
    RichTextBox box;
    setUpBox(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicks(&box, &RichTextBox::Click);
    QSignalSpy downs(&box, &RichTextBox::MouseDown);
    QSignalSpy keys(&box, &RichTextBox::KeyDown);
    box.SetText(QStringLiteral("testo"));
    box.SetSelStart(3);
    // Moving the selection with SetSelStart or Find emits no Click.
    box.Find(QStringLiteral("t"), 0);
    QCOMPARE(clicks.count(), 0);

    // A right click with Shift at x = 10. MouseDown gives the button as 2, Shift as 1, and x in
    // twips at 15 to a pixel.
    QTest::mouseClick(box.viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 5));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(downs.count(), 1);
    QCOMPARE(downs[0][0].toInt(), 2);
    QCOMPARE(downs[0][1].toInt(), 1);
    QCOMPARE(downs[0][2].toDouble(), 150.0); // 10 pixels at 96 dpi

    // KeyDown's last report is the Down key, as 40, with Ctrl, as 2.
    QTest::keyClick(&box, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(!keys.isEmpty()); // the Ctrl key itself may come first
    QCOMPARE(keys.last()[0].toInt(), 40);
    QCOMPARE(keys.last()[1].toInt(), 2);
}

void TestRichTextBox::doubleClickIsOneClick()
{
    RichTextBox box;
    setUpBox(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.SetText(QStringLiteral("una parola lunga"));
    QSignalSpy clicks(&box, &RichTextBox::Click);
    QSignalSpy doubles(&box, &RichTextBox::DblClick);
    QWidget *view = box.viewport();
    const QPoint at(30, 5);
    // The double-click event is built and sent by hand so that it comes between the second press
    // and its release.
    auto doubleClickEvent = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // As the window system reports a double click: press, release, press, double click, release.
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    doubleClickEvent();
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    // Two presses make one Click and one DblClick.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(doubles.count(), 1);
    QVERIFY(box.SelLength() > 0); // the word is selected, as in any editor
    // A third press at once makes a triple click: still no click of its own.
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 1);
    // Later, a press is a click again.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 2);
}

void TestRichTextBox::geometryIsKeptInTwips()
{
    RichTextBox box;
    box.SetLeft(36);
    box.SetWidth(5828);
    // 0.9 × 5828 = 5245.2 twips.
    box.SetRightMargin(0.9 * box.Width());
    // Left, Width and RightMargin read back in twips exactly as set, with no rounding to pixels;
    // only the widget's own width() is in pixels, 5828 / 15 of them.
    QCOMPARE(box.Left(), 36.0);
    QCOMPARE(box.Width(), 5828.0);
    QCOMPARE(box.RightMargin(), 5245.2);
    QCOMPARE(box.width(), 389); // 388.53 pixels, rounded
}

// QTEST_MAIN builds the QApplication the widgets need and runs every test slot.
QTEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
