#pragma once

#include "host/richtextbox.h"
#include "state/appstate.h"

#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <optional>

// paginor-batch paginate [--lines N] [--font NAME] [--size N] [--bold|--no-bold] [--width TWIPS]
// [--pages] INPUT: lays INPUT out as the book window does and prints the page end table as JSON
// on standard output. Returns the exit status: 0 done, 1 the file cannot be read, 2 bad usage.
int runBatchPaginate(const QStringList &args);

// A document opened as the editor opens it and laid out as the book window lays it out: its
// state (page table, book values) and, for a rich document, the editor's box holding it.
struct BatchBook {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<RichTextBox> editor = std::make_unique<RichTextBox>();
    double seconds = 0; // the layout's own time
};
// Reads the layout options of paginate and the document's name from args, opens and lays it out.
// Options it does not know go to others, in order. Nothing, with status 2 for bad usage (no line
// written) or 1 for a file that cannot be read (its line written).
std::optional<BatchBook> openBatchBook(const QStringList &args, QStringList &others, int &status);

// object on standard output, on one line.
void printJson(const QJsonObject &object);
