#pragma once

#include "host/hostservices.h"

// The user of a benchmark: every question gets the same answer, every file dialog picks file (or
// is cancelled when file is empty), and there is no clipboard, font or colour to choose.
class BenchHost : public HostServices {
public:
    BenchHost(QString configDir, MsgAnswer answer)
        : m_configDir(std::move(configDir)), m_answer(answer)
    {}

    QString file;

    MsgAnswer MsgBox(const QString &, MsgButtons, const QString &) override { return m_answer; }
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> ShowOpen(const FileDialog &) override { return chosen(); }
    std::optional<QString> ShowSave(const FileDialog &) override { return chosen(); }
    bool ShowFont(FontChoice &) override { return false; }
    bool ShowColor(int32_t &) override { return false; }
    void ClipboardClear() override {}
    void ClipboardSetText(const QString &) override {}
    QString ClipboardGetText() override { return {}; }
    void SetMousePointer(MousePointer) override {}
    QString ConfigDir() override { return m_configDir; }
    QString CurrentDir() override { return QStringLiteral("/tmp"); }
    QString CommandLine() override { return {}; }
    double ScreenWidth() override { return 1920 * 15.0; }
    double ScreenHeight() override { return 1080 * 15.0; }

private:
    std::optional<QString> chosen() const
    {
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    }

    QString m_configDir;
    MsgAnswer m_answer;
};
