#pragma once

#include <QLoggingCategory>

// Failures the program recovers from on its own: the settings file or a state file that cannot
// be read or written, a damaged sidecar read only up to the damage, the help file not found, a
// start-up that failed and began again from the default options. Each is one warning of the
// category "paginor.failures", which prints nothing unless a logging rule turns it on, e.g.
//     QT_LOGGING_RULES="paginor.failures=true" paginor
Q_DECLARE_LOGGING_CATEGORY(lcFailures)
