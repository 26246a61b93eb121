#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files and programs as tests use them.

// The file's bytes, or nothing when it cannot be read.
QByteArray readAll(const QString &path);
// Creates or replaces the file; a file that cannot be written fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
// Runs program with args to its end (at most timeoutMs) and collects what it wrote.
ProgramRun runProgram(const QString &program, const QStringList &args, int timeoutMs = 60000);
