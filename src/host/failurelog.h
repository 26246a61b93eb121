#pragma once

#include <QLoggingCategory>

// Failures the program recovers from without telling the reader: the settings file not written,
// the help file not found, a damaged sidecar read only up to the damage, a start-up that failed
// and began again from the default options. Each is one warning of the category
// "paginor.failures", which prints nothing unless it is turned on, for instance with
//     QT_LOGGING_RULES="paginor.failures=true" paginor
// Failures the reader is told of in a message are not logged again.
Q_DECLARE_LOGGING_CATEGORY(lcFailures)
