#include "documents/filecommand.h"

#include "book/bookcommands.h"
#include "core/form1.h"
#include "core/startup.h"
#include "core/statusline.h"
#include "core/vbnumber.h"
#include "documents/documentkind.h"
#include "documents/libri.h"
#include "documents/opensave.h"
#include "documents/sidecar.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/textcodec.h"
#include "host/twips.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// The two ways a File command ends early.
struct Cancelled {}; // the user cancelled a file dialog: nothing to say
struct Failed {      // anything else: the command's one message
    QString message; // empty: "Il file ... non è un file valido di testo"
};

constexpr int kDialogSettleMs = 40;

// The hourglass while a command reads or writes a document, over a window drawn afresh: a file
// dialog that has just closed must not stay painted over the editor while the work runs.
class BusyPointer {
public:
    explicit BusyPointer(Form1 &form) : m_host(form.host())
    {
        m_host.SetMousePointer(RichTextBox::kPointerHourglass);
        // The window manager takes a closed dialog off the screen a moment later, and only then
        // asks for what it covered to be painted: that moment is waited for, painting only.
        QEventLoop settle;
        QTimer::singleShot(kDialogSettleMs, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
        form.repaint();
    }
    ~BusyPointer() { m_host.SetMousePointer(RichTextBox::kPointerDefault); }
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
            QStringLiteral("Impossibile salvare su ") + path +
            QStringLiteral(": non è un file di testo ma una cartella, un dispositivo o una "
                           "coda FIFO. Il testo non è stato salvato.")};
    case host::WriteResult::Failed:
        throw Failed{};
    }
}

constexpr const char *kNewTextPromptWithBlank = "Immettere qui il testo da creare ";

HostServices::FileDialog dialogRequest(Form1 &form, const QString &title, const QString &name)
{
    return {title, form.state().LibraryDir, name, kFileFilter};
}

QString chooseFileToOpen(Form1 &form, const QString &title)
{
    const auto chosen = form.host().ShowOpen(dialogRequest(form, title, form.DialogFileName));
    if (!chosen)
        throw Cancelled{};
    form.DialogFileName = *chosen;
    return chosen->trimmed();
}

void resetDocument(Form1 &form)
{
    AppState &s = form.state();
    s.CurPage = 0;
    s.PageCount = 0;
    clearPageEnd(s);
    clearIndexItem(s);
    form.RTB->FileName.clear();
    form.RTB->SetText(QString());
    s.WorkText.clear();
    form.ApplyEditorFormat();
    s.ReadStart = 0;
    s.ReadLength = 0;
    s.ReadActive = 0;
}

void showElementi(Form1 &form, int indexEntries)
{
    AppState &s = form.state();
    const QString title = documentTitle(form.RTB->Text());
    form.Framel->setTitle(s.DocPath);
    auto autoSized = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
        return host::pixelsToTwips(label->sizeHint().width());
    };
    const double pathWidth = autoSized(form.Labelem[0], s.DocPath);
    const double titleWidth = autoSized(form.Labelem[0], QStringLiteral("Titolo:") + title);
    autoSized(form.Labelem[1], QStringLiteral("Lunghezza: ") + numberWithSign(form.RTB->TextLength()));
    autoSized(form.Labelem[2], s.PageCount != 0
                                   ? QStringLiteral("Pagine: ") + QString::number(s.PageCount)
                                   : QStringLiteral("Elementi Pagine mancanti"));
    autoSized(form.Labelem[3],
              QStringLiteral("Indice ") +
                  (!s.IndexItem[1].isEmpty()
                       ? QStringLiteral("di ") + QString::number(indexEntries) + QStringLiteral(" voci")
                       : QStringLiteral("vuoto")));
    const double width = std::max(pathWidth, titleWidth) + 500;
    form.PlaceElementi(width);
    form.Framel->show();
    form.Framel->raise();
}

// Items 0, 5, 6 and 55 once the document to open (or the new one) is decided.
void openOrCreate(Form1 &form, int index)
{
    AppState &s = form.state();
    RichTextBox &rtb = *form.RTB;
    std::optional<BusyPointer> busy;
    if (index == 0 || index == kOpenCurrent)
        busy.emplace(form);
    RichTextBox::EditGroup group(rtb);
    resetDocument(form);
    rtb.document()->setModified(false); // emptied by us, not by the user
    // Undo never reaches into the document left behind, even when this one fails to open.
    rtb.ClearUndoHistory();
    OpenedDocument opened;
    if (index == 6) {
        s.DocPath = QStringLiteral("Nuovo testo.rtf");
        s.IsRtf = kTrue;
        rtb.SetTextRTF(QLatin1String(kNewTextPromptWithBlank));
    } else if (index == 5) {
        s.DocPath = QLatin1String(kNewTextName);
        s.IsRtf = kFalse;
        rtb.SetText(QLatin1String(kNewTextPromptWithBlank));
    } else {
        opened = openDocumentInto(rtb, s, s.DocPath);
        if (!opened.read)
            throw Failed{};
        s.IsRtf = flag(opened.rich || isRichTextName(s.DocPath));
    }
    rtb.document()->setModified(false);
    rtb.ClearUndoHistory(); // the history starts with the document
    form.UpdateCaption();
    rtb.SetSelStart(0);
    form.LayoutEditor();
    if (index == 0 || index == kOpenCurrent)
        showElementi(form, opened.sidecar.indexEntries);
}

void openItem(Form1 &form)
{
    AppState &s = form.state();
    const QString name = chooseFileToOpen(form, QStringLiteral("Apri"));
    if (name.isEmpty())
        return;
    s.DocPath = name;
    s.IsRtf = flag(isRichTextName(name));
    s.LibraryDir = folderOf(name);
    form.ShowRecentEntry(name);
    openOrCreate(form, 0);
}

// Items 1, 2 and 4.
void saveItem(Form1 &form, int index)
{
    AppState &s = form.state();
    RichTextBox &rtb = *form.RTB;
    const bool ask = index == 2 || index == 4 ||
                     (index == 1 && s.DocPath.contains(QStringLiteral("Nuovo testo.")));
    if (index == 4) {
        const QString name = rtfSaveName(s.DocPath);
        {
            BusyPointer busy(form);
            checkWritten(writeDocument(rtb, name, true, QString()), name);
        }
        s.DocPath = name;
        s.IsRtf = kTrue;
    }
    if (ask) {
        const auto chosen = form.host().ShowSave(dialogRequest(form, QStringLiteral("Salva"), s.DocPath));
        if (!chosen || chosen->trimmed().isEmpty())
            throw Cancelled{};
        s.DocPath = chosen->trimmed();
        s.IsRtf = flag(isRichTextName(s.DocPath));
        s.LibraryDir = folderOf(s.DocPath);
        form.ShowRecentEntry(s.DocPath);
        form.UpdateCaption();
    }
    QString sidecar;
    if ((s.PageCount != 0 || !s.IndexItem[1].isEmpty()) &&
        form.host().MsgBox(QStringLiteral("Vuoi salvare anche l' indice e gli elementi delle pagine?"),
                           HostServices::kYesNo,
                           QStringLiteral("Salvataggio Indice e pagine")) == HostServices::kYes)
        sidecar = BuildSidecar(s).text();
    {
        BusyPointer busy(form);
        checkWritten(writeDocument(rtb, s.DocPath, s.IsRtf == kTrue, sidecar), s.DocPath);
    }
    rtb.document()->setModified(false);
    rtb.SetSelStart(0);
}

void saveSelectionItem(Form1 &form)
{
    const auto chosen = form.host().ShowSave(dialogRequest(form, QStringLiteral("Salva selezione"), QString()));
    if (!chosen)
        throw Cancelled{};
    const QString name = chosen->trimmed();
    if (name.isEmpty())
        return;
    host::TextFileForm plain;
    checkWritten(host::replaceFile(
                     name, host::encodeText(form.RTB->SelText() + QStringLiteral("\r\n"), plain)),
                 name);
    form.RTB->SetSelLength(0);
}

void insertFileItem(Form1 &form)
{
    const QString name = chooseFileToOpen(form, QStringLiteral("Inserisci file"));
    if (name.isEmpty())
        return;
    RichTextBox &rtb = *form.RTB;
    BusyPointer busy(form);
    std::optional<DocumentFile> file = readDocumentFile(name);
    if (!file)
        throw Failed{};
    // The inserted file's book sidecar is not text: it is cut off, and the book state it holds
    // is not this document's.
    AppState scratch;
    if (file->rich) {
        loadDocumentInto(*form.RTBLETT, scratch, std::move(*file));
        rtb.SetSelRTF(form.RTBLETT->TextRTF());
        form.RTBLETT->SetText(QString());
    } else {
        ReadSidecar(scratch, file->plain.text);
        rtb.SetSelText(file->plain.text);
    }
    form.state().WorkText = rtb.Text();
}

// Items 8, 9 and 10 leave the clipboard alone right after a Ctrl key in the editor: the
// editor has then done the same thing itself.
bool skipAfterCtrlKey(AppState &s)
{
    if (s.LastShift != 2)
        return false;
    s.LastShift = 0;
    return true;
}

void clipboardItem(Form1 &form, int index)
{
    AppState &s = form.state();
    HostServices &host = form.host();
    RichTextBox &rtb = *form.RTB;
    const bool rich = s.IsRtf == kTrue;
    const bool skip = skipAfterCtrlKey(s);
    switch (index) {
    case 8:
        if (!skip) {
            host.ClipboardClear();
            host.ClipboardSetText(rich ? rtb.SelRTF() : rtb.SelText());
        }
        rtb.SetSelLength(0);
        break;
    case 9:
        if (!skip) {
            host.ClipboardClear();
            if (rich) {
                host.ClipboardSetText(rtb.TextRTF());
                form.Ricamb->SetTextRTF(host.ClipboardGetText());
            } else {
                host.ClipboardSetText(rtb.Text());
                form.Ricamb->SetText(host.ClipboardGetText());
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

void runItem(Form1 &form, int index)
{
    AppState &s = form.state();
    switch (index) {
    case 0: openItem(form); break;
    case 1:
    case 2:
    case 4: saveItem(form, index); break;
    case 3: saveSelectionItem(form); break;
    case 5:
    case 6: openOrCreate(form, index); break;
    case 7: ShowLibrary(form); break;
    case 8:
    case 9:
    case 10: clipboardItem(form, index); break;
    case 11: insertFileItem(form); break;
    case 15:
        s.DocPath = form.Mnufile[15]->data().toString();
        s.IsRtf = flag(isRichTextName(s.DocPath));
        openOrCreate(form, kOpenCurrent);
        break;
    case kOpenCurrent: openOrCreate(form, kOpenCurrent); break;
    default: break;
    }
}

void failureMessage(Form1 &form, const QString &message = {})
{
    AppState &s = form.state();
    form.host().MsgBox(message.isEmpty() ? QStringLiteral("Il file ") + s.DocPath +
                                               QStringLiteral(" non è un file valido di testo")
                                         : message);
    form.setWindowTitle(s.DocPath + QStringLiteral(" File non valido"));
}

bool leavesDocument(int index)
{
    return index == 0 || index == 5 || index == 6 || index == 15;
}

} // namespace

void FileCommand(Form1 &form, int index)
{
    if (index == 13) {
        form.close(); // the window's close asks about a changed document and shuts down
        return;
    }
    if (leavesDocument(index) && !confirmLeaveDocument(form))
        return;

    AppState &s = form.state();
    form.NNtxt->setEnabled(true);
    form.NNrtf->setEnabled(true);
    form.Framcer->hide();
    s.ReadActive = 0;
    form.RTBLETT->hide();
    form.LayoutEditor();
    try {
        runItem(form, index);
    } catch (const Cancelled &) {
        return;
    } catch (const Failed &failed) {
        failureMessage(form, failed.message);
        return;
    }
    if (s.IsRtf == kTrue)
        form.NNtxt->setEnabled(false);
    else
        form.NNrtf->setEnabled(false);
}

bool confirmLeaveDocument(Form1 &form)
{
    if (!form.RTB->document()->isModified())
        return true;
    const QString prompt = QStringLiteral("Il testo ") + form.state().DocPath +
                           QStringLiteral(" è stato modificato.\r\nVuoi salvarlo?");
    switch (form.host().MsgBox(prompt, HostServices::kYesNoCancel, QStringLiteral("Paginor"))) {
    case HostServices::kYes:
        try {
            saveItem(form, 1);
            return true;
        } catch (const Cancelled &) {
            return false;
        } catch (const Failed &failed) {
            failureMessage(form, failed.message);
            return false;
        }
    case HostServices::kNo: return true;
    default: return false;
    }
}

void takeLibraryChoice(Form1 &form)
{
    AppState &s = form.state();
    if (s.LibraryChoice.isEmpty())
        return;
    const QString choice = s.LibraryChoice;
    s.LibraryChoice.clear();
    if (!confirmLeaveDocument(form))
        return;
    s.DocPath = choice;
    form.ShowRecentEntry(choice);
    FileCommand(form, kOpenCurrent);
}

void buildFileMenu(Form1 &form)
{
    struct Item {
        int index;
        const char *caption;
        QKeyCombination shortcut;
    };
    static const Item kItems[] = {
        {0, "Apri ...", {}},
        {1, "Salva", {}},
        {2, "Salva con nome ...", {}},
        {3, "Salva sel. con nome ...", {}},
        {4, "Salva come RTF", {}},
        {5, "Nuovo testo", {}},
        {6, "Nuovo RTF", {}},
        {7, "Apri Biblioteca", Qt::CTRL | Qt::Key_B},
        {8, "Copia sel. in appunti", Qt::CTRL | Qt::Key_C},
        {9, "Copia tutto  in appunti", Qt::CTRL | Qt::Key_T},
        {10, "Importa da appunti", Qt::CTRL | Qt::Key_V},
        {11, "Inserisci file", {}},
        {12, nullptr, {}},
        {13, "Fine", {}},
    };
    QMenu *menu = form.NNfil;
    QAction *before = form.Mnufile[14];
    for (const Item &item : kItems) {
        QAction *action;
        if (!item.caption) {
            action = new QAction(menu);
            action->setSeparator(true);
        } else {
            action = new QAction(QString::fromUtf8(item.caption), menu);
            if (item.shortcut.key() != Qt::Key_unknown)
                action->setShortcut(QKeySequence(item.shortcut));
            const int index = item.index;
            QObject::connect(action, &QAction::triggered, &form,
                             [&form, index] { FileCommand(form, index); });
        }
        menu->insertAction(before, action);
        form.Mnufile[item.index] = action;
    }
}

void buildElementiFrame(Form1 &form)
{
    QGroupBox *frame = form.Framel;
    QFont frameFont(QStringLiteral("Arial"));
    frameFont.setPointSizeF(9);
    frameFont.setBold(true);
    frame->setFont(frameFont);
    frame->setAutoFillBackground(true);
    QPalette green = frame->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    green.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(green);

    const double sizes[4] = {10.2, 7.8, 7.8, 7.8};
    const double tops[4] = {300, 500, 700, 900};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(frame);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(sizes[i]);
        f.setBold(true);
        label->setFont(f);
        host::setGeometryTwips(label, {120, tops[i], 1000, 200});
        form.Labelem[i] = label;
    }
    const char *captions[2] = {"OK", "Apri Libro"};
    const double lefts[2] = {120, 1332};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(captions[i]), frame);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.8);
        f.setBold(true);
        button->setFont(f);
        host::setGeometryTwips(button, {lefts[i], 1188, 1092, 220});
        form.Framok[i] = button;
    }
    QObject::connect(form.Framok[0], &QPushButton::clicked, frame, &QWidget::hide);
    QObject::connect(form.Framok[1], &QPushButton::clicked, frame, [&form] {
        form.Framel->hide();
        OpenBook(form);
    });
}
