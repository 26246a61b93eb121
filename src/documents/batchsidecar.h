#pragma once

#include <QStringList>

// paginor-batch sidecar FILE: reads FILE as "Apri" does and prints what its book sidecar holds,
// as JSON on standard output. Exit status 0, or 1 with one Italian line on standard error.
int runBatchSidecar(const QStringList &args);
