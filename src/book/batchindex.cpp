/*
 * Runs the "index" batch command. It parses its own options and the shared layout options, and
 * openBatchBook opens and lays out the document. The command then drives the book window's
 * ShowPages and ScanForIndex through HeadlessBook, a BookView with real page boxes and an index
 * list kept in memory, and through BatchHost, which answers every dialog without a user. Order
 * matters: the saved index is loaded into the book before page 1's pair is shown and scanned, so
 * new entries join it and the entry limit counts the saved ones. The result is one JSON object on
 * standard output.
 */
#include "book/batchindex.h"

#include "book/batchpaginate.h"
#include "book/bookindex.h"
#include "book/booksearch.h"
#include "book/showpages.h"
#include "documents/batchdocument.h"
#include "host/hostservices.h"
#include "views/bookview.h"

#include <QJsonArray>
#include <QTextStream>

namespace {

// Help text, followed at parse time by kLayoutOptionsHelp and kIndexOwnHelp.
const char *kIndexHelp =
    "Uso: paginor-batch index (--keyword PAROLA | --form-feeds) [--lines N] [--font NOME]\n"
    "                         [--size N] [--bold|--no-bold] [--width TWIPS] [--] FILE\n"
    "\n"
    "Apre FILE come \"Apri\", lo impagina come paginate e, partendo dall'indice salvato con\n"
    "FILE, vi aggiunge come il libro le righe che contengono PAROLA (o quelle che seguono un\n"
    "salto pagina) dalla prima pagina; stampa in JSON il numero delle pagine (pageCount) e\n"
    "l'indice intero (entries), voci salvate e nuove nel loro ordine. Se l'indice si riempie\n"
    "(200 voci) lo dice sullo standard error.\n"
    "\n"
    "Opzioni:\n"
    "  --keyword PAROLA raccoglie le righe con PAROLA\n"
    "  --form-feeds     raccoglie le righe che seguono un salto pagina\n";

const char *kIndexOwnHelp = "  -h, --help       mostra questo aiuto ed esce\n";

// No one to answer: a message (the index is full) goes to standard error, a question is
// answered No.
class BatchHost : public HostServices {
public:
    // Only OkOnly messages are printed and acknowledged; any other button set is answered No
    // without printing. The "index full" message from addIndexEntry uses OkOnly, so it reaches
    // standard error.
    MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons, const QString &) override
    {
        if (buttons == MsgButtons::OkOnly)
            QTextStream(stderr) << prompt << '\n';
        return buttons == MsgButtons::OkOnly ? MsgAnswer::Ok : MsgAnswer::No;
    }
    // From here on every dialog cancels or gives an empty answer, the clipboard is empty and the
    // screen has zero size.
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> ShowOpen(const FileDialog &) override { return std::nullopt; }
    std::optional<QString> ShowSave(const FileDialog &) override { return std::nullopt; }
    bool ShowFont(FontChoice &) override { return false; }
    bool ShowColor(int32_t &) override { return false; }
    void ClipboardClear() override {}
    void ClipboardSetText(const QString &) override {}
    QString ClipboardGetText() override { return {}; }
    void SetMousePointer(MousePointer) override {}
    QString ConfigDir() override { return {}; }
    QString CurrentDir() override { return {}; }
    QString CommandLine() override { return {}; }
    double ScreenWidth() override { return 0; }
    double ScreenHeight() override { return 0; }
};

// The book window without a window: its page boxes are real, its lists are kept in memory, and
// nothing is shown.
class HeadlessBook : public BookView {
public:
    // The two page boxes are locked as soon as the book exists.
    HeadlessBook(AppState &state, HostServices &host, RichTextBox &editor)
        : m_state(state), m_host(host), m_editor(editor)
    {
        for (RichTextBox &page : m_pages)
            page.SetLocked(true);
    }

    AppState &state() override { return m_state; }
    HostServices &host() override { return m_host; }
    RichTextBox &EditorBox() override { return m_editor; }
    // side indexes the two-element array directly, so only 0 and 1 are meaningful.
    RichTextBox &Page(int side) override { return m_pages[side]; }
    RichTextBox &LayoutBox() override { return m_layout; }
    void ShowLayoutBox() override {}
    void HideLayoutBox() override {}
    void SetPageLabel(int, const QString &) override {}
    void ShowSlider(int) override {}
    void SetSliderValue(int) override {}
    void ShowProgress(int) override {}
    void SetProgress(int) override {}
    void HideLists() override {}
    // Returns a copy; changes go through the methods below.
    QStringList IndexEntries() const override { return m_entries; }
    // Inserting one entry at a time leaves the list in indexBefore order, whatever order the input
    // has.
    void SetIndexEntries(const QStringList &entries) override
    {
        m_entries.clear();
        for (const QString &e : entries)
            AddIndexEntry(e);
    }
    void AddIndexEntry(const QString &entry) override
    {
        // upper_bound puts a new entry after any entries equal to it, so duplicates are kept in
        // arrival order. For example, adding "Pag. 001 - z" to ["Pag. 002 - b"] puts it first
        // because page 1 sorts before page 2.
        m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), entry, indexBefore),
                         entry);
    }
    QList<int> SelectedIndexRows() const override { return {}; }
    void RemoveIndexRow(int row) override { m_entries.removeAt(row); }
    void SetAlphabeticalEntries(const QStringList &) override {}
    void ShowIndexList(IndexList) override {}
    void RefreshIndexList() override {}
    bool RightButtonAddsToIndex() const override { return false; }
    void SetCaption(const QString &) override {}
    void ShowMaximizedAndActivate() override {}

private:
    AppState &m_state;
    HostServices &m_host;
    RichTextBox &m_editor;
    // Index 0 is the left page and index 1 the right page, as returned by Page(side).
    RichTextBox m_pages[2];
    RichTextBox m_layout;
    QStringList m_entries;
};

} // namespace

int runBatchIndex(const BatchArgs &args)
{
    BatchCommandLine line(QString::fromUtf8(kIndexHelp) + QString::fromUtf8(kLayoutOptionsHelp) +
                          QString::fromUtf8(kIndexOwnHelp));
    line.addOption({QStringLiteral("keyword")}, QStringLiteral("PAROLA"));
    line.addOption({QStringLiteral("form-feeds")});
    addLayoutOptions(line);
    if (const std::optional<int> status = line.parse(args))
        return *status;
    const std::optional<QString> keyword = line.text(QStringLiteral("keyword"));
    const bool formFeeds = line.isSet(QStringLiteral("form-feeds"));
    // Equality holds when both options are given or neither is; either case is refused.
    if (keyword.has_value() == formFeeds)
        return line.refuse(QStringLiteral("Serve una sola tra --keyword e --form-feeds"));
    if (keyword && keyword->isEmpty())
        return line.refuse(QStringLiteral("La PAROLA di --keyword è vuota"));
    const BatchArgs files = line.positional();
    if (files.size() != 1)
        return line.refuseFileCount(files.size());
    // openBatchBook overwrites this with 2 for bad usage, 1 for an unreadable file or 0.
    int status = 2;
    std::optional<BatchBook> opened = openBatchBook(line, files.first(), status);
    if (!opened)
        return status;

    AppState &state = *opened->state;
    RichTextBox &editor = *opened->editor;
    // For plain text, openBatchBook left the text only in state.WorkText, so the editor box is
    // filled here before the book reads it.
    if (state.IsRtf == 0)
        editor.SetText(state.WorkText);
    BatchHost host;
    HeadlessBook book(state, host, editor);
    // As the book window, the scan adds to the index saved with the document, and the index's
    // limit counts the saved entries too.
    book.SetIndexEntries(storedIndex(state));
    // The scan starts from the pair that begins at page 1.
    state.CurPage = 1;
    ShowPages(book, PageTurn::PairFromCurPage);
    // With --form-feeds the word argument is empty.
    ScanForIndex(book, keyword ? IndexScan::Keyword : IndexScan::FormFeeds,
                 keyword.value_or(QString()));

    // The entries are printed in indexBefore order and include the saved ones.
    QJsonObject out;
    out.insert(QStringLiteral("pageCount"), state.PageCount);
    out.insert(QStringLiteral("entries"), QJsonArray::fromStringList(book.IndexEntries()));
    return printJson(out);
}
