#pragma once

#include "host/hostservices.h"

#include <QTextStream>

// The host of a command run without windows, with no one to answer: a message goes to standard
// error and is acknowledged, a question is answered No, a dialog is cancelled, and there is no
// clipboard, pointer, folder or screen.
class NoDialogHost : public HostServices {
public:
    MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons, const QString &) override
    {
        if (buttons != MsgButtons::OkOnly)
            return MsgAnswer::No;
        QTextStream(stderr) << prompt << '\n';
        return MsgAnswer::Ok;
    }
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> ShowOpen(const FileDialog &) override { return std::nullopt; }
    std::optional<QString> ShowSave(const FileDialog &) override { return std::nullopt; }
    bool ShowFont(FontChoice &) override { return false; }
    bool ShowColor(int32_t &) override { return false; }
    void ClipboardClear() override {}
    void ClipboardSetText(const QString &) override {}
    QString ClipboardGetText() override { return {}; }
    void SetMousePointer(MousePointer) override {}
    QString ConfigDir() override { return {}; }
    QString CurrentDir() override { return {}; }
    QString CommandLine() override { return {}; }
    double ScreenWidth() override { return 0; }
    double ScreenHeight() override { return 0; }
};
