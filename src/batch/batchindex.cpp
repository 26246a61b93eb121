/*
 * Runs the index command. It reads the layout options of paginate plus exactly one of --keyword or
 * --form-feeds, then opens and lays out the single input through openBatchBook. It then runs a
 * headless book view through the same page turn and index scan the book window uses, and prints
 * the page count and the whole index as one JSON line.
 */
#include "batch/batchindex.h"

#include "batch/batchdocument.h"
#include "batch/batchpaginate.h"
#include "batch/nodialoghost.h"
#include "book/bookindex.h"
#include "book/booksearch.h"
#include "book/headlessbook.h"
#include "book/showpages.h"

#include <QJsonArray>

namespace {

const char *kIndexHelp =
    "Uso: paginor-batch index (--keyword PAROLA | --form-feeds) [--lines N] [--font NOME]\n"
    "                         [--size N] [--bold|--no-bold] [--width TWIPS] [--] FILE\n"
    "\n"
    "Apre FILE come \"Apri\", lo impagina come paginate e, partendo dall'indice salvato con\n"
    "FILE, vi aggiunge come il libro le righe che contengono PAROLA (o quelle che seguono un\n"
    "salto pagina) dalla prima pagina; stampa in JSON il numero delle pagine (pageCount) e\n"
    "l'indice intero (entries), voci salvate e nuove nel loro ordine. Se l'indice si riempie\n"
    "(%1 voci) lo dice sullo standard error.\n"
    "\n"
    "Opzioni:\n"
    "  --keyword PAROLA raccoglie le righe con PAROLA\n"
    "  --form-feeds     raccoglie le righe che seguono un salto pagina\n";

const char *kIndexOwnHelp = "  -h, --help       mostra questo aiuto ed esce\n";

} // namespace

int runBatchIndex(const BatchArgs &args)
{
    // kIndexHelp's %1 becomes the index's entry limit; the layout options' lines and the -h line
    // follow, and BatchCommandLine adds the lines every command's help ends with.
    BatchCommandLine line(QString::fromUtf8(kIndexHelp).arg(kMaxIndexEntries) +
                          QString::fromUtf8(kLayoutOptionsHelp) + QString::fromUtf8(kIndexOwnHelp));
    line.addOption({QStringLiteral("keyword")}, QStringLiteral("PAROLA"));
    line.addOption({QStringLiteral("form-feeds")});
    addLayoutOptions(line);
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const std::optional<QString> keyword = line.text(QStringLiteral("keyword"));
    const bool formFeeds = line.isSet(QStringLiteral("form-feeds"));
    // Both given (true == true) and neither given (false == false) are refused alike, so exactly
    // one scan kind reaches ScanForIndex.
    if (keyword.has_value() == formFeeds)
        return line.refuse(QStringLiteral("Serve una sola tra --keyword e --form-feeds"));
    if (keyword && keyword->isEmpty())
        return line.refuse(QStringLiteral("La PAROLA di --keyword è vuota"));
    const BatchArgs files = line.positional();
    if (files.size() != 1)
        return line.refuseFileCount(files.size());
    // openBatchBook sets status on every path it takes, so this starting value is only read if
    // that changes.
    int status = 2;
    std::optional<BatchBook> opened = openBatchBook(line, files.first(), status);
    if (!opened)
        return status;

    AppState &state = *opened->state;
    RichTextBox &editor = *opened->editor;
    // openAsTheEditorDoes fills the editor only for a rich document; a plain one lives only in
    // workText, so it is put into the editor the book view is built on.
    if (!state.document.isRtf)
        editor.SetText(state.editor.workText);
    NoDialogHost host;
    HeadlessBookView book(state, host, editor);
    // As the book window, the scan adds to the index saved with the document, and the index's
    // limit counts the saved entries too.
    book.SetIndexEntries(storedIndex(state));
    // The first pair shown starts at page 1, which is where the help says the scan begins.
    state.book.curPage = 1;
    ShowPages(book, PageTurn::PairFromCurPage);
    // The form-feed scan is given an empty word.
    ScanForIndex(book, keyword ? IndexScan::Keyword : IndexScan::FormFeeds,
                 keyword.value_or(QString()));

    QJsonObject out;
    out.insert(QStringLiteral("pageCount"), state.book.pageCount);
    out.insert(QStringLiteral("entries"), QJsonArray::fromStringList(book.IndexEntries()));
    return printJson(out);
}
