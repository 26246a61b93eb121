#pragma once

class BookView;
class EditorView;

// The reader's place in each document, kept between runs in the state folder (not in the
// document): the caret, and the page the book showed on the left.

// The current document is being left (another is opened, a new one made, or the program ends):
// when it has a file, its caret is remembered, and its page when the book showed it since it was
// opened (otherwise the page remembered before stays). Never fails: a place that cannot be
// written is passed over.
void keepReaderPlace(EditorView &editor);

// The current document has just been opened: the caret goes back where the reader left it
// (scrolled into view; at the end when the text has grown shorter), and the page waits for the
// book to be shown, unless the document's own book sidecar holds a bookmark. Without a place
// remembered nothing changes.
void restoreReaderPlace(EditorView &editor);

// The book window has shown the first pair of its pages (of the layout it had, or of one just
// made): once after the document was opened, it goes on to the pair whose left page is the
// reader's page (the last pair when the book is shorter now). A sample or a manual layout leaves
// the page waiting.
void resumeReaderPage(BookView &book);
