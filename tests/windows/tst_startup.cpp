/*
 * Tests the editor's start-up and shut-down against a settings file kept in a fresh temporary
 * folder, with every message box answered by a ScriptedHost. init gives each test its own folder,
 * host and AppState, and start() builds an EditorWindow on them, loads it and shows it. Answers
 * must be queued before start() or close(), whichever raises the box, and cleanup fails any test
 * that left a queued answer unused. Each check then reads the boxes the host recorded, the state,
 * the window's controls or the bytes written back.
 */
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "state/settings.h"
#include "testfiles.h"
#include "windowcontrols.h"
#include "windows/aboutwindow.h"
#include "windows/editorwindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QByteArray kSavedSettings =
    "DejaVu Sans\r\n 12 \r\n-1 \r\n 15790320 \r\n 128 \r\n 255 \r\n"
    "Liberation Serif\r\n 11 \r\n 0 \r\n 30 \r\n/libri/ultimo.txt\r\n/libri/\r\n";

} // namespace

// Start-up and shut-down of the editor as a user meets them, with the settings in a temporary
// folder and every dialog answered by the script.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Keeps QStandardPaths on its test locations, so no run reads or writes the user's real
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void firstStartWritesDefaults();
    void secondStartReadsTheFileQuietly();
    void damagedLinesTakeTheirDefaultsAlone_data();
    void damagedLinesTakeTheirDefaultsAlone();
    void unwritableFolderStillStarts();
    void commandLineDocument();
    void shutDownKeepsSavedOptionsAndRecordsTheDocument();
    void shutDownSurvivesUnreadableAndUnwritableFiles();
    void aboutWindowComesForwardAndClosesOnOk();

private:
    std::unique_ptr<EditorWindow> start();
    // configDir ends with '/', so plain concatenation gives the file inside it.
    QString settingsFile() const { return m_host.configDir + QStringLiteral("Paginor.ini"); }

    // Held by pointer so each init can replace it, which deletes the previous folder and its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A fresh host drops the answers and recorded dialogs of the previous test.
    m_host = ScriptedHost();
    m_host.configDir = m_dir->path() + QStringLiteral("/paginor/");
    QDir().mkpath(m_host.configDir);
    // Fresh state each time: values read by one start must not leak into the next test.
    m_state = std::make_unique<AppState>();
}

void TestStartup::cleanup()
{
    // A queued answer left over means fewer boxes came up than the test expected.
    QVERIFY(m_host.allAnswersUsed());
}

std::unique_ptr<EditorWindow> TestStartup::start()
{
    // The window keeps references to m_state and m_host, so both must outlive it; tests drop the
    // window before starting another.
    auto form = std::make_unique<EditorWindow>(*m_state, m_host);
    form->Load();
    form->show();
    return form;
}

void TestStartup::firstStartWritesDefaults()
{
    // The missing-file box comes up inside Load, so its answer has to be waiting already.
    m_host.queueMsgBox(MsgAnswer::Ok);
    auto form = start();
    QCOMPARE(m_host.dialogs().size(), 1);
    QCOMPARE(m_host.dialogs()[0].prompt,
             QStringLiteral("su ") + m_host.configDir + QStringLiteral("paginor.ini non si trova"));
    QCOMPARE(m_host.dialogs()[0].buttons, MsgButtons::OkOnly);

    QCOMPARE(controls(*form).editorBox->Text(), QStringLiteral("Immettere qui il testo da creare"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" 32  L=Nuovo testo.txt"));
    QCOMPARE(m_state->document.path, QStringLiteral("Nuovo testo.txt"));
    QCOMPARE(kCrLf, QStringLiteral("\r\n"));
    QCOMPARE(m_state->folders.settingsDir, m_host.configDir);
    QCOMPARE(m_state->folders.startDir, QStringLiteral("/tmp/"));
    controls(*form).editorBox->selectAll();
    QCOMPARE(controls(*form).editorBox->SelFontName(),
             std::optional<QString>(QStringLiteral("Arial")));
    QCOMPARE(controls(*form).editorBox->SelFontSize(), std::optional<double>(10));
    QCOMPARE(controls(*form).editorBox->SelBold(), std::optional<bool>(false));
    QVERIFY(!form->action(FileItem::Recent)->isVisible());

    const QByteArray expected = "Arial\r\n 10 \r\n 0 \r\n " +
                                QByteArray::number(controls(*form).editorBox->BackColor()) +
                                " \r\n 0 \r\n 16711680 \r\narial\r\n 9 \r\n-1 \r\n 25 \r\n\r\n\r\n";
    QCOMPARE(readAll(settingsFile()), expected);

    // The editor took the About window's place and size.
    AboutWindow *about = form->aboutWindow();
    QVERIFY(about && about->isVisible());
    QCOMPARE(form->pos(), about->pos());
    QCOMPARE(form->size(), about->size());
}

void TestStartup::secondStartReadsTheFileQuietly()
{
    writeFile(settingsFile(), kSavedSettings);
    auto form = start();
    QVERIFY(m_host.dialogs().isEmpty());
    QCOMPARE(m_state->settings.textFontName, QStringLiteral("DejaVu Sans"));
    QCOMPARE(m_state->settings.textFontBold, true);
    QCOMPARE(m_state->settings.readColor, 255);
    QCOMPARE(m_state->settings.linesPerPage, int16_t(30));
    QCOMPARE(m_state->folders.libraryDir, QStringLiteral("/libri/"));
    QVERIFY(form->action(FileItem::RecentSeparator)->isVisible());
    QVERIFY(form->action(FileItem::Recent)->isVisible());
    QCOMPARE(form->action(FileItem::Recent)->data().toString(),
             QStringLiteral("/libri/ultimo.txt"));
    QCOMPARE(controls(*form).editorBox->BackColor(), 15790320);
    controls(*form).editorBox->selectAll();
    QCOMPARE(controls(*form).editorBox->SelBold(), std::optional<bool>(true));
    QCOMPARE(controls(*form).editorBox->SelColor(), std::optional<int32_t>(128));

    // An empty line 11 still shows the entry, with an empty caption.
    form.reset();
    QByteArray emptyRecent = kSavedSettings;
    emptyRecent.replace("/libri/ultimo.txt", "");
    writeFile(settingsFile(), emptyRecent);
    form = start();
    QVERIFY(form->action(FileItem::Recent)->isVisible());
    QCOMPARE(form->action(FileItem::Recent)->text(), QString());
}

void TestStartup::damagedLinesTakeTheirDefaultsAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("defaulted"); // 1-based lines
    QByteArray eleven = kSavedSettings;
    eleven.chop(QByteArray("/libri/\r\n").size());
    const auto with = [](const char *from, const char *to) {
        // replace changes every occurrence, which is why the targets in kSavedSettings must be
        // unique.
        return QByteArray(kSavedSettings).replace(from, to);
    };
    QTest::newRow("eleven lines") << eleven << QList<int>{12};
    QTest::newRow("text on a numeric line") << with(" 12 ", "dodici") << QList<int>{2};
    // 99999 does not fit the int16_t that holds the size.
    QTest::newRow("size beyond an integer") << with(" 12 ", " 99999 ") << QList<int>{2};
    // Sizes such as 0 and 32767 parse as numbers but are still treated as damaged, and so is a
    // book size of 200.
    QTest::newRow("editor font 0") << with(" 12 ", " 0 ") << QList<int>{2};
    QTest::newRow("editor font 32767") << with(" 12 ", " 32767 ") << QList<int>{2};
    QTest::newRow("book font 200") << with(" 11 ", " 200 ") << QList<int>{8};
    QTest::newRow("book font 32767") << with(" 11 ", " 32767 ") << QList<int>{8};
    QTest::newRow("no lines per page") << with(" 30 ", " 0 ") << QList<int>{10};
    QTest::newRow("-5 lines per page") << with(" 30 ", "-5 ") << QList<int>{10};
    QTest::newRow("99999 lines per page") << with(" 30 ", " 99999 ") << QList<int>{10};
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("empty") << QByteArray() << all;
    // Seven bytes with a NUL, 0xFF and a stray CR LF, repeated to 3500 bytes: no line survives.
    QTest::newRow("binary") << QByteArray("\x00\xff\x13\x10\r\n\x7f", 7).repeated(500) << all;
    // Ten megabytes of bare newlines: every line is empty, and every one takes its default.
    QTest::newRow("ten megabytes") << QByteArray(10 * 1024 * 1024, '\n') << all;
}

void TestStartup::damagedLinesTakeTheirDefaultsAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, defaulted);
    writeFile(settingsFile(), bytes);
    // A damaged but present file must raise exactly one box.
    m_host.queueMsgBox(MsgAnswer::Ok);
    auto form = start();
    // The file is there: one message, which is not the one of a missing file.
    QCOMPARE(m_host.dialogs().size(), 1);
    QVERIFY(m_host.dialogs()[0].prompt.contains(settingsFile()));
    QVERIFY(!m_host.dialogs()[0].prompt.contains(QStringLiteral("non si trova")));
    // For a line in the row's list, the default is expected; otherwise the saved value.
    const auto expect = [&defaulted](int line, auto fromDefaults, auto saved) {
        return defaulted.contains(line) ? fromDefaults : saved;
    };
    QCOMPARE(m_state->settings.textFontName,
             expect(1, QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")));
    QCOMPARE(m_state->settings.textFontSize, expect(2, int16_t(10), int16_t(12)));
    QCOMPARE(m_state->settings.readColor, expect(6, 16711680, 255));
    QCOMPARE(m_state->settings.bookFontSize, expect(8, int16_t(9), int16_t(11)));
    QCOMPARE(m_state->settings.linesPerPage, expect(10, int16_t(25), int16_t(30)));
    QCOMPARE(m_state->folders.libraryDir, expect(12, QString(), QStringLiteral("/libri/")));
    QCOMPARE(form->action(FileItem::Recent)->isVisible(), !defaulted.contains(11));
    controls(*form).editorBox->selectAll();
    QCOMPARE(controls(*form).editorBox->SelFontSize(),
             std::optional<double>(m_state->settings.textFontSize));

    // At exit the good lines are written back as they were, the damaged ones with their defaults.
    form->close();
    const auto rewritten = parseSettings(readAll(settingsFile()));
    QVERIFY(rewritten);
    QCOMPARE(rewritten->textFontSize, m_state->settings.textFontSize);
    QCOMPARE(rewritten->bookFontSize, expect(8, int16_t(9), int16_t(11)));
    QCOMPARE(rewritten->linesPerPage, expect(10, int16_t(25), int16_t(30)));
    QCOMPARE(rewritten->bookFontName,
             expect(7, QStringLiteral("arial"), QStringLiteral("Liberation Serif")));
}

void TestStartup::unwritableFolderStillStarts()
{
    // The settings folder would have to live inside a plain file: nothing can be read or written.
    writeFile(m_dir->filePath(QStringLiteral("file")), "x");
    // The folder would sit under a plain file, so creating it fails and the settings can be
    // neither read nor written.
    m_host.configDir = m_dir->filePath(QStringLiteral("file/paginor/"));
    m_host.queueMsgBox(MsgAnswer::Ok);
    auto form = start();
    QCOMPARE(m_host.dialogs().size(), 1);
    QCOMPARE(form->windowTitle(), QStringLiteral(" 32  L=Nuovo testo.txt"));
    QCOMPARE(m_state->settings.textFontSize, int16_t(10));
    // Shut-down says that it cannot write the file, and goes on.
    m_host.queueMsgBox(MsgAnswer::Ok);
    form->close();
    QCOMPARE(m_host.dialogs().size(), 2);
    QCOMPARE(m_host.dialogs()[1].prompt, settingsNotSavedMessage(*m_state));
    QVERIFY(!QFile::exists(m_host.configDir + QStringLiteral("Paginor.ini")));
}

void TestStartup::commandLineDocument()
{
    writeFile(settingsFile(), kSavedSettings);
    // A comma, a space and a folder named RTFDOC in the path, to check that none of them changes
    // how the name or the kind of document is taken.
    const QString doc = m_dir->filePath(QStringLiteral("RTFDOC/a, b.txt"));
    QDir().mkpath(m_dir->filePath(QStringLiteral("RTFDOC")));
    writeFile(doc, "primo\nsecondo\n");
    m_host.commandLine = doc;
    auto form = start();
    // LF line ends come into the editor as CRLF.
    QCOMPARE(controls(*form).editorBox->Text(), QStringLiteral("primo\r\nsecondo\r\n"));
    QCOMPARE(m_state->document.path, doc);
    QCOMPARE(m_state->document.isRtf, false); // a folder named RTFDOC does not make a .txt rich
    QCOMPARE(form->windowTitle(), QStringLiteral(" 16  L=") + doc);
    // The command-line document becomes the recent entry.
    QCOMPARE(form->action(FileItem::Recent)->data().toString(), doc);

    // A path that does not exist: the opening's message, then the editor, empty, names it.
    form.reset();
    const QString missing = m_dir->filePath(QStringLiteral("manca del tutto.txt"));
    m_host.commandLine = missing;
    // Answer for the box that says the file is not valid text.
    m_host.queueMsgBox(MsgAnswer::Ok);
    form = start();
    QCOMPARE(m_host.dialogs().last().prompt, QStringLiteral("Il file ") + missing +
                                                 QStringLiteral(" non è un file valido di testo"));
    QCOMPARE(m_state->document.path, missing);
    QCOMPARE(form->windowTitle(), QStringLiteral(" 0  L=") + missing);
}

void TestStartup::shutDownKeepsSavedOptionsAndRecordsTheDocument()
{
    writeFile(settingsFile(), kSavedSettings);
    auto form = start();
    // Option changes made without "Salva opzioni" are lost at shut-down, while the document path
    // and library folder are written as they are now.
    m_state->settings.textFontName = QStringLiteral("Changed But Not Saved");
    m_state->settings.linesPerPage = 40;
    m_state->document.path = QStringLiteral("/libri/ora, questo.txt");
    m_state->folders.libraryDir = QStringLiteral("/altrove/");
    form->close();
    const auto v = parseSettings(readAll(settingsFile()));
    QVERIFY(v);
    QCOMPARE(v->textFontName, QStringLiteral("DejaVu Sans"));
    QCOMPARE(v->linesPerPage, int16_t(30));
    QCOMPARE(v->lastDocument, QStringLiteral("/libri/ora, questo.txt"));
    QCOMPARE(v->libraryDir, QStringLiteral("/altrove/"));

    // "Salva opzioni" is what makes a change last.
    form = start();
    m_state->settings.linesPerPage = 40;
    // Saving options now makes the 40 lines per page survive the next close.
    form->action(SetItem::SaveOptions)->trigger();
    form->close();
    const auto saved = parseSettings(readAll(settingsFile()));
    QVERIFY(saved);
    QCOMPARE(saved->linesPerPage, int16_t(40));
}

void TestStartup::shutDownSurvivesUnreadableAndUnwritableFiles()
{
    writeFile(settingsFile(), kSavedSettings);
    auto form = start();
    m_state->settings.linesPerPage = 33;
    QFile::remove(settingsFile());
    // At shut-down the file on disk cannot be parsed, so the current in-memory values are written
    // instead of the saved ones.
    writeFile(settingsFile(), "rovinato"); // unreadable at shut-down: the current values go in
    form->close();
    const auto written = parseSettings(readAll(settingsFile()));
    QVERIFY(written);
    QCOMPARE(written->linesPerPage, int16_t(33));
}

void TestStartup::aboutWindowComesForwardAndClosesOnOk()
{
    writeFile(settingsFile(), kSavedSettings);
    auto form = start();
    // QPointer turns null once the window is destroyed, which the OK click is expected to do.
    QPointer<AboutWindow> about = form->aboutWindow();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Paginor"));
    QCOMPARE(controls(*about).aboutLabels[0]->text(),
             QString::fromUtf8("PAGINOR by Team Paginor ©"));
    QCOMPARE(controls(*about).aboutLabels[2]->text().split(u'\n').size(), 3);
    QVERIFY(controls(*about).aboutLabels[2]->text().contains(
        QStringLiteral("Programma libero e gratuito")));
    // Laid out as its own arithmetic says.
    const int width = about->width();
    // Integer halving can put the centres one pixel apart.
    QVERIFY(std::abs(controls(*about).aboutLabels[0]->x() +
                     controls(*about).aboutLabels[0]->width() / 2 - width / 2) <= 1);
    QVERIFY(controls(*about).okButton->y() >=
            controls(*about).aboutLabels[2]->y() + controls(*about).aboutLabels[2]->height() - 1);

    form->action(HelpItem::About)->trigger();
    // Choosing About while it is open returns the same window instead of building a new one.
    QCOMPARE(form->aboutWindow(), about.data()); // brought forward, not built again

    QTest::mouseClick(controls(*about).okButton, Qt::LeftButton);
    // Deletion happens later in the event loop, so this waits for the pointer to clear.
    QTRY_VERIFY(!about);
    QVERIFY(form->isVisible());
    form->action(HelpItem::About)->trigger();
    QVERIFY(form->aboutWindow() && form->aboutWindow()->isVisible());
    // The About window built again still shows the © sign, and only once.
    QCOMPARE(controls(*form->aboutWindow()).aboutLabels[0]->text().count(QChar(0xA9)), 1);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
