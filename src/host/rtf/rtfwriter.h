#pragma once

// Writing a QTextDocument as RTF 1.9 (Windows-1252, \uN for the rest). Writes what
// rtfreader.h reads: paragraphs and their alignment, runs with font family, size, bold,
// italic, underline, strike-out, text and background colour, tabs, page breaks
// (U+000C as \page) and PNG/JPEG pictures.

#include <QByteArray>
#include <QTextDocument>

namespace rtf {

// RTF source of the document range [from, to), counted in QTextDocument positions
// (0-based; a paragraph separator counts one). to = -1 means the end of the document.
// Out-of-range positions are clamped; an empty range gives a valid RTF without text.
// A paragraph separator inside the range is written as \par.
QByteArray writeRtf(const QTextDocument &doc, int from = 0, int to = -1);

} // namespace rtf
