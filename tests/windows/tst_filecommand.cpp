/*
 * Drives the editor's File menu end to end through a scripted host. Each test queues the answers
 * that the file dialogs, message boxes and input boxes will get, then runs FileCommand or a book
 * command. It then checks the editor box, the AppState fields, the window title and the bytes on
 * disk. init builds a fresh ScriptedHost, state and editor window for every test but keeps the
 * config folder that initTestCase made once, and cleanup requires every queued answer to have been
 * consumed. Helpers open a document, lay out and save a book, show the book window, change the
 * book in one of five ways and leave the document in one of six ways, and the data-driven book
 * test combines them row by row.
 */
#include "book/bookcommands.h"
#include "book/showpages.h"
#include "documents/filecommand.h"
#include "documents/opensave.h"
#include "editorfixture.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "scriptedhost.h"
#include "smallfilesystem.h"
#include "state/sessionstate.h"
#include "statefolder.h"
#include "testfiles.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// The File menu as a user drives it, every dialog answered by the script.
// How the reader changes the book, and how the document is then left.
enum class BookChange { EntryOfSelection, FormFeedLines, Bookmark, EntriesRemoved, LinesPerPage };
// Each value selects one case of leaveDocument's switch; the data rows carry it as an int and cast
// it back.
enum class Leave { Open, NewText, NewRtf, Recent, Library, Quit };

// Qt Test object whose private slots run as test functions in declaration order, each between init
// and cleanup; a slot ending in _data fills the row table for the slot of the same name.
class TestFileCommand : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test: test-mode standard paths and the shared config folder with its
    // settings.
    void initTestCase();
    // Runs before each test, so no test sees the queued answers, state or window of the one before
    // it.
    void init();
    // Runs after each test, even a failed one, and fails the test if a queued answer was left
    // unused.
    void cleanup();
    void menuCaptionsAndShortcuts();
    void openShowsTheElementiFrame();
    void savingWithTheSidecarLeavesTheEditorAlone();
    void richDocumentsKeepFormattingAndSidecar();
    void failuresShowTheMessageAndLoseNothing();
    void changedDocumentIsNotLeftUnasked();
    void saveAsRtfAndSaveSelection();
    void insertFile();
    void clipboardCommands();
    void binaryFileComesBackByteForByte();
    void bookEditedWhileLinesAreCountedSavesAsItStands();
    // The _data slots add named rows whose columns the matching test reads with QFETCH, running it
    // once per row.
    void utf16FileComesBackByteForByte_data();
    void utf16FileComesBackByteForByte();
    void fullDiskKeepsTheOldFileAndTheEdits();
    void whatIsNotAFileIsNeitherReadNorReplaced();
    void busyPointerWhileOpening();
    void libraryHandOver();
    void bookChangesAreNotLeftUnasked_data();
    void bookChangesAreNotLeftUnasked();
    void lookingAtTheBookIsNoChange();
    void saveAsksBeforeOverwritingAnotherProgramsWork_data();
    void saveAsksBeforeOverwritingAnotherProgramsWork();
    void overwriteQuestionOnlyForTheDocumentsOwnFile();
    void recentDocumentsSubmenu();
    void readerPlaceComesBack_data();
    void readerPlaceComesBack();
    void nameThatIsNoUtf8KeepsItsBytes();

private:
    // The paths "Recenti" lists when the File menu opens.
    QStringList recentShown() const;
    // Finds the "Recenti" entry whose data is file, or null when there is none. It does not emit
    // aboutToShow itself, so it sees the submenu as the last recentShown call left it.
    QAction *recentItem(const QString &file) const;
    // Joins name onto the one temporary folder of the run, so a name used by two tests refers to
    // the same file and the later writeFile overwrites it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Queues file for the dialog and runs "Apri ...". It queues no message box, so the current
    // document must be unchanged, or the caller must queue the answer to the question first.
    void open(const QString &file);
    // A document of a few pages with form feeds, opened, laid out in the book window and saved
    // with its page references: the book the reader starts from.
    QString openLaidOutBook();
    // "Libro" > "Apri", waiting until the pages are shown.
    BookWindow &showBook();
    // The reader changes the book's index, bookmark or pages in the book window.
    void changeBook(BookWindow &book, BookChange change);
    // The document left as leave leaves it; other is the document "Apri ..." (answered) and the
    // library choose.
    void leaveDocument(Leave leave, bool answeredYes, const QString &other);

    // One folder for the whole run, holding the config folder and every test file; QTemporaryDir
    // removes it with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Answers dialogs from its queues and records each one asked, together with the clipboard text
    // and mouse pointer the commands set; init replaces it for each test.
    ScriptedHost m_host;
    // Application state the editor reads and writes; tests set its fields directly to arrange a
    // case. It is declared before m_form, so on destruction the window goes first, while the state
    // it was started with still exists.
    std::unique_ptr<AppState> m_state;
    // The editor window under test, started on m_state and m_host in init and reset in cleanup.
    std::unique_ptr<EditorWindow> m_form;
};

void TestFileCommand::initTestCase()
{
    // In test mode QStandardPaths returns locations kept apart from the user's own, so the run
    // leaves real settings untouched.
    QStandardPaths::setTestModeEnabled(true);
    // The config folder sits inside the temporary folder, so it goes with it at the end of the
    // run.
    QDir().mkpath(path(QStringLiteral("config")));
    // Stored with a trailing slash, because path() keeps the slash given in "config/".
    m_host.configDir = path(QStringLiteral("config/"));
    // Written once here; readerPlaceComesBack writes them again at its end for the tests that
    // follow it.
    writeTestSettings(m_host.configDir);
}

void TestFileCommand::init()
{
    // A default ScriptedHost has no config folder, so it is saved here and put back after the
    // reset.
    const QString configDir = m_host.configDir;
    // The reset drops the previous test's queued answers, its dialog record and its clipboard.
    m_host = ScriptedHost();
    m_host.configDir = configDir;
    // A new state, so book fields, paths and flags set by one test never leak into the next.
    m_state = std::make_unique<AppState>();
    // The window is built on the fresh state and host; the old window was already destroyed in
    // cleanup.
    m_form = startEditor(*m_state, m_host);
}

void TestFileCommand::cleanup()
{
    // Edits a test leaves behind are marked unchanged before the window is destroyed.
    controls(*m_form).editorBox->document()->setModified(false);
    m_form.reset();
    // A test that queues an answer its commands never ask for fails here, even when all its own
    // checks passed.
    QVERIFY(m_host.allAnswersUsed());
}

void TestFileCommand::open(const QString &file)
{
    // Queued before the command, because the open dialog is answered from the queue as soon as
    // FileCommand shows it.
    m_host.queueFile(file);
    // Constructing a FileCommand runs the menu item at once; the temporary object is not kept.
    FileCommand(*m_form, FileItem::Open);
}

void TestFileCommand::menuCaptionsAndShortcuts()
{
    // The captions are compared by FileItem index 0 to 6, so they assume the first seven enum
    // values come in this order; reordering FileItem breaks this loop.
    const QStringList captions = {
        "Apri ...",       "Salva",       "Salva con nome ...", "Salva sel. con nome ...",
        "Salva come RTF", "Nuovo testo", "Nuovo RTF"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(m_form->action(static_cast<FileItem>(i))->text(), captions[i]);
    QCOMPARE(m_form->action(FileItem::OpenLibrary)->text(), QStringLiteral("Apri Biblioteca"));
    QCOMPARE(m_form->action(FileItem::OpenLibrary)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+B")));
    // The double space inside "Copia tutto  in appunti" is part of the caption the menu shows.
    QCOMPARE(m_form->action(FileItem::CopyAll)->text(), QStringLiteral("Copia tutto  in appunti"));
    QCOMPARE(m_form->action(FileItem::CopyAll)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(m_form->action(FileItem::Paste)->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    // The Separator item is a real separator action, not an item with an empty caption.
    QVERIFY(m_form->action(FileItem::Separator)->isSeparator());
    QCOMPARE(m_form->action(FileItem::Quit)->text(), QStringLiteral("Fine"));
    // The FileItem::Recent action is placed below "Fine" in the File menu's action list.
    const QList<QAction *> actions = m_form->menu(EditorMenu::File)->actions();
    QVERIFY(actions.indexOf(m_form->action(FileItem::Quit)) <
            actions.indexOf(m_form->action(FileItem::Recent)));
}

void TestFileCommand::openShowsTheElementiFrame()
{
    // The name holds a comma, spaces and a non-ASCII letter, and the path, the title bar and the
    // frame title are all expected to show it exactly as given.
    const QString doc = path(QStringLiteral("Il mio, libro è.txt"));
    // LF-only lines in the file come into the editor as CR LF pairs, as the next comparison
    // expects.
    writeFile(doc, "Titolo breve\nseconda riga\n");
    open(doc);
    QCOMPARE(controls(*m_form).editorBox->Text(),
             QStringLiteral("Titolo breve\r\nseconda riga\r\n"));
    QCOMPARE(m_state->document.path, doc);
    // Opening a document sets the library folder to that document's folder, with a trailing slash.
    QCOMPARE(m_state->folders.libraryDir, m_dir.path() + u'/');
    // The data of the Recent action holds the path of the document just opened.
    QCOMPARE(m_form->action(FileItem::Recent)->data().toString(), doc);
    // 28 is the editor length: "Titolo breve" plus CR LF is 14 characters, and so is "seconda
    // riga" plus CR LF.
    QCOMPARE(m_form->windowTitle(), QStringLiteral(" 28  L=") + doc);
    QVERIFY(controls(*m_form).elementsFrame->isVisible());
    QCOMPARE(controls(*m_form).elementsFrame->title(), doc);
    // The CR before the first line feed belongs to the title, padded to 30.
    QCOMPARE(controls(*m_form).elementLabels[0]->text(),
             QStringLiteral("Titolo:Titolo breve\r") + QString(17, u' '));
    // The title label above is the 13 characters of "Titolo breve" and its CR plus 17 spaces, 30
    // in all; the length shown here is the same 28 as in the title bar.
    QCOMPARE(controls(*m_form).elementLabels[1]->text(), QStringLiteral("Lunghezza:  28"));
    // A file without a sidecar has no page ends and no index, and these two labels say so.
    QCOMPARE(controls(*m_form).elementLabels[2]->text(),
             QStringLiteral("Elementi Pagine mancanti"));
    QCOMPARE(controls(*m_form).elementLabels[3]->text(), QStringLiteral("Indice vuoto"));
    // A text document disables the Rtf menu and leaves the Text menu enabled.
    QVERIFY(!m_form->menu(EditorMenu::Rtf)->isEnabled());
    QVERIFY(m_form->menu(EditorMenu::Text)->isEnabled());
    // The first button of the frame only hides it; the document stays open.
    QTest::mouseClick(controls(*m_form).elementButtons[0], Qt::LeftButton);
    QVERIFY(!controls(*m_form).elementsFrame->isVisible());

    // "Apri Libro" hides the frame too, and opens the document as a book.
    controls(*m_form).elementsFrame->show();
    // The frame is shown again first, so the second button is tested from the same starting point.
    QTest::mouseClick(controls(*m_form).elementButtons[1], Qt::LeftButton);
    QVERIFY(!controls(*m_form).elementsFrame->isVisible());
    QVERIFY(m_form->bookWindow());
    // The book window appears and lays out its pages through the event loop; QTRY_VERIFY keeps
    // processing events until the check holds or its timeout passes.
    QTRY_VERIFY(m_form->bookWindow()->isVisible());
    QTRY_VERIFY(m_state->book.pageCount > 0);
    // Closing the book window leaves the laid-out pages in m_state, and these count as a change of
    // the document's book.
    m_form->bookWindow()->close();

    // Cancelling the dialog changes nothing. (The pages just laid out are a change of the
    // document's book: they are not kept.)
    m_host.queueMsgBox(MsgAnswer::No);
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::Open);
    QCOMPARE(m_state->document.path, doc);
}

void TestFileCommand::savingWithTheSidecarLeavesTheEditorAlone()
{
    const QString doc = path(QStringLiteral("libro.txt"));
    writeFile(doc, "Titolo\r\nHello world\r\n");
    open(doc);
    // Two pages set by hand: page 1 ends at character 10 and page 2 at 21.
    m_state->book.pageCount = 2;
    m_state->book.pageEnd[1] = 10;
    m_state->book.pageEnd[2] = 21;
    // These settings are written into the sidecar line together with the page ends.
    m_state->settings.linesPerPage = 25;
    m_state->settings.bookFontSize = 9;
    m_state->settings.bookFontBold = true;
    m_state->book.indexItem[1] = QStringLiteral("Inizio Pag 1");
    m_state->book.indexItem[2] = QStringLiteral("Fine Pag 2");
    // Inserting at caret 3 turns "Titolo" into "Tit!olo", which is the text the file must hold.
    controls(*m_form).editorBox->SetSelStart(3);
    controls(*m_form).editorBox->SetSelText(QStringLiteral("!"));
    const QString before = controls(*m_form).editorBox->Text();

    // Yes to the question whether the index and the page elements are to be saved with the text.
    m_host.queueMsgBox(MsgAnswer::Yes);
    FileCommand(*m_form, FileItem::Save); // a named document is saved without a dialog
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Vuoi salvare anche l' indice e gli elementi delle pagine?"));
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Salvataggio Indice e pagine"));
    // The sidecar follows the text: a line headed "* RIFERIMENTI PAGINE *" carrying the lines per
    // page 25, the font size 9 and the page ends 10 and 21 set above, then "* INDICE *" with one
    // index item per line, closed by an empty line.
    QCOMPARE(readAll(doc),
             QByteArray("Tit!olo\r\nHello world\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 10 21 0 "
                        "\r\n* INDICE * \r\nInizio Pag 1\r\nFine Pag 2\r\n\r\n"));
    // The sidecar is written to the file only; the editor text and the editor's undo history are
    // not touched by it.
    QCOMPARE(controls(*m_form).editorBox->Text(), before);
    // A successful save clears the editor's modified flag.
    QVERIFY(!controls(*m_form).editorBox->document()->isModified());
    controls(*m_form).editorBox->undo(); // the editor's history is the user's, not the save's
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Titolo\r\nHello world\r\n"));
    // Redo puts the "!" back, so the text matches the saved file again for what follows.
    controls(*m_form).editorBox->redo();

    FileCommand(*m_form, FileItem::NewText); // "Nuovo testo" clears the book state
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QVERIFY(m_state->book.indexItem[1].isEmpty());
    // "Nuovo testo" puts this placeholder text in the editor, trailing space included.
    QCOMPARE(controls(*m_form).editorBox->Text(),
             QStringLiteral("Immettere qui il testo da creare "));

    // "Apri corrente" opens document.path without a dialog, so setting the path is enough to
    // choose the file.
    m_state->document.path = doc;
    FileCommand(*m_form, FileItem::OpenCurrent);
    // The sidecar is read into the book state and removed from the text, which is why the editor
    // text equals before.
    QCOMPARE(controls(*m_form).editorBox->Text(), before);
    QCOMPARE(m_state->book.pageCount, int16_t(2));
    QCOMPARE(m_state->book.pageEnd[2], 21);
    QCOMPARE(m_state->book.indexItem[2], QStringLiteral("Fine Pag 2"));
    // With the sidecar read, the labels report the 2 pages and the 2 index entries instead of the
    // "missing" and "empty" texts.
    QCOMPARE(controls(*m_form).elementLabels[2]->text(), QStringLiteral("Pagine: 2"));
    QCOMPARE(controls(*m_form).elementLabels[3]->text(), QStringLiteral("Indice di 2 voci"));

    // No: saved without the sidecar.
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::Save);
    // With No, the file holds the text alone and the earlier sidecar is gone from it.
    QCOMPARE(readAll(doc), QByteArray("Tit!olo\r\nHello world\r\n"));
}

void TestFileCommand::richDocumentsKeepFormattingAndSidecar()
{
    // "Nuovo RTF" gives the document this name without writing any file, so the first save asks
    // for a name.
    FileCommand(*m_form, FileItem::NewRtf);
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.rtf"));
    QCOMPARE(controls(*m_form).editorBox->Text(),
             QStringLiteral("Immettere qui il testo da creare "));
    controls(*m_form).editorBox->SetText(QStringLiteral("Titolo\r\ncorpo del testo\r\n"));
    controls(*m_form).editorBox->SetSelStart(0);
    // Selecting six characters from 0 covers "Titolo", which is then made bold.
    controls(*m_form).editorBox->SetSelLength(6);
    controls(*m_form).editorBox->SetSelBold(true);
    // Set directly, so that the Yes to the sidecar question has an index to write.
    m_state->book.indexItem[1] = QStringLiteral("Titolo Pag 1");

    const QString doc = path(QStringLiteral("nuovo.rtf"));
    m_host.queueFile(doc);
    m_host.queueMsgBox(MsgAnswer::Yes);
    FileCommand(*m_form, FileItem::Save); // a new document asks for a name
    // The next-to-last dialog is the save dialog and the last is the sidecar question that follows
    // it.
    QCOMPARE(m_host.dialogs()[m_host.dialogs().size() - 2].kind, QStringLiteral("ShowSave"));
    // A document created with "Nuovo RTF" is written as RTF source, whatever index it carries.
    QVERIFY(readAll(doc).startsWith("{\\rtf1"));
    // While the document is RTF, the Text menu is disabled.
    QVERIFY(!m_form->menu(EditorMenu::Text)->isEnabled());

    // The saved document is unmodified, so "Nuovo testo" asks nothing here and the queue stays
    // empty.
    FileCommand(*m_form, FileItem::NewText);
    m_state->document.path = doc;
    FileCommand(*m_form, FileItem::OpenCurrent);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Titolo\r\ncorpo del testo\r\n"));
    // The sidecar of an RTF document comes back into the book state just as it does for a text
    // file.
    QCOMPARE(m_state->book.indexItem[1], QStringLiteral("Titolo Pag 1"));
    QCOMPARE(m_state->document.isRtf, true);
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelLength(6);
    // SelBold returns true only when the whole selection is bold, so the formatting survived the
    // save and the reading.
    QCOMPARE(controls(*m_form).editorBox->SelBold(), std::optional<bool>(true));
    controls(*m_form).editorBox->undo(); // opening is one step: the sidecar never shows up alone
    QVERIFY(!controls(*m_form).editorBox->Text().contains(QStringLiteral("INDICE")));
}

void TestFileCommand::failuresShowTheMessageAndLoseNothing()
{
    const QString missing = path(QStringLiteral("sparito.txt"));
    // A path that does not exist is given to the open dialog.
    m_host.queueFile(missing);
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::Open);
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Il file ") + missing +
                                                 QStringLiteral(" non è un file valido di testo"));
    // A failed open puts the path and " File non valido" in the title bar.
    QCOMPARE(m_form->windowTitle(), missing + QStringLiteral(" File non valido"));
    // After a failed open, both the Rtf and the Text menus are left enabled.
    QVERIFY(m_form->menu(EditorMenu::Rtf)->isEnabled() &&
            m_form->menu(EditorMenu::Text)->isEnabled());

    // A save that cannot be written (its folder has gone) keeps the old file and the editor.
    QDir().mkpath(path(QStringLiteral("prima")));
    const QString doc = path(QStringLiteral("prima/doc.txt"));
    writeFile(doc, "vecchio\r\n");
    open(doc);
    controls(*m_form).editorBox->SetText(QStringLiteral("nuovo"));
    // After the rename, doc names a folder that no longer exists, so the save cannot create its
    // file.
    QVERIFY(QDir(m_dir.path()).rename(QStringLiteral("prima"), QStringLiteral("dopo")));
    // Ok dismisses the error message the failed save shows.
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::Save);
    // The old content is still there under the folder's new name.
    QCOMPARE(readAll(path(QStringLiteral("dopo/doc.txt"))), QByteArray("vecchio\r\n"));
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("nuovo"));
    // The editor stays modified, so the edits are still counted as unsaved.
    QVERIFY(controls(*m_form).editorBox->document()->isModified());
    QCOMPARE(m_form->windowTitle(), doc + QStringLiteral(" File non valido"));
}

void TestFileCommand::changedDocumentIsNotLeftUnasked()
{
    const QString doc = path(QStringLiteral("cambiato.txt"));
    writeFile(doc, "originale\r\n");
    open(doc);
    // Inserting at caret 0 turns "originale" into "molto originale" and marks the editor modified.
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelText(QStringLiteral("molto "));
    const QString prompt = QStringLiteral("Il testo ") + doc +
                           QStringLiteral(" è stato modificato.\r\nVuoi salvarlo?");

    // Cancel on the save question leaves the document, its path and its text as they were.
    m_host.queueMsgBox(MsgAnswer::Cancel);
    FileCommand(*m_form, FileItem::NewText);
    QCOMPARE(m_host.dialogs().last().prompt, prompt);
    // The question offers Yes, No and Cancel, under the program's name as its title.
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNoCancel);
    QCOMPARE(m_host.dialogs().last().title, QStringLiteral("Paginor"));
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("molto originale\r\n"));

    // The document has a name, so Yes saves it with no dialog and the new text follows.
    m_host.queueMsgBox(MsgAnswer::Yes);
    FileCommand(*m_form, FileItem::NewText); // saved, then the new text
    QCOMPARE(readAll(doc), QByteArray("molto originale\r\n"));
    // The new document has this fixed name until it is first saved.
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));

    // Yes on a new document whose save dialog is cancelled: nothing happens.
    controls(*m_form).editorBox->SetText(QStringLiteral("scritto"));
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueFile(std::nullopt);
    FileCommand(*m_form, FileItem::NewRtf);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("scritto"));

    // No: left as it is. Closing asks too.
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::NewRtf);
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.rtf"));
    controls(*m_form).editorBox->SetText(QStringLiteral("ancora"));
    // Cancel on the question raised by closing makes close() return false, and the window stays
    // visible.
    m_host.queueMsgBox(MsgAnswer::Cancel);
    QVERIFY(!m_form->close());
    QVERIFY(m_form->isVisible());
}

void TestFileCommand::saveAsRtfAndSaveSelection()
{
    const QString doc = path(QStringLiteral("casa.txt"));
    writeFile(doc, "Casa\r\ndolce casa\r\n");
    open(doc);
    const QString rtf = path(QStringLiteral("casa.rtf"));
    // The RTF copy is written next to the text file under the same base name, before the dialog is
    // shown.
    m_host.queueFile(std::nullopt); // the copy is written before the dialog, which is cancelled
    FileCommand(*m_form, FileItem::SaveAsRtf);
    QVERIFY(readAll(rtf).startsWith("{\\rtf1"));
    // After "Salva come RTF" the document is the RTF file, even though the dialog was cancelled.
    QCOMPARE(m_state->document.path, rtf);
    QCOMPARE(m_state->document.isRtf, true);

    const QString sel = path(QStringLiteral("selezione.txt"));
    // Characters 6 to 10 are "dolce": "Casa" and its CR LF take positions 0 to 5.
    controls(*m_form).editorBox->SetSelStart(6);
    controls(*m_form).editorBox->SetSelLength(5);
    m_host.queueFile(sel);
    FileCommand(*m_form, FileItem::SaveSelection);
    // The file holds the selected five characters followed by a CR LF.
    QCOMPARE(readAll(sel), QByteArray("dolce\r\n"));
    // Saving the selection clears it and leaves the document's own path unchanged.
    QCOMPARE(controls(*m_form).editorBox->SelLength(), 0);
    QCOMPARE(m_state->document.path, rtf);
}

void TestFileCommand::insertFile()
{
    FileCommand(*m_form, FileItem::NewText);
    // With the caret at 1, between the brackets, shows exactly where the inserted text goes.
    controls(*m_form).editorBox->SetText(QStringLiteral("[]"));
    const QString txt = path(QStringLiteral("pezzo.txt"));
    writeFile(txt, "testo\n");
    controls(*m_form).editorBox->SetSelStart(1);
    m_host.queueFile(txt);
    FileCommand(*m_form, FileItem::InsertFile);
    // The file's LF comes in as CR LF, and the text goes in at the caret.
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("[testo\r\n]"));

    const QString rtf = path(QStringLiteral("NOTE.RTF"));
    // RTF source is inserted as formatted text: only its visible characters reach the editor.
    writeFile(rtf, "{\\rtf1\\ansi {\\b grassetto}}");
    controls(*m_form).editorBox->SetSelStart(1);
    m_host.queueFile(rtf);
    FileCommand(*m_form, FileItem::InsertFile);
    // The RTF text goes in at caret 1, ahead of the text inserted before.
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("[grassettotesto\r\n]"));
    controls(*m_form).editorBox->SetSelStart(1);
    // The nine characters from 1 are "grassetto", which must keep their bold.
    controls(*m_form).editorBox->SetSelLength(9);
    QCOMPARE(controls(*m_form).editorBox->SelBold(), std::optional<bool>(true));
    // Inserting a file does not change the document's own path.
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));

    // An inserted document's book sidecar is not text, and its book state is not this one's.
    controls(*m_form).editorBox->SetText(QStringLiteral("<>"));
    const QString withSidecar = path(QStringLiteral("capitolo.txt"));
    // The file to insert carries a page-reference and index sidecar after its two text lines.
    writeFile(withSidecar, "Capitolo\r\ntesto\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 10 0 "
                           "\r\n* INDICE * \r\nCapitolo Pag 1\r\n\r\n");
    controls(*m_form).editorBox->SetSelStart(1);
    m_host.queueFile(withSidecar);
    FileCommand(*m_form, FileItem::InsertFile);
    // Only the text before the sidecar is inserted, with its CR LF pairs as in the file.
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("<Capitolo\r\ntesto\r\n>"));
    // The book state of the document being edited is still empty after the insert.
    QCOMPARE(m_state->book.pageCount, int16_t(0));
    QVERIFY(m_state->book.indexItem[1].isEmpty());
}

void TestFileCommand::clipboardCommands()
{
    FileCommand(*m_form, FileItem::NewText);
    controls(*m_form).editorBox->SetText(QStringLiteral("uno due tre"));
    controls(*m_form).editorBox->SetSelStart(4);
    // Characters 4 to 6 of "uno due tre" are "due".
    controls(*m_form).editorBox->SetSelLength(3);
    FileCommand(*m_form, FileItem::CopySelection);
    QCOMPARE(m_host.clipboard, QStringLiteral("due"));
    // Copying clears the selection as well as filling the host clipboard.
    QCOMPARE(controls(*m_form).editorBox->SelLength(), 0);

    // Right after a Ctrl key in the editor the command leaves the clipboard alone, once.
    m_host.clipboard = QStringLiteral("X");
    // A lastShift of 2 is the Ctrl key state that the comment above refers to.
    m_state->editor.lastShift = 2;
    controls(*m_form).editorBox->SetSelStart(0);
    // The editor text stays as it was, and lastShift goes back to 0, so the next Paste acts.
    FileCommand(*m_form, FileItem::Paste);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("uno due tre"));
    QCOMPARE(m_state->editor.lastShift, int16_t(0));
    controls(*m_form).editorBox->SetSelStart(4);
    controls(*m_form).editorBox->SetSelLength(3);
    // With lastShift back at 0, this Paste inserts "X" at the start of the selection, position 4.
    FileCommand(*m_form, FileItem::Paste); // goes in before the selected characters, which stay
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("uno Xdue tre"));

    // Copy all puts the whole text in the host clipboard and in the form's clipboard box.
    FileCommand(*m_form, FileItem::CopyAll);
    QCOMPARE(m_host.clipboard, QStringLiteral("uno Xdue tre"));
    QCOMPARE(controls(*m_form).clipboardBox->Text(), QStringLiteral("uno Xdue tre"));

    // The text changed since "Nuovo testo", so leaving it asks; No gives it up.
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::NewRtf); // a rich document travels as RTF source
    controls(*m_form).editorBox->selectAll();
    // In a rich document the selection is copied as RTF source, not as plain text.
    FileCommand(*m_form, FileItem::CopySelection);
    QVERIFY(m_host.clipboard.startsWith(QStringLiteral("{\\rtf1")));
}

void TestFileCommand::binaryFileComesBackByteForByte()
{
    QByteArray bytes;
    // 4096 bytes from a multiplier taken modulo 256, so every byte value appears in the data.
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919) % 256));
    // Every CR and LF byte is replaced, so the only line end is the single CR LF inserted at
    // offset 100 and the file holds 4098 bytes.
    bytes.replace('\r', 'r').replace('\n', 'n');
    bytes.insert(100, "\r\n");
    const QString doc = path(QStringLiteral("dati.bin"));
    writeFile(doc, bytes);
    open(doc);
    // One editor character per byte: the editor length equals the byte count, CR LF counting two.
    QCOMPARE(controls(*m_form).editorBox->TextLength(), bytes.size());
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelText(QStringLiteral("x"));
    // An edit undone before the save means the save works from the editor's current text, which
    // must give back every byte.
    controls(*m_form).editorBox->undo();
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(readAll(doc), bytes);
}

void TestFileCommand::bookEditedWhileLinesAreCountedSavesAsItStands()
{
    // A book of LF-only Windows-1252 lines, far over the size laid out only where it is seen.
    const QByteArray line = "Perch\xE9 la citt\xE0 \x80 \xE8 bella, e lo dico qui.\n";
    // About 5 MB of text, large enough that the editor lays out only the part that is seen.
    const int lines = 5'000'000 / int(line.size());
    const QString doc = path(QStringLiteral("libro-grande.txt"));
    writeFile(doc, line.repeated(lines));
    open(doc);
    RichTextBox &box = *controls(*m_form).editorBox;
    // The large file switches the editor to laying out only what is seen.
    QVERIFY(box.LaysOutSeenOnly());

    // The lines up to the end are still being counted while the reader edits and saves.
    QSignalSpy counted(&box, &RichTextBox::LinesCounted);
    // While counting has not reached the end, the line of the last character is not yet known.
    QVERIFY(!box.CountedLineFromChar(box.TextLength(), INT32_MAX));
    // Events are processed once, so the counting starts while the edits below run ahead of it.
    QCoreApplication::processEvents();
    // Each LF-only line is one character longer in the editor, where it ends with CR LF, so the
    // middle line starts at (lines/2) times (line size + 1).
    const int32_t middle = (lines / 2) * int32_t(line.size() + 1);
    box.SetSelStart(middle);
    box.SetSelText(QString::fromUtf8("ù\n"));
    box.SetSelStart(box.TextLength());
    // A key typed at the end goes through the editor's key handling, not through SetSelText.
    QTest::keyClick(&box, Qt::Key_X);
    // No LinesCounted signal yet: the edits and the save below happen before the count ends.
    QCOMPARE(counted.count(), 0);
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(counted.count(), 0);

    // The file keeps LF-only lines and its single-byte encoding, so the inserted text and the
    // typed x are written as single bytes and the file stays LF-only.
    QByteArray expected = line.repeated(lines) + "x";
    // The insert lands at the byte offset of the middle line, (lines/2) times the line size.
    expected.insert((lines / 2) * line.size(), "\xF9\n");
    const QByteArray saved = readAll(doc);
    QCOMPARE(saved.size(), expected.size());
    QVERIFY(saved == expected);
    // The editor text equals the saved bytes decoded the way the host decodes files.
    QVERIFY(box.Text() == host::decodeText(expected).text);
    // The save cleared the modified flag although the counting had not finished.
    QVERIFY(!box.document()->isModified());
    QVERIFY(counted.wait(60'000)); // and the counting goes on to its end
}

void TestFileCommand::utf16FileComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Includes a character outside the basic plane, which UTF-16 stores as a surrogate pair of two
    // code units.
    const QString text = QString::fromUtf8("Città\r\nè \U0001F600\r\n");
    // Writes a byte order mark, then each QChar, that is each UTF-16 code unit, as two bytes in
    // the chosen order.
    const auto encode = [](const QString &t, bool bigEndian) {
        QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : t) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return out;
    };
    QTest::newRow("little endian, CR LF") << encode(text, false) << text;
    QTest::newRow("big endian, CR LF") << encode(text, true) << text;
    // The LF row is expected with CR LF in the editor, while the saved bytes must still be LF
    // only.
    QTest::newRow("little endian, LF")
        << encode(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), false)
        << text;
}

void TestFileCommand::utf16FileComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString doc = path(QStringLiteral("unicode.txt"));
    writeFile(doc, bytes);
    open(doc);
    // The editor text is the same whether the file used LF, CR LF, little-endian or big-endian
    // order.
    QCOMPARE(controls(*m_form).editorBox->Text(), text);
    FileCommand(*m_form, FileItem::Save);
    // An unchanged document is written back byte for byte: byte order mark, byte order and line
    // ends as read.
    QCOMPARE(readAll(doc), bytes);

    // Changed, it stays UTF-16 of the same order.
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelText(QStringLiteral("X"));
    FileCommand(*m_form, FileItem::Save);
    const QByteArray saved = readAll(doc);
    // The first two bytes, the byte order mark, are kept.
    QCOMPARE(saved.left(2), bytes.left(2));
    // One inserted code unit adds exactly two bytes.
    QCOMPARE(saved.size(), bytes.size() + 2);
}

void TestFileCommand::fullDiskKeepsTheOldFileAndTheEdits()
{
    SmallFilesystem fs;
    // A small filesystem cannot always be mounted; the test is then skipped with the reason it
    // gives.
    if (!fs.mounted())
        QSKIP(qPrintable(fs.why()));
    const QString doc = fs.filePath(QStringLiteral("breve.txt"));
    writeFile(doc, "prima riga\r\nseconda\r\n");
    open(doc);
    // The file already exists, then the filesystem is filled, so writing the changed text cannot
    // succeed.
    fs.fill();
    controls(*m_form).editorBox->SetSelStart(0);
    controls(*m_form).editorBox->SetSelText(QStringLiteral("nuova "));
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::Save);
    // A save that runs out of space shows the same message as an unreadable file.
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il file ") + doc + QStringLiteral(" non è un file valido di testo"));
    // The old file is still complete, not cut short by the failed write.
    QCOMPARE(readAll(doc), QByteArray("prima riga\r\nseconda\r\n"));
    QVERIFY(controls(*m_form).editorBox->document()->isModified());
    QCOMPARE(controls(*m_form).editorBox->Text(),
             QStringLiteral("nuova prima riga\r\nseconda\r\n"));
}

void TestFileCommand::whatIsNotAFileIsNeitherReadNorReplaced()
{
    const QString fifo = path(QStringLiteral("coda.txt"));
    // A named pipe with owner read and write permission only; no process opens its other end.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Opened, a FIFO with no writer would keep the editor waiting for ever.
    m_host.queueFile(fifo);
    // Ok dismisses the message about the file that is not valid text.
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::Open);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il file ") + fifo + QStringLiteral(" non è un file valido di testo"));

    // Changing the text makes the editor modified before the save attempt.
    controls(*m_form).editorBox->SetText(QStringLiteral("testo"));
    m_host.queueFile(fifo);
    m_host.queueMsgBox(MsgAnswer::Ok);
    // "Salva con nome" onto the pipe is refused with a message starting with the path.
    FileCommand(*m_form, FileItem::SaveAs);
    QVERIFY(m_host.dialogs().last().prompt.startsWith(QStringLiteral("Impossibile salvare su ") +
                                                      fifo));
    QCOMPARE(m_form->windowTitle(), fifo + QStringLiteral(" File non valido"));
    struct stat st;
    // The path is still a FIFO afterwards; it was not replaced by a regular file.
    QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    // The edits are still counted as unsaved.
    QVERIFY(controls(*m_form).editorBox->document()->isModified());
}

void TestFileCommand::busyPointerWhileOpening()
{
    const QString doc = path(QStringLiteral("lungo.txt"));
    writeFile(doc, "Titolo\r\ntesto\r\n");
    QList<MousePointer> pointers;
    // Records the host's mouse pointer at every change of the document's contents while it is
    // being opened.
    const auto connection =
        connect(controls(*m_form).editorBox->document(), &QTextDocument::contentsChange, this,
                [&] { pointers << m_host.pointer; });
    open(doc);
    disconnect(connection);
    // At least one change was seen, so the check that follows has data to test.
    QVERIFY(!pointers.isEmpty());
    QVERIFY(std::all_of(pointers.begin(), pointers.end(),
                        [](MousePointer p) { return p == MousePointer::Hourglass; }));
    // The pointer is back to the default once the open has finished.
    QCOMPARE(m_host.pointer, MousePointer::Default);
}

void TestFileCommand::libraryHandOver()
{
    // Opens the library window, which is a separate top-level window.
    FileCommand(*m_form, FileItem::OpenLibrary);
    QWidget *library = nullptr;
    // The loop keeps the last visible top-level window with this title.
    for (QWidget *w : QApplication::topLevelWidgets())
        library = (w->isVisible() && w->windowTitle() == QStringLiteral("Libri in Biblioteca"))
                      ? w
                      : library;
    QVERIFY(library);
    library->close();

    const QString doc = path(QStringLiteral("scaffale.txt"));
    writeFile(doc, "dallo scaffale\r\n");
    // The choice left in libraryChoice is picked up once the editor window is activated and its
    // box focused, which happens through the event loop, hence QTRY_COMPARE.
    m_state->folders.libraryChoice = doc;
    controls(*m_form).editorBox->clearFocus();
    m_form->activateWindow();
    controls(*m_form).editorBox->setFocus();
    QTRY_COMPARE(m_state->document.path, doc);
    // The choice is cleared once taken, so it is not opened again on the next activation.
    QVERIFY(m_state->folders.libraryChoice.isEmpty());
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("dallo scaffale\r\n"));
}

namespace {

// The tail shared by the question about a changed index or changed pages, which the test compares
// in full.
const QString kBookChangedPrompt = QStringLiteral(" sono stati modificati.\r\nVuoi salvarli?");

// The book a document's file keeps, read as "Apri" reads it.
BookRecord savedBookOf(const QString &path)
{
    // A separate state and editor box, so reading the file leaves the window's own state
    // untouched.
    AppState state;
    RichTextBox box;
    // A file that cannot be read gives an empty BookRecord.
    if (!openDocumentInto(box, state, path).read)
        return {};
    return bookRecord(state);
}

} // namespace

QString TestFileCommand::openLaidOutBook()
{
    QByteArray text = "Il libro delle prove\r\n";
    for (int i = 1; i <= 150; ++i) {
        if (i % 40 == 0)
            text += "\fCapitolo " + QByteArray::number(i / 40) + "\r\n";
        text += "Riga " + QByteArray::number(i) + " del racconto, con qualche parola.\r\n";
    }
    const QString doc = path(QStringLiteral("libro-indice.txt"));
    writeFile(doc, text);
    open(doc);
    // Showing the book lays the pages out; "Torna" goes back to the editor with the pages in the
    // state.
    showBook().ReturnToEditor();
    // Yes to the sidecar question, so the file then holds the laid-out book and the state matches
    // it.
    m_host.queueMsgBox(MsgAnswer::Yes);
    FileCommand(*m_form, FileItem::Save);
    return doc;
}

BookWindow &TestFileCommand::showBook()
{
    BookCommand(*m_form, BookItem::Open);
    // QVERIFY and QTRY_VERIFY return from the function they are in on failure, which a function
    // returning a reference cannot do; the lambda gives them a void function to return from.
    [&] {
        QVERIFY(m_form->bookWindow());
        // Waits until the window has finished activating and the caption shows the page count.
        QTRY_VERIFY(!m_form->bookWindow()->ActivationPending());
        QTRY_VERIFY(m_form->bookWindow()->Caption().contains(QStringLiteral("(Pagine: ")));
    }();
    return *m_form->bookWindow();
}

void TestFileCommand::bookChangesAreNotLeftUnasked_data()
{
    // Enums are stored as int columns, so the columns need no registered metatype.
    QTest::addColumn<int>("change"); // BookChange
    QTest::addColumn<bool>("backWithTorna");
    QTest::addColumn<int>("leave"); // Leave
    const auto row = [](const char *name, BookChange change, bool torna, Leave leave) {
        QTest::newRow(name) << int(change) << torna << int(leave);
    };
    // Each row pairs one way of changing the book with one way of leaving the document, and says
    // whether "Torna" is used first or the book is left open.
    row("F4 entry, Torna, Apri", BookChange::EntryOfSelection, true, Leave::Open);
    row("form-feed lines, book left open, Nuovo testo", BookChange::FormFeedLines, false,
        Leave::NewText);
    row("bookmark, Torna, Nuovo RTF", BookChange::Bookmark, true, Leave::NewRtf);
    row("index emptied, Torna, recent entry", BookChange::EntriesRemoved, true, Leave::Recent);
    row("pages laid out again, book left open, library", BookChange::LinesPerPage, false,
        Leave::Library);
    row("F4 entry, Torna, Fine", BookChange::EntryOfSelection, true, Leave::Quit);
}

void TestFileCommand::bookChangesAreNotLeftUnasked()
{
    QFETCH(int, change);
    QFETCH(bool, backWithTorna);
    QFETCH(int, leave);
    const QString doc = openLaidOutBook();
    // Emptying the index needs entries to remove: form-feed entries are added, saved with Yes, and
    // checked to be in the file.
    if (change == int(BookChange::EntriesRemoved)) {
        BookWindow &book = showBook();
        book.action(IndexMenuItem::AddFormFeedLines)->trigger();
        book.ReturnToEditor();
        m_host.queueMsgBox(MsgAnswer::Yes);
        FileCommand(*m_form, FileItem::Save);
        QVERIFY(!savedBookOf(doc).index.isEmpty());
    }
    // The state's book matches what the file holds, so any difference later comes from changeBook.
    const BookRecord before = bookRecord(*m_state);
    QCOMPARE(savedBookOf(doc), before);

    BookWindow &book = showBook();
    changeBook(book, BookChange(change));
    // A failed check inside changeBook only returns from changeBook, so the failure is checked
    // here and the test stopped.
    if (QTest::currentTestFailed())
        return;
    if (backWithTorna)
        book.ReturnToEditor();
    const BookRecord changed = bookRecord(*m_state);
    // The book changed while the text did not, so the question that follows comes from the book
    // alone.
    QVERIFY(changed != before);
    QVERIFY(!controls(*m_form).editorBox->document()->isModified());

    const QString other = path(QStringLiteral("altro.txt"));
    writeFile(other, "Un altro testo\r\n");

    // Cancel: the document, and the book with it, stay.
    m_host.queueMsgBox(MsgAnswer::Cancel);
    // With answeredYes false, Open queues no file, because after Cancel no dialog is shown.
    leaveDocument(Leave(leave), false, other);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("L'indice o le pagine del libro ") + doc + kBookChangedPrompt);
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNoCancel);
    QCOMPARE(m_state->document.path, doc);
    QCOMPARE(bookRecord(*m_state), changed);
    QVERIFY(m_form->isVisible());

    // Yes: "Salva" offers to keep the book, as it always does, and keeps it.
    const qsizetype asked = m_host.dialogs().size();
    // The first Yes answers the book question, the second the sidecar question of the save that
    // follows.
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueMsgBox(MsgAnswer::Yes);
    leaveDocument(Leave(leave), true, other);
    QCOMPARE(m_host.dialogs().at(asked + 1).title, QStringLiteral("Salvataggio Indice e pagine"));
    // The saved file now holds the changed book.
    QCOMPARE(savedBookOf(doc), changed);
    if (leave == int(Leave::Quit))
        QVERIFY(!m_form->isVisible());
    else if (leave == int(Leave::Recent))
        QCOMPARE(bookRecord(*m_state), changed); // the same document, opened again as saved
    else
        QVERIFY(m_state->document.path != doc);
}

void TestFileCommand::changeBook(BookWindow &book, BookChange change)
{
    switch (change) {
    case BookChange::EntryOfSelection:
        // The first four characters of the left page are selected as the text of the new entry.
        controls(book).pageBoxes[0]->SetSelStart(0);
        controls(book).pageBoxes[0]->SetSelLength(4);
        // F4 adds the selection as an index entry.
        book.action(IndexMenuItem::AddSelected)->trigger(); // F4
        break;
    case BookChange::FormFeedLines:
        // Adds an index entry for each form-feed line.
        book.action(IndexMenuItem::AddFormFeedLines)->trigger();
        break;
    case BookChange::Bookmark:
        // The spot at a quarter of the picture's width, in its top edge, marks the left page.
        book.PictureMouseMove(0.25 * host::geometryTwips(controls(book).bookPicture).width, 100);
        book.PictureClick();
        break;
    case BookChange::EntriesRemoved:
        book.action(IndexMenuItem::Empty)->trigger(); // "Svuota"
        break;
    case BookChange::LinesPerPage:
        // Yes to the question asked before the pages are laid out again, then 12 as the new lines
        // per page.
        m_host.queueMsgBox(MsgAnswer::Yes);
        m_host.queueInputBox(QStringLiteral("12"));
        book.AskLinesPerPage();
        // The pages are laid out again through the event loop, so the caption is awaited.
        QTRY_VERIFY(book.Caption().contains(QStringLiteral("(Pagine: ")));
        break;
    }
}

void TestFileCommand::leaveDocument(Leave leave, bool answeredYes, const QString &other)
{
    switch (leave) {
    case Leave::Open:
        // The file is queued only on Yes, because on Cancel the open dialog never comes and its
        // answer would be left unused.
        if (answeredYes)
            m_host.queueFile(other);
        FileCommand(*m_form, FileItem::Open);
        break;
    case Leave::NewText:
        FileCommand(*m_form, FileItem::NewText);
        break;
    case Leave::NewRtf:
        FileCommand(*m_form, FileItem::NewRtf);
        break;
    case Leave::Recent:
        FileCommand(*m_form, FileItem::Recent);
        break;
    case Leave::Library:
        // The library's choice is put in place directly and taken as the focus handler would take
        // it.
        m_state->folders.libraryChoice = other;
        takeLibraryChoice(*m_form);
        break;
    case Leave::Quit:
        // "Fine" asks about the changed book just as the other ways of leaving do.
        FileCommand(*m_form, FileItem::Quit);
        break;
    }
}

void TestFileCommand::lookingAtTheBookIsNoChange()
{
    openLaidOutBook();
    // Pages turned, laid out again the same, an entry added and taken away: the book the file
    // keeps is the book there is, and nothing is asked.
    BookWindow &book = showBook();
    // Turning to the next pair of pages changes only what is shown.
    ShowPages(book, PageTurn::NextPair);
    // Laying the same pages out again gives the same page ends.
    book.Refresh();
    QTRY_VERIFY(book.Caption().contains(QStringLiteral("(Pagine: ")));
    controls(book).pageBoxes[1]->SetSelStart(0);
    controls(book).pageBoxes[1]->SetSelLength(4);
    book.action(IndexMenuItem::AddSelected)->trigger();
    // The entry just added is the only one in the index.
    QCOMPARE(controls(book).indexByPage->count(), 1);
    controls(book).indexByPage->item(0)->setSelected(true);
    // With the entry removed, the index is back to what the file holds.
    book.action(IndexMenuItem::Remove)->trigger(); // "Togli"
    book.ReturnToEditor();
    // No answer is queued: "Nuovo testo" must ask nothing, and it must go through to the new
    // document.
    FileCommand(*m_form, FileItem::NewText);
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));
}

void TestFileCommand::saveAsksBeforeOverwritingAnotherProgramsWork_data()
{
    // 0: a second editor window saves first; 1: rewritten in place with the same size and a time
    // one nanosecond later; 2: text appended.
    QTest::addColumn<int>("how");
    QTest::newRow("another window saved it") << 0;
    QTest::newRow("rewritten in place, same size, a nanosecond later") << 1;
    QTest::newRow("something appended") << 2;
}

void TestFileCommand::saveAsksBeforeOverwritingAnotherProgramsWork()
{
    QFETCH(int, how);
    const QString doc = path(QStringLiteral("condiviso.txt"));
    writeFile(doc, "INIZIO\r\n");
    open(doc);
    const QByteArray name = QFile::encodeName(doc);
    QByteArray theirs;
    if (how == 0) {
        // A second window of the program on the same file, saving first.
        AppState secondState;
        ScriptedHost secondHost;
        secondHost.configDir = m_host.configDir;
        std::unique_ptr<EditorWindow> second = startEditor(secondState, secondHost);
        secondHost.queueFile(doc);
        FileCommand(*second, FileItem::Open);
        controls(*second).editorBox->SetText(QStringLiteral("SECONDA\r\n"));
        FileCommand(*second, FileItem::Save);
        // The second window's edits are marked unchanged before it is destroyed at the end of this
        // block.
        controls(*second).editorBox->document()->setModified(false);
        QVERIFY(secondHost.allAnswersUsed());
        theirs = "SECONDA\r\n";
    } else if (how == 1) {
        // The old times are read before the rewrite, so the new time can be set from them.
        struct stat st;
        QVERIFY(::stat(name.constData(), &st) == 0);
        QFile f(doc);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // "ALTRO!" with its CR LF is 8 bytes, as is "INIZIO" with its CR LF, so the size does not
        // change.
        f.write("ALTRO!\r\n");
        f.close();
        // Access time left unchanged with UTIME_OMIT; modification time set to the old one.
        struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        // One nanosecond later, carrying into the seconds: a time of 999999999 ns becomes the next
        // second with 0 ns.
        if (++times[1].tv_nsec == 1000000000) {
            times[1].tv_nsec = 0;
            ++times[1].tv_sec;
        }
        // With the same size and a time only a nanosecond apart, the change can be noticed only
        // through the nanoseconds.
        QVERIFY(::utimensat(AT_FDCWD, name.constData(), times, 0) == 0);
        theirs = "ALTRO!\r\n";
    } else {
        QFile f(doc);
        // Appending leaves the start of the file as it was and makes it longer.
        QVERIFY(f.open(QIODevice::Append));
        f.write("aggiunta\r\n");
        theirs = "INIZIO\r\naggiunta\r\n";
    }
    // The file now holds the other program's content in each of the three cases.
    QCOMPARE(readAll(doc), theirs);
    controls(*m_form).editorBox->SetText(QStringLiteral("PRIMA\r\n"));

    // No (the default): nothing is written, the document stays open and changed.
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il file ") + doc +
                 QStringLiteral(" è stato cambiato da un altro programma dopo l'apertura o "
                                "l'ultimo salvataggio.\r\nSovrascriverlo?"));
    // The overwrite question has No as its default button.
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNoDefaultNo);
    QCOMPARE(readAll(doc), theirs);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("PRIMA\r\n"));
    QVERIFY(controls(*m_form).editorBox->document()->isModified());
    // Refusing the overwrite is not a failed save: the title is not marked as invalid.
    QVERIFY(!m_form->windowTitle().endsWith(QStringLiteral("File non valido")));

    // Leaving the document: "Sì" to saving it, then No to overwriting: the document stays.
    m_host.queueMsgBox(MsgAnswer::Yes);
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::NewText);
    // No to the overwrite stops the leaving too; the document stays open.
    QCOMPARE(m_state->document.path, doc);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("PRIMA\r\n"));
    QCOMPARE(readAll(doc), theirs);

    // Yes: written; from then on the file on disk is the one saved, and nothing is asked.
    m_host.queueMsgBox(MsgAnswer::Yes);
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(readAll(doc), QByteArray("PRIMA\r\n"));
    // The save records the file as written, so the next save asks nothing and no answer is queued
    // for it.
    QVERIFY(!controls(*m_form).editorBox->document()->isModified());
    controls(*m_form).editorBox->SetText(QStringLiteral("PRIMA, ancora\r\n"));
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(readAll(doc), QByteArray("PRIMA, ancora\r\n"));
}

void TestFileCommand::overwriteQuestionOnlyForTheDocumentsOwnFile()
{
    const QString doc = path(QStringLiteral("mio.txt"));
    writeFile(doc, "mio\r\n");
    open(doc);

    // Deleted meanwhile: just written.
    QVERIFY(QFile::remove(doc));
    controls(*m_form).editorBox->SetText(QStringLiteral("mio, riscritto\r\n"));
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(readAll(doc), QByteArray("mio, riscritto\r\n"));

    // Changed by another program, then saved under another name: that file is not concerned,
    // and the document's file is left as the other program wrote it.
    writeFile(doc, "loro\r\n");
    const QString copy = path(QStringLiteral("copia.txt"));
    // The copy does not exist yet, so "Salva con nome" writes it without a question.
    m_host.queueFile(copy);
    FileCommand(*m_form, FileItem::SaveAs);
    QCOMPARE(readAll(copy), QByteArray("mio, riscritto\r\n"));
    QCOMPARE(readAll(doc), QByteArray("loro\r\n"));
    // No question: the copy is the file this window wrote last.
    FileCommand(*m_form, FileItem::Save); // the copy is the document's file now
    QCOMPARE(readAll(copy), QByteArray("mio, riscritto\r\n"));

    // "Salva con nome" onto the document's own file, changed meanwhile, asks; so does the
    // copy "Salva come RTF" writes first when it is the document's file.
    writeFile(copy, "cambiata\r\n");
    m_host.queueFile(copy);
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::SaveAs);
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNoDefaultNo);
    // No to the overwrite leaves the other program's text in the file.
    QCOMPARE(readAll(copy), QByteArray("cambiata\r\n"));

    const QString rtf = path(QStringLiteral("ricco.rtf"));
    m_host.queueFile(rtf);
    // Saved with an .rtf name, the document is written as RTF source and the .rtf file becomes its
    // own file.
    FileCommand(*m_form, FileItem::SaveAs);
    QVERIFY(readAll(rtf).startsWith("{\\rtf1"));
    // The document's own file is changed from outside before the RTF copy is made.
    writeFile(rtf, "{\\rtf1 altro}");
    m_host.queueMsgBox(MsgAnswer::No);
    // The RTF copy has the document's own file name, so writing it asks first.
    FileCommand(*m_form, FileItem::SaveAsRtf);
    QCOMPARE(m_host.dialogs().last().buttons, MsgButtons::YesNoDefaultNo);
    QCOMPARE(readAll(rtf), QByteArray("{\\rtf1 altro}"));
}

QStringList TestFileCommand::recentShown() const
{
    // Emitting aboutToShow rebuilds "Recenti" as opening the File menu would.
    emit m_form->menu(EditorMenu::File)->aboutToShow();
    QStringList paths;
    for (QAction *item : m_form->menu(EditorMenu::Recent)->actions())
        if (!item->data().toString().isEmpty())
            paths << item->data().toString();
    return paths;
}

QAction *TestFileCommand::recentItem(const QString &file) const
{
    for (QAction *item : m_form->menu(EditorMenu::Recent)->actions())
        if (item->data().toString() == file)
            return item;
    return nullptr;
}

void TestFileCommand::recentDocumentsSubmenu()
{
    // Gives the recent list and the reader places a folder of their own, whose content is read
    // back at the end of the test.
    StateFolder folder;
    QVERIFY(QDir().mkpath(path(QStringLiteral("altrove"))));
    // The ampersand in the name has to be doubled in the caption, or Qt would treat it as a
    // mnemonic marker.
    const QString first = path(QStringLiteral("altrove/primo & ultimo.txt"));
    const QString second = path(QStringLiteral("secondo.txt"));
    const QString third = path(QStringLiteral("terzo.txt"));
    for (const QString &file : {first, second, third})
        writeFile(file, "Un documento\r\n");
    open(first);
    open(second);
    // A file that could not be opened is no recent document.
    m_host.queueFile(path(QStringLiteral("mancante.txt")));
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::Open);
    open(third);

    // Right under "Apri ...", the most recent first, each with its key.
    const QList<QAction *> fileItems = m_form->menu(EditorMenu::File)->actions();
    // The "Recenti" submenu comes second in the File menu, right after "Apri ...".
    QCOMPARE(fileItems.indexOf(m_form->menu(EditorMenu::Recent)->menuAction()), 1);
    QCOMPARE(m_form->menu(EditorMenu::Recent)->title(), QStringLiteral("Recenti"));
    QCOMPARE(recentShown(), (QStringList{third, second, first}));
    QVERIFY(m_form->menu(EditorMenu::Recent)->menuAction()->isEnabled());
    // "&1" gives the most recent entry the key 1, followed by two spaces and the path.
    QCOMPARE(recentItem(third)->text(), QStringLiteral("&1  ") + third);
    QCOMPARE(recentItem(first)->text(),
             QStringLiteral("&3  ") + QString(first).replace(u'&', QStringLiteral("&&")));

    // A document that is gone is left out.
    QVERIFY(QFile::remove(second));
    QCOMPARE(recentShown(), (QStringList{third, first}));

    // Chosen with the text changed: the question first; "Annulla" stays.
    controls(*m_form).editorBox->SetText(QStringLiteral("Cambiato\r\n"));
    // Marked modified explicitly, so choosing a recent entry asks the save question.
    controls(*m_form).editorBox->document()->setModified(true);
    const QString libraryDir = m_state->folders.libraryDir;
    m_host.queueMsgBox(MsgAnswer::Cancel);
    // Cancel leaves the third document open and the recent entry naming it.
    recentItem(first)->trigger();
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Il testo ") + third +
                                                 QStringLiteral(" è stato modificato.\r\nVuoi "
                                                                "salvarlo?"));
    QCOMPARE(m_state->document.path, third);
    // RecentEntry names the document currently open.
    QCOMPARE(m_form->RecentEntry(), third);
    // "No": it opens as the recent-file entry opens its own, and the entry names it.
    m_host.queueMsgBox(MsgAnswer::No);
    // With No, the first document opens from its recent entry, the changed text given up.
    recentItem(first)->trigger();
    QCOMPARE(m_state->document.path, first);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Un documento\r\n"));
    QCOMPARE(m_form->RecentEntry(), first);
    // Opening from "Recenti" leaves the library folder as it was.
    QCOMPARE(m_state->folders.libraryDir, libraryDir);
    QVERIFY(controls(*m_form).elementsFrame->isVisible());
    // The document just opened moves to the top of the list.
    QCOMPARE(recentShown(), (QStringList{first, third}));

    // Saved under a new name, a document is a recent one.
    const QString saved = path(QStringLiteral("salvato.txt"));
    m_host.queueFile(saved);
    // The file is new, so "Salva con nome" writes it without a question and puts it first in the
    // list.
    FileCommand(*m_form, FileItem::SaveAs);
    QCOMPARE(recentShown(), (QStringList{saved, first, third}));

    // "Svuota elenco", the last item, empties the list; "Recenti" is then not offered.
    QAction *empty = m_form->menu(EditorMenu::Recent)->actions().last();
    QCOMPARE(empty->text(), QStringLiteral("Svuota elenco"));
    empty->trigger();
    QVERIFY(recentShown().isEmpty());
    // With nothing to show, the "Recenti" entry is disabled.
    QVERIFY(!m_form->menu(EditorMenu::Recent)->menuAction()->isEnabled());
    // The emptied list is stored as empty too, not only hidden in the menu.
    QVERIFY(readRecentFiles(folder.path()).isEmpty());
}

void TestFileCommand::readerPlaceComesBack_data()
{
    // Runs once with no saved sidecar and once with a sidecar holding a bookmark.
    QTest::addColumn<bool>("savedWithBookmark");
    QTest::newRow("no sidecar") << false;
    QTest::newRow("sidecar with a bookmark") << true;
}

void TestFileCommand::readerPlaceComesBack()
{
    QFETCH(bool, savedWithBookmark);
    StateFolder folder;
    QByteArray text = "Un romanzo lungo\r\n";
    // 400 lines, so the book has more than 12 pages.
    for (int i = 1; i <= 400; ++i)
        text += "Riga " + QByteArray::number(i) + " del romanzo, che il lettore legge.\r\n";
    const QString novel = path(QStringLiteral("romanzo.txt"));
    writeFile(novel, text);
    open(novel);
    if (savedWithBookmark) {
        BookWindow &book = showBook();
        // Starting from page 3, the pair is shown, and a click on the left page sets the bookmark.
        m_state->book.curPage = 3;
        ShowPages(book, PageTurn::PairFromCurPage);
        book.PictureMouseMove(0.25 * host::geometryTwips(controls(book).bookPicture).width, 100);
        book.PictureClick();
        QCOMPARE(m_state->book.bookmarkPage, 4);
        book.ReturnToEditor();
        m_host.queueMsgBox(MsgAnswer::Yes);
        // Saved with Yes to the sidecar question, so the bookmark is in the file.
        FileCommand(*m_form, FileItem::Save);
    }

    // The reader reads on to pages 9 and 10 and ends the program there, keeping nothing.
    BookWindow &book = showBook();
    QVERIFY(m_state->book.pageCount > 12);
    // The reader moves to the pair starting at page 9, which makes curPage 10 as checked next.
    m_state->book.curPage = 9;
    ShowPages(book, PageTurn::PairFromCurPage);
    QCOMPARE(m_state->book.curPage, int16_t(10));
    if (!savedWithBookmark)
        m_host.queueMsgBox(MsgAnswer::No); // the pages laid out are a change of the document
    // With the answer given, close() goes through and returns true.
    QVERIFY(m_form->close());
    // Closing the book put the caret where the reader stopped.
    const int32_t caret = controls(*m_form).editorBox->SelStart();
    // The caret has moved far into the text, past character 1000.
    QVERIFY(caret > 1000);
    // A new state and window on the same host: a second run of the program with the same config
    // folder.
    m_state = std::make_unique<AppState>();
    m_form = startEditor(*m_state, m_host);

    // Next time the caret is back there, and the book opens at the reader's pages, unless the
    // reader saved a bookmark with it.
    open(novel);
    // The caret comes back where the first run left it.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), caret);
    showBook();
    // With a bookmark in the sidecar the book opens at page 2, and without one at the reader's
    // page 10.
    QCOMPARE(m_state->book.curPage, int16_t(savedWithBookmark ? 2 : 10));
    // Once: the book opened again later starts from the first pair, as it always does.
    m_form->bookWindow()->ReturnToEditor();
    showBook();
    // Opened again in the same session, the book starts from the first pair.
    QCOMPARE(m_state->book.curPage, int16_t(2));

    // A document opened afresh in the same run comes back where it was left too.
    const QString other = path(QStringLiteral("altro.txt"));
    writeFile(other, "Un altro testo\r\n");
    m_form->bookWindow()->ReturnToEditor();
    // A caret set by hand, which must come back when the document is opened again.
    controls(*m_form).editorBox->SetSelStart(1234);
    // Without a saved sidecar the laid-out pages count as a change, and No gives them up.
    if (!savedWithBookmark)
        m_host.queueMsgBox(MsgAnswer::No);
    open(other);
    // The other document has no place stored, so its caret starts at 0.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 0);
    open(novel);
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 1234);
    // The place stored for the novel in the state folder holds the caret 1234.
    QCOMPARE(readReaderPlace(folder.path(), novel), (ReaderPlace{1234, 1}));
    // The settings are written again, so the tests after this one start from the same settings.
    writeTestSettings(m_host.configDir);
}

namespace {

// The names in folder dir, sorted, as bytes (QDir leaves out a name that is no UTF-8).
QList<QByteArray> namesIn(const QByteArray &dir)
{
    QList<QByteArray> names;
    // A folder that cannot be opened gives an empty list.
    DIR *d = ::opendir(dir.constData());
    while (const dirent *e = d ? ::readdir(d) : nullptr)
        if (e->d_name[0] != '.')
            names << QByteArray(e->d_name);
    if (d)
        ::closedir(d);
    // Sorted, so two listings of the same folder compare equal whatever order readdir gave.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A document whose name is no UTF-8 ($'vecchio\xe9.txt', made under another locale) is read and
// written under its own bytes, however its name came: the command line, a file dialog (which
// shows it with U+FFFD in place of the byte), the recent list.
void TestFileCommand::nameThatIsNoUtf8KeepsItsBytes()
{
    StateFolder folder;
    // The folder is built as bytes, so the file name below can hold a byte that is not UTF-8.
    const QByteArray dir = QFile::encodeName(m_dir.path()) + "/non-utf8/";
    QVERIFY(QDir().mkpath(QFile::decodeName(dir)));
    const QByteArray bytes = dir + "vecchio\xe9.txt";
    // The host's decoding of the name, which the program keeps as the document's path.
    const QString name = host::decodeFileName(bytes);
    // The name as QFile decodes it, the form a Qt file dialog gives back.
    const QString asQtShows = QFile::decodeName(bytes);
    // The name as the program shows it, with U+FFFD in place of the byte.
    const QString shown = host::readableFileName(name);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    // Written through the raw bytes, so the file exists under exactly this name.
    QCOMPARE(host::replaceFile(bytes, "Testo vecchio\r\n"), host::WriteResult::Written);
    const auto files = [&dir] { return namesIn(dir); };
    const QList<QByteArray> before = files();
    // The folder holds this one file, under its own bytes.
    QCOMPARE(before, QList<QByteArray>{"vecchio\xe9.txt"});

    // As the command line names it.
    m_state->document.path = name;
    FileCommand(*m_form, FileItem::OpenCurrent);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Testo vecchio\r\n"));
    QCOMPARE(m_state->document.path, name);
    // The title shows the length 15 ("Testo vecchio" is 13 characters, plus CR LF) and the
    // readable form of the name.
    QCOMPARE(m_form->windowTitle(), QStringLiteral(" 15  L=") + shown);

    // "Salva" writes the same file, and makes no other.
    controls(*m_form).editorBox->SetText(QStringLiteral("Testo nuovo\r\n"));
    // Marked modified so that "Salva" writes.
    controls(*m_form).editorBox->document()->setModified(true);
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(host::readRegularFile(bytes), std::optional<QByteArray>("Testo nuovo\r\n"));
    // No second file appeared under a re-encoded name.
    QCOMPARE(files(), before);

    // Written meanwhile by another program: the stamp compared is that file's, so "Salva" asks.
    QCOMPARE(host::replaceFile(bytes, "Altro programma\r\n"), host::WriteResult::Written);
    controls(*m_form).editorBox->document()->setModified(true);
    // No to the overwrite leaves the other program's text in place.
    m_host.queueMsgBox(MsgAnswer::No);
    FileCommand(*m_form, FileItem::Save);
    QCOMPARE(m_host.dialogs().last().prompt,
             QStringLiteral("Il file ") + shown +
                 QStringLiteral(" è stato cambiato da un altro programma dopo l'apertura o "
                                "l'ultimo salvataggio.\r\nSovrascriverlo?"));
    QCOMPARE(host::readRegularFile(bytes), std::optional<QByteArray>("Altro programma\r\n"));

    // "Apri ...": the dialog gives the name as Qt shows it, which stands for this file.
    m_host.queueMsgBox(MsgAnswer::No); // the changes are given up
    m_host.queueFile(asQtShows);
    FileCommand(*m_form, FileItem::Open);
    // The dialog's form of the name is mapped back to the name under its own bytes.
    QCOMPARE(m_state->document.path, name);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Altro programma\r\n"));
    // The recent list keeps the name under its own bytes as well.
    QCOMPARE(recentShown().first(), name);

    // "Salva con nome ..." over it: the same file again.
    controls(*m_form).editorBox->SetText(QStringLiteral("Con nome\r\n"));
    // The dialog's form again, now for saving over the file.
    m_host.queueFile(asQtShows);
    FileCommand(*m_form, FileItem::SaveAs);
    QCOMPARE(host::readRegularFile(bytes), std::optional<QByteArray>("Con nome\r\n"));
    // Still only one file: the save went to the existing name.
    QCOMPARE(files(), before);

    // Two files Qt shows alike: the name stands for neither, and nothing is written.
    QCOMPARE(host::replaceFile(dir + "vecchio\xe8.txt", "Un altro\r\n"),
             host::WriteResult::Written);
    controls(*m_form).editorBox->SetText(QStringLiteral("Da non scrivere\r\n"));
    m_host.queueFile(asQtShows);
    m_host.queueMsgBox(MsgAnswer::Ok);
    FileCommand(*m_form, FileItem::SaveAs);
    // The message says the name can stand for more than one file.
    QVERIFY(m_host.dialogs().last().prompt.contains(QStringLiteral("può indicare più file")));
    QCOMPARE(host::readRegularFile(bytes), std::optional<QByteArray>("Con nome\r\n"));
    QCOMPARE(host::readRegularFile(dir + "vecchio\xe8.txt"),
             std::optional<QByteArray>("Un altro\r\n"));
    // Only the file made by replaceFile was added; the save wrote nothing.
    QCOMPARE(files().size(), before.size() + 1);

    // Left with its caret, then chosen under "Recenti": it opens where the reader left it.
    controls(*m_form).editorBox->document()->setModified(false);
    controls(*m_form).editorBox->SetSelStart(4);
    FileCommand(*m_form, FileItem::NewText);
    // The place is stored under the name with its own bytes, in the session state folder.
    QCOMPARE(readReaderPlace(sessionStateFolder(), name), (ReaderPlace{4, 0}));
    QCOMPARE(recentShown().first(), name);
    // The recent entry shows the readable form of the name after its key.
    QCOMPARE(recentItem(name)->text(), QStringLiteral("&1  ") + shown);
    recentItem(name)->trigger();
    QCOMPARE(m_state->document.path, name);
    QCOMPARE(controls(*m_form).editorBox->Text(), QStringLiteral("Con nome\r\n"));
    // Chosen from "Recenti", the document opens with the caret at the stored place 4.
    QCOMPARE(controls(*m_form).editorBox->SelStart(), 4);
}

QTEST_MAIN(TestFileCommand)
#include "tst_filecommand.moc"
