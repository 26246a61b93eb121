#include "book/bookcommands.h"
#include "book/pagetext.h"
#include "book/paginatebook.h"
#include "book/showpages.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testviews.h"

#include <QTest>

// The book's commands driven through a test view: the editor's box and the page boxes are real,
// the window around them is not there.
class TestBookCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void paginateAndTurnPages();
    void richOrPlainByTheDocumentNotItsPath_data();
    void richOrPlainByTheDocumentNotItsPath();
    void bookCommandPreparesTheWindow();
    void linesPerPageAnswers_data();
    void linesPerPageAnswers();

private:
    // Page p as the plain way cuts it from the editor's text.
    QString pageText(int p) const
    {
        const auto range = pageRange(*m_state, p);
        return range ? plainPageText(m_editor->editor.Text(), range->start, range->last).text
                     : QString();
    }
    // n lines of text, each ended by CR LF.
    static QString lines(int n)
    {
        QString text;
        for (int i = 1; i <= n; ++i)
            text += QStringLiteral("Riga numero %1 del testo\r\n").arg(i);
        return text;
    }

    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TestEditorView> m_editor;
};

void TestBookCommands::init()
{
    m_state = std::make_unique<AppState>();
    m_state->settings.bookFontName = QStringLiteral("Liberation Serif");
    m_state->settings.bookFontSize = 12;
    m_state->settings.linesPerPage = 10;
    m_state->document.path = QStringLiteral("/tmp/libro.txt");
    m_editor = std::make_unique<TestEditorView>(*m_state, m_host);
}

void TestBookCommands::cleanup()
{
    m_editor.reset();
    QVERIFY(m_host.allAnswersUsed());
}

void TestBookCommands::paginateAndTurnPages()
{
    TestBookView &book = m_editor->book;
    m_editor->editor.SetText(lines(95));
    m_state->editor.workText = m_editor->editor.Text();
    PaginateBook(book);

    QCOMPARE(m_state->book.pageCount, int16_t(10));
    QCOMPARE(book.caption, QStringLiteral("/tmp/libro.txt (Pagine: 10)"));
    QCOMPARE(book.sliderMaximum, 10);
    QVERIFY(!book.progressValues.isEmpty());
    QVERIFY(std::is_sorted(book.progressValues.begin(), book.progressValues.end()));
    QCOMPARE(book.LayoutBox().TextLength(), 0); // its copy of the text is not kept
    QCOMPARE(book.labels[0], QStringLiteral("pag. 1"));
    QCOMPARE(book.labels[1], QStringLiteral("pag. 2"));
    QVERIFY(book.Page(0).Text().startsWith(QStringLiteral("Riga numero 1 del testo")));
    QVERIFY(book.Page(0).Text().endsWith(QStringLiteral("Riga numero 9 del testo")));
    QVERIFY(book.Page(1).Text().startsWith(QStringLiteral("Riga numero 10 del testo")));
    QCOMPARE(book.Page(0).Pointer(), MousePointer::Custom);

    ShowPages(book, PageTurn::NextPair);
    QCOMPARE(m_state->book.curPage, int16_t(4));
    QCOMPARE(book.labels[0], QStringLiteral("pag. 3"));
    QCOMPARE(book.sliderValue, 3); // the left page
    QCOMPARE(book.Page(0).Text(), pageText(3));
    QCOMPARE(book.Page(1).Text(), pageText(4));

    // The last pair: page 10 on the left, nothing on the right.
    m_state->book.curPage = 10;
    ShowPages(book, PageTurn::PairFromCurPage);
    QCOMPARE(book.labels[0], QStringLiteral("pag. 10"));
    QVERIFY(book.Page(0).Text().endsWith(QStringLiteral("Riga numero 95 del testo")));
    QCOMPARE(book.Page(1).Text(), QString());
    QCOMPARE(book.labels[1], QString());
    QCOMPARE(book.sliderValue, 10);

    // Back from the lone last page: the pair before it.
    ShowPages(book, PageTurn::PreviousPair);
    QCOMPARE(book.labels[0], QStringLiteral("pag. 8"));
    QCOMPARE(book.labels[1], QStringLiteral("pag. 9"));
    QVERIFY(book.listsHidden > 0);
}

void TestBookCommands::richOrPlainByTheDocumentNotItsPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("rich");
    // A folder whose name holds ".RTF" says nothing about the document in it.
    QTest::newRow("plain in an RTF folder") << "/tmp/Libri.RTF/storia.txt" << false;
    QTest::newRow("plain") << "/tmp/storia.txt" << false;
    // Rich text read from a file named .txt is rich all the same.
    QTest::newRow("rich named txt") << "/tmp/storia.txt" << true;
    QTest::newRow("rich") << "/tmp/storia.rtf" << true;
}

void TestBookCommands::richOrPlainByTheDocumentNotItsPath()
{
    QFETCH(QString, path);
    QFETCH(bool, rich);
    RichTextBox &editor = m_editor->editor;
    editor.SetSelFontName(QStringLiteral("Liberation Mono"));
    editor.SetText(QStringLiteral("   Capitolo primo\r\n") + lines(30));
    m_state->document.path = path;
    m_state->document.isRtf = rich;
    m_state->editor.workText = editor.Text();
    PaginateBook(m_editor->book);

    RichTextBox &left = m_editor->book.Page(0);
    left.SetSelStart(5);
    // The rich way shows the page as the editor formats it, blanks and all; the plain way in the
    // book font, without the blanks at the page's start.
    QCOMPARE(left.SelFontName().value_or(QString()),
             rich ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Serif"));
    QCOMPARE(left.Text().startsWith(u' '), rich);
    QCOMPARE(m_state->editor.stepDelta, int16_t(rich ? 0 : 3));
}

void TestBookCommands::bookCommandPreparesTheWindow()
{
    m_editor->editor.SetText(lines(5));
    m_state->book.indexItem[1] = QStringLiteral("Prima voce");
    m_state->book.indexItem[2] = QStringLiteral("Seconda voce");
    m_state->book.pageEnd[1] = 40;
    m_state->book.pageCount = 1;
    BookCommand(*m_editor, BookItem::Refresh);
    TestBookView &book = m_editor->book;
    QCOMPARE(book.shown, 1);
    QCOMPARE(book.caption, QStringLiteral("Lettura di: /tmp/libro.txt"));
    QCOMPARE(book.IndexEntries(), (QStringList{"Prima voce", "Seconda voce"}));
    QCOMPARE(m_state->editor.workText, lines(5));
    // A fresh layout forgets the old one.
    QCOMPARE(m_state->book.pageEnd[1], 0);
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QCOMPARE(m_state->book.pagingMode, PagingMode::Automatic);

    BookCommand(*m_editor, BookItem::ManualPaging);
    QCOMPARE(m_state->book.pagingMode, PagingMode::Manual);
    BookCommand(*m_editor, BookItem::Sample);
    QCOMPARE(m_state->book.pagingMode, PagingMode::Sample);
}

void TestBookCommands::linesPerPageAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("taken") << "30" << 30;
    QTest::newRow("rounded half to even") << "12.5" << 12;
    QTest::newRow("leading number") << "40 righe" << 40;
    QTest::newRow("largest") << "500" << 500;
    QTest::newRow("too many") << "501" << 10;
    QTest::newRow("none") << "0" << 10;
    QTest::newRow("cancelled") << "" << 10;
}

void TestBookCommands::linesPerPageAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, expected);
    m_state->book.pageCount = 7;
    m_host.queueInputBox(answer);
    AskBookLinesPerPage(*m_editor);
    QCOMPARE(m_state->settings.linesPerPage, int16_t(expected));
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Indica il n di righe "));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Righe per pagina Libro"));
}

QTEST_MAIN(TestBookCommands)
#include "tst_bookcommands.moc"
