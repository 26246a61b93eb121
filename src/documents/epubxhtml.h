#pragma once

#include "documents/epubbook.h"

#include <QByteArray>
#include <QList>

namespace epub {

enum class ChapterError {
    None,
    Malformed, // not well-formed XML
    Overgrown, // its entities make it grow beyond its own size
};

// Reads an XHTML content document and appends its paragraphs to out: headings, paragraphs and
// the other blocks (a blank line between two of them, none between the items of a list or the
// rows of a table), italics (i, em, cite, dfn, var, and font-style in a style attribute), bold
// (b, strong, font-weight), line breaks (br, and the lines of pre), list items ("• " or the
// item's number, a tab for each list it stands in beyond the first), table cells (separated by
// tabs). Runs of blanks and line ends become one blank, as a browser shows them. The head,
// scripts, styles, pictures (SVG included), ruby annotations and page-number markers are left
// out, as are control characters, soft hyphens and characters that are not characters. On an
// error the paragraphs read so far stay in out.
ChapterError readChapter(const QByteArray &xhtml, QList<Paragraph> &out);

} // namespace epub
