#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Bookmarks (the outline) added to a PDF that QPdfWriter wrote, which has no way to write them.

// One bookmark: its title and the PDF page it leads to (0-based).
struct PdfOutlineItem {
    QString title;
    int page = 0;
};

// pdf with an outline listing items in their order, shown when the file is opened, added as an
// incremental update (the bytes of pdf stay as they were, the update follows them). pdf itself
// when items is empty. Nothing when pdf is not laid out as a PDF writer of this kind writes one
// (a cross-reference table, a trailer naming the catalog, a page tree), or an item leads to a
// page it does not have.
std::optional<QByteArray> withPdfOutline(const QByteArray &pdf, const QList<PdfOutlineItem> &items);
