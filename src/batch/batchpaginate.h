#pragma once

#include "batch/batchdocument.h"
#include "host/richtextbox.h"
#include "state/appstate.h"

#include <memory>
#include <optional>

// paginor-batch paginate [--lines N] [--font NAME] [--size N] [--bold|--no-bold] [--width TWIPS]
// [--pages] [--time] [--] INPUT: lays INPUT ("-": standard input) out as the book window does and
// prints the page end table as JSON on standard output, with the text of each page for --pages
// and the layout's own time in seconds for --time (without it, the same input always prints the
// same bytes). Returns the exit status: 0 done, 1 the file cannot be read or the output cannot be
// written, 2 bad usage.
int runBatchPaginate(const BatchArgs &args);

// A document opened as the editor opens it and laid out as the book window lays it out: its
// state (page table, book values) and, for a rich document, the editor's box holding it.
struct BatchBook {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<RichTextBox> editor = std::make_unique<RichTextBox>();
    double seconds = 0;   // the layout's own time
    double wrapTwips = 0; // the width the page boxes wrap their lines at
};

// The help lines of the layout options, for the commands that take them.
extern const char *const kLayoutOptionsHelp;

// Adds the layout options of paginate to line: --lines, --font, --size, --bold, --no-bold,
// --width.
void addLayoutOptions(BatchCommandLine &line);

// Opens the document named input, as the editor does, and lays it out with the layout options
// line read. Nothing, with status 2 when an option's value is refused (its line and the usage
// written) or 1 when the file cannot be read (its line written).
std::optional<BatchBook> openBatchBook(const BatchCommandLine &line, const QByteArray &input,
                                       int &status);
