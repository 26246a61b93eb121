/*
 * Opens one document as the editor does and lays it out into pages as the book window does, for
 * paginate and for the commands that share its layout options. openBatchBook is the shared path:
 * it reads the layout options from a parsed command line, starts widgets, loads the book values of
 * the settings file, reads the document, and lets the document and then the command line override
 * those values. It then paginates in a box of the page's width and times that step.
 * runBatchPaginate prints the resulting page table, optionally with each page's text and the time,
 * as JSON.
 */
#include "batch/batchpaginate.h"

#include "batch/batchdocument.h"
#include "book/pagetext.h"
#include "book/pagination.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "state/numbertext.h"
#include "state/settings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The width used when --width is absent, the same number the help shows.
constexpr double kDefaultPageWidth = 8256; // twips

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
    state.folders.settingsDir = host::settingsFolder();
    // defaultSettings(0) gives the values LoadSettings falls back on; what it reads is applied to
    // state before the document or any option can change it.
    applySettings(state, LoadSettings(state, defaultSettings(0)).read.values);
}

} // namespace

// The ranges written here are the ones readLayoutOptions enforces: --lines and --size through
// StoredSettings' ranges, --width through its own 200 to 1000000.
const char *const kLayoutOptionsHelp =
    "  --lines N        le righe di una pagina (da 1 a 500)\n"
    "  --font NOME      il carattere del libro\n"
    "  --size N         la sua dimensione in punti (da 4 a 72)\n"
    "  --bold           in grassetto\n"
    "  --no-bold        non in grassetto\n"
    "  --width TWIPS    la larghezza della pagina (da 200 a 1000000; senza: 8256)\n";

// lines, size and width take a value shown as N, font one shown as NOME; bold and no-bold are
// flags, the later one winning in readLayoutOptions.
void addLayoutOptions(BatchCommandLine &line)
{
    for (const char *name : {"lines", "size", "width"})
        line.addOption({QString::fromLatin1(name)}, QStringLiteral("N"));
    line.addOption({QStringLiteral("font")}, QStringLiteral("NOME"));
    line.addOption({QStringLiteral("bold")});
    line.addOption({QStringLiteral("no-bold")});
}

namespace {

// The book values a command line gives; each given one wins over the document's own.
struct LayoutOptions {
    // An empty optional keeps whatever the settings file or the document gave; width has no such
    // fallback and starts at the default.
    std::optional<int16_t> linesPerPage, fontSize;
    std::optional<bool> fontBold;
    std::optional<QString> fontName;
    double width = kDefaultPageWidth;
};

// Nothing once a value was refused (its line and the usage written).
std::optional<LayoutOptions> readLayoutOptions(const BatchCommandLine &line)
{
    LayoutOptions options;
    // One row per numeric option: its name and the range parseWholeNumber enforces. For example,
    // --width 100 is below 200, so the line "Valore non valido per --width: 100 (da 200 a
    // 1000000)" and the usage are printed and nothing is returned.
    const struct {
        const char *name;
        ValueRange range;
    } numbers[] = {{"lines", StoredSettings::kLinesPerPageRange},
                   {"size", StoredSettings::kBookFontSizeRange},
                   {"width", {200, 1000000}}};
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
        // The row is told apart by name; anything not lines or size is width.
        if (name == QLatin1String("lines"))
            options.linesPerPage = static_cast<int16_t>(*n);
        else if (name == QLatin1String("size"))
            options.fontSize = static_cast<int16_t>(*n);
        else
            options.width = static_cast<double>(*n);
    }
    // Whichever flag came last wins: "--bold --no-bold" leaves fontBold false, and neither flag
    // leaves it empty.
    if (const std::optional<QString> bold =
            line.lastOf({QStringLiteral("bold"), QStringLiteral("no-bold")}))
        options.fontBold = *bold == QLatin1String("bold");
    options.fontName = line.text(QStringLiteral("font"));
    return options;
}

// Opens file into book as the editor opens it: the book sidecar is not text, and its values are
// the book's. Returns the editor's RTF source for a rich document, else "".
QString openAsTheEditorDoes(BatchBook &book, DocumentFile file)
{
    AppState &state = *book.state;
    // The rich flag loadDocumentInto reports decides isRtf; the RTF source is then read back from
    // the editor, and layOut paginates from it.
    if (file.rich) {
        state.document.isRtf = loadDocumentInto(*book.editor, state, std::move(file)).rich;
        return book.editor->TextRTF();
    }
    // Plain text is laid out from the text alone; the editor's control would add nothing.
    state.editor.workText = std::move(file.plain.text);
    ReadSidecar(state, state.editor.workText);
    return {};
}

// Lays the book out in a layout box of the page's width, as the book window's automatic layout
// does, and times it.
void layOut(BatchBook &book, double width, const QString &editorRtf)
{
    AppState &state = *book.state;
    RichTextBox layoutBox;
    // wrapTwips is read after sizing, so PrintedBook later wraps lines at the width this layout
    // used.
    layoutBox.setUndoRedoEnabled(false); // as the book window's layout box
    sizeLayoutBox(layoutBox, width, kPageHeight);
    book.wrapTwips = layoutBox.RightMargin();

    QElapsedTimer clock;
    clock.start();
    // The count starts from zero so only the pages this layout produces are counted.
    state.book.pageCount = 0;
    paginateInLayoutBox(state, layoutBox, editorRtf);
    // Only the pagination call is timed; reading the file and sizing the box are not included.
    book.seconds = clock.nsecsElapsed() / 1e9;
}

} // namespace

std::optional<BatchBook> openBatchBook(const BatchCommandLine &line, const QByteArray &input,
                                       int &status)
{
    // Stays 2 while options are checked, becomes 1 for an unreadable file and 0 on success; every
    // return sets it.
    status = 2;
    // Options are checked before widgets start or the file is read, so a bad value costs neither.
    const std::optional<LayoutOptions> options = readLayoutOptions(line);
    if (!options)
        return std::nullopt;

    needWidgets();
    BatchBook book;
    AppState &state = *book.state;
    // Order matters: settings values first, then the document's own, then each option given on the
    // command line, since value_or keeps the current value when an option is absent.
    loadBookDefaults(state);
    std::optional<DocumentFile> file = readBatchDocument(input);
    if (!file) {
        status = 1;
        return std::nullopt;
    }
    const QString editorRtf = openAsTheEditorDoes(book, std::move(*file));
    state.settings.linesPerPage = options->linesPerPage.value_or(state.settings.linesPerPage);
    state.settings.bookFontSize = options->fontSize.value_or(state.settings.bookFontSize);
    state.settings.bookFontBold = options->fontBold.value_or(state.settings.bookFontBold);
    state.settings.bookFontName = options->fontName.value_or(state.settings.bookFontName);
    layOut(book, options->width, editorRtf);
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
    out.insert(QStringLiteral("pageCount"), state.book.pageCount);
    QJsonArray ends;
    // pageEnd is read from index 1 to pageCount, one entry per page.
    for (int p = 1; p <= state.book.pageCount; ++p)
        ends.append(state.book.pageEnd[p]);
    out.insert(QStringLiteral("pageEnd"), ends);
    // Timing only when asked: two runs on the same input print the same bytes.
    if (line.isSet(QStringLiteral("time")))
        out.insert(QStringLiteral("seconds"), book->seconds);
    if (line.isSet(QStringLiteral("pages"))) {
        QJsonArray pages;
        for (int p = 1; p <= state.book.pageCount; ++p) {
            // A page without a range still gets an empty string, so pages stays the same length as
            // pageEnd.
            const auto range = pageRange(state, p);
            pages.append(range
                             ? plainPageText(state.editor.workText, range->start, range->last).text
                             : QString());
        }
        out.insert(QStringLiteral("pages"), pages);
    }
    return printJson(out);
}
