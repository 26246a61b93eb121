#pragma once

#include "batch/nodialoghost.h"

// The user of a benchmark: every question gets the same answer, every file dialog picks file (or
// is cancelled when file is empty), and there is no clipboard, font or colour to choose.
class BenchHost : public NoDialogHost {
public:
    BenchHost(QString configDir, MsgAnswer answer)
        : m_configDir(std::move(configDir)), m_answer(answer)
    {}

    QString file;

    MsgAnswer MsgBox(const QString &, MsgButtons, const QString &) override { return m_answer; }
    std::optional<QString> ShowOpen(const FileDialog &) override { return chosen(); }
    std::optional<QString> ShowSave(const FileDialog &) override { return chosen(); }
    QString ConfigDir() override { return m_configDir; }
    QString CurrentDir() override { return QStringLiteral("/tmp"); }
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
