/*
 * Builds the book window's menu bar from constant tables of rows, each pairing an item with a
 * caption, a handler and up to two shortcuts. addMenu and addRows register every menu and action
 * in the window's BookMenus set, so later code finds an action by its item alone. The theme and
 * right-button rows are then made exclusive choices. Search, go-to, index and type-size actions
 * are also added to the window, and two extra scale actions copy the size shortcuts for rich-text
 * books.
 */
#include "windows/bookwindow.h"

#include "book/booksearch.h"
#include "book/indexmenu.h"
#include "book/printbook.h"
#include "state/sessionstate.h"
#include "windows/helpwindow.h"
#include "windows/menus.h"

#include <QActionGroup>
#include <QMenuBar>

namespace {

// BookRow handlers act on the BookView, BookWindowRow handlers on the window itself; buildMenus
// passes the same window for both.
template <typename Item> using BookRow = MenuRow<Item, BookView>;
template <typename Item> using BookWindowRow = MenuRow<Item, BookWindow>;

// The help topic of the book window.
constexpr int kBookHelpTopic = 1910;

// Each row is item, caption, handler, then shortcuts; all three rows share BookSearch, which tells
// them apart by the item it is given.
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

// Every index row runs IndexCommand with its own item; only the first three have a key.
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

// Only the Larger row carries a second shortcut, which is copied later along with the first.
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

// The theme is shown before it is written, so a failed write still leaves the window in the chosen
// theme.
void chooseTheme(BookWindow &window, BookTheme theme)
{
    window.SetTheme(theme);
    // A theme not kept costs the reader nothing now: the book shows it all the same.
    writeBookTheme(sessionStateFolder(), theme);
}
// All three rows share chooseTheme; makeChoice makes them one exclusive, checkable group.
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
// These rows sit on the bar itself, not in a menu, after the "Tasto Dx" menu.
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
    // The group is owned by the window, so it lives as long as the actions it binds; a
    // QActionGroup is exclusive by default.
    auto *group = new QActionGroup(owner);
    for (const MenuRow<Item, Target> &row : rows) {
        // The rows must already have gone through addRows, since action looks the item up in the
        // set those calls fill.
        QAction *action = set.action(row.item);
        action->setCheckable(true);
        group->addAction(action);
    }
}

} // namespace

void BookWindow::buildMenus()
{
    BookMenus &set = m_menus;
    BookWindow &window = *this;
    QMenuBar &bar = *menuBar();
    addRows<BookSearchItem, BookView>(*addMenu(bar, "Cerca", BookMenu::Search, set), kSearchRows,
                                      window, set);
    addRows<BookGoToItem, BookView>(*addMenu(bar, "Vai a ...", BookMenu::GoTo, set), kBookGoToRows,
                                    window, set);
    addRows<IndexMenuItem, BookView>(*addMenu(bar, "Indice", BookMenu::Index, set), kIndexRows,
                                     window, set);
    QMenu *settings = addMenu(bar, "Parametri", BookMenu::Settings, set);
    addRows<ParametersItem, BookWindow>(*settings, kParametersRows, window, set);
    // Bold is the only checkable Parametri item; ToggleBold keeps its check mark in step with the
    // setting.
    set.action(ParametersItem::Bold)->setCheckable(true);
    addRows<BookTheme, BookWindow>(*addMenu(*settings, "Tema", BookMenu::Theme, set), kThemeRows,
                                   window, set);
    // Comes after the Tema rows are added, for the reason given in makeChoice.
    makeChoice<BookTheme, BookWindow>(kThemeRows, set, &window);

    // "Occulta" goes straight on the bar, between "Parametri" and "Tasto Dx".
    addRows<BookBarItem, BookWindow>(bar, kHideRows, window, set);
    addRows<RightButtonItem, BookWindow>(*addMenu(bar, "Tasto Dx", BookMenu::RightButton, set),
                                         kRightButtonRows, window, set);
    makeChoice<RightButtonItem, BookWindow>(kRightButtonRows, set, &window);
    // Search is the choice a new window starts with.
    set.action(RightButtonItem::Search)->setChecked(true);
    addRows<BookBarItem, BookWindow>(bar, kBarRows, window, set);
    addRows<PrintMenuItem, BookWindow>(*addMenu(bar, "Stampa", BookMenu::Print, set), kPrintRows,
                                       window, set);
    // The keys work while the menu bar is hidden too.
    for (BookMenu which : {BookMenu::Search, BookMenu::GoTo, BookMenu::Index})
        addActions(menu(which)->actions());
    // Larger and Smaller are on the window too, so their keys still work while the bar is hidden.
    QAction *larger = action(ParametersItem::Larger);
    QAction *smaller = action(ParametersItem::Smaller);
    addActions({larger, smaller});
    // The same keys for a rich-text book, whose type has a scale instead of the book font: only
    // one of each pair of actions is enabled at a time.
    for (int i = 0; i < 2; ++i) {
        m_scaleKeys[i] = new QAction(this);
        // The copy must come after addRows has given the shortcuts: index 0 takes Larger's (Ctrl++
        // and Ctrl+=) and scales by +1, index 1 takes Smaller's and scales by -1.
        m_scaleKeys[i]->setShortcuts((i == 0 ? larger : smaller)->shortcuts());
        // Disabled at first, so at the start the book-font actions own these keys.
        m_scaleKeys[i]->setEnabled(false);
        connect(m_scaleKeys[i], &QAction::triggered, this,
                [this, i] { ScaleBookType(i == 0 ? +1 : -1); });
        addAction(m_scaleKeys[i]);
    }
}
