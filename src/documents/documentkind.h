#pragma once

#include <QString>

class RichTextBox;

// A document is rich text when its file name ends in ".rtf", in any case. (A folder whose name
// holds "RTF" says nothing about the file inside it.)
bool isRichTextName(const QString &path);

// True when the file's content begins with RTF source ("{\rtf", after blanks).
bool holdsRtfSource(const QString &path);

enum class LoadedAs { Nothing, PlainText, RichText };

// Reads path into box as the editor opens a document: RTF source is read as RTF whatever the
// file's name, anything else as plain text. Nothing, with the box unchanged, when the file
// cannot be read.
LoadedAs loadDocumentFile(RichTextBox &box, const QString &path);

// Writes the box to path, as RTF when the name ends in ".rtf", as plain text otherwise; the
// file is replaced atomically. False, with any old file untouched, when it cannot be written.
bool saveDocumentFile(RichTextBox &box, const QString &path);
