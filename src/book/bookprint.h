#pragma once

#include "state/appstate.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class PlainPdf;
class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QTextDocument;
struct PdfOutlineItem;

// The book on paper: its pages as the book window's page boxes show them, painted on the sheets of
// a paged device (a PDF writer, a printer), one page per A5 sheet or two facing pages per A4
// sheet. Nothing here needs a widget.

// The pages of a book, taken from it once: printing them can go on while the reader turns pages
// or changes the book.
class PrintedBook {
public:
    // A plain document: its pages are cut out of text (the editor's Text) by the page table of
    // state, without the separators at their edges, in the book font, as the page boxes show
    // them. wrapTwips: the width the page boxes wrap their lines at (their RightMargin).
    static std::shared_ptr<const PrintedBook> plain(const AppState &state, const QString &text,
                                                    double wrapTwips);
    // A rich document: its pages are the ranges of editorDocument (copied here, with its own
    // formatting) that the page table gives, as the page boxes show them: with its type at
    // typeScale percent of the document's sizes, the scale the boxes show it at.
    static std::shared_ptr<const PrintedBook> rich(const AppState &state,
                                                   const QTextDocument &editorDocument,
                                                   double wrapTwips, int typeScale = 100);
    ~PrintedBook();
    PrintedBook(const PrintedBook &) = delete;
    PrintedBook &operator=(const PrintedBook &) = delete;

    int pageCount() const { return m_state.book.pageCount; }
    // Whether the pages are cut out of a plain text (plainLines gives them).
    bool isPlain() const { return !m_document; }
    // Page p (1-based) as its page box shows it: the same text, fonts and display lines, laid out
    // at the page boxes' wrap width in pixels of the screen. Nothing for a page the table does not
    // hold.
    std::unique_ptr<QTextDocument> pageDocument(int page) const;
    // Page p (1-based) of a plain book as its lines: the page's paragraphs laid out one by one, at
    // the places, in the font and the lines that pageDocument gives them, without a document
    // around them. Nothing for a rich book or a page the table does not hold.
    struct PlainLines {
        std::vector<std::unique_ptr<QTextLayout>> paragraphs; // positioned within the page
        qreal height = 0;                                     // of all the lines
    };
    std::optional<PlainLines> plainLines(int page) const;
    // The font the page numbers are printed in: the book font, not bold, as a pixel size of the
    // screen (so that it scales with the pages).
    QFont numberFont() const;
    // The wrap width of the pages, pixels of the screen.
    int wrapPixels() const { return m_wrapPixels; }

private:
    PrintedBook(const AppState &state, double wrapTwips);
    std::unique_ptr<QTextDocument> newPage() const;
    void fillPlain(QTextDocument &page, int32_t start, int32_t last) const;
    void fillRich(QTextDocument &page, int32_t start, int32_t last) const;

    AppState m_state;                          // the page table and the book values
    QString m_text;                            // plain: the text the pages are cut out of
    QFont m_plainFont;                         // plain: the font of the pages' text
    std::unique_ptr<QTextDocument> m_document; // rich: the document the pages are taken from
    int m_wrapPixels = 1;
    int m_typeScale = 100; // rich: percent of the document's type sizes
};

// Which book pages go on which sheet.
struct SheetPlan {
    // Pages from to to (1-based, both included); pairs: two facing pages per sheet, pages 2k - 1
    // and 2k on one sheet, so that the odd pages stand on the left; else one page per sheet. A
    // pair that the range cuts leaves the other half of its sheet blank.
    SheetPlan(int from, int to, bool pairs);
    int sheetCount() const;
    // The book page on sheet s (0-based) at side 0 (the left, or the only one) or 1 (the right);
    // 0 for a side left blank.
    int pageOn(int sheet, int side) const;
    // The sheet (0-based) that holds book page p; -1 when p is not printed.
    int sheetOf(int page) const;

    int from = 1;
    int to = 0;
    bool pairs = false;
};

// The sheets of a plan: A5 portrait for one page a sheet, A4 landscape for pairs, without margins.
QPageLayout sheetLayout(bool pairs);
// Sets device up for the sheets of plan: A5 portrait for one page a sheet, A4 landscape for pairs,
// without margins (the pages keep margins of their own).
void setUpSheets(QPagedPaintDevice &device, bool pairs);

// Paints the sheets of a plan one at a time, so that a long book can be printed in steps. Each
// page fills the width of its half of the sheet within the margins (the same size of type
// throughout the book; a page too tall for the sheet is made smaller), with its number centred
// under it.
class SheetPainter {
public:
    SheetPainter(std::shared_ptr<const PrintedBook> book, const SheetPlan &plan);

    // Starts painting on device, which setUpSheets prepared; false when it cannot be painted on.
    bool begin(QPagedPaintDevice &device);
    // Starts writing the sheets of a plain book's pages into pdf instead, their lines as glyphs.
    bool begin(PlainPdf &pdf);
    // Paints the next sheet; false when the device refused it, or pdf a font of the page.
    bool paintNextSheet();
    // Whether the last sheet failed because pdf could not embed a font of its page.
    bool fontRefused() const { return m_fontRefused; }
    bool done() const { return m_next >= m_plan.sheetCount(); }
    int sheetsPainted() const { return m_next; }
    int sheetCount() const { return m_plan.sheetCount(); }
    // Ends the painting (whatever was painted stays); false when the device failed.
    bool end();

private:
    bool paintPage(const QRectF &half, int page, double dpi);

    std::shared_ptr<const PrintedBook> m_book;
    SheetPlan m_plan;
    QPagedPaintDevice *m_device = nullptr;
    PlainPdf *m_plainPdf = nullptr;
    QPainter m_painter;
    int m_next = 0;
    bool m_fontRefused = false;
};

// A book as a PDF, made in memory a sheet at a time as a SheetPainter paints it: a plain book's
// sheets written by PlainPdf (a few bytes a glyph), a rich book's painted by QPdfWriter, and a
// plain book's too when one of its fonts cannot be embedded by PlainPdf (then the sheets already
// written are painted again). Titled title, made by "Paginor".
class BookPdf {
public:
    BookPdf(std::shared_ptr<const PrintedBook> book, const SheetPlan &plan, const QString &title);
    ~BookPdf();
    BookPdf(const BookPdf &) = delete;
    BookPdf &operator=(const BookPdf &) = delete;

    // Starts the file; false when it cannot be made.
    bool begin();
    // Paints the next sheet; false when it failed.
    bool paintNextSheet();
    bool done() const { return m_painter->done(); }
    int sheetsPainted() const { return m_painter->sheetsPainted(); }
    int sheetCount() const { return m_painter->sheetCount(); }
    // The whole file, with outline as its bookmarks; nothing when it could not be made.
    std::optional<QByteArray> finish(const QList<PdfOutlineItem> &outline);

private:
    bool beginQt();

    std::shared_ptr<const PrintedBook> m_book;
    SheetPlan m_plan;
    QString m_title;
    std::unique_ptr<PlainPdf> m_plainPdf;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_qtPdf;
    // Declared last: it ends painting before the devices go.
    std::unique_ptr<SheetPainter> m_painter;
};
