#include "core/startup.h"

#include "appearance/form3.h"
#include "book/bookcommands.h"
#include "book/form2.h"
#include "core/form1.h"
#include "core/settings.h"
#include "core/statusline.h"
#include "documents/documentkind.h"
#include "documents/filecommand.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "host/twips.h"

#include <QProgressBar>
#include <stdexcept>

namespace {

QString withTrailingSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Before the window is laid out: the folders, the settings and the empty editor; false when
// the settings file cannot be used.
bool stageOne(Form1 &form)
{
    AppState &s = form.state();
    HostServices &host = form.host();
    s.CrLf = QStringLiteral("\r\n");
    s.StartDir = withTrailingSlash(host.CurrentDir());
    const auto label = host::geometryTwips(form.Label1);
    host::setLeftTwips(form.Progbar, label.left);
    host::setTopTwips(form.Progbar, label.top);
    host::setLeftTwips(form.Framcer, form.RTB->Left());
    host::setTopTwips(form.Framcer, form.RTB->Top());
    s.WinDir = withTrailingSlash(host.ConfigDir());

    const auto values = LoadSettings(s);
    if (!values)
        return false;
    applySettings(s, *values);
    s.LibraryDir = values->libraryDir;
    form.ShowRecentEntry(values->lastDocument);
    return true;
}

void startupRecovery(Form1 &form)
{
    AppState &s = form.state();
    form.host().MsgBox(QStringLiteral("su ") + s.WinDir + QStringLiteral("paginor.ini non si trova"));
    applySettings(s, defaultSettings(form.RTB->BackColor()));
    SaveSettings(s); // a folder that cannot be written costs only the saved options
}

// The rest of the start: the editor's format, the command-line document, the layout, the About
// box and the book window.
void stageTwo(Form1 &form)
{
    AppState &s = form.state();
    RichTextBox &rtb = *form.RTB;
    rtb.SetRightMargin(0.9 * rtb.Width());

    form.ApplyEditorFormat();

    s.DocPath = QLatin1String(kNewTextName);
    s.IsRtf = kFalse;
    rtb.SetText(QLatin1String(kNewTextPrompt));

    form.RTBLETT->SetLeft(rtb.Left());
    form.RTBLETT->SetWidth(rtb.Width());
    form.RTBLETT->SetRightMargin(0.9 * form.RTBLETT->Width());
    rtb.SetSelAlignment(0);
    host::setLeftTwips(form.Label3, rtb.Left());

    const QString commandLine = form.host().CommandLine();
    if (!commandLine.isEmpty()) {
        s.DocPath = commandLine;
        s.IsRtf = flag(isRichTextName(commandLine));
        form.ShowRecentEntry(commandLine);
        FileCommand(form, kOpenCurrent);
    }

    form.UpdateCaption();
    rtb.SetSelStart(0);
    rtb.document()->setModified(false); // the prompt text is no change of the user's
    rtb.ClearUndoHistory();
    form.LayoutEditor();

    form.ShowAbout();
    Form3 *about = form.aboutWindow();
    form.move(about->pos());
    form.resize(about->size());
    bookWindow(form).setGeometry(about->geometry());
}

} // namespace

void runStartup(Form1 &form)
{
    bool recovered = false;
    if (!stageOne(form)) {
        startupRecovery(form);
        recovered = true;
    }
    try {
        stageTwo(form);
    } catch (const std::exception &) {
        // The recovery runs once: a failure that persists leaves the defaults and the editor.
        if (recovered)
            return;
        startupRecovery(form);
        try {
            stageTwo(form);
        } catch (const std::exception &) {
        }
    }
}

void runShutdown(Form1 &form)
{
    AppState &s = form.state();
    if (const auto values = LoadSettings(s))
        applySettings(s, *values);
    SaveSettings(s);
    if (Form3 *about = form.aboutWindow())
        about->close();
    closeBookWindow(form);
}
