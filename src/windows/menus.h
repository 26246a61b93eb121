#pragma once

#include "appearance/appearance.h"
#include "book/bookcommands.h"
#include "book/booksearch.h"
#include "book/indexmenu.h"
#include "book/printbook.h"
#include "documents/filecommand.h"
#include "editing/edititems.h"
#include "editing/findreplace.h"
#include "reading/guidedreading.h"
#include "state/sessionstate.h"

#include <QAction>
#include <QKeyCombination>
#include <QMenu>
#include <map>
#include <span>
#include <type_traits>
#include <variant>

// The windows' menus are built from tables (editorwindowmenus.cpp, bookwindowmenus.cpp): each
// command is one row giving its item, its caption, what runs it and its shortcuts, in menu order.
// A window gives the action of a command by its item, and its menus by name.

// The editor's commands that are not a feature's items.
enum class SetItem {
    TextFont,     // Set > "Testo" > "Caratteri"
    RtfFont,      // Set > "RTF" > "Carattere"
    RtfUnderline, // Set > "RTF" > "Sottolineato"
    RtfColor,     // Set > "RTF" > "Colore"
    BookFont,     // Set > "Libro" > "Carattere"
    BookLines,    // Set > "Libro" > "Righe per pagina"
    BookPreview,  // Set > "Libro" > "Anteprima"
    SaveOptions,  // Set > "Salva opzioni"
};
enum class GoToItem { Start, End, SetBookmark, GoToBookmark }; // "Vai_a", in order
enum class HelpItem { Contents, Search, About };               // "Help", in order
// Every command of the editor's menus.
using EditorCommand = std::variant<FileItem, EditItem, FindItem, TextColorItem, Alignment, SetItem,
                                   GoToItem, ReadItem, BookItem, HelpItem>;
// The editor's menus; Recent is File > "Recenti".
enum class EditorMenu {
    File,
    Recent,
    Edit,
    Find,
    Set,
    Text,
    TextColor,
    Rtf,
    Alignment,
    BookSettings,
    GoTo,
    Read,
    Book,
    Help,
};

// The book window's commands that are not a feature's items.
enum class ParametersItem { Bold, Larger, Smaller, LinesPerPage, Sample }; // "Parametri", in order
enum class RightButtonItem { Search, AddToIndex };                         // "Tasto Dx", in order
// The commands standing on the menu bar itself: "Occulta", "Refresh", "Torna", "Help".
enum class BookBarItem { HideMenus, Refresh, Return, Help };
// Every command of the book window's menus; BookTheme is "Parametri" > "Tema".
using BookWindowCommand = std::variant<BookSearchItem, BookGoToItem, IndexMenuItem, ParametersItem,
                                       BookTheme, BookBarItem, RightButtonItem, PrintMenuItem>;
enum class BookMenu { Search, GoTo, Index, Settings, Theme, RightButton, Print };

// A window's menus and the actions of its commands, as the tables built them.
template <typename Command, typename Menu> struct MenuSet {
    std::map<Command, QAction *> actions;
    std::map<Menu, QMenu *> menus;

    // Null for a command or a menu the window does not have.
    QAction *action(const Command &command) const
    {
        const auto it = actions.find(command);
        return it == actions.end() ? nullptr : it->second;
    }
    QMenu *menu(Menu which) const
    {
        const auto it = menus.find(which);
        return it == menus.end() ? nullptr : it->second;
    }
};
using EditorMenus = MenuSet<EditorCommand, EditorMenu>;
using BookMenus = MenuSet<BookWindowCommand, BookMenu>;

// One command of a menu: its item, its caption (UTF-8, blanks as shown; none for a separator),
// what runs it (none: the menu's own choice, such as a checked item of a group) and its
// shortcuts.
template <typename Item, typename Target> struct MenuRow {
    Item item;
    const char *caption;
    void (*run)(Target &, Item) = nullptr;
    QKeyCombination shortcut = {};
    QKeyCombination alternate = {};
};

// Puts the actions of rows at the end of into (a menu or a menu bar), each running its command on
// target; they are kept in set by their items.
template <typename Item, typename Target, typename Command, typename Menu>
void addRows(QWidget &into, std::span<const MenuRow<Item, Target>> rows,
             std::type_identity_t<Target> &target, MenuSet<Command, Menu> &set)
{
    for (const MenuRow<Item, Target> &row : rows) {
        auto *action = new QAction(&into);
        if (!row.caption) {
            action->setSeparator(true);
        } else {
            action->setText(QString::fromUtf8(row.caption));
            QList<QKeySequence> keys;
            for (const QKeyCombination key : {row.shortcut, row.alternate}) {
                if (key.key() != Qt::Key_unknown)
                    keys << QKeySequence(key);
            }
            action->setShortcuts(keys);
            if (row.run) {
                QObject::connect(action, &QAction::triggered, &into,
                                 [&target, run = row.run, item = row.item] { run(target, item); });
            }
        }
        into.addAction(action);
        set.actions[row.item] = action;
    }
}

// A menu titled title at the end of into (a menu bar or a menu), kept in set as which.
template <typename Into, typename Command, typename Menu>
QMenu *addMenu(Into &into, const char *title, Menu which, MenuSet<Command, Menu> &set)
{
    return set.menus[which] = into.addMenu(QString::fromUtf8(title));
}
