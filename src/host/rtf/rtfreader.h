#pragma once

// Reading RTF into a QTextDocument.
//
// What is kept: paragraphs (one QTextBlock each; \line, \row and \sect also end one), text
// with tabs and page breaks (U+000C), font family and point size (every run carries both:
// from the font table, \deffN, else Times New Roman at 12 pt), bold, italic, underline
// (any style), strike-out, text colour, background (\highlight, \cb), paragraph alignment
// (left, centre, right; justified reads as left), and PNG and JPEG pictures (see
// rtfimage.h). A table row is a paragraph with its cells separated by tabs. Headers,
// footers, footnotes, fields' instructions, list labels, objects, other pictures and
// style sheets are left out (writers repeat a style's formatting in the text).

#include <QByteArrayView>
#include <QString>
#include <QTextCursor>

namespace rtf {

// True when data, after optional leading blanks and line ends, begins with "{\rtf".
bool isRtfSource(QByteArrayView data);

// Reads RTF source and inserts its formatted content at the cursor, replacing the cursor's
// selection; the cursor ends after the inserted content. All changes form one edit block
// (nested in the caller's, if it has one open). Never throws and never reads outside
// source: malformed input (unbalanced braces, truncation, absurd numbers, deep nesting)
// gives whatever text could be read. A final \par gives a final empty paragraph. A paragraph of
// the source that joins text of the paragraph at the cursor (the first, when text stands before
// the cursor; the last, when text stands after it) keeps that paragraph's alignment.
void insertRtf(QTextCursor &cursor, QByteArrayView source);

// The text insertRtf puts into an empty document, as RichTextBox::Text reads it back: every
// paragraph break a CR LF, a picture U+FFFC; read without building a document, for a caller that
// wants the text alone.
QString readRtfText(QByteArrayView source);

} // namespace rtf
