#pragma once

#include "host/hostservices.h"

class QWidget;

namespace host {

// The dialog that asks how the book goes on paper: one page per A5 sheet or two facing pages per
// A4 sheet, and which pages (all, the ones shown, from one page to another). It starts from
// choice and writes the answer back into it; false, choice unchanged, when cancelled.
bool askBookPrint(QWidget *parent, const HostServices::BookPrintRequest &request,
                  HostServices::BookPrintChoice &choice);

} // namespace host
