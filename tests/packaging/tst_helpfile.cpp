#include "windows/helpfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where a program finds its help pages, from the folder it lies in: installed or in a build tree.
class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    void foundBesideTheProgram_data();
    void foundBesideTheProgram();
};

void TestHelpFile::foundBesideTheProgram_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected"); // empty: no help

    const QString qch = QStringLiteral("paginor.qch");
    QTest::newRow("installed") << QStringList{QStringLiteral("usr/share/paginor/") + qch}
                               << QStringLiteral("usr/bin")
                               << QStringLiteral("usr/share/paginor/") + qch;
    QTest::newRow("the editor of a build tree")
        << QStringList{QStringLiteral("build/CMakeCache.txt"), QStringLiteral("build/help/") + qch}
        << QStringLiteral("build/src") << QStringLiteral("build/help/") + qch;
    QTest::newRow("a test of a build tree")
        << QStringList{QStringLiteral("build/CMakeCache.txt"), QStringLiteral("build/help/") + qch}
        << QStringLiteral("build/tests/windows") << QStringLiteral("build/help/") + qch;
    // Installed from a build tree into a folder of that tree: its own pages, not the tree's.
    QTest::newRow("installed inside a build tree")
        << QStringList{QStringLiteral("build/CMakeCache.txt"), QStringLiteral("build/help/") + qch,
                       QStringLiteral("build/stage/share/paginor/") + qch}
        << QStringLiteral("build/stage/bin") << QStringLiteral("build/stage/share/paginor/") + qch;
    // The nearest build tree is the program's: the help of a tree around it is not.
    QTest::newRow("a build tree whose help is not built")
        << QStringList{QStringLiteral("CMakeCache.txt"), QStringLiteral("help/") + qch,
                       QStringLiteral("inner/CMakeCache.txt")}
        << QStringLiteral("inner/src") << QString();
    QTest::newRow("installed without help")
        << QStringList{QStringLiteral("usr/share/doc/paginor/README")} << QStringLiteral("usr/bin")
        << QString();
    // A help/ folder beside the programs' folder outside a build tree is nobody's.
    QTest::newRow("help beside an installed program")
        << QStringList{QStringLiteral("usr/help/") + qch} << QStringLiteral("usr/bin") << QString();
}

void TestHelpFile::foundBesideTheProgram()
{
    QFETCH(QStringList, files);
    QFETCH(QString, program);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir top(root.path());
    for (const QString &name : files) {
        QVERIFY(top.mkpath(QFileInfo(name).path()));
        QFile file(top.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(top.mkpath(program));

    const QString found = helpFileFor(top.filePath(program));
    QCOMPARE(found, expected.isEmpty() ? QString()
                                       : QFileInfo(top.filePath(expected)).canonicalFilePath());
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
