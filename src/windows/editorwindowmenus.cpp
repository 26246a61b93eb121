/*
 * Builds the editor window's menu bar from constant row tables, where each row pairs an item with
 * its caption, its handler and an optional shortcut. addRows turns each table into actions of one
 * menu and records them in m_menus, so other code can later find an action by its item. Most
 * handlers receive the EditorView, while the GoTo and Help rows receive the EditorWindow itself.
 * The File menu also holds a "Recenti" submenu that is refilled from the recent-file list each
 * time File opens. Each top menu's title is enabled only while the menu holds a visible action
 * that is not a separator.
 */
#include "windows/editorwindow.h"

#include "editing/editcommand.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "state/settings.h"
#include "views/editorview.h"
#include "windows/helpwindow.h"
#include "windows/menus.h"

#include <QMenuBar>

namespace {

// EditorRow handlers get the window as an EditorView; EditorWindowRow handlers get the
// EditorWindow itself, for calls such as GoToStart or ShowAbout that only the window has.
template <typename Item> using EditorRow = MenuRow<Item, EditorView>;
template <typename Item> using EditorWindowRow = MenuRow<Item, EditorWindow>;

// Rows appear in the menu in table order; a row with a null caption has no handler and stands as a
// separator.
const EditorRow<FileItem> kFileRows[] = {
    {FileItem::Open, "Apri ...", &FileCommand},
    {FileItem::Save, "Salva", &FileCommand},
    {FileItem::SaveAs, "Salva con nome ...", &FileCommand},
    {FileItem::SaveSelection, "Salva sel. con nome ...", &FileCommand},
    {FileItem::SaveAsRtf, "Salva come RTF", &FileCommand},
    {FileItem::NewText, "Nuovo testo", &FileCommand},
    {FileItem::NewRtf, "Nuovo RTF", &FileCommand},
    {FileItem::OpenLibrary, "Apri Biblioteca", &FileCommand, Qt::CTRL | Qt::Key_B},
    {FileItem::CopySelection, "Copia sel. in appunti", &FileCommand, Qt::CTRL | Qt::Key_C},
    {FileItem::CopyAll, "Copia tutto  in appunti", &FileCommand, Qt::CTRL | Qt::Key_T},
    {FileItem::Paste, "Importa da appunti", &FileCommand, Qt::CTRL | Qt::Key_V},
    {FileItem::InsertFile, "Inserisci file", &FileCommand},
    {FileItem::Separator, nullptr},
    {FileItem::Quit, "Fine", &FileCommand},
    // The recent-file entry and its separator: hidden until a document is named (its caption
    // is the document's).
    {FileItem::RecentSeparator, nullptr},
    {FileItem::Recent, "", &FileCommand},
};

const EditorRow<FindItem> kFindRows[] = {
    {FindItem::OpenPanel, "Cerca - Cambia", &FindCommand, Qt::CTRL | Qt::Key_F},
    {FindItem::FindNext, "Segue Cerca", &FindCommand, QKeyCombination(Qt::Key_F3)},
    {FindItem::ReplaceNext, "Segua Cambia", &FindCommand, QKeyCombination(Qt::Key_F4)},
    {FindItem::Highlight, "Evidenzia", &FindCommand, Qt::CTRL | Qt::Key_E},
};

// These lambdas adapt commands that take no item to the (view, item) handler signature that every
// row needs.
const EditorRow<SetItem> kTextRows[] = {
    {SetItem::TextFont, "Caratteri", [](EditorView &e, SetItem) { TextFontCommand(e); }},
};
const EditorRow<TextColorItem> kTextColorRows[] = {
    {TextColorItem::Background, "Sfondo", &TextColorCommand},
    {TextColorItem::Text, "Caratteri", &TextColorCommand},
    {TextColorItem::Reading, "Lettura", &TextColorCommand},
};
const EditorRow<SetItem> kRtfRows[] = {
    {SetItem::RtfFont, "Carattere", [](EditorView &e, SetItem) { RtfFontCommand(e); }},
    {SetItem::RtfUnderline, "Sottolineato", [](EditorView &e, SetItem) { RtfUnderlineCommand(e); }},
    // "Allineamento" stands here.
    {SetItem::RtfColor, "Colore", [](EditorView &e, SetItem) { RtfColorCommand(e); }},
};
const EditorRow<Alignment> kAlignmentRows[] = {
    {Alignment::Left, "Sinistro", &RtfAlignCommand},
    {Alignment::Right, "Destro", &RtfAlignCommand},
    {Alignment::Centre, "Centrato", &RtfAlignCommand},
};
const EditorRow<SetItem> kBookSettingsRows[] = {
    {SetItem::BookFont, "Carattere", [](EditorView &e, SetItem) { ChooseBookFont(e); }},
    {SetItem::BookLines, "Righe per pagina",
     [](EditorView &e, SetItem) { AskBookLinesPerPage(e); }},
    {SetItem::BookPreview, "Anteprima",
     [](EditorView &e, SetItem) { BookCommand(e, BookItem::Sample); }},
};
// A settings save that fails is reported through the host's message box, and nothing else is done.
const EditorRow<SetItem> kSetRows[] = {
    {SetItem::SaveOptions, "Salva opzioni",
     [](EditorView &e, SetItem) {
         if (!SaveSettings(e.state()))
             e.host().MsgBox(settingsNotSavedMessage(e.state()));
     }},
};

// These rows call window methods, so the table needs EditorWindowRow; here Ctrl+S sets no
// document's save but goes to the bookmark.
const EditorWindowRow<GoToItem> kGoToRows[] = {
    {GoToItem::Start, "Inizio", [](EditorWindow &w, GoToItem) { w.GoToStart(); }},
    {GoToItem::End, "Fine", [](EditorWindow &w, GoToItem) { w.GoToEnd(); }},
    {GoToItem::SetBookmark, "Metti segnalibro", [](EditorWindow &w, GoToItem) { w.SetBookmark(); },
     Qt::CTRL | Qt::Key_M},
    {GoToItem::GoToBookmark, "Vai a segnalibro",
     [](EditorWindow &w, GoToItem) { w.GoToBookmark(); }, Qt::CTRL | Qt::Key_S},
};

const EditorRow<ReadItem> kReadRows[] = {
    {ReadItem::ByPeriod, "Per periodo", &ReadCommand},
    {ReadItem::ByLine, "Per  rigo", &ReadCommand},
    {ReadItem::Timed, "Temporizzata", &ReadCommand},
    {ReadItem::Stop, "Termina", &ReadCommand},
};

const EditorRow<BookItem> kBookRows[] = {
    {BookItem::Open, "Apri", &BookCommand},
    {BookItem::Refresh, "Refresh", &BookCommand},
    {BookItem::ManualPaging, "Impaginazione manuale", &BookCommand},
    {BookItem::Sample, "Campione", &BookCommand},
};

// The help topics need nothing from the window; only About uses it.
const EditorWindowRow<HelpItem> kHelpRows[] = {
    {HelpItem::Contents, "Indice",
     [](EditorWindow &, HelpItem) { HelpWindow::Show(HelpWindow::Place::Contents); }},
    {HelpItem::Search, "Cerca",
     [](EditorWindow &, HelpItem) { HelpWindow::Show(HelpWindow::Place::Search); }},
    {HelpItem::About, "About", [](EditorWindow &w, HelpItem) { w.ShowAbout(); }},
};

// The Edit menu's rows are the features' (paginor-batch names its items by them); every item runs
// through EditCommand.
std::vector<EditorRow<EditItem>> editRows()
{
    // The rows are rebuilt from editItemRows on each call; a row without a caption gets a null
    // handler instead of EditCommand.
    std::vector<EditorRow<EditItem>> rows;
    for (const EditItemRow &row : editItemRows())
        rows.push_back({row.item, row.caption, row.caption ? &EditCommand : nullptr, row.shortcut});
    return rows;
}

// File > "Recenti", put before the action before.
QMenu *buildRecentMenu(QMenu &file, QAction *before, EditorView &editor)
{
    // The submenu is parented to the File menu, so it is destroyed with it.
    auto *recent = new QMenu(QStringLiteral("Recenti"), &file);
    file.insertMenu(before, recent);
    // The editor is captured by reference, so it must outlive the menu; the refresh runs with
    // recent as its context object.
    const auto refresh = [recent, &editor] {
        recent->clear();
        const QString folder = sessionStateFolder();
        int shown = 0;
        // Paths whose file no longer exists are skipped without using a number, so the numbers
        // stay consecutive: with three paths of which the second is gone, the items read &1 and
        // &2.
        for (const QString &path : readRecentFiles(folder)) {
            if (!host::fileExists(path))
                continue;
            ++shown;
            // The number is the item's key; the path is shown readable (see
            // host::readableFileName).
            const QString key =
                shown < 10 ? QStringLiteral("&%1").arg(shown) : QStringLiteral("1&0");
            QAction *item =
                recent->addAction(key + QStringLiteral("  ") +
                                  host::readableFileName(path).replace(u'&', QStringLiteral("&&")));
            // The full path is kept as the action's data, and the handler captures its own copy of
            // it.
            item->setData(path);
            QObject::connect(item, &QAction::triggered, recent,
                             [&editor, path] { openRecentDocument(editor, path); });
        }
        recent->addSeparator();
        QAction *empty = recent->addAction(QStringLiteral("Svuota elenco"));
        // The folder is captured by value: the list cleared is the one read in this refresh.
        QObject::connect(empty, &QAction::triggered, recent, [&editor, folder] {
            if (!clearRecentFiles(folder))
                editor.host().MsgBox(QStringLiteral("Impossibile svuotare l'elenco dei "
                                                    "documenti recenti in ") +
                                     folder);
        });
        // The "Svuota elenco" item is added even when no listed file exists, but the submenu's own
        // entry is then disabled.
        recent->menuAction()->setEnabled(shown > 0);
    };
    // Refreshed each time File is about to open, so files removed since the last look drop out;
    // the call below fills the submenu once at build time too.
    QObject::connect(&file, &QMenu::aboutToShow, recent, refresh);
    refresh();
    return recent;
}

// A menu title is offered only while it has something to show.
void refreshMenuTitle(QMenu *menu)
{
    // A visible action counts even while disabled; separators never do.
    bool any = false;
    for (QAction *a : menu->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    menu->menuAction()->setEnabled(any);
}

} // namespace

void EditorWindow::buildMenus()
{
    EditorMenus &set = m_menus;
    EditorWindow &window = *this;
    QMenuBar &bar = *menuBar();
    QMenu *file = addMenu(bar, "File", EditorMenu::File, set);
    addRows<FileItem, EditorView>(*file, kFileRows, window, set);
    // Both stay hidden until a document names the recent entry.
    set.action(FileItem::RecentSeparator)->setVisible(false);
    set.action(FileItem::Recent)->setVisible(false);
    // Inserted before "Salva", so "Recenti" sits just under "Apri ...".
    set.menus[EditorMenu::Recent] = buildRecentMenu(*file, set.action(FileItem::Save), window);

    const std::vector<EditorRow<EditItem>> edit = editRows();
    addRows<EditItem, EditorView>(*addMenu(bar, "Edit", EditorMenu::Edit, set), edit, window, set);
    addRows<FindItem, EditorView>(*addMenu(bar, "Cerca", EditorMenu::Find, set), kFindRows, window,
                                  set);

    // The three submenus are added before the Set rows, so "Salva opzioni" comes last in Set; in
    // "Testo" the font row likewise comes before "Colore".
    QMenu *setMenu = addMenu(bar, "Set", EditorMenu::Set, set);
    QMenu *text = addMenu(*setMenu, "Testo", EditorMenu::Text, set);
    QMenu *rtf = addMenu(*setMenu, "RTF", EditorMenu::Rtf, set);
    QMenu *bookSettings = addMenu(*setMenu, "Libro", EditorMenu::BookSettings, set);
    addRows<SetItem, EditorView>(*text, kTextRows, window, set);
    addRows<TextColorItem, EditorView>(*addMenu(*text, "Colore", EditorMenu::TextColor, set),
                                       kTextColorRows, window, set);
    addRows<SetItem, EditorView>(*rtf, kRtfRows, window, set);
    // Made directly rather than through addMenu, so it is recorded in the menu set by hand below.
    QMenu *alignment = new QMenu(QStringLiteral("Allineamento"), rtf);
    // Inserting before the colour action puts "Allineamento" between "Sottolineato" and "Colore",
    // as the RTF table expects.
    rtf->insertMenu(set.action(SetItem::RtfColor), alignment);
    set.menus[EditorMenu::Alignment] = alignment;
    addRows<Alignment, EditorView>(*alignment, kAlignmentRows, window, set);
    addRows<SetItem, EditorView>(*bookSettings, kBookSettingsRows, window, set);
    addRows<SetItem, EditorView>(*setMenu, kSetRows, window, set);

    addRows<GoToItem, EditorWindow>(*addMenu(bar, "Vai_a", EditorMenu::GoTo, set), kGoToRows,
                                    window, set);
    addRows<ReadItem, EditorView>(*addMenu(bar, "Leggi", EditorMenu::Read, set), kReadRows, window,
                                  set);
    addRows<BookItem, EditorView>(*addMenu(bar, "Libro", EditorMenu::Book, set), kBookRows, window,
                                  set);
    addRows<HelpItem, EditorWindow>(*addMenu(bar, "Help", EditorMenu::Help, set), kHelpRows, window,
                                    set);
    // Each top menu checks its own title as it is about to open.
    for (QMenu *menu : topMenus())
        connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshMenuTitle(menu); });
    // Sets the titles once now, before any menu has opened.
    refreshMenuTitles();
}

void EditorWindow::refreshMenuTitles()
{
    for (QMenu *menu : topMenus())
        refreshMenuTitle(menu);
}

QList<QMenu *> EditorWindow::topMenus() const
{
    QList<QMenu *> menus;
    // The order matches the menu bar left to right; submenus such as "Recenti" or "Testo" are not
    // included.
    for (EditorMenu which :
         {EditorMenu::File, EditorMenu::Edit, EditorMenu::Find, EditorMenu::Set, EditorMenu::GoTo,
          EditorMenu::Read, EditorMenu::Book, EditorMenu::Help})
        menus << menu(which);
    return menus;
}
