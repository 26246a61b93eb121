/*
 * Exports the laid-out book as a PDF. It reads the layout options plus --sheet and --pages, opens
 * and lays out IN through openBatchBook, and fits the requested page span to the book. It builds
 * the printed pages from the editor's rich document or from the plain work text at the layout's
 * wrap width. BookPdf is then driven in a fixed order: begin, paintNextSheet until done, and
 * finish with bookmarks from the saved index; the bytes go to OUT. Any failing step ends with
 * status 1.
 */
#include "batch/batchpdf.h"

#include "batch/batchpaginate.h"
#include "book/bookindex.h"
#include "book/bookprint.h"
#include "book/pdfoutline.h"
#include "book/printbook.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <malloc.h>

namespace {

const char *kPdfHelp =
    "Uso: paginor-batch pdf [--lines N] [--font NOME] [--size N] [--bold|--no-bold]\n"
    "                       [--width TWIPS] [--sheet a5|a4-pair] [--pages DA-A] [--] IN OUT\n"
    "\n"
    "Apre IN come \"Apri\", lo impagina come paginate e scrive in OUT il libro in PDF, come\n"
    "\"Esporta PDF ...\": ogni pagina con le righe che mostra il libro, il suo numero e il\n"
    "carattere del libro (incluso nel PDF). Il titolo del PDF è il nome di IN; i segnalibri\n"
    "sono le voci dell'indice salvato con IN. OUT - è lo standard output.\n"
    "\n"
    "Opzioni:\n";

const char *kPdfOwnHelp =
    "  --sheet a5       una pagina per foglio A5 verticale (senza --sheet)\n"
    "  --sheet a4-pair  due pagine affiancate per foglio A4 orizzontale, le dispari a sinistra\n"
    "  --pages DA-A     solo le pagine da DA ad A (A oltre l'ultima: fino all'ultima)\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

// What pdf is asked to print: --sheet and --pages.
struct PdfOptions {
    bool pairs = false;            // --sheet a4-pair
    std::optional<PageSpan> pages; // --pages, or nothing for every page
};

// Nothing once a value was refused (its line and the usage written).
std::optional<PdfOptions> readPdfOptions(const BatchCommandLine &line)
{
    PdfOptions options;
    // Only a5 and a4-pair are accepted; without --sheet, pairs stays false and each page gets its
    // own A5 sheet.
    if (const std::optional<QString> sheet = line.text(QStringLiteral("sheet"))) {
        if (*sheet != QLatin1String("a5") && *sheet != QLatin1String("a4-pair")) {
            line.refuse(
                QStringLiteral("Valore non valido per --sheet: %1 (a5 o a4-pair)").arg(*sheet));
            return std::nullopt;
        }
        options.pairs = *sheet == QLatin1String("a4-pair");
    }
    if (const std::optional<QString> pages = line.text(QStringLiteral("pages"))) {
        // At most nine digits a side, so toInt cannot overflow an int. "3-10" gives pages 3 to 10,
        // while "0-5" and "7-2" are refused.
        static const QRegularExpression span(QStringLiteral("^(\\d{1,9})-(\\d{1,9})$"));
        const QRegularExpressionMatch m = span.match(*pages);
        if (!m.hasMatch() || m.captured(1).toInt() < 1 ||
            m.captured(1).toInt() > m.captured(2).toInt()) {
            line.refuse(QStringLiteral(
                            "Valore non valido per --pages: %1 (DA-A, da 1 in su, DA non oltre A)")
                            .arg(*pages));
            return std::nullopt;
        }
        options.pages = PageSpan{m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return options;
}

} // namespace

int runBatchPdf(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kPdfHelp) + QString::fromUtf8(kLayoutOptionsHelp) +
                          QString::fromUtf8(kPdfOwnHelp));
    addLayoutOptions(line);
    line.addOption({QStringLiteral("sheet")}, QStringLiteral("FOGLIO"));
    line.addOption({QStringLiteral("pages")}, QStringLiteral("DA-A"));
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const BatchArgs files = line.positional();
    if (files.size() != 2)
        return line.refuse(QStringLiteral("Servono due file, IN e OUT"));

    // refuse has already printed the line and usage, so 2 is returned as is.
    const std::optional<PdfOptions> options = readPdfOptions(line);
    if (!options)
        return 2;
    const bool pairs = options->pairs;
    const std::optional<PageSpan> wanted = options->pages;

    int status = 2;
    std::optional<BatchBook> book = openBatchBook(line, files[0], status);
    if (!book)
        return status;
    const AppState &state = *book->state;
    // The arguments were valid, so an empty book is a failure with status 1 rather than a usage
    // error.
    if (state.book.pageCount <= 0)
        return batchFailure(QStringLiteral("Il libro non ha pagine: nessun PDF scritto"), 1);
    PageSpan span{1, state.book.pageCount};
    if (wanted) {
        // A start beyond the last page is a usage error, but an end beyond it is clipped. With 12
        // pages, --pages 5-40 prints 5 to 12, while --pages 13-20 is refused.
        if (wanted->from > state.book.pageCount)
            return line.refuse(QStringLiteral("Il libro ha %1 pagine: --pages %2-%3")
                                   .arg(state.book.pageCount)
                                   .arg(wanted->from)
                                   .arg(wanted->to));
        span = {wanted->from, std::min<int>(wanted->to, state.book.pageCount)};
    }

    // Every page takes and gives back the same memory: kept by the process rather than returned
    // to the system and asked for again page after page.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // Under glibc, allocations below 64 MiB then come from the heap instead of separate mappings,
    // and the heap is trimmed only once 256 MiB lie free at its top.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Both sources wrap at wrapTwips, the width layOut measured, so printed lines break where the
    // layout broke them.
    const std::shared_ptr<const PrintedBook> pages =
        state.document.isRtf ? PrintedBook::rich(state, *book->editor->document(), book->wrapTwips)
                             : PrintedBook::plain(state, state.editor.workText, book->wrapTwips);
    const SheetPlan plan(span.from, span.to, pairs);
    // The title is the e-book's own title when it has one, else IN's file name without its folder;
    // standard input gets an empty title.
    BookPdf pdf(pages, plan,
                state.document.ebook && !state.document.ebook->title.isEmpty()
                    ? state.document.ebook->title
                    : (files[0] == "-" ? QString() : QFileInfo(shownName(files[0])).fileName()));
    // The loop stops at the first sheet that fails to paint, and that failure is reported below.
    bool painted = pdf.begin();
    while (painted && !pdf.done())
        painted = pdf.paintNextSheet();
    if (!painted)
        return batchFailure(QStringLiteral("Impossibile scrivere il PDF"), 1);
    // Bookmarks come from the index saved with IN, placed by page count and sheet plan; finish
    // gives nothing when they cannot be written.
    const std::optional<QByteArray> bytes =
        pdf.finish(outlineItems(storedIndex(state), state.book.pageCount, plan));
    if (!bytes)
        return batchFailure(QStringLiteral("Impossibile scrivere i segnalibri del PDF"), 1);
    return writeBatchOutput(files[1], *bytes);
}
