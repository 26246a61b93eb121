/*
 * Lays a document out as the book window does, for the batch commands. addLayoutOptions declares
 * the shared options. openBatchBook checks them, loads the settings' book values, reads the
 * document and its sidecar, applies the given options over both, and then times
 * paginateInLayoutBox in a box of the chosen width. runBatchPaginate and the index command work on
 * the resulting BatchBook, and paginate prints the page count and each page's end as JSON. Book
 * values are taken first from the options, then from the document's sidecar, then from the
 * settings.
 */
#include "book/batchpaginate.h"

#include "book/pagetext.h"
#include "book/pagination.h"
#include "documents/batchdocument.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "state/numbertext.h"
#include "state/settings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Used when --width is absent; the page height has no option.
constexpr double kDefaultPageWidth = 8256; // twips
constexpr double kPageHeight = 5364;

const char *kPaginateHelp =
    "Uso: paginor-batch paginate [--lines N] [--font NOME] [--size N] [--bold|--no-bold]\n"
    "                            [--width TWIPS] [--pages] [--time] [--] FILE\n"
    "\n"
    "Apre FILE come \"Apri\", lo impagina come il libro e stampa in JSON il numero delle pagine\n"
    "(pageCount) e dove finisce ciascuna (pageEnd). Senza opzioni valgono i valori del libro\n"
    "salvati con FILE, poi quelli delle opzioni di Paginor.\n"
    "\n"
    "Opzioni:\n";

const char *kPaginateOwnHelp =
    "  --pages          stampa anche il testo di ogni pagina (pages)\n"
    "  --time           stampa anche i secondi dell'impaginazione (seconds)\n"
    "  -h, --help       mostra questo aiuto ed esce\n";

// The book values of the settings file; those the start-up recovery writes where it gives none.
void loadBookDefaults(AppState &state)
{
    // The settings folder is set before LoadSettings reads from it, and defaultSettings(0) fills
    // any value the file lacks.
    state.SettingsDir = host::settingsFolder();
    applySettings(state, LoadSettings(state, defaultSettings(0)).read.values);
}

} // namespace

// Shared with the index command's help, so both commands list the same layout options.
const char *const kLayoutOptionsHelp =
    "  --lines N        le righe di una pagina (da 1 a 500)\n"
    "  --font NOME      il carattere del libro\n"
    "  --size N         la sua dimensione in punti (da 4 a 72)\n"
    "  --bold           in grassetto\n"
    "  --no-bold        non in grassetto\n"
    "  --width TWIPS    la larghezza della pagina (da 200 a 1000000; senza: 8256)\n";

void addLayoutOptions(BatchCommandLine &line)
{
    // All three take a whole number; width's metavariable here is N although the help calls it
    // TWIPS.
    for (const char *name : {"lines", "size", "width"})
        line.addOption({QString::fromLatin1(name)}, QStringLiteral("N"));
    line.addOption({QStringLiteral("font")}, QStringLiteral("NOME"));
    line.addOption({QStringLiteral("bold")});
    line.addOption({QStringLiteral("no-bold")});
}

std::optional<BatchBook> openBatchBook(const BatchCommandLine &line, const QByteArray &input,
                                       int &status)
{
    // Stays 2 until the document is read, so every refusal below reports bad usage.
    status = 2;
    // The book values given here win over those of the document's sidecar, read later.
    std::optional<int16_t> linesPerPage, fontSize, fontBold;
    double width = kDefaultPageWidth;
    // Each option's accepted range. For example, --width 150 falls outside 200 to 1000000, so it
    // is refused with that range in the message and nothing is returned.
    const struct {
        const char *name;
        ValueRange range;
    } numbers[] = {
        {"lines", kLinesPerPageRange}, {"size", kBookFontSizeRange}, {"width", {200, 1000000}}};
    for (const auto &number : numbers) {
        const QString name = QString::fromLatin1(number.name);
        const std::optional<QString> given = line.text(name);
        if (!given)
            continue;
        const std::optional<int64_t> n =
            parseWholeNumber(*given, number.range.min, number.range.max);
        if (!n) {
            line.refuse(QStringLiteral("Valore non valido per --%1: %2 (da %3 a %4)")
                            .arg(name, *given)
                            .arg(number.range.min)
                            .arg(number.range.max));
            return std::nullopt;
        }
        // The option is recognised by its name; any name other than lines or size is width.
        if (name == QLatin1String("lines"))
            linesPerPage = static_cast<int16_t>(*n);
        else if (name == QLatin1String("size"))
            fontSize = static_cast<int16_t>(*n);
        else
            width = static_cast<double>(*n);
    }
    // The name returned by lastOf decides: "bold" gives kTrue and the other gives kFalse. With
    // neither option, the value stays empty.
    if (const std::optional<QString> bold =
            line.lastOf({QStringLiteral("bold"), QStringLiteral("no-bold")}))
        fontBold = *bold == QLatin1String("bold") ? kTrue : kFalse;
    const std::optional<QString> font = line.text(QStringLiteral("font"));

    // Called before BatchBook is built, because its members construct RichTextBox objects.
    needWidgets();
    BatchBook book;
    AppState &state = *book.state;
    // Defaults are loaded before the document, so its sidecar can override them.
    loadBookDefaults(state);

    // Opened as the editor opens it: the book sidecar is not text, and its values are the book's.
    std::optional<DocumentFile> file = readBatchDocument(input);
    if (!file) {
        status = 1;
        return std::nullopt;
    }
    QString editorRtf;
    // A rich document is loaded into the editor box, IsRtf is set from the load result, and its
    // RTF is passed to the layout. For plain text, editorRtf stays empty.
    if (file->rich) {
        state.IsRtf = flag(loadDocumentInto(*book.editor, state, std::move(*file)).rich);
        editorRtf = book.editor->TextRTF();
    } else {
        // Plain text is laid out from the text alone; the editor's control would add nothing.
        state.WorkText = std::move(file->plain.text);
        ReadSidecar(state, state.WorkText);
    }
    // Applied after the sidecar is read, so a given option wins; value_or keeps the current value
    // when the option is absent.
    state.LinesPerPage = linesPerPage.value_or(state.LinesPerPage);
    state.BookFontSize = fontSize.value_or(state.BookFontSize);
    state.BookFontBold = fontBold.value_or(state.BookFontBold);
    state.BookFontName = font.value_or(state.BookFontName);

    RichTextBox layoutBox;
    layoutBox.setUndoRedoEnabled(false); // as the book window's layout box
    // The given width and fixed height are applied first, and the wrap width is then read back
    // from the box's right margin.
    sizeLayoutBox(layoutBox, width, kPageHeight);
    book.wrapTwips = layoutBox.RightMargin();

    QElapsedTimer clock;
    clock.start();
    // The count is reset so the layout starts from an empty page table.
    state.PageCount = 0;
    paginateInLayoutBox(state, layoutBox, editorRtf);
    // Only the layout itself is timed, converted from nanoseconds to seconds.
    book.seconds = clock.nsecsElapsed() / 1e9;
    status = 0;
    return book;
}

int runBatchPaginate(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kPaginateHelp) + QString::fromUtf8(kLayoutOptionsHelp) +
                          QString::fromUtf8(kPaginateOwnHelp));
    addLayoutOptions(line);
    line.addOption({QStringLiteral("pages")});
    line.addOption({QStringLiteral("time")});
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const BatchArgs files = line.positional();
    if (files.size() != 1)
        return line.refuseFileCount(files.size());
    int status = 2;
    std::optional<BatchBook> book = openBatchBook(line, files.first(), status);
    if (!book)
        return status;
    const AppState &state = *book->state;

    QJsonObject out;
    out.insert(QStringLiteral("pageCount"), state.PageCount);
    QJsonArray ends;
    // PageEnd is read from index 1 through PageCount.
    for (int p = 1; p <= state.PageCount; ++p)
        ends.append(state.PageEnd[p]);
    out.insert(QStringLiteral("pageEnd"), ends);
    // Timing only when asked: two runs on the same input print the same bytes.
    if (line.isSet(QStringLiteral("time")))
        out.insert(QStringLiteral("seconds"), book->seconds);
    if (line.isSet(QStringLiteral("pages"))) {
        QJsonArray pages;
        for (int p = 1; p <= state.PageCount; ++p) {
            // A page with no range prints as an empty string, so pages always has pageCount
            // elements.
            const auto range = pageRange(state, p);
            pages.append(range ? plainPageText(state.WorkText, range->start, range->last).text
                               : QString());
        }
        out.insert(QStringLiteral("pages"), pages);
    }
    return printJson(out);
}
