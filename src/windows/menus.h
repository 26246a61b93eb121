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

#include <QKeyCombination>
#include <map>
#include <variant>

class BookWindow;
class EditorWindow;
class QAction;
class QMenu;
class QMenuBar;

// The windows' menus are built from tables: each command is one row giving its item, its caption,
// what runs it and its shortcuts, in menu order. A window gives the action of a command by its
// item, and its menus by name.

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

// The editor's menu bar: "File" (its recent-file separator and entry hidden), "Edit", "Cerca",
// "Set", "Vai_a", "Leggi", "Libro", "Help". File > "Recenti" lists the recent documents that
// still exist, the most recent first, each opened as the recent-file entry opens its own, and
// "Svuota elenco"; it is filled afresh whenever the File menu opens, and offered only while it
// lists a document.
EditorMenus buildEditorMenus(QMenuBar &bar, EditorWindow &window);
// The book window's menu bar: "Cerca", "Vai a ...", "Indice", "Parametri" (with "Tema"),
// "Occulta", "Tasto Dx" ("Cerca" chosen), "Refresh", "Torna", "Help", "Stampa".
BookMenus buildBookMenus(QMenuBar &bar, BookWindow &window);
