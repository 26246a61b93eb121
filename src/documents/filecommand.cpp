#include "documents/filecommand.h"

#include "documents/documentkind.h"
#include "documents/opensave.h"
#include "documents/readerplace.h"
#include "documents/sidecar.h"
#include "editing/editorformat.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "state/numbertext.h"
#include "state/sessionstate.h"
#include "views/editorview.h"
#include "views/findpanelview.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace {

// The two ways a File command ends early.
struct Cancelled {}; // the user cancelled a file dialog: nothing to say
struct Failed {      // anything else: the command's one message
    QString message; // empty: "Il file ... non è un file valido di testo"
};
// A file refused before anything changed (an e-book that cannot be read): its message, and the
// document, its name and the book stay as they were.
struct Refused {
    QString message;
};

constexpr int kDialogSettleMs = 40;

// The hourglass while a command reads or writes a document, over a window drawn afresh: a file
// dialog that has just closed must not stay painted over the editor while the work runs.
class BusyPointer {
public:
    explicit BusyPointer(EditorView &editor) : m_host(editor.host())
    {
        m_host.SetMousePointer(MousePointer::Hourglass);
        // The window manager takes a closed dialog off the screen a moment later, and only then
        // asks for what it covered to be painted: that moment is waited for, painting only.
        QEventLoop settle;
        QTimer::singleShot(kDialogSettleMs, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
        editor.RepaintNow();
    }
    ~BusyPointer() { m_host.SetMousePointer(MousePointer::Default); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    HostServices &m_host;
};

// Ends the command through the failure path unless the file was written.
void checkWritten(host::WriteResult result, const QString &path)
{
    switch (result) {
    case host::WriteResult::Written:
        return;
    case host::WriteResult::NotRegularFile:
        throw Failed{
            QStringLiteral("Impossibile salvare su ") + host::readableFileName(path) +
            QStringLiteral(": non è un file di testo ma una cartella, un dispositivo o una "
                           "coda FIFO. Il testo non è stato salvato.")};
    case host::WriteResult::Failed:
        throw Failed{};
    }
}

constexpr const char *kNewTextPromptWithBlank = "Immettere qui il testo da creare ";

HostServices::FileDialog dialogRequest(EditorView &editor, const QString &title,
                                       const QString &name, const QString &filter = kFileFilter)
{
    return {title, editor.state().folders.libraryDir, name, filter};
}

// The file a dialog's answer names (host::fileChosenInDialog): a name Qt showed with U+FFFD in
// place of bytes that are no UTF-8 stands for the file whose bytes they are, and a name that can
// stand for several files names none, so nothing is read from or written to the wrong one.
QString fileChosen(const QString &answer)
{
    const QString name = answer.trimmed();
    const std::optional<QString> file = host::fileChosenInDialog(name);
    if (!file)
        throw Failed{QStringLiteral("Il nome ") + name +
                     QStringLiteral(" può indicare più file, i cui nomi differiscono solo per "
                                    "caratteri non validi: nessuno è stato aperto né scritto.")};
    return *file;
}

QString chooseFileToOpen(EditorView &editor, const QString &title)
{
    const auto chosen = editor.host().ShowOpen(
        dialogRequest(editor, title, editor.DialogFileName(), kOpenFileFilter));
    if (!chosen)
        throw Cancelled{};
    editor.DialogFileName() = *chosen;
    return fileChosen(*chosen);
}

void resetDocument(EditorView &editor)
{
    AppState &s = editor.state();
    RichTextBox &rtb = editor.Editor();
    s.book.curPage = 0;
    s.book.pageCount = 0;
    clearPageEnd(s);
    clearIndexItem(s);
    rtb.FileName.clear();
    rtb.SetText(QString());
    s.editor.workText.clear();
    s.document.ebook.reset();
    applyEditorFormat(rtb, s);
    s.reading.start = 0;
    s.reading.length = 0;
    s.reading.active = false;
    editor.HideElementi(); // it summed up the document left behind
}

void showElementi(EditorView &editor, int indexEntries)
{
    const AppState &s = editor.state();
    RichTextBox &rtb = editor.Editor();
    EditorView::Elementi frame;
    frame.title = host::readableFileName(s.document.path);
    frame.lines[0] = QStringLiteral("Titolo:") + documentTitle(rtb.Text());
    frame.lines[1] = QStringLiteral("Lunghezza: ") + numberWithSign(rtb.TextLength());
    frame.lines[2] = s.book.pageCount != 0
                         ? QStringLiteral("Pagine: ") + QString::number(s.book.pageCount)
                         : QStringLiteral("Elementi Pagine mancanti");
    frame.lines[3] =
        QStringLiteral("Indice ") +
        (!s.book.indexItem[1].isEmpty()
             ? QStringLiteral("di ") + QString::number(indexEntries) + QStringLiteral(" voci")
             : QStringLiteral("vuoto"));
    editor.ShowElementi(frame);
}

// Items 0, 5, 6 and 55 once the document to open (or the new one) is decided.
bool opensWithElementi(FileItem item)
{
    return item == FileItem::Open || item == FileItem::OpenCurrent;
}

// Open, NewText, NewRtf and OpenCurrent once the document to open (or the new one) is decided.
void openOrCreate(EditorView &editor, FileItem item)
{
    AppState &s = editor.state();
    RichTextBox &rtb = editor.Editor();
    std::optional<BusyPointer> busy;
    std::optional<DocumentFile> file;
    if (opensWithElementi(item)) {
        busy.emplace(editor);
        file = readDocumentFile(s.document.path);
        if (file && file->refused())
            throw Refused{
                epub::refusalMessage(*file->ebook, host::readableFileName(s.document.path))};
    }
    RichTextBox::EditGroup group(rtb);
    // Undo never reaches into the document left behind, even when this one fails to open: the
    // history starts with the new document.
    const RichTextBox::FreshHistory history(rtb);
    resetDocument(editor);
    rtb.document()->setModified(false); // emptied by us, not by the user
    s.document.savedBook = bookRecord(s);
    s.document.file.reset();
    OpenedDocument opened;
    if (item == FileItem::NewRtf) {
        s.document.path = QStringLiteral("Nuovo testo.rtf");
        s.document.isRtf = true;
        rtb.SetTextRTF(QLatin1String(kNewTextPromptWithBlank));
    } else if (item == FileItem::NewText) {
        s.document.path = QLatin1String(kNewTextName);
        s.document.isRtf = false;
        rtb.SetText(QLatin1String(kNewTextPromptWithBlank));
    } else {
        if (file)
            opened = loadDocumentInto(rtb, s, std::move(*file));
        if (!opened.read)
            throw Failed{};
        s.document.isRtf = opened.rich || isRichTextName(s.document.path);
        if (opened.ebookTitle)
            s.document.ebook = EbookSource{*opened.ebookTitle};
        s.document.savedBook = bookRecord(s);
        if (opened.stamp)
            s.document.file = DiskFile{s.document.path, *opened.stamp};
    }
    rtb.document()->setModified(false);
    editor.UpdateCaption();
    rtb.SetSelStart(0);
    if (opensWithElementi(item)) {
        restoreReaderPlace(editor);
        addRecentFile(sessionStateFolder(), documentKey(s.document.path));
    }
    editor.LayoutEditor();
    if (opensWithElementi(item))
        showElementi(editor, opened.sidecar.indexEntries);
}

// "Apri ..." once its dialog has given the file's name.
void openChosenFile(EditorView &editor, const QString &chosen)
{
    AppState &s = editor.state();
    const QString name = chosen.trimmed();
    if (name.isEmpty())
        return;
    s.document.path = name;
    s.document.isRtf = isRichTextName(name);
    s.folders.libraryDir = folderOf(name);
    editor.ShowRecentEntry(name);
    openOrCreate(editor, FileItem::Open);
}

void openItem(EditorView &editor)
{
    openChosenFile(editor, chooseFileToOpen(editor, QStringLiteral("Apri")));
}

// Before a save over the document's own file: when another program (or another window) has
// changed that file since it was opened or last saved, its work is not overwritten unasked. No
// ends the command with nothing written.
void confirmOverwrite(EditorView &editor, const QString &path)
{
    if (!changedOnDisk(editor.state(), path))
        return;
    const QString prompt = QStringLiteral("Il file ") + host::readableFileName(path) +
                           QStringLiteral(" è stato cambiato da un altro programma dopo "
                                          "l'apertura o l'ultimo salvataggio.\r\nSovrascriverlo?");
    if (editor.host().MsgBox(prompt, MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        throw Cancelled{};
}

// The document written to path, which it now stands for on disk.
void writeDocumentFile(EditorView &editor, const QString &path, bool rich, const QString &sidecar)
{
    host::FileStamp written;
    {
        BusyPointer busy(editor);
        checkWritten(writeDocument(editor.Editor(), path, rich, sidecar, &written), path);
    }
    editor.state().document.file = DiskFile{path, written};
}

// Save, SaveAs and SaveAsRtf.
void saveItem(EditorView &editor, FileItem item)
{
    AppState &s = editor.state();
    RichTextBox &rtb = editor.Editor();
    // A new document has no name yet; an e-book is never written over (whatever the editor
    // holds: also after an e-book named on the command line was refused).
    const bool ebook = s.document.ebook || isEbookFile(s.document.path);
    const bool ask = item == FileItem::SaveAs || item == FileItem::SaveAsRtf ||
                     (item == FileItem::Save &&
                      (s.document.path.contains(QStringLiteral("Nuovo testo.")) || ebook));
    if (item == FileItem::SaveAsRtf) {
        const QString name = rtfSaveName(s.document.path);
        confirmOverwrite(editor, name);
        writeDocumentFile(editor, name, true, QString());
        s.document.path = name;
        s.document.isRtf = true;
        s.document.ebook.reset();
    }
    if (ask) {
        const QString proposed = ebook ? rtfSaveName(s.document.path) : s.document.path;
        const auto chosen =
            editor.host().ShowSave(dialogRequest(editor, QStringLiteral("Salva"), proposed));
        if (!chosen || chosen->trimmed().isEmpty())
            throw Cancelled{};
        const QString name = fileChosen(*chosen);
        if (isEbookFile(name))
            throw Refused{QStringLiteral("Un libro EPUB non viene mai scritto: salvare il testo "
                                         "con un nome .rtf o .txt.")};
        s.document.path = name;
        s.document.isRtf = isRichTextName(s.document.path);
        s.folders.libraryDir = folderOf(s.document.path);
        editor.ShowRecentEntry(s.document.path);
        editor.UpdateCaption();
    }
    QString sidecar;
    if ((s.book.pageCount != 0 || !s.book.indexItem[1].isEmpty()) &&
        editor.host().MsgBox(
            QStringLiteral("Vuoi salvare anche l' indice e gli elementi delle pagine?"),
            MsgButtons::YesNo, QStringLiteral("Salvataggio Indice e pagine")) == MsgAnswer::Yes)
        sidecar = BuildSidecar(s).text();
    confirmOverwrite(editor, s.document.path);
    writeDocumentFile(editor, s.document.path, s.document.isRtf, sidecar);
    if (s.document.ebook) {
        s.document.ebook.reset(); // the document has a file of its own now
        editor.UpdateCaption();
    }
    addRecentFile(sessionStateFolder(), documentKey(s.document.path));
    // Whether the book was kept or not, the reader has decided about it.
    s.document.savedBook = bookRecord(s);
    rtb.document()->setModified(false);
    rtb.SetSelStart(0);
}

void saveSelectionItem(EditorView &editor)
{
    const auto chosen =
        editor.host().ShowSave(dialogRequest(editor, QStringLiteral("Salva selezione"), QString()));
    if (!chosen)
        throw Cancelled{};
    if (chosen->trimmed().isEmpty())
        return;
    const QString name = fileChosen(*chosen);
    host::TextFileForm plain;
    checkWritten(
        host::replaceFile(
            name, host::encodeText(editor.Editor().SelText() + QStringLiteral("\r\n"), plain)),
        name);
    editor.Editor().SetSelLength(0);
}

void insertFileItem(EditorView &editor)
{
    const QString name = chooseFileToOpen(editor, QStringLiteral("Inserisci file"));
    if (name.isEmpty())
        return;
    RichTextBox &rtb = editor.Editor();
    BusyPointer busy(editor);
    std::optional<DocumentFile> file = readDocumentFile(name);
    if (!file)
        throw Failed{};
    if (file->refused())
        throw Refused{epub::refusalMessage(*file->ebook, host::readableFileName(name))};
    // The inserted file's book sidecar is not text: it is cut off, and the book state it holds
    // is not this document's.
    AppState scratch;
    if (file->rich) {
        RichTextBox &box = editor.ScratchBox();
        loadDocumentInto(box, scratch, std::move(*file));
        rtb.SetSelRTF(box.TextRTF());
        box.SetText(QString());
    } else {
        ReadSidecar(scratch, file->plain.text);
        rtb.SetSelText(file->plain.text);
    }
    editor.state().editor.workText = rtb.Text();
}

// The clipboard items leave the clipboard alone right after a Ctrl key in the editor: the
// editor has then done the same thing itself.
bool skipAfterCtrlKey(AppState &s)
{
    if (s.editor.lastShift != 2)
        return false;
    s.editor.lastShift = 0;
    return true;
}

void clipboardItem(EditorView &editor, FileItem item)
{
    AppState &s = editor.state();
    HostServices &host = editor.host();
    RichTextBox &rtb = editor.Editor();
    const bool rich = s.document.isRtf;
    const bool skip = skipAfterCtrlKey(s);
    switch (item) {
    case FileItem::CopySelection:
        if (!skip) {
            host.ClipboardClear();
            host.ClipboardSetText(rich ? rtb.SelRTF() : rtb.SelText());
        }
        rtb.SetSelLength(0);
        break;
    case FileItem::CopyAll:
        if (!skip) {
            host.ClipboardClear();
            if (rich) {
                host.ClipboardSetText(rtb.TextRTF());
                editor.ClipboardBox().SetTextRTF(host.ClipboardGetText());
            } else {
                host.ClipboardSetText(rtb.Text());
                editor.ClipboardBox().SetText(host.ClipboardGetText());
            }
        }
        rtb.SetSelLength(0);
        break;
    default:
        if (!skip) {
            rtb.SetSelLength(0);
            const QString text = host.ClipboardGetText();
            if (rich)
                rtb.SetSelRTF(text);
            else
                rtb.SetSelText(text);
        }
        break;
    }
}

void runItem(EditorView &editor, FileItem item)
{
    AppState &s = editor.state();
    switch (item) {
    case FileItem::Open:
        openItem(editor);
        break;
    case FileItem::Save:
    case FileItem::SaveAs:
    case FileItem::SaveAsRtf:
        saveItem(editor, item);
        break;
    case FileItem::SaveSelection:
        saveSelectionItem(editor);
        break;
    case FileItem::NewText:
    case FileItem::NewRtf:
        openOrCreate(editor, item);
        break;
    case FileItem::OpenLibrary:
        editor.ShowLibrary();
        break;
    case FileItem::CopySelection:
    case FileItem::CopyAll:
    case FileItem::Paste:
        clipboardItem(editor, item);
        break;
    case FileItem::InsertFile:
        insertFileItem(editor);
        break;
    case FileItem::Recent:
        s.document.path = editor.RecentEntry();
        s.document.isRtf = isRichTextName(s.document.path);
        openOrCreate(editor, FileItem::OpenCurrent);
        break;
    case FileItem::OpenCurrent:
        openOrCreate(editor, FileItem::OpenCurrent);
        break;
    default:
        break;
    }
}

void failureMessage(EditorView &editor, const QString &message = {})
{
    AppState &s = editor.state();
    const QString shown = host::readableFileName(s.document.path);
    editor.host().MsgBox(message.isEmpty() ? QStringLiteral("Il file ") + shown +
                                                 QStringLiteral(" non è un file valido di testo")
                                           : message);
    editor.SetCaption(shown + QStringLiteral(" File non valido"));
}

bool leavesDocument(FileItem item)
{
    return item == FileItem::Open || item == FileItem::NewText || item == FileItem::NewRtf ||
           item == FileItem::Recent;
}

// The current document may be left: its changes are saved or given up, and the reader's place
// in it is remembered.
bool leaveDocument(EditorView &editor)
{
    if (!confirmLeaveDocument(editor))
        return false;
    keepReaderPlace(editor);
    return true;
}

// The steps every File command shares around its own, and its one failure path.
void runCommand(EditorView &editor, const std::function<void()> &command)
{
    AppState &s = editor.state();
    const QString docPath = s.document.path;
    const bool isRtf = s.document.isRtf;
    const QString libraryDir = s.folders.libraryDir;
    const QString recent = editor.RecentEntry();
    editor.EnableFormatMenus(true, true);
    editor.FindPanel().Hide();
    editor.StopReading();
    editor.LayoutEditor();
    try {
        command();
    } catch (const Cancelled &) {
        return;
    } catch (const Failed &failed) {
        failureMessage(editor, failed.message);
        return;
    } catch (const Refused &refused) {
        s.document.path = docPath;
        s.document.isRtf = isRtf;
        s.folders.libraryDir = libraryDir;
        if (!recent.isEmpty())
            editor.ShowRecentEntry(recent);
        editor.host().MsgBox(refused.message);
    }
    editor.EnableFormatMenus(!s.document.isRtf, s.document.isRtf);
}

} // namespace

void FileCommand(EditorView &editor, FileItem item)
{
    if (item == FileItem::Quit) {
        editor.CloseEditor();
        return;
    }
    if (leavesDocument(item) && !leaveDocument(editor))
        return;
    runCommand(editor, [&] { runItem(editor, item); });
}

void openDocumentFile(EditorView &editor, const QString &path)
{
    if (!leaveDocument(editor))
        return;
    runCommand(editor, [&] { openChosenFile(editor, path); });
}

void openRecentDocument(EditorView &editor, const QString &path)
{
    if (!leaveDocument(editor))
        return;
    editor.ShowRecentEntry(path);
    runCommand(editor, [&] { runItem(editor, FileItem::Recent); });
}

bool confirmLeaveDocument(EditorView &editor)
{
    const AppState &s = editor.state();
    QString prompt;
    if (editor.Editor().document()->isModified())
        prompt = QStringLiteral("Il testo ") + host::readableFileName(s.document.path) +
                 QStringLiteral(" è stato modificato.\r\nVuoi salvarlo?");
    else if (bookRecord(s) != s.document.savedBook)
        prompt = QStringLiteral("L'indice o le pagine del libro ") +
                 host::readableFileName(s.document.path) +
                 QStringLiteral(" sono stati modificati.\r\nVuoi salvarli?");
    else
        return true;
    switch (editor.host().MsgBox(prompt, MsgButtons::YesNoCancel, QStringLiteral("Paginor"))) {
    case MsgAnswer::Yes:
        try {
            saveItem(editor, FileItem::Save);
            return true;
        } catch (const Cancelled &) {
            return false;
        } catch (const Failed &failed) {
            failureMessage(editor, failed.message);
            return false;
        } catch (const Refused &refused) {
            editor.host().MsgBox(refused.message);
            return false;
        }
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void takeLibraryChoice(EditorView &editor)
{
    AppState &s = editor.state();
    if (s.folders.libraryChoice.isEmpty())
        return;
    const QString choice = s.folders.libraryChoice;
    s.folders.libraryChoice.clear();
    if (!leaveDocument(editor))
        return;
    // Inside the command, so that a refused e-book leaves the name of the document kept.
    runCommand(editor, [&] {
        // The library lists names as Qt shows them, as a file dialog does.
        s.document.path = fileChosen(choice);
        editor.ShowRecentEntry(s.document.path);
        runItem(editor, FileItem::OpenCurrent);
    });
}
