#pragma once

#include "core/appstate.h"
#include "documents/sidecar.h"

#include <QString>

class RichTextBox;

// Opening a document into an editor box and saving one from it, with the book sidecar.

struct OpenedDocument {
    bool read = false;     // false: the file could not be read (the box is empty)
    bool rich = false;     // read as RTF
    SidecarRead sidecar;
};

// Reads path into box as "Apri" does: RTF source as RTF, anything else as plain text in its
// own encoding; the book sidecar is cut off and the book state restored into state (whose
// page table and index were cleared by the caller). state.WorkText ends as the text without
// its sidecar. The whole load is one undo step of the box.
OpenedDocument openDocumentInto(RichTextBox &box, AppState &state, const QString &path);

// Writes the box's document to path (RTF when rich, else plain text in the form it was read in)
// with sidecar inserted at its place, working on a copy: the box's text, selection and history
// do not change. Atomic; false when the file cannot be written.
bool writeDocument(RichTextBox &box, const QString &path, bool rich, const QString &sidecar);

// "Salva come RTF": the path with the extension of its file name replaced by "rtf", or ".rtf"
// appended when the file name has no dot.
QString rtfSaveName(const QString &path);

// The "Elementi" title: the text before its first line feed (a CR just before it included),
// cut to 50 characters and " ..." when longer, padded with blanks to 30 when shorter.
QString documentTitle(const QString &text);

// The folder part of a path, up to and including its last "/" ("" when it has none).
QString folderOf(const QString &path);
