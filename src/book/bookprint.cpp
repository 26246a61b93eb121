#include "book/bookprint.h"

#include "book/pagetext.h"
#include "book/pdfoutline.h"
#include "book/plainpdf.h"
#include "book/showpages.h"
#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"
#include "host/twips.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Sheet margins around a page, millimetres; the number stands in the bottom one.
constexpr double kSideMargin = 12;
constexpr double kTopMargin = 12;
constexpr double kBottomMargin = 18;
constexpr double kNumberBaseline = 9; // above the sheet's bottom edge

// The document position of Text position pos (a line end counts two there, one here); a position
// between the CR and the LF of a line end is the CR's.
int docPosition(const QTextDocument &doc, int32_t pos)
{
    const int32_t length = doc.characterCount() - 1 + doc.blockCount() - 1;
    pos = std::clamp<int32_t>(pos, 0, length);
    int lo = 0, hi = doc.blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (doc.findBlockByNumber(mid).position() + mid <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc.findBlockByNumber(lo);
    return b.position() + std::min(pos - (b.position() + lo), b.length() - 1);
}

// The characters a page box cannot hold as they are (they would break the paragraph or be
// dropped) stand as the box shows them.
QString asShown(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// The type of a plain book's pages.
QTextCharFormat bookFormat(const AppState &state)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{state.settings.bookFontName});
    if (state.settings.bookFontSize > 0)
        format.setFontPointSize(state.settings.bookFontSize);
    format.setFontWeight(state.settings.bookFontBold ? QFont::Bold : QFont::Normal);
    return format;
}

// Removes the character at document position at.
void removeAt(QTextDocument &doc, int at)
{
    QTextCursor c(&doc);
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

} // namespace

PrintedBook::PrintedBook(const AppState &state, double wrapTwips)
    : m_state(state), m_wrapPixels(std::max(1, host::twipsToPixels(wrapTwips)))
{
    // The page table and the book values are all the pages need.
    m_state.editor.workText.clear();
}

PrintedBook::~PrintedBook() = default;

std::shared_ptr<const PrintedBook> PrintedBook::plain(const AppState &state, const QString &text,
                                                      double wrapTwips)
{
    std::shared_ptr<PrintedBook> book(new PrintedBook(state, wrapTwips));
    book->m_text = text;
    // The font a page's document gives its text: the book font over the document's default.
    const std::unique_ptr<QTextDocument> sample = book->newPage();
    QTextCursor c(sample.get());
    c.insertText(QStringLiteral("x"), bookFormat(state));
    book->m_plainFont = c.charFormat().font();
    return book;
}

std::shared_ptr<const PrintedBook> PrintedBook::rich(const AppState &state,
                                                     const QTextDocument &editorDocument,
                                                     double wrapTwips, int typeScale)
{
    std::shared_ptr<PrintedBook> book(new PrintedBook(state, wrapTwips));
    book->m_document.reset(editorDocument.clone());
    book->m_typeScale = typeScale;
    return book;
}

std::unique_ptr<QTextDocument> PrintedBook::newPage() const
{
    // As a page box lays its text out: no margin, lines wrapped at a fixed width, at word
    // boundaries or anywhere in a word longer than a line.
    auto page = std::make_unique<QTextDocument>();
    page->setUndoRedoEnabled(false);
    page->setDocumentMargin(0);
    QTextOption option = page->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    page->setDefaultTextOption(option);
    page->setTextWidth(m_wrapPixels);
    return page;
}

std::unique_ptr<QTextDocument> PrintedBook::pageDocument(int page) const
{
    const std::optional<PageRange> range = page >= 1 ? pageRange(m_state, page) : std::nullopt;
    if (!range)
        return nullptr;
    std::unique_ptr<QTextDocument> doc = newPage();
    if (m_document)
        fillRich(*doc, range->start, range->last);
    else
        fillPlain(*doc, range->start, range->last);
    return doc;
}

void PrintedBook::fillPlain(QTextDocument &page, int32_t start, int32_t last) const
{
    QTextCursor c(&page);
    c.insertText(asShown(plainPageText(m_text, start, last).text), bookFormat(m_state));
}

std::optional<PrintedBook::PlainLines> PrintedBook::plainLines(int page) const
{
    const std::optional<PageRange> range = page >= 1 ? pageRange(m_state, page) : std::nullopt;
    if (!range || m_document)
        return std::nullopt;
    const QString text = asShown(plainPageText(m_text, range->start, range->last).text);
    PlainLines lines;
    // As a document lays its blocks out: one paragraph per line end, each line as tall as its
    // font's line rounded up to whole pixels, one under the other.
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = from;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QString paragraph = text.mid(from, end - from);
        auto layout = std::make_unique<QTextLayout>(paragraph, m_plainFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const bool rtl = paragraph.isRightToLeft();
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(rtl ? Qt::AlignRight : Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(m_wrapPixels);
            line.setPosition(QPointF(0, lines.height));
            lines.height += std::ceil(line.ascent() + line.descent() + line.leading());
        }
        layout->endLayout();
        lines.paragraphs.push_back(std::move(layout));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
    return lines;
}

void PrintedBook::fillRich(QTextDocument &page, int32_t start, int32_t last) const
{
    const QTextDocument &source = *m_document;
    const QByteArray rtf =
        rtf::writeRtf(source, docPosition(source, start), docPosition(source, last + 1));
    QTextCursor c(&page);
    rtf::insertRtf(c, rtf);
    // As the page box leaves it: the first form feed goes unless the page starts with it, and a
    // line end that opens the page goes.
    int32_t textPos = 0;
    for (QTextBlock b = page.begin(); b.isValid(); b = b.next()) {
        const qsizetype at = b.text().indexOf(QChar(u'\f'));
        if (at >= 0) {
            if (textPos + at > 0)
                removeAt(page, b.position() + static_cast<int>(at));
            break;
        }
        textPos += b.length() + 1; // its text and CR LF
    }
    if (page.blockCount() > 1 && page.firstBlock().length() == 1)
        removeAt(page, 0);
    // Scaled once the page holds its text, as a page box scales what it is given: the sizes the
    // page's RTF carries (whole half points) times the scale, not rounded again.
    scaleType(page, m_typeScale);
}

QFont PrintedBook::numberFont() const
{
    QFont font(m_state.settings.bookFontName);
    const double points = m_state.settings.bookFontSize > 0 ? m_state.settings.bookFontSize : 9;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * host::logicalDpi() / 72))));
    return font;
}

SheetPlan::SheetPlan(int from, int to, bool pairs) : from(from), to(to), pairs(pairs) {}

int SheetPlan::sheetCount() const
{
    if (to < from)
        return 0;
    if (!pairs)
        return to - from + 1;
    return (to + 1) / 2 - (from + 1) / 2 + 1;
}

int SheetPlan::pageOn(int sheet, int side) const
{
    int page = 0;
    if (!pairs)
        page = side == 0 ? from + sheet : 0;
    else
        page = 2 * ((from + 1) / 2 + sheet) - 1 + side;
    return page >= from && page <= to ? page : 0;
}

int SheetPlan::sheetOf(int page) const
{
    if (page < from || page > to)
        return -1;
    return pairs ? (page + 1) / 2 - (from + 1) / 2 : page - from;
}

QPageLayout sheetLayout(bool pairs)
{
    return QPageLayout(QPageSize(pairs ? QPageSize::A4 : QPageSize::A5),
                       pairs ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void setUpSheets(QPagedPaintDevice &device, bool pairs)
{
    device.setPageLayout(sheetLayout(pairs));
}

SheetPainter::SheetPainter(std::shared_ptr<const PrintedBook> book, const SheetPlan &plan)
    : m_book(std::move(book)), m_plan(plan)
{}

bool SheetPainter::begin(QPagedPaintDevice &device)
{
    m_device = &device;
    m_plainPdf = nullptr;
    m_next = 0;
    return m_painter.begin(&device);
}

bool SheetPainter::begin(PlainPdf &pdf)
{
    m_device = nullptr;
    m_plainPdf = &pdf;
    m_next = 0;
    return m_book->isPlain();
}

bool SheetPainter::paintNextSheet()
{
    m_fontRefused = false;
    if (done() || (m_plainPdf ? !m_book->isPlain() : !m_painter.isActive()))
        return false;
    double width = 0, height = 0, dpi = 0;
    if (m_plainPdf) {
        m_plainPdf->newSheet();
        width = m_plainPdf->width();
        height = m_plainPdf->height();
        dpi = PlainPdf::kResolution;
    } else {
        if (m_next > 0 && !m_device->newPage())
            return false;
        width = m_device->width();
        height = m_device->height();
        dpi = m_device->logicalDpiX();
    }
    const int sides = m_plan.pairs ? 2 : 1;
    const double halfWidth = width / sides;
    for (int side = 0; side < sides; ++side) {
        const int page = m_plan.pageOn(m_next, side);
        if (page && !paintPage(QRectF(side * halfWidth, 0, halfWidth, height), page, dpi))
            return false;
    }
    ++m_next;
    return true;
}

bool SheetPainter::paintPage(const QRectF &half, int page, double dpi)
{
    const double mm = dpi / 25.4;
    const QRectF area =
        half.adjusted(kSideMargin * mm, kTopMargin * mm, -kSideMargin * mm, -kBottomMargin * mm);
    // The type is the same size on every page: the wrap width fills the sheet's width.
    const double scale = area.width() / m_book->wrapPixels();
    if (const std::optional<PrintedBook::PlainLines> lines = m_book->plainLines(page)) {
        // A plain page: its lines as they are, without a document to hold them.
        const double pageScale =
            lines->height * scale > area.height() ? area.height() / lines->height : scale;
        if (m_plainPdf) {
            QTransform place;
            place.translate(area.left(), area.top());
            place.scale(pageScale, pageScale);
            // Line by line: the layout's own glyphRuns() would gather the runs of all its lines
            // into one, copying them again for every line.
            for (const std::unique_ptr<QTextLayout> &paragraph : lines->paragraphs) {
                for (int i = 0; i < paragraph->lineCount(); ++i) {
                    if (!m_plainPdf->drawGlyphRuns(paragraph->lineAt(i).glyphRuns(), place)) {
                        m_fontRefused = true;
                        return false;
                    }
                }
            }
        } else {
            m_painter.save();
            m_painter.translate(area.topLeft());
            m_painter.scale(pageScale, pageScale);
            m_painter.setPen(Qt::black);
            for (const std::unique_ptr<QTextLayout> &paragraph : lines->paragraphs)
                paragraph->draw(&m_painter, QPointF(0, 0));
            m_painter.restore();
        }
    } else if (const std::unique_ptr<QTextDocument> doc = m_book->pageDocument(page)) {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        const double height = layout->documentSize().height();
        const double pageScale = height * scale > area.height() ? area.height() / height : scale;
        m_painter.save();
        m_painter.translate(area.topLeft());
        m_painter.scale(pageScale, pageScale);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&m_painter, context);
        m_painter.restore();
    }

    // The number, centred under the page with its baseline above the sheet's bottom edge.
    const QString number = QString::number(page);
    const QFont font = m_book->numberFont();
    const double numberWidth = QFontMetricsF(font).horizontalAdvance(number);
    QTransform place;
    place.translate(half.center().x(), half.bottom() - kNumberBaseline * mm);
    place.scale(scale, scale);
    if (m_plainPdf) {
        QTextLayout layout(number, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // The painter places text on a grid of 1/64 pixel, cutting towards zero.
        place.translate(std::trunc(-numberWidth / 2 * 64) / 64, -(line.y() + line.ascent()));
        if (!m_plainPdf->drawGlyphRuns(layout.glyphRuns(), place)) {
            m_fontRefused = true;
            return false;
        }
        return true;
    }
    m_painter.save();
    m_painter.setTransform(place, true);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(-numberWidth / 2, 0), number);
    m_painter.restore();
    return true;
}

bool SheetPainter::end()
{
    return !m_painter.isActive() || m_painter.end();
}

BookPdf::BookPdf(std::shared_ptr<const PrintedBook> book, const SheetPlan &plan,
                 const QString &title)
    : m_book(std::move(book)), m_plan(plan), m_title(title)
{}

BookPdf::~BookPdf() = default;

bool BookPdf::begin()
{
    if (!m_book->isPlain())
        return beginQt();
    const bool pairs = m_plan.pairs;
    m_plainPdf = std::make_unique<PlainPdf>(sheetLayout(pairs), m_title, QStringLiteral("Paginor"));
    m_painter = std::make_unique<SheetPainter>(m_book, m_plan);
    return m_painter->begin(*m_plainPdf);
}

bool BookPdf::beginQt()
{
    m_painter.reset();
    m_plainPdf.reset();
    m_qtPdf.reset();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_qtPdf = std::make_unique<QPdfWriter>(m_buffer.get());
    m_qtPdf->setTitle(m_title);
    m_qtPdf->setCreator(QStringLiteral("Paginor"));
    setUpSheets(*m_qtPdf, m_plan.pairs);
    m_painter = std::make_unique<SheetPainter>(m_book, m_plan);
    return m_painter->begin(*m_qtPdf);
}

bool BookPdf::paintNextSheet()
{
    if (m_painter->paintNextSheet())
        return true;
    // A font our writer cannot embed (outlines not TrueType, as in an OpenType CFF font): the whole
    // book goes to QPdfWriter, from its first sheet.
    return m_plainPdf && m_painter->fontRefused() && beginQt() && m_painter->paintNextSheet();
}

std::optional<QByteArray> BookPdf::finish(const QList<PdfOutlineItem> &outline)
{
    if (!m_painter->done())
        return std::nullopt;
    QByteArray bytes;
    if (m_plainPdf) {
        bytes = m_plainPdf->finish();
    } else {
        if (!m_painter->end())
            return std::nullopt;
        m_painter.reset();
        m_qtPdf.reset(); // writes the end of the file
        bytes = m_buffer->data();
    }
    return withPdfOutline(bytes, outline);
}
