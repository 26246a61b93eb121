#pragma once

#include "documents/epub.h"
#include "documents/sidecar.h"
#include "host/fileio.h"
#include "host/textcodec.h"
#include "state/appstate.h"

#include <QString>
#include <optional>

class RichTextBox;

// Opening a document into an editor box and saving one from it, with the book sidecar. The editor
// and every batch command open and save documents through these functions alone.

// A document file as read from disk, before anything is made of it.
struct DocumentFile {
    bool rich = false;       // the file holds RTF source (whatever its name)
    QByteArray rtfSource;    // rich: the file's bytes
    host::DecodedText plain; // plain: the text, CR LF line ends, and how it was stored
    // The file as it stood before it was read (so a change made while it was read counts as a
    // change since the opening); nothing when it could not be told.
    std::optional<host::FileStamp> stamp;
    // An e-book (EPUB: a file whose name ends in .epub, or any file that begins as one): the book
    // read from it, rich set; or, when it cannot be read (damaged, or protected by DRM), why not,
    // and nothing else of the file (see refused). It is made text when it is loaded.
    std::optional<epub::ReadResult> ebook;
    bool refused() const { return ebook && ebook->problem != epub::Problem::None; }
};

// Reads the document at path. Nothing when path names no regular file (a FIFO or a device is
// never opened for reading) or the file cannot be read.
std::optional<DocumentFile> readDocumentFile(const QString &path);
// The same for a native file name (see host/fileio.h): its bytes reach the file system unchanged.
std::optional<DocumentFile> readDocumentFile(const QByteArray &nativeName);
// A document whose bytes were read from elsewhere (standard input), as readDocumentFile makes
// it of a file's bytes; it has no stamp.
DocumentFile documentFromBytes(QByteArray bytes);

struct OpenedDocument {
    bool read = false; // false: the file could not be read (the box is empty)
    bool rich = false; // read as RTF
    SidecarRead sidecar;
    std::optional<host::FileStamp> stamp; // the file read, as DocumentFile::stamp
    std::optional<QString> ebookTitle;    // read from an e-book: its title ("" without one)
};

// Puts a document read by readDocumentFile into box as "Apri" does: RTF source as RTF, anything
// else as plain text in its own encoding; the book sidecar is cut off and the book state restored
// into state (whose page table and index were cleared by the caller). state.editor.workText ends as
// the text without its sidecar. The whole load is one undo step of the box. An e-book becomes rich
// text in the editor's font (state.settings.textFontName and settings.textFontSize), and has no
// sidecar; a refused one is not read (the box is left as it was).
OpenedDocument loadDocumentInto(RichTextBox &box, AppState &state, DocumentFile &&file);
// readDocumentFile, then loadDocumentInto; read is false when the file cannot be read.
OpenedDocument openDocumentInto(RichTextBox &box, AppState &state, const QString &path);

// The text of a plain document with sidecar inserted at its place, as the bytes of a file in
// form (which may change to UTF-8, see host::encodeText). The text is not copied.
QByteArray plainDocumentBytes(const QString &text, const QString &sidecar,
                              host::TextFileForm &form);

// The box's document as the bytes of a file (RTF when rich, else plain text in the form it was
// read in) with sidecar inserted at its place, working on a copy: the box's text, selection and
// history do not change. form receives the plain text's form as written.
QByteArray documentBytes(RichTextBox &box, bool rich, const QString &sidecar,
                         host::TextFileForm &form);

// documentBytes written to path, replacing it atomically (host::replaceFile); once written, the
// box remembers the form its plain text was written in, and written (when given) receives the
// stamp of the file written.
host::WriteResult writeDocument(RichTextBox &box, const QString &path, bool rich,
                                const QString &sidecar, host::FileStamp *written = nullptr);

// Whether a save to path would replace the document's file (state.document.file: the same name, or
// the same file under another name) and that file has changed on disk since the document was opened
// or last saved: another program, or another window, wrote it. False for any other file, for a
// document without a file, and when the file is gone.
bool changedOnDisk(const AppState &state, const QString &path);

// Whether path names an e-book, by its name (.epub) or by what the file begins with: such a file is
// never written over.
bool isEbookFile(const QString &path);

// "Salva come RTF": the path with the extension of its file name replaced by "rtf", or ".rtf"
// appended when the file name has no dot.
QString rtfSaveName(const QString &path);

// The "Elementi" title: the text before its first line feed (a CR just before it included),
// cut to 50 characters and " ..." when longer, padded with blanks to 30 when shorter.
QString documentTitle(const QString &text);

// The folder part of a path, up to and including its last "/" ("" when it has none).
QString folderOf(const QString &path);
