/*
 * Qt Test cases for HelpWindow over the help collection built with the program: locating the .qch
 * file, opening the contents and search tabs, showing a topic by context number, index keywords,
 * prefix search queries and the window's placement. HelpWindow::Show and ShowTopic both return a
 * reference to one shared window, so the test functions act on the same instance in turn.
 * opensOverTheWindowThatAsked deletes it to force a fresh placement, and cleanupTestCase deletes
 * it at the end; a later Show is expected to build a new one. prefixQuery is checked on its own,
 * as a pure string function.
 */
#include "windowcontrols.h"
#include "windows/helpwindow.h"

#include <QApplication>
#include <QHelpEngine>
#include <QHelpLink>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

// The help window on the help pages built with the program.
class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesAreFound();
    void contentsSearchAndTheBookTopic();
    void oneWindowServesEveryRequest();
    void prefixQueries_data();
    void prefixQueries();
    void searchFindsTheStartsOfWordsInItalian();
    void opensOverTheWindowThatAsked();
    void cleanupTestCase();
};

void TestHelpWindow::initTestCase()
{
    // QStandardPaths is switched to its test locations so the run does not touch the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestHelpWindow::pagesAreFound()
{
    // The failure message treats an empty result as a .qch file that was not built.
    const QString pages = HelpWindow::DocumentationFile();
    QVERIFY2(!pages.isEmpty(), "paginor.qch was not built");
    QVERIFY(pages.endsWith(QStringLiteral("paginor.qch")));
}

void TestHelpWindow::contentsSearchAndTheBookTopic()
{
    // Place::Contents opens the window on tab 0.
    HelpWindow &help = HelpWindow::Show(HelpWindow::Place::Contents);
    QVERIFY(help.isVisible());
    QCOMPARE(controls(help).tabs->currentIndex(), 0);
    QVERIFY(controls(help).page->toPlainText().contains(QStringLiteral("Argomenti")));

    // Asking for Search switches the tab of the same window, so the earlier reference still refers
    // to it.
    HelpWindow::Show(HelpWindow::Place::Search);
    QCOMPARE(controls(help).tabs->tabText(controls(help).tabs->currentIndex()),
             QStringLiteral("Cerca"));

    // The book window's topic, by its context number.
    HelpWindow::ShowTopic(1910);
    QVERIFY(controls(help).page->source().toString().endsWith(QStringLiteral("libro.html")));
    QVERIFY(controls(help).page->toPlainText().contains(QStringLiteral("Segue_cerca")));
    // A keyword of the index leads to its page.
    const QList<QHelpLink> links =
        controls(help).engine->documentsForKeyword(QStringLiteral("Lettura guidata"));
    QCOMPARE(links.size(), 1);
    QVERIFY(links.first().url.toString().endsWith(QStringLiteral("leggi.html")));
    // The e-books, the book on paper and the page themes are told where a reader looks for them.
    const struct {
        const char *keyword;
        const char *page;
        const char *words;
    } told[] = {{"EPUB", "file.html", "Salva</b> chiede un nuovo nome"},
                {"Stampa", "libro.html", "<b>Esporta PDF ...</b>"},
                {"PDF", "libro.html", "due pagine affiancate per foglio A4"},
                {"Tema delle pagine", "libro.html", "<b>Notte</b>"}};
    for (const auto &t : told) {
        const QList<QHelpLink> found =
            controls(help).engine->documentsForKeyword(QString::fromUtf8(t.keyword));
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().url.toString().endsWith(QLatin1String(t.page)), t.keyword);
        // fileData returns the page's stored bytes, read here as UTF-8 so the accented text
        // compares correctly.
        const QString html = QString::fromUtf8(controls(help).engine->fileData(found.first().url));
        QVERIFY2(html.contains(QString::fromUtf8(t.words)), t.keyword);
    }
}

void TestHelpWindow::oneWindowServesEveryRequest()
{
    HelpWindow &first = HelpWindow::Show(HelpWindow::Place::Contents);
    HelpWindow &again = HelpWindow::ShowTopic(1910);
    // Both calls give back the same object, compared by address.
    QCOMPARE(&first, &again);
}

void TestHelpWindow::prefixQueries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    // Each word is quoted and given a trailing * so it matches as the start of a word.
    QTest::newRow("one word") << QStringLiteral("segnal") << QStringLiteral("\"segnal\"*");
    // Leading, trailing and repeated spaces are dropped; the words are joined by a single space.
    QTest::newRow("two words") << QStringLiteral(" pagine  libro ")
                               << QStringLiteral("\"pagine\"* \"libro\"*");
    QTest::newRow("accents") << QStringLiteral("perché") << QStringLiteral("\"perché\"*");
    // Signs of the query language are no part of a word.
    QTest::newRow("signs") << QStringLiteral("\"a\" OR-b* (c)")
                           << QStringLiteral("\"a\"* \"OR\"* \"b\"* \"c\"*");
    // When no word is left, the query is empty.
    QTest::newRow("nothing") << QStringLiteral(" *- ") << QString();
}

void TestHelpWindow::prefixQueries()
{
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QCOMPARE(HelpWindow::prefixQuery(typed), query);
}

void TestHelpWindow::searchFindsTheStartsOfWordsInItalian()
{
    HelpWindow &help = HelpWindow::Show(HelpWindow::Place::Search);
    QLineEdit *words = controls(help).searchWords;
    QVERIFY(words);
    // "segnal" is no word of the pages, but "segnalibro" is.
    words->setText(QStringLiteral("segnal"));
    QTest::keyClick(words, Qt::Key_Return);
    // The search is asynchronous, so the test waits up to 20 seconds for the result text.
    QTRY_VERIFY_WITH_TIMEOUT(
        controls(help).searchResults->toPlainText().contains(QStringLiteral("trovat")), 20000);
    // On failure, the plain result text is printed.
    QVERIFY2(controls(help).searchResults->toHtml().contains(QStringLiteral("libro.html")),
             qPrintable(controls(help).searchResults->toPlainText()));
    // A page found opens when its link is followed.
    const QString html = controls(help).searchResults->toHtml();
    QVERIFY(html.contains(QStringLiteral("<a href=")));

    // A word found on no page gives this fixed message.
    words->setText(QStringLiteral("zzzqqq"));
    QTest::keyClick(words, Qt::Key_Return);
    QTRY_COMPARE(controls(help).searchResults->toPlainText(),
                 QStringLiteral("Nessuna pagina contiene le parole cercate."));
}

void TestHelpWindow::opensOverTheWindowThatAsked()
{
    delete &HelpWindow::Show(HelpWindow::Place::Contents); // not on screen: placed afresh
    QMainWindow asking;
    const QRect free = asking.screen()->availableGeometry();
    // The asking window is placed near the bottom-right of the free area, so a help window left at
    // the screen's top-left would not overlap it.
    asking.setGeometry(free.right() - 700, free.bottom() - 500, 600, 400);
    asking.show();
    asking.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&asking));
    HelpWindow &help = HelpWindow::Show(HelpWindow::Place::Contents);
    QVERIFY(help.isVisible());
    // Over the asking window, on the screen: not at the screen's top-left corner.
    QVERIFY(help.frameGeometry().intersects(asking.frameGeometry()));
    QVERIFY(free.contains(help.frameGeometry()));
    QVERIFY(help.pos() != free.topLeft());
    // Either the help window covers the asking window's centre, or it lies entirely inside the
    // asking window.
    QVERIFY(help.geometry().contains(asking.geometry().center()) ||
            asking.geometry().contains(help.geometry()));
}

void TestHelpWindow::cleanupTestCase()
{
    // The shared window is deleted while the application object still exists.
    delete &HelpWindow::Show(HelpWindow::Place::Contents);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
