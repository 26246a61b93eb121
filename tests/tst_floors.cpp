#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The floors of src/, read from the sources: every include stays on its floor or goes down, no
// include climbs out of src/ by "..", and no two parts (a header with its source) include each
// other in a circle, however long. The build refuses an upward include already; a circle on one
// floor only shows here. The folders of the features floor stand in an order of their own, each
// using only those below it, so that a feature can be read (and tested) without those above.
class TestFloors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFolderHasAFloor();
    void includesGoDownOrStay();
    void featuresIncludeOnlyThoseBelow();
    void noCircles();

private:
    // The part a file belongs to: its path without the extension ("windows/form1").
    static QString partOf(const QString &path) { return path.section(u'.', 0, 0); }
    static int floorOf(const QString &path);
    // The rank of a folder of the features floor, lowest first; -1 for a folder of another floor.
    static int featureRankOf(const QString &path);

    // File (relative to src/) -> the files it includes, relative to src/.
    QMap<QString, QStringList> m_includes;
    QStringList m_unresolved;
};

int TestFloors::floorOf(const QString &path)
{
    static const QMap<QString, int> floors{
        {QStringLiteral("host"), 0},    {QStringLiteral("state"), 1},
        {QStringLiteral("views"), 1},   {QStringLiteral("documents"), 2},
        {QStringLiteral("editing"), 2}, {QStringLiteral("reading"), 2},
        {QStringLiteral("book"), 2},    {QStringLiteral("appearance"), 2},
        {QStringLiteral("batch"), 2},   {QStringLiteral("windows"), 3},
        {QStringLiteral("app"), 4},
    };
    return floors.value(path.section(u'/', 0, 0), -1);
}

int TestFloors::featureRankOf(const QString &path)
{
    // editing: the editor's box and the Edit and Cerca commands; reading guides the reader
    // through the editor; appearance formats the editor and its reading line; book lays out and
    // shows the pages; documents open and save, the book's page restored with the document;
    // batch runs them all without a window.
    static const QStringList order{
        QStringLiteral("editing"), QStringLiteral("reading"),   QStringLiteral("appearance"),
        QStringLiteral("book"),    QStringLiteral("documents"), QStringLiteral("batch"),
    };
    return order.indexOf(path.section(u'/', 0, 0));
}

void TestFloors::initTestCase()
{
    const QDir src(QStringLiteral(PAGINOR_SOURCE_DIR));
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = src.relativeFilePath(it.next());
        QFile f(src.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QStringList targets;
        for (const auto &m : include.globalMatch(text)) {
            const QString name = m.captured(1);
            // A name with a folder is taken from src/; a bare name from the file's own folder.
            const QString resolved =
                name.contains(u'/') ? name : QFileInfo(file).path() + u'/' + name;
            if (name.contains(QStringLiteral("..")) || !QFile::exists(src.filePath(resolved)))
                m_unresolved << file + QStringLiteral(" includes ") + name;
            else
                targets << QDir::cleanPath(resolved);
        }
        m_includes.insert(file, targets);
    }
    QVERIFY(m_includes.size() > 50);
}

void TestFloors::everyFolderHasAFloor()
{
    QStringList homeless;
    for (auto it = m_includes.cbegin(); it != m_includes.cend(); ++it)
        if (floorOf(it.key()) < 0)
            homeless << it.key();
    QVERIFY2(homeless.isEmpty(), qPrintable(homeless.join(u'\n')));
    QVERIFY2(m_unresolved.isEmpty(), qPrintable(m_unresolved.join(u'\n')));
}

void TestFloors::includesGoDownOrStay()
{
    QStringList upward;
    for (auto it = m_includes.cbegin(); it != m_includes.cend(); ++it)
        for (const QString &target : it.value())
            if (floorOf(target) > floorOf(it.key()))
                upward << it.key() + QStringLiteral(" -> ") + target;
    QVERIFY2(upward.isEmpty(), qPrintable(upward.join(u'\n')));
}

void TestFloors::featuresIncludeOnlyThoseBelow()
{
    QStringList upward;
    for (auto it = m_includes.cbegin(); it != m_includes.cend(); ++it) {
        const int rank = featureRankOf(it.key());
        if (rank < 0)
            continue;
        for (const QString &target : it.value())
            if (featureRankOf(target) > rank)
                upward << it.key() + QStringLiteral(" -> ") + target;
    }
    QVERIFY2(upward.isEmpty(), qPrintable(upward.join(u'\n')));
}

void TestFloors::noCircles()
{
    QMap<QString, QSet<QString>> parts;
    for (auto it = m_includes.cbegin(); it != m_includes.cend(); ++it)
        for (const QString &target : it.value())
            if (partOf(target) != partOf(it.key()))
                parts[partOf(it.key())].insert(partOf(target));

    // Depth first: a part met again while it is still on the path closes a circle.
    enum class Mark { Unseen, OnPath, Done };
    QMap<QString, Mark> marks;
    QStringList path;
    QStringList circles;
    std::function<void(const QString &)> visit = [&](const QString &part) {
        marks[part] = Mark::OnPath;
        path << part;
        for (const QString &next : parts.value(part)) {
            const Mark mark = marks.value(next, Mark::Unseen);
            if (mark == Mark::OnPath)
                circles << (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            else if (mark == Mark::Unseen)
                visit(next);
        }
        path.removeLast();
        marks[part] = Mark::Done;
    };
    for (const QString &part : parts.keys())
        if (marks.value(part, Mark::Unseen) == Mark::Unseen)
            visit(part);
    QVERIFY2(circles.isEmpty(), qPrintable(circles.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestFloors)
#include "tst_floors.moc"
