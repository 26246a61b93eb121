/*
 * Checks the library window's shelf logic as plain functions, with no widgets. shelfColumnAt turns
 * a pointer position into a column, and shelfLetter and patternForLetter turn that column into a
 * file pattern. shelfMouseMove joins the two and keeps the last column in a variable that the
 * caller passes back on every call. matchesPattern and filesMatching decide which names a pattern
 * lists. libraryVolumes, volumeOf and libraryStartFolder choose the volumes and the folder the
 * library opens on; only the last of these touches the disk.
 */
#include "documents/shelf.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The library window's logic without widgets: shelf columns, patterns, name matching, volumes.
class TestShelf : public QObject {
    Q_OBJECT
private slots:
    void columnUnderThePointer_data();
    void columnUnderThePointer();
    void patternOfAColumn_data();
    void patternOfAColumn();
    void pointerMovesFilterOnlyOnANewColumn();
    void frozenFilterIgnoresThePointer();
    void matchesWithoutRegardToCase_data();
    void matchesWithoutRegardToCase();
    void listedNamesAreFilteredAndSorted();
    void volumesOfTheDriveList();
    void volumeHoldingAFolder();
    void startFolderOfTheLibrary();
};

// The border rows lie 266 apart starting from x 370 (636, 902, 1168 … 4094), so spine 1 runs from
// 370 to 636. Rows at y 2000 fall on the lower shelf, whose columns are 14 above those of the
// upper shelf: O is 1 + 14 = 15, and the number sign, under N's x, is 14 + 14 = 28.
void TestShelf::columnUnderThePointer_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("column");
    QTest::newRow("A, inside column 1") << 500.0 << 1000.0 << 1;
    QTest::newRow("O, below it") << 500.0 << 2000.0 << 15;
    QTest::newRow("equals sign") << 3700.0 << 2000.0 << 27;
    QTest::newRow("number sign") << 3900.0 << 2000.0 << 28;
    QTest::newRow("N, last spine") << 4000.0 << 1000.0 << 14;
    // Left of the first spine, and in the right frame from about x 4100, the column is 0 on both
    // shelves.
    QTest::newRow("left of the books") << 300.0 << 1000.0 << 0;
    QTest::newRow("left of the lower books") << 300.0 << 2000.0 << 0;
    QTest::newRow("first spine's left edge") << 370.0 << 1000.0 << 0;
    QTest::newRow("just right of it") << 370.5 << 1000.0 << 1;
    QTest::newRow("right frame") << 4100.0 << 1000.0 << 0;
    QTest::newRow("right frame, lower") << 4150.0 << 2000.0 << 0;
    // On a border the rounding of a half goes to the even column.
    QTest::newRow("border 1|2") << 636.0 << 1000.0 << 2;
    // Counting spines of 266 from x 370 and adding a half gives 1.5 at 636, 2.5 at 902 and 3.5 at
    // 1168, which the even rounding turns into 2, 2 and 4.
    QTest::newRow("border 2|3") << 902.0 << 1000.0 << 2;
    QTest::newRow("border 3|4") << 1168.0 << 1000.0 << 4;
    QTest::newRow("border 12|13") << 3562.0 << 1000.0 << 12;
    QTest::newRow("border 13|14") << 3828.0 << 1000.0 << 14;
    QTest::newRow("border 13|14, lower") << 3828.0 << 2000.0 << 28;
    QTest::newRow("border after N") << 4094.0 << 1000.0 << 14;
    QTest::newRow("just before border 1|2") << 635.9 << 1000.0 << 1;
    QTest::newRow("just after border 2|3") << 902.1 << 1000.0 << 3;
    // Between the last border and the frame the rounding runs one column over.
    QTest::newRow("past N, upper") << 4096.0 << 1000.0 << 15;
    QTest::newRow("past N, lower") << 4096.0 << 2000.0 << 29;
    // y 1440 belongs to the upper shelf and 1440.5 to the lower one, while a y of 100, above the
    // books, still counts as the upper shelf.
    QTest::newRow("shelf split is upper") << 500.0 << 1440.0 << 1;
    QTest::newRow("just below the split") << 500.0 << 1440.5 << 15;
    QTest::newRow("strip above the books") << 500.0 << 100.0 << 1;
}

void TestShelf::columnUnderThePointer()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, column);
    QCOMPARE(int(shelfColumnAt(x, y)), column);
}

void TestShelf::patternOfAColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("pattern"); // "" for no letter
    QTest::newRow("A") << 1 << "A*.txt;A*.rtf;A*.epub";
    QTest::newRow("N") << 14 << "N*.txt;N*.rtf;N*.epub";
    QTest::newRow("O") << 15 << "O*.txt;O*.rtf;O*.epub";
    QTest::newRow("Z") << 26 << "Z*.txt;Z*.rtf;Z*.epub";
    QTest::newRow("equals sign: all files") << 27 << "*.*";
    QTest::newRow("number sign: digits")
        << 28 << "1*.*;2*.*;3*.*;4*.*;5*.*;6*.*;7*.*;8*.*;9*.*;0*.*";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("beyond the lower shelf") << 29 << "";
}

void TestShelf::patternOfAColumn()
{
    QFETCH(int, column);
    QFETCH(QString, pattern);
    // A column without a letter gives an empty optional, which is compared as an empty string.
    const auto letter = shelfLetter(column);
    QCOMPARE(letter ? patternForLetter(*letter) : QString(), pattern);
}

// Every step calls shelfMouseMove with 0, not the -1 of the frozen test, and with the same column
// variable, so each step sees the column the step before left there. Moving above the books onto C
// records column 3 without a repaint, so the later move down into C finds no change. Leaving the
// books for column 0 repaints with an empty pattern, and so does column 29, which has no letter.
void TestShelf::pointerMovesFilterOnlyOnANewColumn()
{
    struct Step {
        const char *what;
        double x, y;
        bool repaint;
        const char *pattern;
        int column;
    };
    const Step steps[] = {
        {"onto A", 500, 1000, true, "A*.txt;A*.rtf;A*.epub", 1},
        {"within A", 600, 500, false, "", 1},
        {"onto B", 700, 1000, true, "B*.txt;B*.rtf;B*.epub", 2},
        {"above the books onto C: recorded only", 1000, 150, false, "", 3},
        {"down into C: same column", 1000, 800, false, "", 3},
        {"left of the books", 300, 1000, true, "", 0},
        {"still off the books, lower", 200, 2000, false, "", 0},
        {"onto the number sign", 3900, 2000, true,
         "1*.*;2*.*;3*.*;4*.*;5*.*;6*.*;7*.*;8*.*;9*.*;0*.*", 28},
        {"past the last spine, lower: no letter", 4096, 2000, true, "", 29},
    };
    int16_t column = 0;
    for (const Step &s : steps) {
        const ShelfMove move = shelfMouseMove(0, column, s.x, s.y);
        QVERIFY2(move.repaint == s.repaint, s.what);
        QVERIFY2(move.pattern == QLatin1String(s.pattern), s.what);
        QVERIFY2(column == s.column, s.what);
    }
}

void TestShelf::frozenFilterIgnoresThePointer()
{
    int16_t column = 1;
    // With -1 the move neither repaints nor gives a pattern, and the column keeps its 1 although
    // the pointer is over the number sign, column 28.
    const ShelfMove move = shelfMouseMove(-1, column, 3900, 2000);
    QVERIFY(!move.repaint);
    QVERIFY(move.pattern.isEmpty());
    QCOMPARE(column, int16_t(1)); // not even recorded
}

void TestShelf::matchesWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("upper-case extension") << "CASA.TXT"
                                          << "*.txt;*.rtf" << true;
    QTest::newRow("mixed-case second wildcard") << "nota.Rtf"
                                                << "*.txt;*.rtf" << true;
    QTest::newRow("other extension") << "nota.doc"
                                     << "*.txt;*.rtf" << false;
    QTest::newRow("extension as a prefix only") << "nota.txt.bak"
                                                << "*.txt;*.rtf" << false;
    QTest::newRow("longer extension") << "nota.txtx"
                                      << "*.txt" << false;
    QTest::newRow("lower-case initial") << "arte.txt"
                                        << "A*.txt;A*.rtf;A*.epub" << true;
    QTest::newRow("other initial") << "barca.txt"
                                   << "A*.txt;A*.rtf;A*.epub" << false;
    QTest::newRow("initial only, letter later") << "casa.txt"
                                                << "A*.txt;A*.rtf;A*.epub" << false;
    QTest::newRow("accented initial is another letter") << "Àncora.txt"
                                                        << "A*.txt" << false;
    QTest::newRow("name of the extension alone") << "a.txt"
                                                 << "A*.txt" << true;
    QTest::newRow("all files, no dot") << "LEGGIMI"
                                       << "*.*" << true;
    QTest::newRow("all files, dotted") << ".profilo"
                                       << "*.*" << true;
    // 0_indice.txt is matched by the last wildcard, while cap1.txt fails because its digit is not
    // the first character.
    QTest::newRow("digit, no extension") << "1984" << QString::fromUtf16(kDigitsPattern) << true;
    QTest::newRow("digit, last wildcard")
        << "0_indice.txt" << QString::fromUtf16(kDigitsPattern) << true;
    QTest::newRow("digit inside only") << "cap1.txt" << QString::fromUtf16(kDigitsPattern) << false;
    QTest::newRow("brackets are plain characters") << "[bozza].txt"
                                                   << "*.txt" << true;
    QTest::newRow("brackets in the pattern too") << "b.txt"
                                                 << "[ab].txt" << false;
    QTest::newRow("question mark") << "Cap2.txt"
                                   << "cap?.txt" << true;
    QTest::newRow("question mark needs a character") << "Cap.txt"
                                                     << "cap?.txt" << false;
    QTest::newRow("blanks around wildcards") << "x.rtf"
                                             << "*.txt; *.rtf" << true;
    QTest::newRow("several stars") << "a-b-c.txt"
                                   << "*-*-*.txt" << true;
    QTest::newRow("empty pattern") << "a.txt"
                                   << "" << false;
}

void TestShelf::matchesWithoutRegardToCase()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesPattern(name, pattern), matches);
}

// kFolderPattern drops note.doc here. The rest are ordered by character without regard to case, so
// 10.txt comes before 2.rtf and arco.rtf before Arte.txt, and Bosco.TXT and bosco.txt, equal but
// for case, are both kept. When nothing matches, the list is empty.
void TestShelf::listedNamesAreFilteredAndSorted()
{
    const QStringList names = {"zeta.txt",  "Bosco.TXT", "arco.rtf", "Arte.txt", "note.doc",
                               "bosco.txt", "10.txt",    "2.rtf",    "Bari.EPUB"};
    QCOMPARE(filesMatching(names, QString::fromUtf16(kFolderPattern)),
             QStringList({"10.txt", "2.rtf", "arco.rtf", "Arte.txt", "Bari.EPUB", "Bosco.TXT",
                          "bosco.txt", "zeta.txt"}));
    QCOMPARE(filesMatching(names, "B*.txt;B*.rtf;B*.epub"),
             QStringList({"Bari.EPUB", "Bosco.TXT", "bosco.txt"}));
    QCOMPARE(filesMatching(names, "Q*.txt;Q*.rtf"), QStringList());
}

// The ext4, vfat, exfat and nfs mounts stay, and the proc, sysfs, tmpfs, cgroup and efivarfs ones
// go. The repeated /home appears once, and the roots come out in path order.
void TestShelf::volumesOfTheDriveList()
{
    const QList<Volume> mounted = {
        {"/proc", "proc"},
        {"/media/chiavetta", "vfat"},
        {"/sys", "sysfs"},
        {"/dev/shm", "tmpfs"},
        {"/home", "ext4"},
        {"/", "ext4"},
        {"/run/user/1000", "tmpfs"},
        {"/run/media/anna/DISCO", "exfat"},
        {"/sys/fs/cgroup/cpu", "cgroup"},
        {"/mnt/rete", "nfs"},
        {"/home", "ext4"},
        {"/boot/efi/vars", "efivarfs"},
    };
    QStringList roots;
    for (const Volume &v : libraryVolumes(mounted))
        roots.append(v.rootPath);
    QCOMPARE(roots,
             QStringList({"/", "/home", "/media/chiavetta", "/mnt/rete", "/run/media/anna/DISCO"}));
}

// The deepest root that contains the folder as whole path components wins, so /homework is not
// under /home and falls back to /. / is also the answer when there are no volumes.
void TestShelf::volumeHoldingAFolder()
{
    const QList<Volume> volumes = {{"/", "ext4"}, {"/home", "ext4"}, {"/media/disco", "vfat"}};
    QCOMPARE(volumeOf("/home/anna/testi", volumes), QString("/home"));
    QCOMPARE(volumeOf("/home", volumes), QString("/home"));
    QCOMPARE(volumeOf("/homework", volumes), QString("/"));
    QCOMPARE(volumeOf("/media/disco/libri", volumes), QString("/media/disco"));
    QCOMPARE(volumeOf("/usr", {}), QString("/"));
}

void TestShelf::startFolderOfTheLibrary()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    QVERIFY(QDir(root).mkpath("Testi/Romanzi"));
    const QString home = QStringLiteral("/casa");

    // A trailing slash is dropped, and a folder that no longer exists falls back to its nearest
    // existing parent: Testi, for Testi/Sparita/Anche. An empty or relative path gives the home
    // folder, and / stays /.
    QCOMPARE(libraryStartFolder(root + "/Testi/", home), root + "/Testi");
    QCOMPARE(libraryStartFolder(root + "/Testi/Romanzi/", home), root + "/Testi/Romanzi");
    QCOMPARE(libraryStartFolder(root + "/Testi/Sparita/Anche/", home), root + "/Testi");
    QCOMPARE(libraryStartFolder("", home), home);
    QCOMPARE(libraryStartFolder("relativa/", home), home);
    QCOMPARE(libraryStartFolder("/", home), QString("/"));
}

QTEST_GUILESS_MAIN(TestShelf)
#include "tst_shelf.moc"
