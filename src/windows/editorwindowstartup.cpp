// The editor window's start-up and shut-down.
#include "windows/editorwindow.h"

#include "documents/documentkind.h"
#include "documents/filecommand.h"
#include "editing/editorformat.h"
#include "host/failurelog.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "state/settings.h"
#include "windows/aboutwindow.h"
#include "windows/bookwindow.h"

#include <QProgressBar>
#include <algorithm>
#include <stdexcept>

namespace {

QString withTrailingSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Before the window is laid out: the folders, the settings and the empty editor; false when
// there is no settings file. A line of the file that gives no valid value takes its default
// alone, and the reader is told which.
bool stageOne(EditorWindow &form)
{
    AppState &s = form.state();
    HostServices &host = form.host();
    s.folders.startDir = withTrailingSlash(host.CurrentDir());
    s.folders.settingsDir = withTrailingSlash(host.ConfigDir());

    const LoadedSettings loaded = LoadSettings(s, defaultSettings(form.Editor().BackColor()));
    if (loaded.file == SettingsFile::Missing)
        return false;
    const SettingsValues &values = loaded.read.values;
    applySettings(s, values);
    s.folders.libraryDir = values.libraryDir;
    const std::vector<int> &defaulted = loaded.read.defaultedLines;
    if (std::find(defaulted.begin(), defaulted.end(), 11) == defaulted.end())
        form.ShowRecentEntry(values.lastDocument);
    if (loaded.file == SettingsFile::Unreadable || !loaded.read.complete())
        host.MsgBox(settingsDefaultedMessage(s, loaded));
    return true;
}

void startupRecovery(EditorWindow &form)
{
    AppState &s = form.state();
    form.host().MsgBox(QStringLiteral("su ") + s.folders.settingsDir +
                       QStringLiteral("paginor.ini non si trova"));
    applySettings(s, defaultSettings(form.Editor().BackColor()));
    SaveSettings(s); // the reader has just been told that there are no saved options
}

// The rest of the start: the editor's format, the command-line document, the layout, the About
// box and the book window.
void stageTwo(EditorWindow &form)
{
    AppState &s = form.state();
    RichTextBox &rtb = form.Editor();
    rtb.SetRightMargin(0.9 * rtb.Width());

    applyEditorFormat(rtb, s);

    s.document.path = QLatin1String(kNewTextName);
    s.document.isRtf = false;
    rtb.SetText(QLatin1String(kNewTextPrompt));

    RichTextBox &reading = form.ReadingBox();
    reading.SetLeft(rtb.Left());
    reading.SetWidth(rtb.Width());
    reading.SetRightMargin(0.9 * reading.Width());
    rtb.SetSelAlignment(0);

    const QString commandLine = form.host().CommandLine();
    if (!commandLine.isEmpty()) {
        s.document.path = commandLine;
        s.document.isRtf = isRichTextName(commandLine);
        form.ShowRecentEntry(commandLine);
        FileCommand(form, FileItem::OpenCurrent);
    }

    form.UpdateCaption();
    // A document opened here has its caret where its reader left it.
    if (commandLine.isEmpty())
        rtb.SetSelStart(0);
    rtb.document()->setModified(false); // the prompt text is no change of the user's
    rtb.ClearUndoHistory();
    form.LayoutEditor();

    form.ShowAbout();
    AboutWindow *about = form.aboutWindow();
    form.move(about->pos());
    form.resize(about->size());
    form.BookWindowOrNew().setGeometry(about->geometry());
}

} // namespace

void EditorWindow::startUp()
{
    // The progress bar over the status line; the find panel at the editor's corner and the
    // reading line under its left edge.
    const auto label = host::geometryTwips(m_statusLine);
    host::setLeftTwips(m_progressBar, label.left);
    host::setTopTwips(m_progressBar, label.top);
    host::setLeftTwips(m_findPanel, m_editorBox->Left());
    host::setTopTwips(m_findPanel, m_editorBox->Top());
    host::setLeftTwips(m_readingLine, m_editorBox->Left());
    bool recovered = false;
    if (!stageOne(*this)) {
        startupRecovery(*this);
        recovered = true;
    }
    try {
        stageTwo(*this);
    } catch (const std::exception &failure) {
        qCWarning(lcFailures, "start-up failed: %s", failure.what());
        // The recovery runs once: a failure that persists leaves the defaults and the editor.
        if (recovered)
            return;
        startupRecovery(*this);
        try {
            stageTwo(*this);
        } catch (const std::exception &again) {
            qCWarning(lcFailures, "start-up failed again from the default options: %s",
                      again.what());
        }
    }
}

void EditorWindow::shutDown()
{
    // The options stay as the file holds them; a line it cannot give keeps the value in use.
    SettingsValues inUse = settingsFromState(m_state);
    inUse.lastDocument = m_state.document.path;
    inUse.libraryDir = m_state.folders.libraryDir;
    const LoadedSettings loaded = LoadSettings(m_state, inUse);
    applySettings(m_state, loaded.read.values);
    if (!SaveSettings(m_state))
        m_host.MsgBox(settingsNotSavedMessage(m_state));
    if (m_about)
        m_about->close();
    CloseBookWindow();
}
