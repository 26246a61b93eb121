#pragma once

#include "editing/edititems.h"

#include <QByteArray>

// The Edit items whose work is local (line ends, spaces, letters) run over the bytes of a plain
// text file, without decoding it: a book is read, changed where it lies and written, never held
// twice. The result is byte for byte what decoding the file, running the item on its whole text
// (transformWorkText, one space appended) and encoding the result in the file's form would give.

// Whether item can run over the bytes of some files (0, 2, 4, 6, 7, 8, 9, 10, 11, 13).
bool editsBytes(EditItem item);

// Runs item over bytes, the whole content of a plain text file without a sidecar, and returns
// true with the file's new content in bytes. False, bytes left as they were, when the bytes need
// the decoded text: UTF-16, line ends of both kinds or lone CRs, a sidecar's marker, a letter
// whose new case Windows-1252 has no single byte for, an item that does not run over bytes.
bool editBytes(EditItem item, QByteArray &bytes);

// "Cambia tutti" with the case matched over bytes, the whole content of a plain text file without
// a sidecar: every occurrence of what, from the start, replaced by with; count receives their
// number. The result is what decoding the file, replaceAllInText and encoding in the file's form
// would give. False, bytes left as they were, when the bytes need the decoded text (as
// editBytes), when what or with holds a line end or a character beyond the BMP, or when the
// file's encoding has no bytes for them.
bool replaceBytes(QByteArray &bytes, const QString &what, const QString &with, qsizetype &count);
