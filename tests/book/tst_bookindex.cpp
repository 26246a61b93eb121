/*
 * Tests the book window's index (entry formats, ordering, adding, correcting, removing, the cap on
 * entries), its phrase and page-break search, go-to, and clicks on the page boxes, through a
 * TestEditorView over a fresh AppState and ScriptedHost in each test. layOut writes the text into
 * the editor and sets pageEnd by hand, so pages are known without a layout run, then shows a pair
 * with ShowPages. The host answers input and message boxes from queues filled before each command,
 * and cleanup fails a test that leaves an answer unused. Functions such as indexEntry,
 * alphabeticalForm, entryJump and lineEntryText are checked directly from data rows.
 */
#include "book/bookindex.h"
#include "book/booksearch.h"
#include "book/indexmenu.h"
#include "book/showpages.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QTest>

namespace {
// Line end used both by layOut and in the expected search prompt.
const QString CRLF = QStringLiteral("\r\n");
} // namespace

// The book window's index, search and go-to, driven through a test view on a text whose pages
// are set by hand.
class TestBookIndex : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryForms_data();
    void entryForms();
    void jumpsFromEntries_data();
    void jumpsFromEntries();
    void lineEntryRule_data();
    void lineEntryRule();
    void indexByPageFollowsThePageNumber();
    void jumpsBeyondTheBook_data();
    void jumpsBeyondTheBook();
    void selectionsOfBothPages();
    void indexHoldsAtMost200Entries();
    void keywordScan();
    void formFeedScan();
    void scanEndsAtHitBeyondThePages();
    void correctRemoveEmpty();
    void alphabeticalViewAndItsJump();
    void jumpSelectsTheTextOnTheLeftPage();
    void searchShowsTheHitOnTheLeft();
    void searchFromStartFindsTheFirstCharacter();
    void phraseFromASelectionPassesTheLeftPage();
    void nextWithoutAPhraseAsksForIt();
    void pageBreaksStepFromPageToPage();
    void goTo();
    void pageBoxClicks();

private:
    TestBookView &book() { return m_view->book; }
    AppState &s() { return *m_state; }
    // The text made of lines (each ended by CR LF), perPage lines a page, the pair from left on
    // shown. A form feed ends the line it closes.
    void layOut(const QStringList &lines, int perPage, int left = 1)
    {
        QString text;
        // Forgets the previous layout so that only the pages built here exist.
        s().book.pageCount = 0;
        clearPageEnd(s());
        for (int i = 0; i < lines.size(); ++i) {
            text += lines[i];
            // A line that ends with a form feed gets no CR LF after it.
            if (!lines[i].endsWith(u'\f'))
                text += CRLF;
            // A page closes after every perPage lines and after the last line, so the last page
            // may be shorter.
            if ((i + 1) % perPage == 0 || i + 1 == lines.size())
                s().book.pageEnd[++s().book.pageCount] = static_cast<int32_t>(text.size() - 1);
        }
        m_view->editor.SetText(text);
        // The left page is given here; after ShowPages the tests find curPage on the right page,
        // as selectionsOfBothPages shows with 5 becoming 6.
        s().book.curPage = static_cast<int16_t>(left);
        ShowPages(book(), PageTurn::PairFromCurPage);
    }
    // Lines such as "Riga 07 testo", with the number zero-padded to two digits. At 3 a page, line
    // i is on page (i+2)/3.
    static QStringList numbered(int n, const QString &body)
    {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QStringLiteral("Riga %1 %2").arg(i, 2, 10, QChar(u'0')).arg(body);
        return lines;
    }
    // Selects text in page box side.
    void select(int side, const QString &text)
    {
        RichTextBox &box = book().Page(side);
        // Selects the first occurrence of text in the box.
        box.SetSelStart(static_cast<int32_t>(box.Text().indexOf(text)));
        box.SetSelLength(static_cast<int32_t>(text.size()));
    }
    QString lastPrompt() const { return m_host->dialogs().last().prompt; }

    // Rebuilt in init, so each test starts with no recorded dialogs and no queued answers.
    std::unique_ptr<ScriptedHost> m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TestEditorView> m_view;
};

void TestBookIndex::init()
{
    m_host = std::make_unique<ScriptedHost>();
    m_state = std::make_unique<AppState>();
    m_state->settings.bookFontName = QStringLiteral("Liberation Serif");
    m_state->settings.bookFontSize = 12;
    m_state->settings.linesPerPage = 3;
    m_view = std::make_unique<TestEditorView>(*m_state, *m_host);
}

// Destroys the view before checking that every queued answer was consumed.
void TestBookIndex::cleanup()
{
    m_view.reset();
    QVERIFY(m_host->allAnswersUsed());
}

// The alphabetical form is the entry from index 11 (just after "Pag. 012 - "), two blanks, then
// the entry's first 9 characters. For "Pag. 1000 - Fine" those pieces are " Fine" and "Pag. 1000",
// giving " Fine  Pag. 1000".
void TestBookIndex::entryForms_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("alphabetical");
    QTest::newRow("three digits") << 12 << "Capitolo primo"
                                  << "Pag. 012 - Capitolo primo"
                                  << "Capitolo primo  Pag. 012 ";
    QTest::newRow("page 1000 keeps the fixed cuts") << 1000 << "Fine"
                                                    << "Pag. 1000 - Fine"
                                                    << " Fine  Pag. 1000";
    // Nothing follows index 11, so the form is just two blanks and "Pag. 003 ".
    QTest::newRow("short entry") << 3 << ""
                                 << "Pag. 003 - "
                                 << "  Pag. 003 ";
}

void TestBookIndex::entryForms()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(QString, entry);
    QFETCH(QString, alphabetical);
    QCOMPARE(indexEntry(page, text), entry);
    QCOMPARE(alphabeticalForm(entry), alphabetical);
}

void TestBookIndex::jumpsFromEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("alphabetic");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::newRow("by page") << "Pag. 007 - Titolo" << false << 7 << "Titolo";
    QTest::newRow("page 1000: the text starts with the dash")
        << "Pag. 1000 - Fine" << false << 1000 << "- Fine";
    // An entry that names no page gives page 0 and no text to select.
    QTest::newRow("corrected into free text") << "appunto" << false << 0 << "";
    QTest::newRow("alphabetical") << "Zeta  Pag. 012 " << true << 12 << "Zeta";
    QTest::newRow("alphabetical without Pag") << "appunto" << true << 0 << "";
}

void TestBookIndex::jumpsFromEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, alphabetic);
    QFETCH(int, page);
    QFETCH(QString, text);
    const IndexJump jump = alphabetic ? alphabeticalJump(entry) : entryJump(entry);
    QCOMPARE(jump.page, page);
    QCOMPARE(jump.text, text);
}

// The entry runs from the hit to the line end, or to the page end on the last line. Beyond 40
// characters it is cut to 35 and ends with " ...": "del " plus 40 a's is 44, giving "del " plus 31
// a's.
void TestBookIndex::lineEntryRule_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("line");
    QTest::newRow("to the line end") << "uno del due\r\ntre" << 4 << 0 << "del due";
    QTest::newRow("cut to 35 and dots past 40") << "x del " + QString(40, u'a') + "\r\n"
                                                << 2 << 0 << "del " + QString(31, u'a') + " ...";
    QTest::newRow("40 characters stay") << "del " + QString(36, u'b') + "\r\n"
                                        << 0 << 0 << "del " + QString(36, u'b');
    QTest::newRow("last line of a page: to the page's end") << "x del fine" << 2 << 0 << "del fine";
    QTest::newRow("after a form feed, from one on")
        << "Capitolo 2\r\nTesto" << 0 << 1 << "Capitolo 2";
    // A character outside the Basic Multilingual Plane is two UTF-16 units: the cut never keeps
    // half of one.
    const QString doubleStruck = QStringLiteral("\U0001D538"); // 𝔸
    // Thirty such characters are 60 units. A cut at 35 would keep half of the 18th character
    // (units 34 and 35), so only 17 characters (34 units) stay.
    QTest::newRow("the cut would split a character: it goes whole")
        << doubleStruck.repeated(30) + "\r\n"
        << 0 << 0 << doubleStruck.repeated(17) + " ...";
    // With "x" in front, 1 + 17·2 = 35 units ends exactly on a character boundary.
    QTest::newRow("the cut falls between characters")
        << "x" + doubleStruck.repeated(30) << 0 << 0 << "x" + doubleStruck.repeated(17) + " ...";
}

void TestBookIndex::lineEntryRule()
{
    QFETCH(QString, page);
    QFETCH(int, hit);
    QFETCH(int, skip);
    QFETCH(QString, line);
    QCOMPARE(lineEntryText(page, hit, skip), line);
}

void TestBookIndex::indexByPageFollowsThePageNumber()
{
    // A book of more than 999 pages: "Pag. 1006" is no longer after "Pag. 279" as text.
    book().SetIndexEntries({"Pag. 1006 - Renzo", "Pag. 279 - Lucia", "Pag. 2000 - Fine",
                            "Pag. 012 - don Abbondio", "Pag. 1006 - Agnese", "Pag. 999 - Griso",
                            "Pag. 012 - Bravi", "appunto senza pagina"});
    // By page; entries of one page as the list orders text (case ignored); an entry that names no
    // page leads to page 0 and stands first.
    const QStringList byPage{"appunto senza pagina", "Pag. 012 - Bravi", "Pag. 012 - don Abbondio",
                             "Pag. 279 - Lucia",     "Pag. 999 - Griso", "Pag. 1006 - Agnese",
                             "Pag. 1006 - Renzo",    "Pag. 2000 - Fine"};
    QCOMPARE(book().IndexEntries(), byPage);
    // An entry added later, or corrected, takes its place by its page.
    book().AddIndexEntry(QStringLiteral("Pag. 1000 - Innominato"));
    // Page 1000 lands after "Pag. 999 - Griso" (index 4) and before "Pag. 1006 - Agnese".
    QCOMPARE(book().IndexEntries().indexOf("Pag. 1000 - Innominato"), 5);
    // Stored (and so saved) in that order.
    IndexCommand(book(), IndexMenuItem::Alphabetical);
    for (int i = 0; i < byPage.size(); ++i)
        QCOMPARE(s().book.indexItem[i + 1], book().IndexEntries()[i]);
    // The alphabetical list stays in the order of its text, even where that text begins with
    // something that reads as a page.
    QCOMPARE(book().alphabetical.first(), QStringLiteral(" Agnese  Pag. 1006"));
    // A four-digit page leaves a blank at index 11, so " Agnese  Pag. 1006" sorts first; the other
    // entries follow their text, Bravi before Griso.
    QVERIFY(book().alphabetical.indexOf(QStringLiteral("Bravi  Pag. 012 ")) <
            book().alphabetical.indexOf(QStringLiteral("Griso  Pag. 999 ")));
    book().SetIndexEntries({"Pag. 003 - Zeta", "Pag. 001 - Anno 1628, la peste"});
    IndexCommand(book(), IndexMenuItem::Alphabetical);
    QCOMPARE(book().alphabetical,
             (QStringList{"Anno 1628, la peste  Pag. 001 ", "Zeta  Pag. 003 "}));
}

void TestBookIndex::jumpsBeyondTheBook_data()
{
    QTest::addColumn<int>("lines");     // 3 a page
    QTest::addColumn<QString>("jump");  // an entry of a list, or "bookmark N"
    QTest::addColumn<QString>("left");  // the left page's label afterwards
    QTest::addColumn<QString>("right"); // the right page's label
    QTest::addColumn<QString>("selected");
    const auto row = [](const char *name, int lines, const char *jump, const char *left,
                        const char *right, const char *selected) {
        QTest::newRow(name) << lines << QString::fromUtf8(jump) << QString::fromUtf8(left)
                            << QString::fromUtf8(right) << QString::fromUtf8(selected);
    };
    // Ten pages: the last pair is 9 and 10.
    row("index entry, far beyond", 30, "Pag. 999 - riga 26", "pag. 9", "pag. 10", "Riga 26");
    row("index entry, just past the last page", 30, "Pag. 011 - Riga 25", "pag. 9", "pag. 10",
        "Riga 25");
    // The fixed cuts leave the dash in the text sought after a four-digit page: nothing selected.
    row("index entry, four digits", 30, "Pag. 9999 - Renzo", "pag. 9", "pag. 10", "");
    row("alphabetical entry", 30, "Riga 27  Pag. 9999", "pag. 9", "pag. 10", "Riga 27");
    row("bookmark of a longer layout", 30, "bookmark 40", "pag. 9", "pag. 10", "");
    row("a book of one page", 2, "Pag. 999 - Riga 02", "pag. 1", "", "Riga 02");
    // The last page itself stays alone on the left, as "Fine testo" shows it.
    row("the last page", 30, "Pag. 010 - Riga 30", "pag. 10", "", "Riga 30");
}

void TestBookIndex::jumpsBeyondTheBook()
{
    QFETCH(int, lines);
    QFETCH(QString, jump);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, selected);
    layOut(numbered(lines, QStringLiteral("testo")), 3, 1);
    // A bookmark row sets bookmarkPage from the number after the blank.
    if (jump.startsWith(QLatin1String("bookmark"))) {
        s().book.bookmarkPage = static_cast<int16_t>(jump.section(u' ', 1).toInt());
        BookGoTo(book(), BookGoToItem::Bookmark);
    } else if (jump.startsWith(QLatin1String("Pag."))) {
        JumpToIndexEntry(book(), entryJump(jump));
    } else {
        JumpToIndexEntry(book(), alphabeticalJump(jump));
    }
    QCOMPARE(book().labels[0], left);
    QCOMPARE(book().labels[1], right);
    QVERIFY(!book().Page(0).Text().isEmpty());
    QCOMPARE(book().Page(1).Text().isEmpty(), right.isEmpty());
    // The slider follows the left page: "pag. 9".mid(5) is "9".
    QCOMPARE(book().sliderValue, left.mid(5).toInt());
    QCOMPARE(book().Page(0).SelText(), selected);
}

void TestBookIndex::selectionsOfBothPages()
{
    layOut(numbered(30, QStringLiteral("testo della pagina")), 3, 5);
    QCOMPARE(s().book.curPage, int16_t(6));
    select(0, QStringLiteral("Riga 14"));
    select(1, QStringLiteral("Riga 17 testo della pagina\r\nRiga 18"));
    IndexCommand(book(), IndexMenuItem::AddSelected);
    QCOMPARE(book().IndexEntries(),
             (QStringList{"Pag. 005 - Riga 14", "Pag. 006 - Riga 17 testo della pagina  Riga 18"}));
    // Blanks go from the ends of the whole entry only.
    QCOMPARE(selectionEntry(5, QStringLiteral(" uno\r\ndue ")),
             QStringLiteral("Pag. 005 -  uno  due"));
    // After adding, both selections are cleared and the by-page list is shown.
    QCOMPARE(book().Page(0).SelLength(), 0);
    QCOMPARE(book().Page(1).SelLength(), 0);
    QCOMPARE(book().listShown, std::optional(BookView::IndexList::ByPage));
    // Nothing selected: the index is only shown.
    book().listShown.reset();
    IndexCommand(book(), IndexMenuItem::AddSelected);
    QCOMPARE(book().IndexEntries().size(), 2);
    QCOMPARE(book().listShown, std::optional(BookView::IndexList::ByPage));
}

// The list starts one short of kMaxIndexEntries because mid(1) drops the first. Every line holds
// "del", so the scan fills the last place on its first hit; one Ok is queued, so the full message
// must come exactly once.
void TestBookIndex::indexHoldsAtMost200Entries()
{
    QStringList full;
    for (int i = 1; i <= kMaxIndexEntries; ++i)
        full << indexEntry(i, QStringLiteral("voce"));
    layOut(numbered(30, QStringLiteral("del libro, parte del testo")), 3, 5);
    book().SetIndexEntries(full.mid(1));
    // A scan fills the last place and stops there, saying so once.
    m_host->queueInputBox(QStringLiteral("del"));
    m_host->queueMsgBox(MsgAnswer::Ok);
    IndexCommand(book(), IndexMenuItem::AddKeywordLines);
    QCOMPARE(book().IndexEntries().size(), kMaxIndexEntries);
    QCOMPARE(lastPrompt(), QStringLiteral("L'indice è pieno (200 voci)"));
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Indice"));
    QCOMPARE(s().book.indexScanMode, int16_t(0));
    // So does an entry from a selection.
    select(0, QStringLiteral("Riga 14"));
    m_host->queueMsgBox(MsgAnswer::Ok);
    IndexCommand(book(), IndexMenuItem::AddSelected);
    QCOMPARE(book().IndexEntries().size(), kMaxIndexEntries);
    QCOMPARE(lastPrompt(), QStringLiteral("L'indice è pieno (200 voci)"));
}

void TestBookIndex::keywordScan()
{
    layOut(numbered(12, QStringLiteral("del capitolo, parte del libro")), 3, 3);
    s().find.searchText = QStringLiteral("altro");
    m_host->queueInputBox(QStringLiteral("del"));
    IndexCommand(book(), IndexMenuItem::AddKeywordLines);
    // Only the keyword question: the scan ends without a closing message.
    QCOMPARE(m_host->dialogs().size(), 1); // the question only
    QCOMPARE(m_host->dialogs().first().prompt, QStringLiteral("Immettere la parola chiave "));
    QCOMPARE(m_host->dialogs().first().title, QStringLiteral("Aggiunta in indice"));
    // From the left page shown (page 3, lines 7 to 9) on, two entries a line.
    QStringList expected;
    for (int line = 7; line <= 12; ++line) {
        const int page = (line + 2) / 3;
        expected << indexEntry(page, QStringLiteral("del capitolo, parte del libro"))
                 << indexEntry(page, QStringLiteral("del libro"));
    }
    std::sort(expected.begin(), expected.end(), indexBefore);
    QCOMPARE(book().IndexEntries(), expected);
    // The "altro" set above is cleared by the scan.
    QVERIFY(s().find.searchText.isEmpty());
    QCOMPARE(s().book.indexScanMode, int16_t(0));
    QVERIFY(book().listRefreshed > 0);
}

// With 2 lines a page, each form feed closes a page, and the line after it is entered: "Capitolo
// 2" on page 2 and "Capitolo 3" on page 3. "Capitolo 1" follows no form feed, and no keyword is
// asked.
void TestBookIndex::formFeedScan()
{
    layOut({"Capitolo 1", "Testo uno.\f", "Capitolo 2", "Testo due.\f", "Capitolo 3", "Testo tre."},
           2);
    IndexCommand(book(), IndexMenuItem::AddFormFeedLines);
    QCOMPARE(book().IndexEntries(),
             (QStringList{"Pag. 002 - Capitolo 2", "Pag. 003 - Capitolo 3"}));
    QVERIFY(m_host->dialogs().isEmpty());
    QCOMPARE(s().book.indexScanMode, int16_t(0));
}

void TestBookIndex::scanEndsAtHitBeyondThePages()
{
    layOut(numbered(12, QStringLiteral("del libro")), 3);
    s().book.pageCount = 2; // only the first pages laid out
    m_host->queueInputBox(QStringLiteral("del"));
    IndexCommand(book(), IndexMenuItem::AddKeywordLines);
    QCOMPARE(book().IndexEntries().size(), 6); // lines 1 to 6
    QCOMPARE(s().book.indexScanMode, int16_t(0));
    QVERIFY(s().find.searchText.isEmpty());
}

void TestBookIndex::correctRemoveEmpty()
{
    book().SetIndexEntries({"Pag. 001 - Uno", "Pag. 002 - Due", "Pag. 003 - Tre"});
    // No answer is queued, so a question here would leave cleanup with an unmatched dialog.
    IndexCommand(book(), IndexMenuItem::Correct); // nothing selected: nothing asked
    book().selectedRows = {2};
    m_host->queueInputBox(QString()); // cancelled: nothing changes
    IndexCommand(book(), IndexMenuItem::Correct);
    QCOMPARE(book().IndexEntries().size(), 3);
    // Replaces row 2, "Pag. 003 - Tre", and the corrected entry moves to the front by its page
    // 000.
    m_host->queueInputBox(QStringLiteral("Pag. 000 - Premessa"));
    IndexCommand(book(), IndexMenuItem::Correct);
    QCOMPARE(m_host->dialogs().last().prompt, QStringLiteral("Immetti il testo corretto"));
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Correzione"));
    QCOMPARE(book().IndexEntries(),
             (QStringList{"Pag. 000 - Premessa", "Pag. 001 - Uno", "Pag. 002 - Due"}));
    book().selectedRows = {0, 2};
    // Rows 0 and 2 of the corrected list are "Premessa" and "Due".
    IndexCommand(book(), IndexMenuItem::Remove);
    QCOMPARE(book().IndexEntries(), QStringList{"Pag. 001 - Uno"});
    const int hidden = book().listsHidden;
    IndexCommand(book(), IndexMenuItem::Empty);
    QVERIFY(book().IndexEntries().isEmpty());
    QCOMPARE(book().listsHidden, hidden + 1);
}

void TestBookIndex::alphabeticalViewAndItsJump()
{
    QStringList lines = numbered(45, QStringLiteral("testo"));
    lines[34] = QStringLiteral("Zeta e il resto"); // line 35, on page 12
    layOut(lines, 3);
    book().SetIndexEntries({"Pag. 012 - Zeta", "Pag. 003 - Alfa"});
    IndexCommand(book(), IndexMenuItem::Alphabetical);
    QCOMPARE(s().book.indexItem[1], QStringLiteral("Pag. 003 - Alfa")); // stored first
    QCOMPARE(book().alphabetical, (QStringList{"Alfa  Pag. 003 ", "Zeta  Pag. 012 "}));
    QCOMPARE(book().listShown, std::optional(BookView::IndexList::Alphabetical));
    JumpToIndexEntry(book(), alphabeticalJump(book().alphabetical[1]));
    QCOMPARE(book().labels[0], QStringLiteral("pag. 12"));
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("Zeta"));
}

void TestBookIndex::jumpSelectsTheTextOnTheLeftPage()
{
    layOut(numbered(30, QStringLiteral("testo")), 3);
    JumpToIndexEntry(book(), entryJump(QStringLiteral("Pag. 007 - riga 20")));
    QCOMPARE(s().book.curPage, int16_t(8));
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("Riga 20")); // case ignored
    // Text that is not on the page selects nothing.
    JumpToIndexEntry(book(), entryJump(QStringLiteral("Pag. 007 - Riga 29")));
    QCOMPARE(book().Page(0).SelLength(), 0);
}

void TestBookIndex::searchShowsTheHitOnTheLeft()
{
    QStringList lines = numbered(30, QStringLiteral("testo"));
    lines[16] = QStringLiteral("Riga 17 con amore");    // page 6
    lines[25] = QStringLiteral("Riga 26 Amore ancora"); // page 9
    layOut(lines, 3, 5);
    m_host->queueInputBox(QStringLiteral("amore"));
    BookSearch(book(), BookSearchItem::Phrase);
    QCOMPARE(m_host->dialogs().last().prompt, QStringLiteral("Immettere la frase da cercare "));
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Ricerca per frase"));
    QCOMPARE(s().book.curPage, int16_t(7)); // pages 6 and 7
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("amore"));
    const int32_t first =
        static_cast<int32_t>(m_view->editor.Text().indexOf(QStringLiteral("amore")));
    QCOMPARE(s().book.findPos, first + 5);
    QCOMPARE(m_view->editor.SelStart(), first); // the hit is the editor's selection too

    BookSearch(book(), BookSearchItem::Next);
    QCOMPARE(s().book.curPage, int16_t(10));
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("Amore"));

    m_host->queueMsgBox(MsgAnswer::No);
    BookSearch(book(), BookSearchItem::Next);
    QCOMPARE(lastPrompt(),
             "amore" + CRLF + "Fino alla fine non si trova" + CRLF + "Vuoi cercare da capo?");
    QCOMPARE(m_host->dialogs().last().title, QStringLiteral("Ricerca terminata"));
    QCOMPARE(s().book.curPage, int16_t(10));
}

// The only hit is at position 0, before the shown pages. Answering Yes restarts from the text's
// start, and SelStart 0 shows that first character is not skipped.
void TestBookIndex::searchFromStartFindsTheFirstCharacter()
{
    QStringList lines = numbered(30, QStringLiteral("testo"));
    lines[0] = QStringLiteral("Amore in principio");
    layOut(lines, 3, 5);
    s().find.searchText = QStringLiteral("amore");
    m_host->queueMsgBox(MsgAnswer::Yes);
    BookSearch(book(), BookSearchItem::Next);
    QCOMPARE(s().book.curPage, int16_t(2));
    QCOMPARE(book().Page(0).SelStart(), 0);
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("Amore"));
}

void TestBookIndex::phraseFromASelectionPassesTheLeftPage()
{
    QStringList lines = numbered(30, QStringLiteral("testo"));
    lines[12] = QStringLiteral("Riga 13 amore"); // page 5, left
    lines[13] = QStringLiteral("Riga 14 amore"); // page 5 again: passed over
    lines[22] = QStringLiteral("Riga 23 amore"); // page 8
    layOut(lines, 3, 5);
    select(0, QStringLiteral("amore"));
    m_host->queueInputBox(QStringLiteral("amore"));
    BookSearch(book(), BookSearchItem::Phrase);
    QCOMPARE(s().book.curPage, int16_t(9));
}

// The one dialog is the request for the phrase; "Riga 20" is on page 7, so curPage becomes 8.
void TestBookIndex::nextWithoutAPhraseAsksForIt()
{
    layOut(numbered(30, QStringLiteral("testo")), 3);
    s().find.searchText.clear();
    m_host->queueInputBox(QStringLiteral("Riga 20"));
    BookSearch(book(), BookSearchItem::Next);
    QCOMPARE(m_host->dialogs().size(), 1);
    QCOMPARE(s().book.curPage, int16_t(8));
    // Cancelled: nothing happens.
    s().find.searchText.clear();
    m_host->queueInputBox(QString());
    BookSearch(book(), BookSearchItem::Next);
    QCOMPARE(s().book.curPage, int16_t(8));
}

// At 2 lines a page, each step shows on the left the page that follows the next form feed.
void TestBookIndex::pageBreaksStepFromPageToPage()
{
    layOut({"Capitolo 1", "Testo uno.\f", "Capitolo 2", "Testo due.\f", "Capitolo 3", "Testo tre."},
           2);
    BookSearch(book(), BookSearchItem::PageBreaks);
    QCOMPARE(book().labels[0], QStringLiteral("pag. 2"));
    BookSearch(book(), BookSearchItem::PageBreaks);
    QCOMPARE(book().labels[0], QStringLiteral("pag. 3"));
}

// End leaves page 10 alone on the left. Start shows pages 1 and 2. Bookmark page 8 is shown on the
// right of the pair 7 and 8.
void TestBookIndex::goTo()
{
    layOut(numbered(30, QStringLiteral("testo")), 3, 5);
    BookGoTo(book(), BookGoToItem::End);
    QCOMPARE(book().labels[0], QStringLiteral("pag. 10"));
    BookGoTo(book(), BookGoToItem::Start);
    QCOMPARE(book().labels[0], QStringLiteral("pag. 1"));
    QCOMPARE(s().book.curPage, int16_t(2));
    s().book.bookmarkPage = 8;
    BookGoTo(book(), BookGoToItem::Bookmark);
    QCOMPARE(book().labels[0], QStringLiteral("pag. 7"));
}

// lastButton 1 is the left button and 2 the right. Writing "Riga # 1" into the left box stands for
// the sample; a click brings back pages 5 and 6. With the right button, the right page's selection
// "Riga 17" (page 6) becomes the phrase, and the hit is shown on the left. With rightAddsToIndex,
// the left selection is entered under page 6.
void TestBookIndex::pageBoxClicks()
{
    layOut(numbered(30, QStringLiteral("testo")), 3, 5);
    // The sample on the pages: a click shows the pair shown before it again.
    book().Page(0).SetText(QStringLiteral("Riga # 1"));
    s().editor.lastButton = 1;
    PageBoxClick(book());
    QCOMPARE(book().labels[0], QStringLiteral("pag. 5"));
    QCOMPARE(s().book.curPage, int16_t(6));
    PageBoxClick(book()); // a left click does nothing more
    QCOMPARE(s().book.curPage, int16_t(6));
    QVERIFY(m_host->dialogs().isEmpty());

    // Right button, "Cerca": the selection is searched from where the search stands.
    s().editor.lastButton = 2;
    select(1, QStringLiteral("Riga 17"));
    PageBoxClick(book());
    QCOMPARE(s().find.searchText, QStringLiteral("Riga 17"));
    QCOMPARE(book().labels[0], QStringLiteral("pag. 6"));
    QCOMPARE(book().Page(0).SelText(), QStringLiteral("Riga 17"));

    // Right button, "Aggiunge ad indice".
    book().rightAddsToIndex = true;
    select(0, QStringLiteral("Riga 16"));
    PageBoxClick(book());
    QCOMPARE(book().IndexEntries(), QStringList{"Pag. 006 - Riga 16"});
}

QTEST_MAIN(TestBookIndex)
#include "tst_bookindex.moc"
