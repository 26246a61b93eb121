/*
 * Builds the editor's and the book window's menu bars from constant tables of rows. Each row pairs
 * an item enum value with a caption, an optional function run on a target and up to two shortcuts.
 * addRows turns the rows into QActions and addMenu makes the submenus, and both record what they
 * make in a MenuSet keyed by enum, so windows can find them later. The two build functions lay the
 * tables out in bar order and add the extra pieces: hidden recent entries, a Recenti submenu
 * rebuilt whenever File opens, the Allineamento submenu placed before Colore, and groups of
 * exclusive checks.
 */
#include "windows/menus.h"

#include "editing/editcommand.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "state/settings.h"
#include "views/editorview.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"
#include "windows/helpwindow.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <span>
#include <type_traits>

namespace {

// One command of a menu: its item, its caption (UTF-8, blanks as shown; none for a separator),
// what runs it (none: the menu's own choice, such as a checked item of a group) and its
// shortcuts.
template <typename Item, typename Target> struct MenuRow {
    Item item;
    // A null caption makes the row a separator.
    const char *caption;
    // Null gives an action with no handler.
    void (*run)(Target &, Item) = nullptr;
    // A default QKeyCombination holds Qt::Key_unknown, which addRows reads as no shortcut.
    QKeyCombination shortcut = {};
    QKeyCombination alternate = {};
};

// Puts the actions of rows at the end of into (a menu or a menu bar), each running its command on
// target; they are kept in set by their items.
template <typename Item, typename Target, typename Command, typename Menu>
void addRows(QWidget &into, std::span<const MenuRow<Item, Target>> rows,
             std::type_identity_t<Target> &target, MenuSet<Command, Menu> &set)
{
    // Rows are added in table order. target goes through std::type_identity_t, so it is not
    // deduced and only has to convert to Target, as when the editor window is passed for
    // EditorView rows.
    for (const MenuRow<Item, Target> &row : rows) {
        auto *action = new QAction(&into);
        // Separator rows are still recorded under their item, so RecentSeparator can be hidden
        // later.
        if (!row.caption) {
            action->setSeparator(true);
        } else {
            action->setText(QString::fromUtf8(row.caption));
            QList<QKeySequence> keys;
            // Up to two shortcuts. For example, Larger answers both Ctrl++ and Ctrl+=.
            for (const QKeyCombination key : {row.shortcut, row.alternate}) {
                if (key.key() != Qt::Key_unknown)
                    keys << QKeySequence(key);
            }
            action->setShortcuts(keys);
            if (row.run) {
                // target is captured by reference, so it has to outlive the action. Using into as
                // the context drops the connection along with the menu.
                QObject::connect(action, &QAction::triggered, &into,
                                 [&target, run = row.run, item = row.item] { run(target, item); });
            }
        }
        into.addAction(action);
        // A duplicate item in the rows would replace the earlier action in set.
        set.actions[row.item] = action;
    }
}

// A menu titled title at the end of into (a menu bar or a menu), kept in set as which.
template <typename Into, typename Command, typename Menu>
QMenu *addMenu(Into &into, const char *title, Menu which, MenuSet<Command, Menu> &set)
{
    // into can be a QMenuBar or a QMenu, since the call only needs addMenu(QString).
    return set.menus[which] = into.addMenu(QString::fromUtf8(title));
}

// The editor's menus.

template <typename Item> using EditorRow = MenuRow<Item, EditorView>;
template <typename Item> using EditorWindowRow = MenuRow<Item, EditorWindow>;

// Table order is menu order. Most items share FileCommand, which tells them apart by the item.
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

// The lambdas adapt commands that take no item to the run signature void(Target &, Item).
const EditorRow<SetItem> kTextRows[] = {
    {SetItem::TextFont, "Caratteri", [](EditorView &e, SetItem) { TextFontCommand(e); }},
};
const EditorRow<TextColorItem> kTextColorRows[] = {
    {TextColorItem::Background, "Sfondo", &TextColorCommand},
    {TextColorItem::Text, "Caratteri", &TextColorCommand},
    {TextColorItem::Reading, "Lettura", &TextColorCommand},
};
// RtfColor must be added before the Allineamento submenu, which buildEditorMenus inserts in front
// of it.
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
// On failure the message from settingsNotSavedMessage is shown, and nothing else changes.
const EditorRow<SetItem> kSetRows[] = {
    {SetItem::SaveOptions, "Salva opzioni",
     [](EditorView &e, SetItem) {
         if (!SaveSettings(e.state()))
             e.host().MsgBox(settingsNotSavedMessage(e.state()));
     }},
};

// These rows run on the editor window itself, not on its view.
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

// The Help rows ignore the window, since Show works on the one shared help window.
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
    std::vector<EditorRow<EditItem>> rows;
    for (const EditItemRow &row : editItemRows())
        rows.push_back({row.item, row.caption, row.caption ? &EditCommand : nullptr, row.shortcut});
    return rows;
}

// File > "Recenti", put before the action before.
QMenu *buildRecentMenu(QMenu &file, QAction *before, EditorView &editor)
{
    auto *recent = new QMenu(QStringLiteral("Recenti"), &file);
    file.insertMenu(before, recent);
    // The list is rebuilt from disk each time the File menu opens, so it follows changes made
    // elsewhere.
    const auto refresh = [recent, &editor] {
        recent->clear();
        const QString folder = sessionStateFolder();
        int shown = 0;
        for (const QString &path : readRecentFiles(folder)) {
            // Paths that no longer exist are skipped and are not numbered.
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
            item->setData(path);
            QObject::connect(item, &QAction::triggered, recent,
                             [&editor, path] { openRecentDocument(editor, path); });
        }
        // The separator and the clear item are added even when no file is shown, but then the
        // whole submenu is disabled.
        recent->addSeparator();
        QAction *empty = recent->addAction(QStringLiteral("Svuota elenco"));
        // folder is captured as it was when the list was refreshed.
        QObject::connect(empty, &QAction::triggered, recent, [&editor, folder] {
            if (!clearRecentFiles(folder))
                editor.host().MsgBox(QStringLiteral("Impossibile svuotare l'elenco dei "
                                                    "documenti recenti in ") +
                                     folder);
        });
        recent->menuAction()->setEnabled(shown > 0);
    };
    QObject::connect(&file, &QMenu::aboutToShow, recent, refresh);
    // Also run once now, so the submenu is enabled correctly before the File menu is first opened.
    refresh();
    return recent;
}

// The book window's menus.

template <typename Item> using BookRow = MenuRow<Item, BookView>;
template <typename Item> using BookWindowRow = MenuRow<Item, BookWindow>;

// The help topic of the book window.
constexpr int kBookHelpTopic = 1910;

// This table's Ctrl+F and F3 are separate actions from the editor's, living in the book window's
// own bar.
const BookRow<BookSearchItem> kSearchRows[] = {
    {BookSearchItem::Phrase, "Cerca ...", &BookSearch, Qt::CTRL | Qt::Key_F},
    {BookSearchItem::Next, "Segue_cerca", &BookSearch, QKeyCombination(Qt::Key_F3)},
    {BookSearchItem::PageBreaks, "Cerca salti pagina", &BookSearch},
};

const BookRow<BookGoToItem> kBookGoToRows[] = {
    {BookGoToItem::Start, "Inizio testo", &BookGoTo, Qt::CTRL | Qt::Key_A},
    {BookGoToItem::End, "Fine testo", &BookGoTo, Qt::CTRL | Qt::Key_Z},
    {BookGoToItem::Bookmark, "Segnalibro", &BookGoTo, Qt::CTRL | Qt::Key_S},
};

const BookRow<IndexMenuItem> kIndexRows[] = {
    {IndexMenuItem::ByPage, "Visualizza per pag.", &IndexCommand, Qt::CTRL | Qt::Key_G},
    {IndexMenuItem::Alphabetical, "Visualizza alfabetico", &IndexCommand, Qt::CTRL | Qt::Key_H},
    {IndexMenuItem::AddSelected, "Aggiungi  Selezionato", &IndexCommand,
     QKeyCombination(Qt::Key_F4)},
    {IndexMenuItem::AddKeywordLines, "Agg. righe contenenti..", &IndexCommand},
    {IndexMenuItem::AddFormFeedLines, "Agg. righe dopo FF", &IndexCommand},
    {IndexMenuItem::Correct, "Correggi", &IndexCommand},
    {IndexMenuItem::Remove, "Togli", &IndexCommand},
    {IndexMenuItem::Empty, "Svuota", &IndexCommand},
};

const BookWindowRow<ParametersItem> kParametersRows[] = {
    {ParametersItem::Bold, "Grassetto", [](BookWindow &w, ParametersItem) { w.ToggleBold(); }},
    // The type size at a touch; Ctrl+= too, for keyboards where "+" needs Shift.
    {ParametersItem::Larger, "Aum. car",
     [](BookWindow &w, ParametersItem) { w.ChangeFontSize(+1); }, Qt::CTRL | Qt::Key_Plus,
     Qt::CTRL | Qt::Key_Equal},
    {ParametersItem::Smaller, "Dim. car",
     [](BookWindow &w, ParametersItem) { w.ChangeFontSize(-1); }, Qt::CTRL | Qt::Key_Minus},
    {ParametersItem::LinesPerPage, "Righe per pagina",
     [](BookWindow &w, ParametersItem) { w.AskLinesPerPage(); }},
    {ParametersItem::Sample, "Campione", [](BookWindow &w, ParametersItem) { w.ShowSample(); }},
};

void chooseTheme(BookWindow &window, BookTheme theme)
{
    window.SetTheme(theme);
    // A theme not kept costs the reader nothing now: the book shows it all the same.
    writeBookTheme(sessionStateFolder(), theme);
}
const BookWindowRow<BookTheme> kThemeRows[] = {
    {BookTheme::Paper, "Carta", &chooseTheme},
    {BookTheme::Sepia, "Seppia", &chooseTheme},
    {BookTheme::Night, "Notte", &chooseTheme},
};

const BookWindowRow<BookBarItem> kHideRows[] = {
    {BookBarItem::HideMenus, "Occulta",
     [](BookWindow &w, BookBarItem) { w.SetMenuBarShown(false); }},
};
// "Tasto Dx" only says what a right press in a page does.
const BookWindowRow<RightButtonItem> kRightButtonRows[] = {
    {RightButtonItem::Search, "Cerca"},
    {RightButtonItem::AddToIndex, "Aggiunge ad indice"},
};
// Like kHideRows, these rows go straight onto the bar as actions of their own, not into a menu.
const BookWindowRow<BookBarItem> kBarRows[] = {
    {BookBarItem::Refresh, "Refresh", [](BookWindow &w, BookBarItem) { w.Refresh(); }},
    {BookBarItem::Return, "Torna", [](BookWindow &w, BookBarItem) { w.ReturnToEditor(); }},
    {BookBarItem::Help, "Help",
     [](BookWindow &, BookBarItem) { HelpWindow::ShowTopic(kBookHelpTopic); }},
};

// The book as a PDF and on paper, after the menus the book has always had.
const BookWindowRow<PrintMenuItem> kPrintRows[] = {
    {PrintMenuItem::ExportPdf, "Esporta PDF ...",
     [](BookWindow &w, PrintMenuItem item) { PrintCommand(w, w, item); }},
    {PrintMenuItem::Print, "Stampa ...",
     [](BookWindow &w, PrintMenuItem item) { PrintCommand(w, w, item); }},
};

// The actions of rows made checkable, one of them checked at a time.
template <typename Item, typename Target>
void makeChoice(std::span<const MenuRow<Item, Target>> rows, BookMenus &set, QObject *owner)
{
    // QActionGroup is exclusive by default. The actions must already be in set, so addRows has to
    // run for these rows first.
    auto *group = new QActionGroup(owner);
    for (const MenuRow<Item, Target> &row : rows) {
        QAction *action = set.action(row.item);
        action->setCheckable(true);
        group->addAction(action);
    }
}

} // namespace

EditorMenus buildEditorMenus(QMenuBar &bar, EditorWindow &window)
{
    EditorMenus set;
    QMenu *file = addMenu(bar, "File", EditorMenu::File, set);
    addRows<FileItem, EditorView>(*file, kFileRows, window, set);
    set.action(FileItem::RecentSeparator)->setVisible(false);
    set.action(FileItem::Recent)->setVisible(false);
    // Recenti is inserted before Salva, so it sits just after Apri.
    set.menus[EditorMenu::Recent] = buildRecentMenu(*file, set.action(FileItem::Save), window);

    const std::vector<EditorRow<EditItem>> edit = editRows();
    // The vector lives until the function returns. addRows reads it through a span only during the
    // call.
    addRows<EditItem, EditorView>(*addMenu(bar, "Edit", EditorMenu::Edit, set), edit, window, set);
    addRows<FindItem, EditorView>(*addMenu(bar, "Cerca", EditorMenu::Find, set), kFindRows, window,
                                  set);

    QMenu *setMenu = addMenu(bar, "Set", EditorMenu::Set, set);
    QMenu *text = addMenu(*setMenu, "Testo", EditorMenu::Text, set);
    QMenu *rtf = addMenu(*setMenu, "RTF", EditorMenu::Rtf, set);
    QMenu *bookSettings = addMenu(*setMenu, "Libro", EditorMenu::BookSettings, set);
    addRows<SetItem, EditorView>(*text, kTextRows, window, set);
    addRows<TextColorItem, EditorView>(*addMenu(*text, "Colore", EditorMenu::TextColor, set),
                                       kTextColorRows, window, set);
    addRows<SetItem, EditorView>(*rtf, kRtfRows, window, set);
    // Made by hand rather than through addMenu, which only appends, so that it can go before
    // Colore.
    QMenu *alignment = new QMenu(QStringLiteral("Allineamento"), rtf);
    rtf->insertMenu(set.action(SetItem::RtfColor), alignment);
    set.menus[EditorMenu::Alignment] = alignment;
    addRows<Alignment, EditorView>(*alignment, kAlignmentRows, window, set);
    addRows<SetItem, EditorView>(*bookSettings, kBookSettingsRows, window, set);
    // Added after the three submenus, so Salva opzioni comes last in Set.
    addRows<SetItem, EditorView>(*setMenu, kSetRows, window, set);

    addRows<GoToItem, EditorWindow>(*addMenu(bar, "Vai_a", EditorMenu::GoTo, set), kGoToRows,
                                    window, set);
    addRows<ReadItem, EditorView>(*addMenu(bar, "Leggi", EditorMenu::Read, set), kReadRows, window,
                                  set);
    addRows<BookItem, EditorView>(*addMenu(bar, "Libro", EditorMenu::Book, set), kBookRows, window,
                                  set);
    addRows<HelpItem, EditorWindow>(*addMenu(bar, "Help", EditorMenu::Help, set), kHelpRows, window,
                                    set);
    return set;
}

BookMenus buildBookMenus(QMenuBar &bar, BookWindow &window)
{
    BookMenus set;
    addRows<BookSearchItem, BookView>(*addMenu(bar, "Cerca", BookMenu::Search, set), kSearchRows,
                                      window, set);
    addRows<BookGoToItem, BookView>(*addMenu(bar, "Vai a ...", BookMenu::GoTo, set), kBookGoToRows,
                                    window, set);
    addRows<IndexMenuItem, BookView>(*addMenu(bar, "Indice", BookMenu::Index, set), kIndexRows,
                                     window, set);
    QMenu *settings = addMenu(bar, "Parametri", BookMenu::Settings, set);
    addRows<ParametersItem, BookWindow>(*settings, kParametersRows, window, set);
    // Bold is checkable on its own, outside any group.
    set.action(ParametersItem::Bold)->setCheckable(true);
    addRows<BookTheme, BookWindow>(*addMenu(*settings, "Tema", BookMenu::Theme, set), kThemeRows,
                                   window, set);
    // The themes become exclusive here, but none of them is checked.
    makeChoice<BookTheme, BookWindow>(kThemeRows, set, &window);

    // Occulta sits on the bar between Parametri and Tasto Dx.
    addRows<BookBarItem, BookWindow>(bar, kHideRows, window, set);
    addRows<RightButtonItem, BookWindow>(*addMenu(bar, "Tasto Dx", BookMenu::RightButton, set),
                                         kRightButtonRows, window, set);
    makeChoice<RightButtonItem, BookWindow>(kRightButtonRows, set, &window);
    // Cerca starts out checked. These rows have no command, so a choice only moves the check.
    set.action(RightButtonItem::Search)->setChecked(true);
    addRows<BookBarItem, BookWindow>(bar, kBarRows, window, set);
    addRows<PrintMenuItem, BookWindow>(*addMenu(bar, "Stampa", BookMenu::Print, set), kPrintRows,
                                       window, set);
    return set;
}
