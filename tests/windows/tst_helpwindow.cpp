#include "windows/helpwindow.h"

#include <QHelpEngine>
#include <QHelpLink>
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
    void cleanupTestCase();
};

void TestHelpWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestHelpWindow::pagesAreFound()
{
    const QString pages = HelpWindow::DocumentationFile();
    QVERIFY2(!pages.isEmpty(), "paginor.qch was not built");
    QVERIFY(pages.endsWith(QStringLiteral("paginor.qch")));
}

void TestHelpWindow::contentsSearchAndTheBookTopic()
{
    HelpWindow &help = HelpWindow::Show(HelpWindow::Place::Contents);
    QVERIFY(help.isVisible());
    QCOMPARE(help.Tabs()->currentIndex(), 0);
    QVERIFY(help.Page()->toPlainText().contains(QStringLiteral("Argomenti")));

    HelpWindow::Show(HelpWindow::Place::Search);
    QCOMPARE(help.Tabs()->tabText(help.Tabs()->currentIndex()), QStringLiteral("Cerca"));

    // The book window's topic, by its context number.
    HelpWindow::ShowTopic(1910);
    QVERIFY(help.Page()->source().toString().endsWith(QStringLiteral("libro.html")));
    QVERIFY(help.Page()->toPlainText().contains(QStringLiteral("Segue_cerca")));
    // A keyword of the index leads to its page.
    const QList<QHelpLink> links =
        help.Engine()->documentsForKeyword(QStringLiteral("Lettura guidata"));
    QCOMPARE(links.size(), 1);
    QVERIFY(links.first().url.toString().endsWith(QStringLiteral("leggi.html")));
}

void TestHelpWindow::oneWindowServesEveryRequest()
{
    HelpWindow &first = HelpWindow::Show(HelpWindow::Place::Contents);
    HelpWindow &again = HelpWindow::ShowTopic(1910);
    QCOMPARE(&first, &again);
}

void TestHelpWindow::cleanupTestCase()
{
    delete &HelpWindow::Show(HelpWindow::Place::Contents);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
