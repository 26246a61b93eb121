#include "host/failurelog.h"

// Only critical messages would print by default, and the category writes none: a warning prints
// once a logging rule turns the category on.
Q_LOGGING_CATEGORY(lcFailures, "paginor.failures", QtCriticalMsg)
