#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// While it lives, the program keeps what it remembers between runs in a temporary folder of its
// own ($XDG_STATE_HOME); without one, a test keeps nothing.
class StateFolder {
public:
    StateFolder() : m_old(qgetenv("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", m_dir.path().toUtf8());
    }
    ~StateFolder()
    {
        if (m_old.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", m_old);
    }
    StateFolder(const StateFolder &) = delete;
    StateFolder &operator=(const StateFolder &) = delete;

    // The program's own folder in it, ending in "/".
    QString path() const { return m_dir.path() + QStringLiteral("/paginor/"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
