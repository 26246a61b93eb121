/*
 * Qt Test cases for the LibraryWindow that an EditorWindow opens: the shelf picture's filter, its
 * locking and colours, the folder and drive lists, and the handing over of the chosen file to the
 * editor. initTestCase builds a library folder once, with documents in mixed-case names and
 * extensions, other files, a hidden file and folder, and one subfolder. init starts the editor,
 * dismisses the About window, opens the library and waits until it is active; cleanup checks that
 * destroying the editor destroys the library window too. Shelf positions are given in twips and
 * converted by pixels(). Pointer moves filter the file list by shelf, a click locks the filter,
 * and a chosen file goes into folders.libraryChoice, which the editor then opens and clears.
 */
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "windowcontrols.h"
#include "windows/editorwindow.h"
#include "windows/librarywindow.h"

#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The library window on the offscreen platform: the shelf filter, its freezing and colours, the
// folder and drive lists, and the hand-over of the chosen file.
class TestLibraryWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheLibraryFolder();
    void pointerFiltersByShelf_data();
    void pointerFiltersByShelf();
    void clickFreezesAndReleasesTheFilter();
    void activationShowsTheLibraryAgain();
    void folderAndDriveLists();
    void choosingAFileHandsItOver_data();
    void choosingAFileHandsItOver();
    void enterWithoutSelectionDoesNothing();
    void oneWindowAtATime();

private:
    // A pointer move over the picture with no button held, at x, y twips.
    void moveOverShelf(double x, double y);
    // Clicks one fixed point of the shelf; each click toggles the filter lock.
    void clickShelf();
    // Clicks the single item with exactly this name and checks that the list reports it as chosen.
    void selectFile(const QString &name);

    QTemporaryDir m_config;
    QTemporaryDir m_library;
    // Canonical, so it compares equal to the paths the lists report even where the temporary path
    // runs through a symlink.
    QString m_folder; // the library folder, without a final "/"
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
    // A QPointer becomes null once the window is deleted, which is how the tests see that it is
    // gone.
    QPointer<LibraryWindow> m_libraryWindow;
};

namespace {

// Listed in the expected order: digits first, then letters regardless of case ("arco" before
// "Arte").
const QStringList kDocuments = {"1999.txt",  "7nani.rtf", "arco.RTF",  "Arte.txt",
                                "Bosco.txt", "casa.TXT",  "ombra.rtf", "Zeta.txt"};
// Files with no document extension; they appear only when the pattern admits all files.
const QStringList kOthers = {"2001", "LEGGIMI", "note.doc"};
// Red names mark a locked filter, black an unlocked one; a white base means the list has files,
// dark grey that it is empty.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kDarkGrey(128, 128, 128);

void writeFile(const QString &path)
{
    QFile f(path);
    // QVERIFY in a void helper returns from the helper only, but still records the failure.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Titolo\r\nTesto del libro.\r\n");
}

QPoint pixels(double x, double y)
{
    return {host::twipsToPixels(x), host::twipsToPixels(y)};
}

} // namespace

void TestLibraryWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_host.configDir = m_config.path() + u'/';
    writeTestSettings(m_host.configDir);

    // Each name is created with the same short CRLF text, later compared with what the editor
    // loads.
    m_folder = QDir(m_library.path()).canonicalPath();
    for (const QString &name : kDocuments + kOthers)
        writeFile(m_folder + u'/' + name);
    // A hidden file and a hidden folder, which the lists must leave out.
    writeFile(m_folder + QStringLiteral("/.nascosto.txt"));
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral("Sotto")));
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral(".cartella")));
    writeFile(m_folder + QStringLiteral("/Sotto/Olmo.txt"));
}

void TestLibraryWindow::init()
{
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The About window of the start-up would otherwise take the activation away from LibraryWindow.
    if (AboutWindow *about = m_form->aboutWindow())
        about->accept();
    // QTRY_ because accepting the About window hands the activation back only after events are
    // processed.
    QTRY_COMPARE(QApplication::activeWindow(), m_form.get());

    // libraryDir carries a trailing '/', m_folder does not.
    m_state->folders.libraryDir = m_folder + u'/';
    m_form->ShowLibrary();
    // The library window is a child of the editor, which is why destroying the editor also
    // destroys it.
    m_libraryWindow = m_form->findChild<LibraryWindow *>();
    QVERIFY(m_libraryWindow);
    // Waiting on the window system would not do: it counts the editor's own window as active.
    QTRY_COMPARE(QApplication::activeWindow(), m_libraryWindow.data());
}

void TestLibraryWindow::cleanup()
{
    m_form.reset();
    QVERIFY(!m_libraryWindow); // the editor takes its library window with it
    QVERIFY(m_host.allAnswersUsed());
}

void TestLibraryWindow::moveOverShelf(double x, double y)
{
    const QPoint at = pixels(x, y);
    // A move with no button held is a hover, the only input the filter follows.
    QMouseEvent move(QEvent::MouseMove, at,
                     controls(*m_libraryWindow).shelfPicture->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(controls(*m_libraryWindow).shelfPicture, &move);
}

void TestLibraryWindow::clickShelf()
{
    QTest::mouseClick(controls(*m_libraryWindow).shelfPicture, Qt::LeftButton, {},
                      pixels(2000, 1000));
}

void TestLibraryWindow::selectFile(const QString &name)
{
    const auto found = controls(*m_libraryWindow).fileList->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // The click lands on the centre of the item's rectangle in viewport coordinates.
    QTest::mouseClick(controls(*m_libraryWindow).fileList->viewport(), Qt::LeftButton, {},
                      controls(*m_libraryWindow).fileList->visualItemRect(found.first()).center());
    QCOMPARE(controls(*m_libraryWindow).fileList->FileName(), name);
}

void TestLibraryWindow::opensOnTheLibraryFolder()
{
    QCOMPARE(m_libraryWindow->windowTitle(), QStringLiteral("Libri in Biblioteca"));
    // The library window opens at the editor window's position.
    QCOMPARE(m_libraryWindow->pos(), m_form->pos());
    QCOMPARE(controls(*m_libraryWindow).shelfPicture->size(),
             QSize(host::twipsToPixels(4512), host::twipsToPixels(2940)));
    QCOMPARE(controls(*m_libraryWindow).shelfPicture->cursor().shape(), Qt::BitmapCursor);
    // Neither a minimise nor a maximise button is offered.
    QVERIFY(!(m_libraryWindow->windowFlags() &
              (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QCOMPARE(controls(*m_libraryWindow).folderList->Path(), m_folder);
    QCOMPARE(controls(*m_libraryWindow).fileList->Path(), m_folder);
    // Only .txt, .rtf and .epub files are listed by default.
    QCOMPARE(controls(*m_libraryWindow).fileList->Pattern(), QStringLiteral("*.txt;*.rtf;*.epub"));
    // Documents only, in any case, hidden files left out, sorted without regard to case.
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), kDocuments);
    QCOMPARE(controls(*m_libraryWindow).fileList->palette().color(QPalette::Text), kBlack);
    // No file has been chosen yet.
    QVERIFY(m_state->folders.libraryChoice.isEmpty());
}

void TestLibraryWindow::pointerFiltersByShelf_data()
{
    QTest::addColumn<QPointF>("from"); // a first move, (0, 0) for none
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QColor>("background");

    const QPointF none(0, 0);
    // Shelf points in twips, named after the row each one checks.
    const QPointF a(500, 1000), b(700, 1000), o(500, 2000), q(1035, 2000);
    const QPointF equals(3700, 2000), numberSign(3900, 2000), offBooks(300, 1000);
    QTest::newRow("A") << none << a << QStringList{"arco.RTF", "Arte.txt"} << kWhite;
    QTest::newRow("B") << none << b << QStringList{"Bosco.txt"} << kWhite;
    QTest::newRow("O on the lower shelf") << none << o << QStringList{"ombra.rtf"} << kWhite;
    QTest::newRow("equals sign: all files")
        << none << equals
        << QStringList{"1999.txt", "2001",    "7nani.rtf", "arco.RTF",  "Arte.txt", "Bosco.txt",
                       "casa.TXT", "LEGGIMI", "note.doc",  "ombra.rtf", "Zeta.txt"}
        << kWhite;
    QTest::newRow("number sign: any digit, any extension")
        << none << numberSign << QStringList{"1999.txt", "2001", "7nani.rtf"} << kWhite;
    // A shelf with no matching files gives an empty list on a dark grey base.
    QTest::newRow("letter without files") << none << q << QStringList{} << kDarkGrey;
    QTest::newRow("next letter with files")
        << q << a << QStringList{"arco.RTF", "Arte.txt"} << kWhite;
    // Leaving the books keeps the last pattern, whether it matched files or not.
    QTest::newRow("off the books keeps the pattern")
        << a << offBooks << QStringList{"arco.RTF", "Arte.txt"} << kWhite;
    QTest::newRow("off the books, empty list") << q << offBooks << QStringList{} << kDarkGrey;
    // Above the books no filter is applied, and the default document list stays.
    QTest::newRow("above the books: no filter")
        << none << QPointF(500, 100) << kDocuments << kWhite;
    // Entering the books from above into the column of numberSign does not apply that column's
    // filter.
    QTest::newRow("down from above into the same column")
        << QPointF(3900, 100) << QPointF(3900, 1000) << kDocuments << kWhite;
}

void TestLibraryWindow::pointerFiltersByShelf()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QStringList, names);
    QFETCH(QColor, background);
    // QPointF::isNull is true for (0, 0), the marker for "no first move".
    if (!from.isNull())
        moveOverShelf(from.x(), from.y());
    moveOverShelf(to.x(), to.y());
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), names);
    // The Base role is the list's background, as opposed to the Text colour of the names.
    QCOMPARE(controls(*m_libraryWindow).fileList->palette().color(QPalette::Base), background);
}

void TestLibraryWindow::clickFreezesAndReleasesTheFilter()
{
    const QStringList aFiles{"arco.RTF", "Arte.txt"};
    moveOverShelf(500, 1000);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), aFiles);

    // The click locks the filter on "A": the names turn red, and the later moves over "B" and "="
    // change nothing.
    clickShelf();
    QVERIFY(m_libraryWindow->FilterLocked());
    QCOMPARE(controls(*m_libraryWindow).fileList->palette().color(QPalette::Text), kRed);
    moveOverShelf(700, 1000);
    moveOverShelf(3700, 2000);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), aFiles);

    // A second click unlocks the filter, the names turn black again, and the filter follows the
    // pointer once more.
    clickShelf();
    QVERIFY(!m_libraryWindow->FilterLocked());
    QCOMPARE(controls(*m_libraryWindow).fileList->palette().color(QPalette::Text), kBlack);
    moveOverShelf(700, 1000);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), QStringList{"Bosco.txt"});
}

void TestLibraryWindow::activationShowsTheLibraryAgain()
{
    // The library window is moved to the subfolder, filtered, locked and shifted, so that
    // reactivation has something to reset.
    QVERIFY(controls(*m_libraryWindow).folderList->SetPath(m_folder + QStringLiteral("/Sotto")));
    moveOverShelf(500, 2000);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), QStringList{"Olmo.txt"});
    clickShelf();
    m_libraryWindow->move(m_form->pos() + QPoint(150, 80));

    // Activating the editor and then the library again resets the library window.
    m_form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_form.get());
    m_libraryWindow->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_libraryWindow.data());

    // After reactivation: back at the editor's position, in the library folder, with the full
    // document list.
    QCOMPARE(m_libraryWindow->pos(), m_form->pos());
    QCOMPARE(controls(*m_libraryWindow).folderList->Path(), m_folder);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), kDocuments);
    // The filter follows the pointer again, but the names stay red until the next click.
    QVERIFY(!m_libraryWindow->FilterLocked());
    QCOMPARE(controls(*m_libraryWindow).fileList->palette().color(QPalette::Text), kRed);
    moveOverShelf(700, 1000);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), QStringList{"Bosco.txt"});
    clickShelf();
    QVERIFY(m_libraryWindow->FilterLocked());
    QCOMPARE(m_state->folders.libraryDir, m_folder + u'/'); // read, never written
}

void TestLibraryWindow::folderAndDriveLists()
{
    FolderList *dir = controls(*m_libraryWindow).folderList;
    // Row 0 is the root, the current row is the library folder, and the rows after it are its
    // subfolders.
    QCOMPARE(dir->entryPath(0), QStringLiteral("/"));
    QCOMPARE(dir->entryPath(dir->currentRow()), m_folder);
    // Below the current folder its subfolders, hidden ones left out.
    QStringList below;
    for (int row = dir->currentRow() + 1; row < dir->count(); ++row)
        below.append(dir->entryPath(row));
    QCOMPARE(below, QStringList{m_folder + QStringLiteral("/Sotto")});

    // A real double click: a click, then the second press that the system reports as double.
    const QPoint sotto = dir->visualItemRect(dir->item(dir->count() - 1)).center();
    // The click before the double click makes the pair of presses a real double click.
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, sotto);
    QTest::mouseDClick(dir->viewport(), Qt::LeftButton, {}, sotto);
    QCOMPARE(dir->Path(), m_folder + QStringLiteral("/Sotto"));
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), QStringList{"Olmo.txt"});
    QCOMPARE(controls(*m_libraryWindow).fileList->Pattern(), QStringLiteral("*.txt;*.rtf;*.epub"));

    // Back up one level with the keyboard.
    dir->setCurrentRow(dir->currentRow() - 1);
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(dir->Path(), m_folder);
    QCOMPARE(controls(*m_libraryWindow).fileList->names(), kDocuments);

    // A drive shows its root folder with all its files.
    QCOMPARE(controls(*m_libraryWindow).driveList->drives().value(0), QStringLiteral("/"));
    // A shelf filter set before the drive change is replaced, since the new drive shows all files.
    moveOverShelf(500, 1000);
    // Emitting activated(0) stands for a reader choosing the first drive.
    emit controls(*m_libraryWindow).driveList->activated(0);
    QCOMPARE(dir->Path(), QStringLiteral("/"));
    QCOMPARE(controls(*m_libraryWindow).fileList->Path(), QStringLiteral("/"));
    QCOMPARE(controls(*m_libraryWindow).fileList->Pattern(), QStringLiteral("*.*"));
}

void TestLibraryWindow::choosingAFileHandsItOver_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("double click") << false;
    QTest::newRow("Enter") << true;
}

void TestLibraryWindow::choosingAFileHandsItOver()
{
    QFETCH(bool, byEnter);
    const QString chosen = m_folder + QStringLiteral("/casa.TXT");
    selectFile(QStringLiteral("casa.TXT"));
    if (byEnter) {
        QTest::keyClick(controls(*m_libraryWindow).fileList, Qt::Key_Return);
    } else {
        const auto item = controls(*m_libraryWindow)
                              .fileList->findItems(QStringLiteral("casa.TXT"), Qt::MatchExactly);
        QTest::mouseDClick(
            controls(*m_libraryWindow).fileList->viewport(), Qt::LeftButton, {},
            controls(*m_libraryWindow).fileList->visualItemRect(item.first()).center());
    }
    // Read before the editor gets the focus back and takes the choice.
    QCOMPARE(m_state->folders.libraryChoice, chosen);
    // The window is hidden at once, and deleted afterwards.
    QVERIFY(!m_libraryWindow->isVisible());
    QTRY_VERIFY(!m_libraryWindow);

    // Back in the editor, the document opens and the choice is used up.
    QTRY_COMPARE(m_state->document.path, chosen);
    QVERIFY(m_state->folders.libraryChoice.isEmpty());
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Titolo\r\nTesto del libro.\r\n"));
    // libraryDir is unchanged; choosing a file in the library folder does not rewrite it.
    QCOMPARE(m_state->folders.libraryDir, m_folder + u'/');

    // The next window starts again in the library folder.
    m_form->ShowLibrary();
    // The old window is gone, so the new one is looked up again among the editor's children.
    m_libraryWindow = m_form->findChild<LibraryWindow *>();
    QVERIFY(m_libraryWindow);
    QCOMPARE(controls(*m_libraryWindow).folderList->Path(), m_folder);
}

void TestLibraryWindow::enterWithoutSelectionDoesNothing()
{
    // Right after opening, no file is selected.
    QVERIFY(controls(*m_libraryWindow).fileList->FileName().isEmpty());
    QTest::keyClick(controls(*m_libraryWindow).fileList, Qt::Key_Return);
    QVERIFY(m_state->folders.libraryChoice.isEmpty());
    // Return with no file selected leaves no choice and keeps the window open.
    QVERIFY(m_libraryWindow->isVisible());
}

void TestLibraryWindow::oneWindowAtATime()
{
    // The folder is changed first, so the window differs from a freshly opened one.
    controls(*m_libraryWindow).folderList->SetPath(m_folder + QStringLiteral("/Sotto"));
    m_form->ShowLibrary();
    // A second ShowLibrary leaves exactly one library window.
    QCOMPARE(m_form->findChildren<LibraryWindow *>().size(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), m_libraryWindow.data());
}

QTEST_MAIN(TestLibraryWindow)
#include "tst_librarywindow.moc"
