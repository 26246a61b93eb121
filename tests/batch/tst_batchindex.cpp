/*
 * Compares the index that paginor-batch index builds in a child process with the book window's
 * in-process scan over the same page breaks, both starting from entries saved at the end of the
 * document. initTestCase builds a novel with form feeds before each chapter and saves it with two
 * index entries. Each comparison first runs paginate to learn the page ends, then index with the
 * same layout. Those ends are then loaded into AppState before ScanForIndex runs. Further tests
 * cover the entry limit and argument refusals.
 */
#include "book/bookcommands.h"
#include "book/bookindex.h"
#include "book/booksearch.h"
#include "book/showpages.h"
#include "documents/opensave.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/appstate.h"
#include "testfiles.h"
#include "testviews.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    // Empty when standard output is not a JSON object, which the refusals test expects in every
    // case.
    QJsonObject json;
    QByteArray err;
};

// Points XDG_CONFIG_HOME at the given directory so the child's configuration location is the test
// directory rather than the user's own.
Run batch(const QStringList &args, const QString &configHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PAGINOR_BATCH), args);
    p.waitForFinished(120000);
    // The exit code is read after waiting up to 120000 ms, and the JSON is parsed from all of
    // standard output at once.
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            p.readAllStandardError()};
}

// The document's bytes with an index section saved after its text, as "Salva" puts it: before
// the final line end, whose place the section's first line end takes.
QByteArray withSavedIndex(QByteArray text, const QStringList &entries)
{
    // Example: "a\r\n" with entry X becomes "a\r\n* INDICE * \r\nX\r\n", the header's line end
    // standing where the text's final one was.
    if (text.endsWith("\r\n"))
        text.chop(2);
    text += "\r\n* INDICE * \r\n";
    // Entries go through toLatin1, so each must be Latin-1 text.
    for (const QString &entry : entries)
        text += entry.toLatin1() + "\r\n";
    return text;
}

} // namespace

// paginor-batch index, against the book window's own scan on the same pages, both starting from
// the index saved with the document.
class TestBatchIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameEntriesAsTheBookWindow_data();
    void sameEntriesAsTheBookWindow();
    void savedEntriesCountTowardsTheLimit();
    void refusals_data();
    void refusals();

private:
    QTemporaryDir m_dir;
    QByteArray m_novel; // the novel with a form feed before each chapter
    QString m_chapters; // that novel with two index entries saved
};

void TestBatchIndex::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QByteArray novel = readAll(QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt"));
    // A form feed ends the line before each chapter's title.
    novel.replace(QByteArrayLiteral("\r\n                            CAPITOLO"),
                  QByteArrayLiteral("\f\r\n                            CAPITOLO"));
    // Chapter titles come with two different indentations, so both forms are replaced.
    novel.replace(QByteArrayLiteral("\r\n                             CAPITOLO"),
                  QByteArrayLiteral("\f\r\n                             CAPITOLO"));
    // More than 30 form feeds show the replacements actually matched chapter titles.
    QVERIFY(novel.count('\f') > 30);
    m_novel = novel;
    m_chapters = m_dir.filePath(QStringLiteral("capitoli.txt"));
    // Page 500 is saved ahead of page 001; both must survive into the batch output.
    writeFile(m_chapters, withSavedIndex(novel, {QStringLiteral("Pag. 500 - Voce salvata"),
                                                 QStringLiteral("Pag. 001 - Prima voce")}));
}

void TestBatchIndex::sameEntriesAsTheBookWindow_data()
{
    QTest::addColumn<QStringList>("scan");
    QTest::addColumn<QString>("width");
    QTest::newRow("keyword") << QStringList{"--keyword", "Federigo"} << "9030";
    QTest::newRow("keyword, narrow pages") << QStringList{"--keyword", "perpetua"} << "5000";
    QTest::newRow("form feeds") << QStringList{"--form-feeds"} << "9030";
}

void TestBatchIndex::sameEntriesAsTheBookWindow()
{
    QFETCH(QStringList, scan);
    QFETCH(QString, width);
    // Paginate and index get the same width and 25 lines so both produce the same page breaks; the
    // matching pageCount confirms it.
    const QStringList layout{QStringLiteral("--width"), width, QStringLiteral("--lines"),
                             QStringLiteral("25")};
    const Run pages =
        batch(QStringList{"paginate"} + layout + QStringList{m_chapters}, m_dir.path());
    QCOMPARE(pages.status, 0);
    const Run index =
        batch(QStringList{"index"} + scan + layout + QStringList{m_chapters}, m_dir.path());
    QCOMPARE(index.status, 0);
    QCOMPARE(index.json.value(QStringLiteral("pageCount")), pages.json.value("pageCount"));
    QStringList entries;
    for (const QJsonValue &v : index.json.value(QStringLiteral("entries")).toArray())
        entries << v.toString();
    // More than ten entries show the scan found hits beyond the two saved ones.
    QVERIFY(entries.size() > 10);

    QVERIFY(entries.contains(QStringLiteral("Pag. 500 - Voce salvata")));
    QVERIFY(entries.contains(QStringLiteral("Pag. 001 - Prima voce")));

    // The book window's scan over the same pages, the index taken from the document as "Libro" >
    // "Apri" takes it.
    ScriptedHost host;
    AppState state;
    TestEditorView view(state, host);
    // Opening through openDocumentInto and then BookCommand Open gives the book window the saved
    // entries the batch run started from.
    QVERIFY(openDocumentInto(view.editor, state, m_chapters).read);
    BookCommand(view, BookItem::Open);
    const QJsonArray ends = pages.json.value(QStringLiteral("pageEnd")).toArray();
    // Page ends from paginate are copied in with pages numbered from 1, so pageEnd[0] is left as
    // it was.
    state.book.pageCount = static_cast<int16_t>(ends.size());
    for (int p = 1; p <= ends.size(); ++p)
        state.book.pageEnd[p] = ends[p - 1].toInt();
    state.book.curPage = 1;
    ShowPages(view.book, PageTurn::PairFromCurPage);
    if (scan.first() == QLatin1String("--keyword"))
        ScanForIndex(view.book, IndexScan::Keyword, scan.last());
    else
        ScanForIndex(view.book, IndexScan::FormFeeds);
    // QStringList comparison checks order as well as content, so both scans must list entries in
    // the same sequence.
    QCOMPARE(entries, view.book.IndexEntries());
}

void TestBatchIndex::savedEntriesCountTowardsTheLimit()
{
    QStringList saved;
    // Saves one entry fewer than kMaxIndexEntries, numbered from 1, leaving exactly one free
    // place.
    for (int i = 1; i < kMaxIndexEntries; ++i)
        saved << indexEntry(i, QStringLiteral("salvata"));
    const QString path = m_dir.filePath(QStringLiteral("piena.txt"));
    writeFile(path, withSavedIndex(m_novel, saved));
    const Run r = batch(
        {QStringLiteral("index"), QStringLiteral("--keyword"), QStringLiteral("Federigo"), path},
        m_dir.path());
    // A full index is not an error: the status stays 0 and the reason goes to the error stream.
    QCOMPARE(r.status, 0);
    // One place was left: the first hit fills it, and the scan stops there, saying why.
    QStringList entries;
    for (const QJsonValue &v : r.json.value(QStringLiteral("entries")).toArray())
        entries << v.toString();
    QCOMPARE(entries.size(), kMaxIndexEntries);
    for (const QString &entry : saved)
        QVERIFY2(entries.contains(entry), qPrintable(entry));
    // Exactly one keyword entry, matched without regard to case.
    QCOMPARE(entries.filter(QStringLiteral("Federigo"), Qt::CaseInsensitive).size(), 1);
    QCOMPARE(QString::fromUtf8(r.err).trimmed(), QStringLiteral("L'indice è pieno (200 voci)"));
}

void TestBatchIndex::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // A row with neither scan, or with both, is an argument error with status 2.
    QTest::newRow("no scan") << QStringList{"FILE"} << 2;
    QTest::newRow("both scans") << QStringList{"--form-feeds", "--keyword", "a", "FILE"} << 2;
    QTest::newRow("empty keyword") << QStringList{"--keyword", "", "FILE"} << 2;
    QTest::newRow("unknown option") << QStringList{"--form-feeds", "--pages", "FILE"} << 2;
    QTest::newRow("bad size") << QStringList{"--form-feeds", "--size", "900", "FILE"} << 2;
    // nessuno.txt is passed as given, not placed in the temporary directory.
    QTest::newRow("no such file") << QStringList{"--form-feeds", "nessuno.txt"} << 1;
}

void TestBatchIndex::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // FILE becomes the real chapters document, so only the other arguments cause each refusal.
    args.replaceInStrings(QStringLiteral("FILE"), m_chapters);
    const Run r = batch(QStringList{"index"} + args, m_dir.path());
    QCOMPARE(r.status, status);
    // A file that cannot be read is one line; bad arguments are a line and the usage.
    if (status == 1)
        QCOMPARE(r.err.count('\n'), 1);
    else
        QVERIFY2(r.err.contains("\nUso: paginor-batch index (--keyword PAROLA | --form-feeds)"),
                 r.err.constData());
    // No refusal may print a JSON object.
    QVERIFY(r.json.isEmpty());
}

QTEST_MAIN(TestBatchIndex)
#include "tst_batchindex.moc"
