/*
 * Drives the book window through the editor inside a scripted host and checks layout, page
 * display, turning, bookmarks, the index list, parameters, themes and the rich-text type scale
 * against the fields of AppState. Every test gets a fresh AppState and editor from init(), which
 * starts with the book window hidden. The helpers fill the editor, set the document path and lines
 * per page, issue a book command, then wait until the window's activation is no longer pending
 * before any control is read. Page tables are 1-based arrays of end positions in pageEnd with
 * pageCount cells in use, either laid out by Refresh or written by hand and opened as they are.
 * Colours are judged on grabbed images by their commonest colour, the colour that stands out most
 * and the contrast ratio between them.
 */
#include "book/bookcommands.h"
#include "book/pagetext.h"
#include "book/paginatebook.h"
#include "book/pagination.h"
#include "book/showpages.h"
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "state/numbertext.h"
#include "state/sessionstate.h"
#include "statefolder.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// n lines of 34 characters, each ended by CR LF: short enough for any page box not to wrap.
QString numberedLines(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')).leftJustified(34, u'.') +
                QStringLiteral("\r\n");
    return text;
}

// The 36-character line n (1-based) of numberedLines, without its line end.
QString line(int n)
{
    // Builds the text up to line n and cuts its 34 characters at offset (n − 1) × 36; for n = 3
    // that is characters 72 to 105.
    return numberedLines(n).mid((n - 1) * 36, 34);
}

// A rich-text chapter at percent of its own size: a heading of 20 points and an empty paragraph,
// then paragraphs of 10-point text long enough to wrap over several lines of a page, an empty
// paragraph after every third. Paragraph n starts "Pnn ". Its text is the same at any size.
QString richChapter(int paragraphs, int percent = 100)
{
    // \fs counts half-points, so 20 is 10-point body text; integer division scales it, e.g.
    // percent 110 gives \fs22 (11 points) and percent 70 gives \fs14 (7 points).
    const QString body = QStringLiteral("\\pard\\fs%1 ").arg(20 * percent / 100);
    // The heading takes 40 half-points (20 points) scaled the same way, and the empty body
    // paragraph after it is the line whose size richTypeScale compares with the editor's.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}"
                                 "\\pard\\fs%1 CAPITOLO PRIMO\\par\n")
                      .arg(40 * percent / 100) +
                  body + QStringLiteral("\\par\n");
    for (int n = 1; n <= paragraphs; ++n) {
        // Paragraph 1 begins "P01 ", the text richTypeScale looks for at the top of the first
        // page.
        rtf += body + QStringLiteral("P%1 ").arg(n, 2, 10, QLatin1Char('0'));
        // Twenty-four words, "parola0" to "parola23", make each paragraph wrap inside a page box,
        // so the page breaks depend on the type size.
        for (int w = 0; w < 24; ++w)
            rtf += QStringLiteral("parola%1 ").arg(w);
        rtf += QStringLiteral("\\par\n");
        // An extra empty body paragraph follows paragraphs 3, 6, 9 and so on.
        if (n % 3 == 0)
            rtf += body + QStringLiteral("\\par\n");
    }
    // The closing brace ends the RTF group opened by "{\rtf1".
    return rtf + u'}';
}

// The size in points of the character at pos in box.
double sizeAt(RichTextBox &box, int32_t pos)
{
    // Selecting just the character at pos makes SelFontSize report that character's size; when the
    // box gives no size, 0 is returned.
    box.SetSelStart(pos);
    box.SetSelLength(1);
    const double size = box.SelFontSize().value_or(0);
    // The selection is collapsed again, which leaves the caret at pos.
    box.SetSelLength(0);
    return size;
}

void selectAll(RichTextBox &box)
{
    // With the whole text selected, the Sel* queries describe every character of the box, as the
    // font checks of the tests need.
    box.SetSelStart(0);
    box.SetSelLength(box.TextLength());
}

QString lines(int from, int to)
{
    // Lines from to to joined by their line ends, without the last CR LF: the slice starts at
    // (from − 1) × 36 and takes (to − from + 1) × 36 − 2 characters, so lines(3, 5) is characters
    // 72 to 177.
    return numberedLines(to).mid((from - 1) * 36, (to - from + 1) * 36 - 2);
}

double luminance(QRgb c)
{
    // Linearizes one sRGB channel: small values are divided by 12.92, larger ones follow the 2.4
    // power curve; 0 gives 0 and 255 gives 1.
    const auto channel = [](int v) {
        const double f = v / 255.0;
        return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance plus 0.05 over the darker plus 0.05 runs from 1 for equal colours to
    // 21 for black on white, (1 + 0.05) / (0 + 0.05); the theme tests ask for at least 7.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the eye sees of a rendered piece of text: its ground (the commonest colour) and its ink
// (the colour that stands out most from the ground: the core of the letters, not their smoothed
// edges).
struct Rendered {
    // The opaque colour that the most pixels have.
    QRgb ground = 0;
    // The colour that contrasts most with ground; stays equal to ground on a single-colour image.
    QRgb ink = 0;
    int inkPixels = 0; // pixels other than the ground
    // Equals 1 when ink is the ground, i.e. when nothing stands out.
    double contrast() const { return ::contrast(ground, ink); }
};

Rendered measure(const QImage &image)
{
    // Alpha is forced to opaque before counting, so the keys compare equal to QColor::rgb() values
    // later.
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y) | 0xff000000];
    Rendered r;
    int most = 0;
    // Only a strictly higher count replaces the current pick, so among equal counts the winner
    // follows the hash's iteration order.
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            r.ground = it.key();
        }
    // Starting ink at ground makes r.contrast() equal 1, so any colour that stands out more
    // replaces it, and a uniform image keeps inkPixels at 0.
    r.ink = r.ground;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.key() != r.ground)
            r.inkPixels += it.value();
        // r.contrast() is recomputed with the current ink on each pass, so the loop keeps the
        // colour of highest contrast seen so far.
        if (::contrast(it.key(), r.ground) > r.contrast())
            r.ink = it.key();
    }
    return r;
}

} // namespace

// The book window with the editor: opening the book, the display of pages, turning, the
// bookmark, the parameters and the editor's book commands.
class TestBookWindow : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once for the whole class; init and cleanup run around each test slot
    // below.
    void initTestCase();
    void init();
    void cleanup();

    void openShowsPagesOneAndTwo();
    void emptyTextWaits();
    void restoredLayoutIsUsedAsItIs();
    void examplePairsAndTurning();
    // Each _data slot builds a table of rows, and its test slot runs once per row, each row with
    // its own init and cleanup.
    void previousPair_data();
    void previousPair();
    void lastPageOnTheLeft();
    void richDocumentKeepsItsFormatting();
    void closingPutsTheCaretWhereReadingStopped();
    void pagesFollowTheWindowWidth();
    void richDocumentsLeaveOnlyLinesPerPage();
    void bookmarkSpots();
    void sliderTips();
    void keysAndWheel();
    void parameters();
    void linesPerPageInTheBook();
    void shorterLayoutLeavesNoStalePage();
    void sampleCoversThePageNumbers();
    void menuBarHiddenAndBack();
    void editorLinesPerPage_data();
    void editorLinesPerPage();
    void editorFontAndPreview();
    void manualPagination();
    void captionOfAFullTable();
    void toolMenus();
    void indexListJumpsAndDrags();
    void rightClickInAPageBox();
    void bookKeysWinInThePageBoxes();
    void sliderTipFollowsANewLayout();
    void themesAreReadable_data();
    void themesAreReadable();
    void nightThemeFitsADocumentsColours();
    void themeKeptWithTheWindowState();
    void typeSizeAtATouch_data();
    void typeSizeAtATouch();
    void richTypeScale_data();
    void richTypeScale();
    void richTypeScaleComesBackToTheSamePages();
    void richTypeScaleKeptWithTheWindowState();

private:
    BookWindow &openBook(const QString &text, int linesPerPage,
                         const QString &docPath = QStringLiteral("libro.txt"))
    {
        // The editor's text is replaced, then Refresh lays the book out anew with linesPerPage
        // lines per page and the window is awaited.
        controls(*m_form).editorBox->SetText(text);
        m_state->document.path = docPath;
        m_state->settings.linesPerPage = static_cast<int16_t>(linesPerPage);
        BookCommand(*m_form, BookItem::Refresh);
        return shownBook();
    }
    // A rich-text document laid out afresh.
    BookWindow &openRichBook(const QString &rtf, int linesPerPage)
    {
        // SetTextRTF keeps the document's formatting in the editor, and isRtf makes the book treat
        // it as a rich document.
        controls(*m_form).editorBox->SetTextRTF(rtf);
        m_state->document.path = QStringLiteral("libro.rtf");
        m_state->document.isRtf = true;
        m_state->settings.linesPerPage = static_cast<int16_t>(linesPerPage);
        BookCommand(*m_form, BookItem::Refresh);
        return shownBook();
    }
    // The program ended and started again, as a reader does: the book window it comes back with.
    BookWindow *restartProgram()
    {
        // The book window is deleted before the editor, as in cleanup, and a fresh AppState
        // carries nothing over in memory; whatever the new book window shows comes from what the
        // previous run stored.
        delete m_form->bookWindow();
        m_form.reset();
        m_state = std::make_unique<AppState>();
        m_form = startEditor(*m_state, m_host);
        return m_form->bookWindow();
    }
    // Pages laid out by hand, as the sidecar of a saved document restores them.
    BookWindow &restoredBook(const QString &text, const std::vector<int32_t> &ends)
    {
        controls(*m_form).editorBox->SetText(text);
        m_state->document.path = QStringLiteral("libro.txt");
        // Cells are 1-based: ends[0] becomes pageEnd[1], and the earlier table is cleared first so
        // no cell past the new ends remains.
        clearPageEnd(*m_state);
        for (size_t i = 0; i < ends.size(); ++i)
            m_state->book.pageEnd[i + 1] = ends[i];
        m_state->book.pageCount = static_cast<int16_t>(ends.size());
        // Open takes the table as it stands instead of laying the text out, even for ends no
        // layout would give, as restoredLayoutIsUsedAsItIs checks.
        BookCommand(*m_form, BookItem::Open);
        return shownBook();
    }
    // The book window once it has its maximized size and has been activated.
    BookWindow &shownBook()
    {
        BookWindow &book = *m_form->bookWindow();
        // qWaitFor processes events until ActivationPending turns false or its timeout passes; on
        // timeout the test is failed with this message.
        if (!QTest::qWaitFor([&book] { return !book.ActivationPending(); }))
            QTest::qFail("the book window was never activated", __FILE__, __LINE__);
        return book;
    }
    void showPair(BookWindow &book, int left)
    {
        // PairFromCurPage shows curPage as the left page, after which curPage holds the right
        // page's number: showPair(book, 7) leaves 8.
        m_state->book.curPage = static_cast<int16_t>(left);
        ShowPages(book, PageTurn::PairFromCurPage);
    }

    // Lives for the whole test case and holds the settings written in initTestCase.
    QTemporaryDir m_dir;
    ScriptedHost m_host;
    // Recreated in init for every test and again by restartProgram.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
};

void TestBookWindow::initTestCase()
{
    // Test mode moves QStandardPaths to test locations, so the runs keep out of the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    // The trailing slash lets file names be appended straight on, as themeKeptWithTheWindowState
    // does with Paginor.ini.
    m_host.configDir = m_dir.path() + u'/';
    writeTestSettings(m_host.configDir, "Liberation Sans");
}

void TestBookWindow::init()
{
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);
    QVERIFY(m_form->bookWindow()); // created hidden at start-up
    QVERIFY(!m_form->bookWindow()->isVisible());
}

void TestBookWindow::cleanup()
{
    // The book window goes first, and the About window only when one exists, before the editor
    // itself is reset.
    delete m_form->bookWindow();
    if (m_form->aboutWindow())
        delete m_form->aboutWindow();
    m_form.reset();
    // Every answer queued with queueMsgBox, queueInputBox or queueFont must have been taken by a
    // dialog, so a test whose expected dialog never opened fails here.
    QVERIFY(m_host.allAnswersUsed());
}

void TestBookWindow::openShowsPagesOneAndTwo()
{
    const QString text = numberedLines(40);
    BookWindow &book = openBook(text, 3);
    QVERIFY(book.isVisible());
    AppState expected;
    expected.editor.workText = text;
    expected.settings.linesPerPage = 3;
    // A LineSource counting line feeds before pos, i.e. lines with no wrapping; with 34-character
    // lines no page box wraps, so its layout must match the window's.
    class Unwrapped : public LineSource {
    public:
        explicit Unwrapped(const QString &t) : m_t(t) {}
        int32_t lineFromChar(int32_t pos) override
        {
            return static_cast<int32_t>(m_t.left(pos).count(u'\n'));
        }
        const QString &m_t;
    } unwrapped(text);
    // Lays the same text out independently into expected, whose table the window's must equal cell
    // for cell.
    paginateText(expected, unwrapped, static_cast<int32_t>(text.size()));
    QCOMPARE(m_state->book.pageCount, expected.book.pageCount);
    QCOMPARE(m_state->book.pageEnd, expected.book.pageEnd);
    // After opening, pages 1 and 2 are shown, so curPage is 2, and the bookmark starts on page 1.
    QCOMPARE(m_state->book.curPage, int16_t(2));
    QCOMPARE(m_state->book.bookmarkPage, 1);
    QCOMPARE(book.Caption(), QStringLiteral("libro.txt (Pagine: %1)").arg(expected.book.pageCount));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(1, 2));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), lines(3, 5));
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 1"));
    QCOMPARE(controls(book).pageNumbers[1]->text(), QStringLiteral("pag. 2"));
    QVERIFY(controls(book).pageSlider->isVisibleTo(&book));
    // The slider runs to pageCount and its value is the left page's number.
    QCOMPARE(controls(book).pageSlider->maximum(), int(expected.book.pageCount));
    QCOMPARE(controls(book).pageSlider->value(), 1);
    QVERIFY(!controls(book).progressBar->isVisibleTo(&book));
    // The book text is in the font that writeTestSettings stored, and bold.
    selectAll(*controls(book).pageBoxes[0]);
    QCOMPARE(controls(book).pageBoxes[0]->SelFontName().value_or(QString()),
             QStringLiteral("Liberation Sans"));
    QCOMPARE(controls(book).pageBoxes[0]->SelBold().value_or(false), true);
    // The page boxes keep their own pointer, while the host's pointer is back to the default once
    // the layout is done.
    QCOMPARE(controls(book).pageBoxes[0]->Pointer(), MousePointer::Custom);
    QCOMPARE(m_host.pointer, MousePointer::Default);
    QCOMPARE(m_state->editor.workText, text);
}

void TestBookWindow::emptyTextWaits()
{
    BookWindow &book = openBook(QString(), 3);
    // An empty text gives no pages; the left box and the caption say the book is waiting instead
    // of showing a page.
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), QStringLiteral("attendere"));
    QCOMPARE(m_host.pointer, MousePointer::Default);
    QCOMPARE(book.Caption(), QStringLiteral("Attendere riordino pagine di: libro.txt"));
}

void TestBookWindow::restoredLayoutIsUsedAsItIs()
{
    // The bookmark and two index entries are set before opening, as a restored session would bring
    // them, the entries in reverse page order.
    m_state->book.bookmarkPage = 4;
    m_state->book.indexItem[1] = QStringLiteral("Pag. 003 - Tre");
    m_state->book.indexItem[2] = QStringLiteral("Pag. 001 - Uno");
    // Cells that no layout of this text would give: they are used as they are.
    BookWindow &book = restoredBook(numberedLines(15), {50, 100, 300, 540});
    QCOMPARE(m_state->book.pageCount, int16_t(4));
    QCOMPARE(m_state->book.pageEnd[1], 50);
    // Page 1 is the first 51 characters, positions 0 to 50, so a cell holds the position of its
    // page's last character.
    QCOMPARE(controls(book).pageBoxes[0]->Text(), numberedLines(15).left(51));
    QCOMPARE(m_state->book.bookmarkPage, 4); // no new layout: the bookmark stays
    // With the bookmark on page 4 of 4, the icon's left edge lies three quarters of the way along
    // the slider width less 140 twips.
    const auto slider = host::geometryTwips(controls(book).pageSlider);
    QCOMPARE(host::geometryTwips(controls(book).bookmarkIcon).left,
             slider.left + 3 * (slider.width - 140) / 4);
    // Only the two filled cells become rows, and the by-page list shows them sorted by text.
    QCOMPARE(controls(book).indexByPage->count(), 2);
    QCOMPARE(controls(book).indexByPage->item(0)->text(),
             QStringLiteral("Pag. 001 - Uno")); // sorted
    // Closing writes the rows back from cell 1 in list order and empties the cells after them.
    book.close();
    QCOMPARE(m_state->book.indexItem[1], QStringLiteral("Pag. 001 - Uno"));
    QCOMPARE(m_state->book.indexItem[3], QString());
}

void TestBookWindow::examplePairsAndTurning()
{
    // Six hand-made pages over 15 lines; the last end, 540, is the text's length, 15 × 36.
    BookWindow &book = restoredBook(numberedLines(15), {70, 178, 286, 394, 502, 540});
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(1, 2));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), lines(3, 5));
    QCOMPARE(m_state->editor.stepDelta, int16_t(0));
    // A find position set before turning is reset to 0 by the turn.
    m_state->book.findPos = 99;
    ShowPages(book, PageTurn::NextPair);
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(6, 8));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), lines(9, 11));
    QCOMPARE(m_state->editor.stepDelta, int16_t(1));
    // After the turn the left page is 3, so curPage is 4 and the slider, which follows the left
    // page, reads 3.
    QCOMPARE(m_state->book.curPage, int16_t(4));
    QCOMPARE(controls(book).pageSlider->value(), 3);
    QCOMPARE(m_state->book.findPos, 0);
    ShowPages(book, PageTurn::NextPair);
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(12, 14));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), line(15));
    // On the last pair, turning forward changes nothing.
    controls(book).indexByPage->show();
    ShowPages(book, PageTurn::NextPair);
    QCOMPARE(m_state->book.curPage, int16_t(6));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(12, 14));
    QVERIFY(!controls(book).indexByPage->isVisibleTo(&book));
    // Mode 4 fills only the right page.
    m_state->book.curPage = 1;
    ShowPages(book, PageTurn::RightPageOnly);
    QCOMPARE(controls(book).pageBoxes[1]->Text(), lines(3, 5));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(12, 14));
}

void TestBookWindow::previousPair_data()
{
    // left is the pair shown before turning back and shownLeft the left page after it: two pages
    // back, never below page 1, so (3, 4) goes to (1, 2) and (5, 6) to (3, 4).
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("shownLeft");
    QTest::newRow("(1, 2)") << 1 << 1;
    QTest::newRow("(2, 3)") << 2 << 1;
    QTest::newRow("(3, 4)") << 3 << 1;
    QTest::newRow("(4, 5)") << 4 << 2;
    QTest::newRow("(5, 6)") << 5 << 3;
}

void TestBookWindow::previousPair()
{
    QFETCH(int, left);
    QFETCH(int, shownLeft);
    BookWindow &book = restoredBook(numberedLines(15), {70, 178, 286, 394, 502, 540});
    showPair(book, left);
    ShowPages(book, PageTurn::PreviousPair);
    // curPage ends one past the left page shown.
    QCOMPARE(int(m_state->book.curPage), shownLeft + 1);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. %1").arg(shownLeft));
}

void TestBookWindow::lastPageOnTheLeft()
{
    BookWindow &book = restoredBook(numberedLines(15), {70, 178, 286, 394, 502, 540});
    // Six pages: page 6 on the left leaves the right box and its number empty, yet curPage is
    // still 7.
    showPair(book, 6);
    QCOMPARE(controls(book).pageBoxes[0]->Text(), line(15));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), QString());
    QCOMPARE(controls(book).pageNumbers[1]->text(), QString());
    QCOMPARE(m_state->book.curPage, int16_t(7));
    QCOMPARE(controls(book).pageSlider->value(), 6);
    // Beyond the book: its last pair.
    showPair(book, 9);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 5"));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), line(15));
    QCOMPARE(m_state->book.curPage, int16_t(6));
    // Page 0 shows as pages 1 and 2.
    showPair(book, 0);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 1"));
    QCOMPARE(m_state->book.curPage, int16_t(2));
}

void TestBookWindow::richDocumentKeepsItsFormatting()
{
    // "Titolo" takes positions 0 to 5, its line end 6 and 7, and the first form feed 8; page 2
    // holds the second form feed at 30.
    controls(*m_form).editorBox->SetText(
        QStringLiteral("Titolo\r\n\fprima pagina\r\nseconda\fpagina fine"));
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelLength(6);
    // Bolding the six characters of "Titolo" gives the page box formatting that must carry over.
    controls(*m_form).editorBox->SetSelBold(true);
    m_state->document.path = QStringLiteral("/tmp/Libro.Rtf");
    m_state->document.isRtf = true;
    clearPageEnd(*m_state);
    m_state->book.pageEnd[1] = 8; // "Titolo", its line end and the form feed
    // Cell 2 is 41, the last character of "pagina fine" and of the text.
    m_state->book.pageEnd[2] = 41;
    m_state->book.pageCount = 2;
    BookCommand(*m_form, BookItem::Open);
    BookWindow &book = shownBook();
    // The first form feed of each page goes, unless the page begins with it.
    QCOMPARE(controls(book).pageBoxes[0]->Text(), QStringLiteral("Titolo\r\n"));
    controls(book).pageBoxes[0]->SetSelStart(0);
    controls(book).pageBoxes[0]->SetSelLength(6);
    // The bold set in the editor is seen in the page box.
    QCOMPARE(controls(book).pageBoxes[0]->SelBold(), std::optional<bool>(true));
    QCOMPARE(controls(book).pageBoxes[1]->Text(),
             QStringLiteral("prima pagina\r\nsecondapagina fine"));
    QCOMPARE(m_state->editor.stepDelta, int16_t(1));
    showPair(book, 2);
    QCOMPARE(controls(book).pageBoxes[0]->Text(),
             QStringLiteral("prima pagina\r\nsecondapagina fine"));
    QCOMPARE(m_state->editor.stepDelta, int16_t(1)); // counted on the left page only
    // A page that begins with its form feed keeps it and the one after it.
    m_state->book.pageEnd[1] = 7;
    showPair(book, 2);
    QCOMPARE(controls(book).pageBoxes[0]->Text(),
             QStringLiteral("\fprima pagina\r\nseconda\fpagina fine"));
    QCOMPARE(m_state->editor.stepDelta, int16_t(0));
}

void TestBookWindow::closingPutsTheCaretWhereReadingStopped()
{
    // 100 lines in 20 pages of five: page p ends at p × 180 − 2, so page 7 ends at 1258.
    QString text = numberedLines(100);
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    BookWindow &book = restoredBook(text, ends);
    showPair(book, 7);
    // Closing with pages 7 and 8 shown puts the editor's caret on the end cell of the left page, 7
    // × 180 − 2 = 1258.
    book.close();
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 7 * 180 - 2);

    restoredBook(text, ends);
    controls(*m_form).editorBox->SetSelStart(55);
    // With curPage 0 no pair counts as shown, so closing leaves the caret where the editor had it,
    // 55.
    m_state->book.curPage = 0;
    m_form->bookWindow()->close();
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 55);
}

void TestBookWindow::pagesFollowTheWindowWidth()
{
    BookWindow &book = restoredBook(numberedLines(15), {70, 540});
    // A normal window of known width replaces the maximized one; QTRY waits until the resize lands
    // before LayoutBook places the boxes.
    book.showNormal();
    book.resize(900, 600);
    QTRY_COMPARE(book.width(), 900);
    book.LayoutBook();
    const double w = book.outerWidthTwips();
    // Boxes are placed as fractions of the outer width in twips: the left page at 3.3%, the right
    // at 52.5%, each 43% wide, with the text's right margin at 95% of that width.
    QCOMPARE(controls(book).pageBoxes[0]->Left(), 0.033 * w);
    QCOMPARE(controls(book).pageBoxes[1]->Left(), 0.525 * w);
    QCOMPARE(controls(book).pageBoxes[1]->Width(), 0.43 * w);
    QCOMPARE(controls(book).pageBoxes[0]->RightMargin(), 0.95 * 0.43 * w);
    // The box height is 97% of the inner height less 180 and 504 twips, and the slider spans the
    // width less 156 twips at each side.
    QCOMPARE(controls(book).pageBoxes[0]->Height(), 0.97 * (book.innerHeightTwips() - 180 - 504));
    QCOMPARE(host::geometryTwips(controls(book).pageSlider).width, w - 2 * 156);
}

void TestBookWindow::richDocumentsLeaveOnlyLinesPerPage()
{
    // isRtf is set before opening, so the Parameters items are set up for a rich document when the
    // window activates.
    m_state->document.isRtf = true;
    BookWindow &book = restoredBook(numberedLines(15), {70, 540});
    // Of the five Parameters items only the one at index 3 stays enabled for rich text.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(book.action(static_cast<ParametersItem>(i))->isEnabled(), i == 3);
    m_state->document.isRtf = false;
    // Activate reads isRtf again and, for plain text, enables all five items.
    book.Activate();
    for (int i = 0; i < 5; ++i)
        QVERIFY(book.action(static_cast<ParametersItem>(i))->isEnabled());
}

void TestBookWindow::bookmarkSpots()
{
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    // Twenty five-line pages over 100 lines, as in closingPutsTheCaretWhereReadingStopped.
    BookWindow &book = restoredBook(numberedLines(100), ends);
    // The picture's width in twips, the unit PictureMouseMove takes.
    const double width = host::geometryTwips(controls(book).bookPicture).width;
    struct Case {
        double ratio;
        int bookmark;
    };
    // Each case shows pages 7 and 8 and clicks in the top band, y = 100 twips: a quarter across
    // marks the left page and stores 8, while 0.73 and 0.75 both count as the right spot and store
    // 9, one more than the page number.
    for (const Case c : {Case{0.25, 8}, Case{0.73, 9}, Case{0.75, 9}}) {
        showPair(book, 7);
        book.PictureMouseMove(c.ratio * width, 100);
        book.PictureClick();
        QCOMPARE(m_state->book.bookmarkPage, c.bookmark);
    }
    // The last case stored 9, and the tip names page 8; clicking the icon from pages 1 and 2 then
    // brings page 8 to the left.
    book.BookmarkIconMouseMove();
    QCOMPARE(controls(book).pageTip->text(), QStringLiteral("Segnalibro a: 8"));
    showPair(book, 1);
    book.BookmarkIconClick();
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 8"));
    // Below the top band the hands turn: right half forward, left half back.
    book.PictureMouseMove(0.8 * width, 3000);
    book.PictureClick();
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 10"));
    book.PictureMouseMove(0.2 * width, 3000);
    book.PictureClick();
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 8"));
    // The spine in the top band hides the menu bar and brings it back.
    book.PictureMouseMove(0.5 * width, 100);
    book.PictureClick();
    QVERIFY(!book.MenuBarShown());
    book.PictureClick();
    QVERIFY(book.MenuBarShown());
}

void TestBookWindow::sliderTips()
{
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    BookWindow &book = restoredBook(numberedLines(100), ends);
    const double width = host::geometryTwips(controls(book).pageSlider).width;
    const double imageWidth = host::geometryTwips(controls(book).bookPicture).width;
    // The tip counts as inside when its right edge stays within 50 twips of the picture's right
    // edge, plus 15 twips.
    auto insidePicture = [&book, imageWidth] {
        const auto tip = host::geometryTwips(controls(book).pageTip);
        return tip.left + tip.width <= imageWidth - 50 + 15; // a pixel of rounding
    };
    // Straight to the right end: the tip, measured with its new caption, stays inside.
    book.SliderMouseMove(width);
    QCOMPARE(controls(book).pageTip->text(), QStringLiteral("Pagina: 20"));
    QVERIFY(insidePicture());
    // At x = 0 the fraction gives 0, and the tip still names page 1.
    book.SliderMouseMove(0);
    QCOMPARE(controls(book).pageTip->text(), QStringLiteral("Pagina: 1"));
    book.SliderMouseMove(width / 2);
    QCOMPARE(controls(book).pageTip->text(), QStringLiteral("Pagina: 10")); // 0.5 x 20.5 = 10.25
    const double left = host::geometryTwips(controls(book).pageTip).left;
    // 5 twips further the product still rounds to 10, so the tip keeps its position.
    book.SliderMouseMove(width / 2 + 5);
    QCOMPARE(host::geometryTwips(controls(book).pageTip).left, left); // same page: the tip stays
    book.SliderMouseMove(width);
    QVERIFY(insidePicture());
    // A press in the middle opens pages 10 and 11 and moves the slider to 10.
    book.SliderMouseDown(width / 2);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 10"));
    QCOMPARE(controls(book).pageSlider->value(), 10);
}

void TestBookWindow::keysAndWheel()
{
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    BookWindow &book = restoredBook(numberedLines(100), ends);
    // Keys go to the left page box: Right turns one pair (1 to 3), Space one more (3 to 5), PageUp
    // back one (5 to 3), End to the last page on the left (20) and Home to page 1.
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_Right);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 3"));
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_Space);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 5"));
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_PageUp);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 3"));
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_End);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 20"));
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_Home);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 1"));
    // A burst of notches turns one pair.
    for (int i = 0; i < 4; ++i) {
        // Each event is one notch down, −120; four of them in a burst take pages 1 and 2 only to 3
        // and 4.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(controls(book).pageBoxes[1], &wheel);
    }
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 3"));
}

void TestBookWindow::parameters()
{
    BookWindow &book = restoredBook(numberedLines(15), {70, 178, 286, 394, 502, 540});
    const auto ends = m_state->book.pageEnd;
    const bool bold = m_state->settings.bookFontBold;
    // Bold toggles: after one trigger the right page's text and the checked state are the opposite
    // of the start, after a second both are back.
    book.action(ParametersItem::Bold)->trigger();
    selectAll(*controls(book).pageBoxes[1]);
    QCOMPARE(controls(book).pageBoxes[1]->SelBold().value_or(bold), !bold);
    QCOMPARE(book.action(ParametersItem::Bold)->isChecked(), !bold);
    book.action(ParametersItem::Bold)->trigger();
    QCOMPARE(m_state->settings.bookFontBold, bold);
    QCOMPARE(book.action(ParametersItem::Bold)->isChecked(), bold);

    // One Larger brings the size to 10 and stepDelta to 1; both boxes take the new size, yet the
    // page table does not change.
    book.action(ParametersItem::Larger)->trigger();
    QCOMPARE(m_state->settings.bookFontSize, int16_t(10));
    QCOMPARE(m_state->editor.stepDelta, int16_t(1));
    for (RichTextBox *box : controls(book).pageBoxes) {
        selectAll(*box);
        QCOMPARE(box->SelFontSize().value_or(0), 10.0);
    }
    QCOMPARE(controls(book).pageBoxes[0]->Text(),
             lines(1, 2)); // the pages keep their text and breaks
    QCOMPARE(m_state->book.pageEnd, ends);
    // Ten Smaller steps stop at 4, and from 72 Larger stays at 72: the size is held between 4 and
    // 72.
    for (int i = 0; i < 10; ++i)
        book.action(ParametersItem::Smaller)->trigger();
    QCOMPARE(m_state->settings.bookFontSize, int16_t(4));
    m_state->settings.bookFontSize = 72;
    book.action(ParametersItem::Larger)->trigger();
    QCOMPARE(m_state->settings.bookFontSize, int16_t(72));

    // Sample fills the left box with fifty numbered lines and leaves the right page as it was.
    book.action(ParametersItem::Sample)->trigger();
    QVERIFY(
        controls(book).pageBoxes[0]->Text().startsWith(QStringLiteral("Riga # 1\r\nRiga # 2\r\n")));
    QVERIFY(controls(book).pageBoxes[0]->Text().endsWith(QStringLiteral("Riga # 50\r\n")));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), lines(3, 5));
}

void TestBookWindow::linesPerPageInTheBook()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    const int16_t pages = m_state->book.pageCount;
    // Answering No to the warning changes nothing.
    m_host.queueMsgBox(MsgAnswer::No);
    book.action(ParametersItem::LinesPerPage)->trigger();
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Variazione righe"));
    QCOMPARE(
        m_host.dialogs().last().prompt,
        QStringLiteral("ATTENZIONE con questa manovra\r\nLe pagine vanno ricompilate - Eseguo?"));
    QCOMPARE(m_state->book.pageCount, pages);

    // Yes with the same number, 3, leaves the page count as it was.
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("3"));
    book.action(ParametersItem::LinesPerPage)->trigger();
    QCOMPARE(m_state->book.pageCount, pages);

    // With 6 the book is laid out again: page 1 now ends at 178, five lines of 36 less the last CR
    // LF, and there are fewer pages.
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("6"));
    book.action(ParametersItem::LinesPerPage)->trigger();
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Indica il n di righe "));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Righe per pagina Libro"));
    QCOMPARE(m_state->settings.linesPerPage, int16_t(6));
    QCOMPARE(book.action(ParametersItem::LinesPerPage)->text(),
             QStringLiteral("Righe per pagina: 6"));
    QCOMPARE(m_state->book.pageEnd[1], 178); // laid out again: five lines on page 1
    QVERIFY(m_state->book.pageCount < pages);

    // 501 is refused and the setting stays 6.
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("501"));
    book.action(ParametersItem::LinesPerPage)->trigger();
    QCOMPARE(m_state->settings.linesPerPage, int16_t(6));
}

void TestBookWindow::shorterLayoutLeavesNoStalePage()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    const int longer = m_state->book.pageCount;
    m_state->settings.linesPerPage = 6;
    book.action(BookBarItem::Refresh)->trigger(); // lays out again without erasing the table first
    const int pages = m_state->book.pageCount;
    QVERIFY(pages < longer);
    // Cells are 1-based, so cell pages holds the last page's end and every cell from pages + 1 on
    // must be 0.
    QVERIFY(std::all_of(m_state->book.pageEnd.begin() + pages + 1, m_state->book.pageEnd.end(),
                        [](int32_t cell) { return cell == 0; }));
    // The last page on the left: nothing beyond it on the right.
    showPair(book, pages);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. %1").arg(pages));
    QCOMPARE(controls(book).pageNumbers[1]->text(), QString());
    QCOMPARE(controls(book).pageBoxes[1]->Text(), QString());

    // The same for manual pagination after an automatic layout of more pages.
    BookCommand(*m_form, BookItem::ManualPaging);
    shownBook();
    m_state->book.pageEnd[2] = 999; // what a longer layout would have left
    // A click at the end of the layout box closes the only page, so the manual layout has one page
    // and the planted 999 in cell 2 is cleared.
    controls(book).layoutBox->SetSelStart(controls(book).layoutBox->TextLength());
    ManualPageClick(book);
    QCOMPARE(m_state->book.pageCount, int16_t(1));
    QCOMPARE(m_state->book.pageEnd[2], 0);
}

void TestBookWindow::sampleCoversThePageNumbers()
{
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    BookWindow &book = restoredBook(numberedLines(100), ends);
    // With pages 5 and 6 shown, the book's own Sample replaces only the left page and clears its
    // number.
    showPair(book, 5);
    // "Parametri" > "Campione": the sample replaces page 5, page 6 stays.
    book.action(ParametersItem::Sample)->trigger();
    QCOMPARE(controls(book).pageNumbers[0]->text(), QString());
    QCOMPARE(controls(book).pageNumbers[1]->text(), QStringLiteral("pag. 6"));
    // The editor's "Campione": both pages go, and their numbers.
    showPair(book, 5);
    BookCommand(*m_form, BookItem::Sample);
    // BookCommand brings the book window up again, so wait for its activation before reading the
    // boxes.
    shownBook();
    QVERIFY(controls(book).pageBoxes[0]->Text().startsWith(QStringLiteral("Riga # 1\r\n")));
    QCOMPARE(controls(book).pageNumbers[0]->text(), QString());
    QCOMPARE(controls(book).pageNumbers[1]->text(), QString());
}

void TestBookWindow::menuBarHiddenAndBack()
{
    BookWindow &book = restoredBook(numberedLines(15), {70, 540});
    // Hiding the menus hides Return and the Settings menu and shows the menu button in their
    // place.
    book.action(BookBarItem::HideMenus)->trigger();
    QVERIFY(!book.action(BookBarItem::Return)->isVisible());
    QVERIFY(!book.menu(BookMenu::Settings)->menuAction()->isVisible());
    QVERIFY(controls(book).menuButton->isVisibleTo(&book));
    const auto menu = host::geometryTwips(controls(book).menuButton);
    // Narrow and tall, to a pixel.
    QVERIFY(std::abs(menu.width - 192) < 15 && std::abs(menu.height - 840) < 15);
    // The button is centred on 49.5% of the outer width.
    QCOMPARE(menu.left, 0.495 * book.outerWidthTwips() - menu.width / 2);
    // Its click brings back all ten menu-bar actions, the last being "Stampa", and hides the
    // button again.
    controls(book).menuButton->click();
    for (QAction *a : book.menuBar()->actions())
        QVERIFY(a->isVisible());
    QCOMPARE(book.menuBar()->actions().size(), 10);
    QCOMPARE(book.menuBar()->actions().last()->text(), QStringLiteral("Stampa"));
    QVERIFY(!controls(book).menuButton->isVisibleTo(&book));
    // "Torna" stores the index and hides the window, which lives on.
    controls(book).indexByPage->addItem(QStringLiteral("Pag. 001 - Uno"));
    book.action(BookBarItem::Return)->trigger();
    QVERIFY(!book.isVisible());
    QCOMPARE(m_state->book.indexItem[1], QStringLiteral("Pag. 001 - Uno"));
    // The editor still holds the hidden book window.
    QVERIFY(m_form->bookWindow());
}

void TestBookWindow::editorLinesPerPage_data()
{
    // answer is what the input box returns and lines the setting afterwards, from 25: a leading
    // number counts and what follows is dropped, a half rounds to the even neighbour, and 0, no
    // number, a null answer or more than 500 keep 25.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("lines");
    QTest::newRow("30 and a word") << QStringLiteral("30 righe") << 30;
    QTest::newRow("24.6") << QStringLiteral("24.6") << 25;
    QTest::newRow("24.5 to the even") << QStringLiteral("24.5") << 24;
    QTest::newRow("comma ends the number") << QStringLiteral("24,6") << 24;
    QTest::newRow("zero") << QStringLiteral("0") << 25;
    QTest::newRow("letters") << QStringLiteral("tante") << 25;
    QTest::newRow("cancel") << QString() << 25;
    QTest::newRow("beyond 500") << QStringLiteral("600") << 25;
}

void TestBookWindow::editorLinesPerPage()
{
    QFETCH(QString, answer);
    QFETCH(int, lines);
    // A page count of 9 is set so that its reset can be seen.
    m_state->settings.linesPerPage = 25;
    m_state->book.pageCount = 9;
    m_host.queueInputBox(answer);
    // The item is found by its caption in the editor's BookSettings menu.
    for (QAction *a : m_form->menu(EditorMenu::BookSettings)->actions())
        if (a->text() == QStringLiteral("Righe per pagina"))
            a->trigger();
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Indica il n di righe "));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Righe per pagina Libro"));
    QCOMPARE(int(m_state->settings.linesPerPage), lines);
    // Every answer, the refused ones included, sets the page count to 0.
    QCOMPARE(m_state->book.pageCount, int16_t(0));
}

void TestBookWindow::editorFontAndPreview()
{
    QStringList captions;
    for (QAction *a : m_form->menu(EditorMenu::Book)->actions())
        captions << a->text();
    // The editor's Book menu holds exactly these four items, in this order.
    QCOMPARE(captions,
             (QStringList{QStringLiteral("Apri"), QStringLiteral("Refresh"),
                          QStringLiteral("Impaginazione manuale"), QStringLiteral("Campione")}));
    QVERIFY(m_form->menu(EditorMenu::BookSettings)->menuAction()->isVisible());

    // For a rich document ChooseBookFont answers with a message; no font is queued for it.
    m_state->document.isRtf = true;
    m_host.queueMsgBox(MsgAnswer::Ok);
    ChooseBookFont(*m_form);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il caratteri del file RTF vanno modificati sul testo"));

    m_state->document.isRtf = false;
    m_state->book.pageCount = 4;
    m_state->book.pageEnd[1] = 10;
    HostServices::FontChoice font;
    font.name = QStringLiteral("DejaVu Serif");
    font.size = 11.5;
    font.bold = false;
    m_host.queueFont(font);
    m_host.queueMsgBox(MsgAnswer::Ok);
    // The chosen 11.5 points are stored as 12, bold as chosen, and a warning about lines per page
    // follows.
    ChooseBookFont(*m_form);
    QCOMPARE(m_state->settings.bookFontName, QStringLiteral("DejaVu Serif"));
    QCOMPARE(m_state->settings.bookFontSize, int16_t(12));
    QCOMPARE(m_state->settings.bookFontBold, false);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Attenzione cambiando carattere vanno riviste le righe per pagina"));
    QCOMPARE(m_state->book.pageCount, int16_t(4)); // the layout stays until a refresh

    // "Anteprima": the sample, no layout, and again on the next activation.
    controls(*m_form).editorBox->SetText(numberedLines(15));
    for (QAction *a : m_form->menu(EditorMenu::BookSettings)->actions())
        if (a->text() == QStringLiteral("Anteprima"))
            a->trigger();
    BookWindow &book = shownBook();
    // Anteprima sets the sample mode and lays out no pages, and a second activation shows the
    // sample again.
    QCOMPARE(m_state->book.pagingMode, PagingMode::Sample);
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QVERIFY(controls(book).pageBoxes[0]->Text().startsWith(QStringLiteral("Riga # 1\r\n")));
    book.Activate();
    QVERIFY(controls(book).pageBoxes[0]->Text().startsWith(QStringLiteral("Riga # 1\r\n")));
    QCOMPARE(m_state->book.pageCount, int16_t(0));
}

void TestBookWindow::manualPagination()
{
    // Six lines, 216 characters.
    const QString text = numberedLines(6);
    controls(*m_form).editorBox->SetText(text);
    m_state->document.path = QStringLiteral("libro.txt");
    // ManualPaging shows the whole text in the left box and the layout box, with an instruction in
    // place of the left page number.
    BookCommand(*m_form, BookItem::ManualPaging);
    BookWindow &book = shownBook();
    QCOMPARE(m_state->book.pagingMode, PagingMode::Manual);
    QVERIFY(controls(book).layoutBox->isVisibleTo(&book));
    QCOMPARE(controls(book).pageNumbers[0]->text(),
             QStringLiteral("Cliccare sul punto di termine pagina"));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), text);
    // A click just before a line end: the page ends with the first character of the next line.
    controls(book).layoutBox->SetSelStart(34);
    ManualPageClick(book);
    QCOMPARE(m_state->book.pageEnd[1], 36);
    QCOMPARE(controls(book).pageNumbers[1]->text(), QStringLiteral("pag. 1"));
    QCOMPARE(controls(book).pageBoxes[1]->Text(), text.left(37));
    QCOMPARE(controls(book).layoutBox->Text(), text.mid(36));
    // Positions in the layout box count from where it starts, so 100 there is 36 + 100 = 136 in
    // the text.
    controls(book).layoutBox->SetSelStart(100);
    ManualPageClick(book);
    QCOMPARE(m_state->book.pageEnd[2], 136);
    QVERIFY(controls(book).layoutBox->isVisibleTo(&book)); // line ends are left: not yet done
    // A click at the box's end closes the last page at the text's length, 216, ends manual mode
    // with 3 pages and shows page 1 on the left.
    controls(book).layoutBox->SetSelStart(controls(book).layoutBox->TextLength());
    ManualPageClick(book);
    QVERIFY(!controls(book).layoutBox->isVisibleTo(&book));
    QCOMPARE(m_state->book.pageCount, int16_t(3));
    QCOMPARE(m_state->book.pageEnd[3], int32_t(text.size()));
    QCOMPARE(book.Caption(), QStringLiteral("libro.txt (Pagine: 3)"));
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 1"));
}

void TestBookWindow::captionOfAFullTable()
{
    // pagesCaption puts the count after the name; a count of 2000 gets a plus after it.
    QCOMPARE(pagesCaption(QStringLiteral("a.txt"), 1), QStringLiteral("a.txt (Pagine: 1)"));
    QCOMPARE(pagesCaption(QStringLiteral("a.txt"), 2000), QStringLiteral("a.txt (Pagine: 2000+)"));
}

void TestBookWindow::toolMenus()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    const QStringList search{"Cerca ...", "Segue_cerca", "Cerca salti pagina"};
    const QStringList goTo{"Inizio testo", "Fine testo", "Segnalibro"};
    const QStringList index{"Visualizza per pag.",
                            "Visualizza alfabetico",
                            "Aggiungi  Selezionato",
                            "Agg. righe contenenti..",
                            "Agg. righe dopo FF",
                            "Correggi",
                            "Togli",
                            "Svuota"};
    // Items 0 to 2 of the Search and GoTo enums, and 0 to 7 of IndexMenuItem, must carry these
    // captions in this order.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(book.action(static_cast<BookSearchItem>(i))->text(), search[i]);
        QCOMPARE(book.action(static_cast<BookGoToItem>(i))->text(), goTo[i]);
    }
    for (int i = 0; i < 8; ++i)
        QCOMPARE(book.action(static_cast<IndexMenuItem>(i))->text(), index[i]);
    // Ctrl+A and Ctrl+Z go to the start and end of the text, taking keys that usually select all
    // and undo; bookKeysWinInThePageBoxes checks that the page boxes give them up.
    const std::pair<QAction *, QKeySequence> keys[] = {
        {book.action(BookSearchItem::Phrase), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {book.action(BookSearchItem::Next), QKeySequence(Qt::Key_F3)},
        {book.action(BookGoToItem::Start), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {book.action(BookGoToItem::End), QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {book.action(BookGoToItem::Bookmark), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {book.action(IndexMenuItem::ByPage), QKeySequence(Qt::CTRL | Qt::Key_G)},
        {book.action(IndexMenuItem::Alphabetical), QKeySequence(Qt::CTRL | Qt::Key_H)},
        {book.action(IndexMenuItem::AddSelected), QKeySequence(Qt::Key_F4)}};
    for (const auto &[action, key] : keys)
        QCOMPARE(action->shortcut(), key);
    QCOMPARE(book.action(RightButtonItem::Search)->text(), QStringLiteral("Cerca"));
    QCOMPARE(book.action(RightButtonItem::AddToIndex)->text(),
             QStringLiteral("Aggiunge ad indice"));
    // The two right-button items act as one choice: Search starts checked, and checking AddToIndex
    // unchecks it.
    QVERIFY(book.action(RightButtonItem::Search)->isChecked());
    book.action(RightButtonItem::AddToIndex)->trigger();
    QVERIFY(book.action(RightButtonItem::AddToIndex)->isChecked());
    QVERIFY(!book.action(RightButtonItem::Search)->isChecked());
    // With a book laid out, the four tool menus are enabled.
    for (QMenu *menu : {book.menu(BookMenu::Search), book.menu(BookMenu::GoTo),
                        book.menu(BookMenu::Index), book.menu(BookMenu::RightButton)})
        QVERIFY(menu->menuAction()->isEnabled());
}

void TestBookWindow::indexListJumpsAndDrags()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    // The entries are set out of page order, and the by-page view lists page 3 first.
    book.SetIndexEntries({"Pag. 007 - R20", "Pag. 003 - R08"});
    book.action(IndexMenuItem::ByPage)->trigger(); // "Visualizza per pag."
    QListWidget *list = controls(book).indexByPage;
    QVERIFY(list->isVisible());
    QCOMPARE(list->item(0)->text(), QStringLiteral("Pag. 003 - R08"));
    // Over the open book: a page wide, a page tall, centred.
    QCOMPARE(list->geometry().top(), controls(book).pageBoxes[0]->geometry().top());
    QCOMPARE(list->width(), controls(book).pageBoxes[0]->width());
    QVERIFY(std::abs(list->geometry().center().x() -
                     controls(book).bookPicture->geometry().center().x()) <= 2);

    // Dragged past the dead zone only.
    const QPoint grip(20, 10);
    // Sends a move with the left button held, twips to the right of the grip, straight to the
    // viewport.
    const auto moveBy = [list, grip](int twips) {
        QMouseEvent move(
            QEvent::MouseMove, grip + QPoint(host::twipsToPixels(twips), 0),
            list->viewport()->mapToGlobal(grip + QPoint(host::twipsToPixels(twips), 0)),
            Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &move);
    };
    const int left = list->x();
    // After the press, 40 twips of movement leave the list in place; at 60 it follows by 60 twips
    // in pixels, so the dead zone ends between 40 and 60 twips.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, grip);
    moveBy(40);
    QCOMPARE(list->x(), left);
    moveBy(60);
    QCOMPARE(list->x(), left + host::twipsToPixels(60));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, grip);

    // A double click jumps: the page on the left, the entry's text selected.
    list->setCurrentRow(1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(1)).center());
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 7"));
    QCOMPARE(controls(book).pageBoxes[0]->SelText(), QStringLiteral("R20"));
    QVERIFY(!list->isVisible());
    // So does Enter.
    book.action(IndexMenuItem::ByPage)->trigger();
    // Row 0 is page 3, entry R08.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 3"));
    QCOMPARE(controls(book).pageBoxes[0]->SelText(), QStringLiteral("R08"));
}

void TestBookWindow::rightClickInAPageBox()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    showPair(book, 5);
    book.action(RightButtonItem::AddToIndex)->trigger(); // "Aggiunge ad indice"
    RichTextBox *right = controls(book).pageBoxes[1];
    right->SetSelStart(static_cast<int32_t>(right->Text().indexOf(QStringLiteral("R17"))));
    right->SetSelLength(3);
    // With AddToIndex chosen, a right click adds the selection as an entry named by its page in
    // three digits, "Pag. 006 - R17", and shows the list.
    QTest::mouseClick(right->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(controls(book).indexByPage->count(), 1);
    QCOMPARE(controls(book).indexByPage->item(0)->text(), QStringLiteral("Pag. 006 - R17"));
    QVERIFY(controls(book).indexByPage->isVisible());
}

void TestBookWindow::bookKeysWinInThePageBoxes()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    book.activateWindow();
    // Shortcuts reach only the active window, so the test waits for the activation.
    QVERIFY(QTest::qWaitForWindowActive(&book));
    showPair(book, 5);
    controls(book).pageBoxes[0]->setFocus();
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_A, Qt::ControlModifier); // "Inizio testo"
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 1"));
    QCOMPARE(controls(book).pageBoxes[0]->SelLength(), 0); // not "select all"
    QTest::keyClick(controls(book).pageBoxes[0], Qt::Key_Z, Qt::ControlModifier); // "Fine testo"
    QCOMPARE(controls(book).pageNumbers[0]->text(),
             QStringLiteral("pag. %1").arg(m_state->book.pageCount));
}

void TestBookWindow::sliderTipFollowsANewLayout()
{
    BookWindow &book = openBook(numberedLines(40), 3);
    const QPoint middle(controls(book).pageSlider->width() / 2,
                        controls(book).pageSlider->height() / 2);
    // The slider's middle in twips, the unit SliderMouseMove takes.
    const double x = host::pixelsToTwips(middle.x());
    // The expected tip for the current page count: x / width of pageCount + 0.5, rounded half to
    // even and at least 1; with 20 pages at the middle, 0.5 × 20.5 = 10.25 gives 10.
    const auto tipAt = [&book, x] {
        const double width = host::geometryTwips(controls(book).pageSlider).width;
        const auto page = roundHalfEven(x / width * (book.state().book.pageCount + 0.5));
        return QStringLiteral("Pagina: %1").arg(std::max<int64_t>(page, 1));
    };
    // The pointer rests on the slider while "Righe per pagina" lays the book out again.
    QCursor::setPos(controls(book).pageSlider->mapToGlobal(middle));
    book.SliderMouseMove(x);
    const QString before = controls(book).pageTip->text();
    QCOMPARE(before, tipAt());
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("6"));
    // Going from 3 to 6 lines per page cuts the page count, so the same x names another page.
    book.action(ParametersItem::LinesPerPage)->trigger();
    QVERIFY(controls(book).pageTip->isVisible());
    QCOMPARE(controls(book).pageTip->text(),
             tipAt()); // the page under the pointer in the new layout
    QVERIFY(controls(book).pageTip->text() != before);

    // Away from the slider the tip of the old layout goes.
    book.SliderMouseMove(x);
    // The cursor goes near the window's bottom edge, off the slider.
    QCursor::setPos(book.mapToGlobal(QPoint(book.width() / 2, book.height() - 5)));
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueInputBox(QStringLiteral("3"));
    // Back to 3 lines: the tip of the old layout hides, the pointer being off the slider.
    book.action(ParametersItem::LinesPerPage)->trigger();
    QVERIFY(!controls(book).pageTip->isVisible());
    // Back on the slider, the tip shows again, for the new layout.
    book.SliderMouseMove(x);
    QVERIFY(controls(book).pageTip->isVisible());
    QCOMPARE(controls(book).pageTip->text(), tipAt());
}

// Each theme gives pages, page numbers and picture readable colours (measured on what is drawn)
// and changes nothing but colours.
void TestBookWindow::themesAreReadable_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("darkPage");
    // darkPage tells which themes draw light text on a dark page.
    QTest::newRow("Carta") << int(BookTheme::Paper) << false;
    QTest::newRow("Seppia") << int(BookTheme::Sepia) << false;
    QTest::newRow("Notte") << int(BookTheme::Night) << true;
}

void TestBookWindow::themesAreReadable()
{
    QFETCH(int, theme);
    QFETCH(bool, darkPage);
    BookWindow &book = openBook(numberedLines(40), 3);
    showPair(book, 3);
    const auto ends = m_state->book.pageEnd;
    // The boxes' geometry before the theme change, to show that a theme moves nothing.
    const QRect boxes[2] = {controls(book).pageBoxes[0]->geometry(),
                            controls(book).pageBoxes[1]->geometry()};
    QCOMPARE(book.menu(BookMenu::Theme)->title(), QStringLiteral("Tema"));
    QVERIFY(book.menu(BookMenu::Settings)
                ->actions()
                .contains(book.menu(BookMenu::Theme)->menuAction()));
    QCOMPARE(book.action(static_cast<BookTheme>(theme))->text(),
             (QStringList{"Carta", "Seppia", "Notte"}[theme]));
    // Another theme first, so that the one under test is a change.
    book.action(static_cast<BookTheme>((theme + 1) % 3))->trigger();
    book.action(static_cast<BookTheme>(theme))->trigger();
    QCOMPARE(int(book.Theme()), theme);
    QVERIFY(book.action(static_cast<BookTheme>(theme))->isChecked());
    QCOMPARE(book.menu(BookMenu::Theme)->actions().size(), 3);

    for (int i = 0; i < 2; ++i) {
        // Each page is grabbed as drawn: more than 50 pixels off the ground show its text, the
        // contrast must reach 7, and a dark page has ground luminance under 0.1 with lighter ink.
        const Rendered page = measure(controls(book).pageBoxes[i]->grab().toImage());
        QVERIFY2(page.inkPixels > 50, "the page shows its text");
        QVERIFY2(page.contrast() >= 7.0, qPrintable(QString::number(page.contrast())));
        QCOMPARE(luminance(page.ground) < 0.1, darkPage);
        QCOMPARE(luminance(page.ink) > luminance(page.ground), darkPage);
        // Paper's ground is exactly white; the other themes must not be.
        if (theme == int(BookTheme::Paper))
            QCOMPARE(page.ground, QColor(Qt::white).rgb());
        else
            QVERIFY(page.ground != QColor(Qt::white).rgb());

        // The page number on the binding.
        const QRect label = controls(book).pageNumbers[i]->geometry().adjusted(-2, -2, 2, 2);
        const Rendered number = measure(book.centralWidget()->grab(label).toImage());
        QVERIFY(number.inkPixels > 5);
        QVERIFY2(number.contrast() >= 7.0, qPrintable(QString::number(number.contrast())));

        // The picture's page around the box is the box's own colour, not a white frame.
        const QImage picture = controls(book).bookPicture->grab().toImage();
        // Box geometry is in central-widget coordinates; subtracting the picture's position gives
        // the picture's own.
        const QRect box = boxes[i].translated(-controls(book).bookPicture->pos());
        // The pixels just off the top-left and bottom-right corners must equal the page's ground,
        // alpha forced as measure does.
        QCOMPARE(picture.pixel(box.topLeft() + QPoint(-1, -1)) | 0xff000000, page.ground);
        QCOMPARE(picture.pixel(box.bottomRight() + QPoint(1, 1)) | 0xff000000, page.ground);
    }
    // Colours only: the same pages, the same text, the same places.
    QCOMPARE(m_state->book.pageEnd, ends);
    QCOMPARE(controls(book).pageBoxes[0]->Text(), lines(6, 8));
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 3"));
    QCOMPARE(controls(book).pageBoxes[0]->geometry(), boxes[0]);
    QCOMPARE(controls(book).pageBoxes[1]->geometry(), boxes[1]);
}

// A rich-text page keeps its own colours, but not those the night page would swallow.
void TestBookWindow::nightThemeFitsADocumentsColours()
{
    // "Testo nero" and its line end fill positions 0 to 11, page 1; "rosso chiaro\r\nfine" fills
    // 12 to 29, page 2.
    controls(*m_form).editorBox->SetText(QStringLiteral("Testo nero\r\nrosso chiaro\r\nfine"));
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelLength(10);
    controls(*m_form).editorBox->SetSelColor(0); // black, written into the document
    controls(*m_form).editorBox->SetSelStart(12);
    controls(*m_form).editorBox->SetSelLength(12);
    controls(*m_form).editorBox->SetSelColor(0xaaaaff); // light red: readable on the night page
    m_state->document.path = QStringLiteral("/tmp/Libro.rtf");
    m_state->document.isRtf = true;
    clearPageEnd(*m_state);
    // Ends 11 and 29 split the text after its first line end.
    m_state->book.pageEnd[1] = 11;
    m_state->book.pageEnd[2] = 29;
    m_state->book.pageCount = 2;
    BookCommand(*m_form, BookItem::Open);
    BookWindow &book = shownBook();
    // On white paper the black stays black.
    QCOMPARE(measure(controls(book).pageBoxes[0]->grab().toImage()).ink, QColor(Qt::black).rgb());

    // On the night page the document's black is drawn readably, as the contrast check shows, while
    // page 2's colour reads back as written in the editor.
    book.action(BookTheme::Night)->trigger();
    const Rendered left = measure(controls(book).pageBoxes[0]->grab().toImage());
    QVERIFY(luminance(left.ground) < 0.1);
    QVERIFY2(left.contrast() >= 7.0, qPrintable(QString::number(left.contrast())));
    controls(book).pageBoxes[1]->SetSelStart(0);
    controls(book).pageBoxes[1]->SetSelLength(5);
    QCOMPARE(controls(book).pageBoxes[1]->SelColor(), std::optional<int32_t>(0xaaaaff));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), QStringLiteral("Testo nero\r\n"));
    // Changing theme leaves the pair shown, curPage 2.
    QCOMPARE(m_state->book.curPage, int16_t(2));

    // Back on Paper the black text is black again.
    book.action(BookTheme::Paper)->trigger();
    QCOMPARE(measure(controls(book).pageBoxes[0]->grab().toImage()).ink, QColor(Qt::black).rgb());
}

// The theme is kept with the window's state, not in the settings file: a new start shows it.
void TestBookWindow::themeKeptWithTheWindowState()
{
    // Held for the whole test.
    const StateFolder stateFolder;
    // The settings file lower-cased, or an empty array when it cannot be opened.
    const auto settings = [this] {
        QFile file(m_host.configDir + QStringLiteral("Paginor.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toLower() : QByteArray();
    };

    BookWindow *book = m_form->bookWindow();
    // With nothing stored yet the theme is Paper.
    QCOMPARE(book->Theme(), BookTheme::Paper); // nothing kept yet
    QVERIFY(book->action(BookTheme::Paper)->isChecked());
    book->action(BookTheme::Night)->trigger();
    // After a restart Night comes back checked and the page boxes' base colour is the night page
    // colour.
    book = restartProgram();
    QCOMPARE(book->Theme(), BookTheme::Night);
    QVERIFY(book->action(BookTheme::Night)->isChecked());
    QCOMPARE(controls(*book).pageBoxes[0]->palette().color(QPalette::Base),
             bookColours(BookTheme::Night).page);
    book->action(BookTheme::Sepia)->trigger();
    book = restartProgram();
    QCOMPARE(book->Theme(), BookTheme::Sepia);
    // The settings file exists and, lower-cased, names neither theme.
    QVERIFY(!settings().isEmpty());
    QVERIFY(!settings().contains("seppia") && !settings().contains("notte"));
}

// Ctrl + wheel, Ctrl++ and Ctrl+- do what "Aum. car" and "Dim. car" do for a plain text, wherever
// the pointer or the focus is in the book, and the pages shown stay.
void TestBookWindow::typeSizeAtATouch_data()
{
    QTest::addColumn<int>("key"); // 0: the wheel
    QTest::addColumn<QList<int>>("wheel");
    QTest::addColumn<QString>("target"); // where the wheel turns
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("menuHidden");
    QTest::addColumn<int>("change");
    const QList<int> none;
    // Ctrl with Plus or Equal adds 1 to the book font and Ctrl+Minus takes 1 off, also with the
    // menu bar hidden.
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << none << QString() << false << false << 1;
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << none << QString() << false << false << 1;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << none << QString() << false << false << -1;
    QTest::newRow("Ctrl+- without the menu bar")
        << int(Qt::Key_Minus) << none << QString() << false << true << -1;
    // Each wheel delta of 120 is one step, so three notches down give −3, and four touchpad deltas
    // of 40 add to 160, one step with 40 left over.
    QTest::newRow("wheel up on a page") << 0 << QList<int>{120} << "page" << false << false << 1;
    QTest::newRow("three notches down on a page")
        << 0 << QList<int>{-120, -120, -120} << "page" << false << false << -3;
    // Over the picture the wheel reaches the window (the picture leaves it to its parents).
    QTest::newRow("touchpad over the book")
        << 0 << QList<int>{40, 40, 40, 40} << "window" << false << false << 1;
}

void TestBookWindow::typeSizeAtATouch()
{
    QFETCH(int, key);
    QFETCH(QList<int>, wheel);
    QFETCH(QString, target);
    QFETCH(bool, rich);
    QFETCH(bool, menuHidden);
    QFETCH(int, change);
    // The same twenty five-line pages over 100 lines.
    std::vector<int32_t> ends;
    for (int p = 1; p <= 20; ++p)
        ends.push_back(p * 180 - 2);
    m_state->document.isRtf = rich;
    BookWindow &book = restoredBook(numberedLines(100), ends);
    // The keys belong to the book in front: the About window shown at start goes first.
    if (QWidget *about = m_form->aboutWindow())
        about->hide();
    book.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&book));
    if (menuHidden)
        book.SetMenuBarShown(false);
    // Pages 5 and 6, whose text and table must survive the size change.
    showPair(book, 5);
    const QString left = controls(book).pageBoxes[0]->Text();
    const QString right = controls(book).pageBoxes[1]->Text();
    const auto pageEnds = m_state->book.pageEnd;
    const int16_t size = m_state->settings.bookFontSize;
    // The right box's widget font is kept to show that no zoom of the box itself is used.
    const QFont boxFont = controls(book).pageBoxes[1]->font();

    // Keys go to the focused left page; wheel events go to the right page's viewport or to the
    // window itself, one event per delta.
    if (key != 0) {
        controls(book).pageBoxes[0]->setFocus();
        QTest::keyClick(controls(book).pageBoxes[0], Qt::Key(key), Qt::ControlModifier);
    } else {
        QWidget *under = target == QLatin1String("page") ? controls(book).pageBoxes[1]->viewport()
                                                         : static_cast<QWidget *>(&book);
        for (int delta : wheel) {
            QWheelEvent event(QPointF(10, 10), under->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &event);
        }
    }
    // The setting moves by change, and for plain text every character of both boxes takes the new
    // size.
    QCOMPARE(m_state->settings.bookFontSize, int16_t(size + change));
    if (!rich) {
        for (RichTextBox *box : controls(book).pageBoxes) {
            selectAll(*box);
            QCOMPARE(box->SelFontSize().value_or(0), double(size + change));
        }
    }
    QCOMPARE(controls(book).pageBoxes[1]->font(), boxFont); // the box's own view is not zoomed
    // The reader stays where the text was.
    QCOMPARE(m_state->book.curPage, int16_t(6));
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. 5"));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), left);
    QCOMPARE(controls(book).pageBoxes[1]->Text(), right);
    QCOMPARE(m_state->book.pageEnd, pageEnds);
}

namespace {

// Turns the wheel with Ctrl held over widget, one event per delta.
void ctrlWheel(QWidget *under, const QList<int> &deltas)
{
    for (int delta : deltas) {
        // Local (10, 10) and its global mapping; Ctrl held makes each event a size step.
        QWheelEvent event(QPointF(10, 10), under->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(under, &event);
    }
}

// The page ends of richChapter(90) written in type of percent, laid out as the book is in pages
// of page's size, with the lines of that type that fill the height of 12 lines of the chapter's
// own type; workText is the book's text.
auto chapterPageEnds(const QString &workText, const RichTextBox &page, int percent)
{
    AppState expected;
    expected.editor.workText = workText;
    // Lines per page shrink as the type grows so the pages keep the height of 12 lines at 100%:
    // 1200 / 110 = 10 lines at 110%, 17 at 70%, 24 at 50%, 4 at 300%, and never fewer than 1.
    expected.settings.linesPerPage = static_cast<int16_t>(std::max(1, 12 * 100 / percent));
    expected.document.isRtf = true;
    // A fresh box sized as the page box lays the chapter out, so the expected table depends only
    // on the box size and the type.
    RichTextBox box;
    sizeLayoutBox(box, page.Width(), page.Height());
    // The chapter is rewritten with its sizes already scaled, giving the pages that type would
    // have.
    paginateInLayoutBox(expected, box, richChapter(90, percent));
    return expected.book.pageEnd;
}

} // namespace

// For a rich-text document the keys and the wheel scale the book's type (the items "Aum. car" and
// "Dim. car" stay greyed): every size grows or shrinks by the same ratio in the pages, the book is
// laid out again for it, and the reader stays on the text shown first; neither the book font nor
// the document changes.
void TestBookWindow::richTypeScale_data()
{
    QTest::addColumn<int>("key"); // 0: the wheel
    QTest::addColumn<QList<int>>("wheel");
    QTest::addColumn<int>("startScale");
    QTest::addColumn<int>("scale");
    const QList<int> none;
    // One step is kTypeScaleStep percent; the rows cover a step up or down by keys, a single −360
    // wheel event worth three steps, touchpad deltas that add to one notch, and the stops at 300
    // and 50.
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << none << 100 << 110;
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << none << 100 << 110;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << none << 100 << 90;
    QTest::newRow("wheel up a notch") << 0 << QList<int>{120} << 100 << 110;
    QTest::newRow("a turn of three notches down") << 0 << QList<int>{-360} << 100 << 70;
    QTest::newRow("touchpad") << 0 << QList<int>{60, 30, 30} << 100 << 110;
    QTest::newRow("grown from a larger scale") << int(Qt::Key_Plus) << none << 150 << 160;
    QTest::newRow("at the largest scale") << int(Qt::Key_Plus) << none << 300 << 300;
    QTest::newRow("at the smallest scale") << 0 << QList<int>{-120} << 50 << 50;
    // From 60, three steps down stop at 50.
    QTest::newRow("near the smallest scale") << 0 << QList<int>{-360} << 60 << 50;
}

void TestBookWindow::richTypeScale()
{
    QFETCH(int, key);
    QFETCH(QList<int>, wheel);
    QFETCH(int, startScale);
    QFETCH(int, scale);
    // A 90-paragraph chapter laid out at 12 lines per page.
    BookWindow &book = openRichBook(richChapter(90), 12);
    if (QWidget *about = m_form->aboutWindow())
        about->hide();
    book.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&book));
    // Start scales other than 100 are reached by a whole number of steps, (startScale − 100)
    // divided by the step.
    if (startScale != 100)
        book.ScaleBookType((startScale - 100) / kTypeScaleStep);
    QCOMPARE(book.TypeScale(), startScale);
    // Larger and Smaller are disabled for a rich document.
    QVERIFY(!book.action(ParametersItem::Larger)->isEnabled() &&
            !book.action(ParametersItem::Smaller)->isEnabled());

    const auto layoutAt = [&](int percent) {
        return chapterPageEnds(m_state->editor.workText, *controls(book).pageBoxes[0], percent);
    };
    // The first layout is the chapter's at the starting scale.
    QCOMPARE(m_state->book.pageEnd, layoutAt(startScale));

    // The reader is well into the book, the bookmark on a later page.
    QVERIFY(m_state->book.pageCount > 10);
    showPair(book, 5);
    // shown is the first character of page 5 and marked that of page 8; bookmarkPage holds the
    // page number plus one, so 9 marks page 8.
    const int32_t shown = pageRange(*m_state, 5)->start;
    m_state->book.bookmarkPage = 8 + 1;
    const int32_t marked = pageRange(*m_state, 8)->start;
    const int16_t fontSize = m_state->settings.bookFontSize;
    // The editor's RTF and modified flag are kept to show the document is not touched.
    const QString rtf = controls(*m_form).editorBox->TextRTF();
    const bool modified = controls(*m_form).editorBox->document()->isModified();

    if (key != 0) {
        controls(book).pageBoxes[0]->setFocus();
        QTest::keyClick(controls(book).pageBoxes[0], Qt::Key(key), Qt::ControlModifier);
    } else {
        ctrlWheel(controls(book).pageBoxes[1]->viewport(), wheel);
    }

    QCOMPARE(book.TypeScale(), scale);
    // The book font stays, and the scale alone holds the change.
    QCOMPARE(m_state->settings.bookFontSize, fontSize);
    QCOMPARE(m_state->settings.linesPerPage,
             int16_t(12)); // the reader's number, for the type as it is
    // The editor's document, and so what is saved, is as it was.
    QCOMPARE(controls(*m_form).editorBox->TextRTF(), rtf);
    QCOMPARE(controls(*m_form).editorBox->document()->isModified(), modified);
    // The pages are those of the chapter written in the type of the new size: another size wraps
    // the paragraphs otherwise.
    QVERIFY(scale == startScale || layoutAt(scale) != layoutAt(startScale));
    QCOMPARE(m_state->book.pageEnd, layoutAt(scale));
    QCOMPARE(book.Caption(), QStringLiteral("libro.rtf (Pagine: %1)").arg(m_state->book.pageCount));
    // The left page holds the text that was shown first.
    const int left = m_state->book.curPage - 1;
    // pageRange gives a page's first and last character; the text first shown must lie within the
    // new left page.
    const auto range = pageRange(*m_state, left);
    QVERIFY(range && range->start <= shown && shown <= range->last);
    // When the scale could not move, the left page is still 5.
    if (scale == startScale)
        QCOMPARE(left, 5);
    QCOMPARE(controls(book).pageNumbers[0]->text(), QStringLiteral("pag. %1").arg(left));
    QCOMPARE(controls(book).pageNumbers[1]->text(), QStringLiteral("pag. %1").arg(left + 1));
    // The left box must begin with the first 40 characters of the editor's text for that range,
    // white space at the ends ignored.
    const QString pageText =
        controls(*m_form).editorBox->Text().mid(range->start, range->last - range->start + 1);
    QVERIFY(controls(book).pageBoxes[0]->Text().trimmed().startsWith(pageText.trimmed().left(40)));
    // The bookmark stays on its text.
    const auto bookmarked = pageRange(*m_state, m_state->book.bookmarkPage - 1);
    QVERIFY(bookmarked && bookmarked->start <= marked && marked <= bookmarked->last);

    // Every size in the pages is the document's times the scale: the heading's 20 points, the
    // line of the empty paragraph after it, and the body's 10 points.
    m_state->book.curPage = 1;
    // Page 1 is shown to read the heading, the empty line and the first body paragraph.
    ShowPages(book, PageTurn::PairFromCurPage);
    RichTextBox &page = *controls(book).pageBoxes[0];
    QVERIFY(page.Text().startsWith(QStringLiteral("CAPITOLO PRIMO\r\n\r\nP01")));
    // 20 points times the scale: 22 at 110, 14 at 70.
    QCOMPARE(sizeAt(page, 0), 20 * scale / 100.0);
    // The size stored for block 1, the empty paragraph after the heading, read from its character
    // format.
    const auto emptyLine = [](RichTextBox &box) {
        return box.document()->findBlockByNumber(1).charFormat().fontPointSize();
    };
    QCOMPARE(emptyLine(page), emptyLine(*controls(*m_form).editorBox) * scale / 100);
    // The body's 10 points times the scale, at the start of "P01".
    QCOMPARE(sizeAt(page, page.Text().indexOf(QStringLiteral("P01"))), 10 * scale / 100.0);
}

// Growing the type and making it small again gives the same pages and the same pair, however the
// pages moved in between; the plain-text rule is left as it was.
void TestBookWindow::richTypeScaleComesBackToTheSamePages()
{
    BookWindow &book = openRichBook(richChapter(90), 12);
    showPair(book, 7);
    const auto pageEnds = m_state->book.pageEnd;
    const int16_t pageCount = m_state->book.pageCount;
    const QString left = controls(book).pageBoxes[0]->Text();
    // Three steps up and three down come back to 100 and to the same table, count and left page.
    for (int step : {+1, +1, +1, -1, -1, -1})
        book.StepTypeSize(step);
    QCOMPARE(book.TypeScale(), 100);
    QCOMPARE(m_state->book.pageCount, pageCount);
    QCOMPARE(m_state->book.pageEnd, pageEnds);
    QCOMPARE(m_state->book.curPage, int16_t(8));
    QCOMPARE(controls(book).pageBoxes[0]->Text(), left);
    // The first character of page 7 is at 10 points, the body at 100%.
    QCOMPARE(sizeAt(*controls(book).pageBoxes[0], 0), 10.0);

    // A plain text in the same window: the keys change the book font, the pages stay.
    book.ScaleBookType(+5);
    m_state->document.isRtf = false;
    // A plain book opened in the same window while the scale is 150.
    BookWindow &plain = openBook(numberedLines(100), 10);
    showPair(plain, 3);
    const auto plainEnds = m_state->book.pageEnd;
    const int16_t size = m_state->settings.bookFontSize;
    // For plain text Ctrl++ adds 1 to the book font; the scale stays 150 and the page table stays.
    QTest::keyClick(controls(plain).pageBoxes[0], Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(m_state->settings.bookFontSize, int16_t(size + 1));
    QCOMPARE(plain.TypeScale(), 150);
    QCOMPARE(m_state->book.pageEnd, plainEnds);
    QCOMPARE(sizeAt(*controls(plain).pageBoxes[0], 0), double(size + 1));
}

// The scale is kept with the window's state, not in the settings file, and the next layout of a
// rich book takes it; a value that is not one of ours counts as none.
void TestBookWindow::richTypeScaleKeptWithTheWindowState()
{
    const StateFolder stateFolder;
    // A 40-paragraph chapter at 12 lines per page.
    BookWindow &first = openRichBook(richChapter(40), 12);
    QCOMPARE(first.TypeScale(), 100);
    const int16_t pagesAt100 = m_state->book.pageCount;
    // Four steps take the scale to 140, and the larger type needs more pages.
    first.ScaleBookType(+4);
    const int16_t pagesAt140 = m_state->book.pageCount;
    QVERIFY(pagesAt140 > pagesAt100);

    restartProgram();
    // Reopened after a restart, the chapter is laid out at 140: as many pages as before, and the
    // heading's 20 points become 28, 20 × 1.4.
    BookWindow &again = openRichBook(richChapter(40), 12);
    QCOMPARE(again.TypeScale(), 140);
    QCOMPARE(m_state->book.pageCount, pagesAt140);
    QCOMPARE(sizeAt(*controls(again).pageBoxes[0], 0), 28.0); // the heading's 20 points
    QFile settings(m_host.configDir + QStringLiteral("Paginor.ini"));
    // The settings file, when there is one, does not contain 140.
    QVERIFY(!settings.open(QIODevice::ReadOnly) || !settings.readAll().contains("140"));

    // Each stored value is refused: 20 below the range, 301 above it, 120.5 not whole, and "120" a
    // string; each makes the next start read 100.
    for (const char *stored : {"20", "301", "120.5", "\"120\""}) {
        QFile session(sessionStateFolder() + QStringLiteral("session.json"));
        QVERIFY(session.exists());
        QVERIFY(session.open(QIODevice::ReadOnly));
        QByteArray json = session.readAll();
        session.close();
        // Matches the key, optional spaces and the value up to a comma, brace or line end, so any
        // of these values can be swapped in.
        const QRegularExpression value(QStringLiteral("\"bookTypeScale\": *[^,}\\n]+"));
        QVERIFY(value.match(QString::fromUtf8(json)).hasMatch());
        json = QString::fromUtf8(json)
                   .replace(value, QStringLiteral("\"bookTypeScale\": ") + QLatin1String(stored))
                   .toUtf8();
        QVERIFY(session.open(QIODevice::WriteOnly | QIODevice::Truncate));
        session.write(json);
        session.close();
        // Both the restarted window and readBookTypeScale, reading the folder directly, give 100.
        QCOMPARE(restartProgram()->TypeScale(), 100);
        QCOMPARE(readBookTypeScale(sessionStateFolder()), 100);
    }
}

// Builds the application object and runs every slot of TestBookWindow in declaration order.
QTEST_MAIN(TestBookWindow)
#include "tst_bookwindow.moc"
