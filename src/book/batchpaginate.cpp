#include "book/batchpaginate.h"

#include "book/pagetext.h"
#include "book/pagination.h"
#include "documents/batchdocument.h"
#include "documents/opensave.h"
#include "host/fileio.h"
#include "host/richtextbox.h"
#include "state/settings.h"
#include "state/vbnumber.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr double kDefaultPageWidth = 8256; // twips
constexpr double kPageHeight = 5364;

const char *kPaginateUsage =
    "Uso: paginor-batch paginate [--lines N] [--font NOME] [--size N] [--bold|--no-bold]\n"
    "                            [--width TWIPS] [--pages] [--] FILE";

int usage()
{
    QTextStream(stderr) << kPaginateUsage << '\n';
    return 2;
}

// The book values of the settings file; those the start-up recovery writes where it gives none.
void loadBookDefaults(AppState &state)
{
    state.WinDir = host::settingsFolder();
    applySettings(state, LoadSettings(state, defaultSettings(0)).read.values);
}

} // namespace

std::optional<BatchBook> openBatchBook(const QStringList &args, QStringList &others, int &status)
{
    needWidgets();
    BatchBook book;
    AppState &state = *book.state;
    loadBookDefaults(state);
    double width = kDefaultPageWidth;
    QStringList names;
    const QStringList options = optionsBefore(args, names);
    // The book values given here win over those of the document's sidecar, read later.
    std::optional<int16_t> linesPerPage, fontSize, fontBold;
    std::optional<QString> font;
    QString input;
    status = 2;
    for (int i = 0; i < options.size(); ++i) {
        const QString &a = options[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= options.size())
                return std::nullopt;
            return options[++i];
        };
        auto whole = [&](int64_t min, int64_t max) -> std::optional<int64_t> {
            const auto v = value();
            return v ? parseWholeNumber(*v, min, max) : std::nullopt;
        };
        if (a == QLatin1String("--lines")) {
            const auto n = whole(kLinesPerPageRange.min, kLinesPerPageRange.max);
            if (!n)
                return std::nullopt;
            linesPerPage = static_cast<int16_t>(*n);
        } else if (a == QLatin1String("--size")) {
            const auto n = whole(kBookFontSizeRange.min, kBookFontSizeRange.max);
            if (!n)
                return std::nullopt;
            fontSize = static_cast<int16_t>(*n);
        } else if (a == QLatin1String("--width")) {
            const auto n = whole(200, 1000000);
            if (!n)
                return std::nullopt;
            width = static_cast<double>(*n);
        } else if (a == QLatin1String("--font")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            font = *v;
        } else if (a == QLatin1String("--bold")) {
            fontBold = kTrue;
        } else if (a == QLatin1String("--no-bold")) {
            fontBold = kFalse;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            others << a; // the command's own options
        } else if (!input.isEmpty()) {
            return std::nullopt;
        } else {
            input = a;
        }
    }
    for (const QString &name : names) {
        if (!input.isEmpty())
            return std::nullopt;
        input = name;
    }
    if (input.isEmpty())
        return std::nullopt;

    // Opened as the editor opens it: the book sidecar is not text, and its values are the book's.
    std::optional<DocumentFile> file = readDocumentFile(input);
    if (!file) {
        status = batchFailure(cannotReadMessage(input), 1);
        return std::nullopt;
    }
    QString editorRtf;
    if (file->rich) {
        state.IsRtf = flag(loadDocumentInto(*book.editor, state, std::move(*file)).rich);
        editorRtf = book.editor->TextRTF();
    } else {
        // Plain text is laid out from the text alone; the editor's control would add nothing.
        state.WorkText = std::move(file->plain.text);
        ReadSidecar(state, state.WorkText);
    }
    state.LinesPerPage = linesPerPage.value_or(state.LinesPerPage);
    state.BookFontSize = fontSize.value_or(state.BookFontSize);
    state.BookFontBold = fontBold.value_or(state.BookFontBold);
    state.BookFontName = font.value_or(state.BookFontName);

    RichTextBox layoutBox;
    layoutBox.setUndoRedoEnabled(false); // as the book window's layout box
    sizeLayoutBox(layoutBox, width, kPageHeight);

    QElapsedTimer clock;
    clock.start();
    state.PageCount = 0;
    paginateInLayoutBox(state, layoutBox, editorRtf);
    book.seconds = clock.nsecsElapsed() / 1e9;
    status = 0;
    return book;
}

int runBatchPaginate(const QStringList &args)
{
    QStringList others;
    int status = 2;
    std::optional<BatchBook> book = openBatchBook(args, others, status);
    const bool withPages = others == QStringList{QStringLiteral("--pages")};
    if (!others.isEmpty() && !withPages)
        return usage();
    if (!book)
        return status == 2 ? usage() : status;
    const AppState &state = *book->state;

    QJsonObject out;
    out.insert(QStringLiteral("pageCount"), state.PageCount);
    QJsonArray ends;
    for (int p = 1; p <= state.PageCount; ++p)
        ends.append(state.PageEnd[p]);
    out.insert(QStringLiteral("pageEnd"), ends);
    out.insert(QStringLiteral("seconds"), book->seconds);
    if (withPages) {
        QJsonArray pages;
        for (int p = 1; p <= state.PageCount; ++p) {
            const auto range = pageRange(state, p);
            pages.append(range ? plainPageText(state.WorkText, range->start, range->last).text
                               : QString());
        }
        out.insert(QStringLiteral("pages"), pages);
    }
    printJson(out);
    return 0;
}

void printJson(const QJsonObject &object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
}
