#pragma once

#include "state/appstate.h"

#include <QString>

// The book sidecar: a block of plain text at the end of a saved document that keeps the page
// references and the index, written after the text as
//   CR LF "* RIFERIMENTI PAGINE * " settings.linesPerPage settings.bookFontSize
//   settings.bookFontBold book.bookmarkPage
//         book.pageEnd(1) .. book.pageEnd(book.pageCount + 1), each number followed by a blank
//   CR LF "* INDICE * " CR LF, then each index entry followed by CR LF.
// Positions below are 0-based offsets into texts whose line ends are CR LF.

inline const QString kReferencesMarker = QStringLiteral("* RIFERIMENTI PAGINE * ");
inline const QString kIndexMarker = QStringLiteral("* INDICE * ");

struct Sidecar {
    QString references; // empty when there are no pages
    QString index;      // empty when there is no index
    QString text() const { return references + index; }
    qsizetype length() const { return references.size() + index.size(); }
};

// The sidecar of the book state in the record: every index entry the record holds (up to 200),
// and for a table of 2000 pages a final 0 in place of the cell beyond it.
Sidecar BuildSidecar(const AppState &state);

// Where a sidecar goes: before the final CR LF of the text, or at its very end.
qsizetype sidecarInsertionPoint(const QString &text);

struct SidecarRead {
    qsizetype length = 0; // characters cut off the end of the text (0: no sidecar)
    int indexEntries = 0; // index entries restored
    bool failed = false;  // a damaged sidecar stopped the reading where it stood
};

// Cuts the sidecar off workText and restores book.indexItem, book.pageEnd, book.pageCount,
// settings.linesPerPage, settings.bookFontSize, settings.bookFontBold and book.bookmarkPage from
// it. Everything before the sidecar's first marker is kept; a marker quoted in the document's own
// text (not at a line start, or followed by more than a sidecar holds) is text. A damaged sidecar
// ends the reading there, and what was restored stays: more than 200 index entries or 2000 pages,
// lines per page outside 1 to 500, a font size outside 4 to 72, a bookmark beyond the page table, a
// page end that falls back or lies beyond the text, a number beyond its field's width.
SidecarRead ReadSidecar(AppState &state, QString &workText);
