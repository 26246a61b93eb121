#include "windows/menus.h"

#include "appearance/appearance.h"
#include "book/bookcommands.h"
#include "documents/filecommand.h"
#include "editing/editcommand.h"
#include "editing/edititems.h"
#include "editing/findreplace.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "reading/guidedreading.h"
#include "state/sessionstate.h"
#include "views/editorview.h"

#include <QMenu>

QList<QAction *> buildFileMenu(QMenu &menu, QAction *before, EditorView &editor)
{
    struct Item {
        FileItem item;
        const char *caption;
        QKeyCombination shortcut;
    };
    static const Item kItems[] = {
        {FileItem::Open, "Apri ...", {}},
        {FileItem::Save, "Salva", {}},
        {FileItem::SaveAs, "Salva con nome ...", {}},
        {FileItem::SaveSelection, "Salva sel. con nome ...", {}},
        {FileItem::SaveAsRtf, "Salva come RTF", {}},
        {FileItem::NewText, "Nuovo testo", {}},
        {FileItem::NewRtf, "Nuovo RTF", {}},
        {FileItem::OpenLibrary, "Apri Biblioteca", Qt::CTRL | Qt::Key_B},
        {FileItem::CopySelection, "Copia sel. in appunti", Qt::CTRL | Qt::Key_C},
        {FileItem::CopyAll, "Copia tutto  in appunti", Qt::CTRL | Qt::Key_T},
        {FileItem::Paste, "Importa da appunti", Qt::CTRL | Qt::Key_V},
        {FileItem::InsertFile, "Inserisci file", {}},
        {FileItem::Separator, nullptr, {}},
        {FileItem::Quit, "Fine", {}},
    };
    QList<QAction *> actions;
    for (const Item &item : kItems) {
        QAction *action;
        if (!item.caption) {
            action = new QAction(&menu);
            action->setSeparator(true);
        } else {
            action = new QAction(QString::fromUtf8(item.caption), &menu);
            if (item.shortcut.key() != Qt::Key_unknown)
                action->setShortcut(QKeySequence(item.shortcut));
            const FileItem which = item.item;
            QObject::connect(action, &QAction::triggered, &menu,
                             [&editor, which] { FileCommand(editor, which); });
        }
        menu.insertAction(before, action);
        actions << action;
    }
    return actions;
}

QMenu *buildRecentMenu(QMenu &file, QAction *before, EditorView &editor)
{
    auto *recent = new QMenu(QStringLiteral("Recenti"), &file);
    file.insertMenu(before, recent);
    const auto refresh = [recent, &editor] {
        recent->clear();
        const QString folder = sessionStateFolder();
        int shown = 0;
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
            item->setData(path);
            QObject::connect(item, &QAction::triggered, recent,
                             [&editor, path] { openRecentDocument(editor, path); });
        }
        recent->addSeparator();
        QAction *empty = recent->addAction(QStringLiteral("Svuota elenco"));
        QObject::connect(empty, &QAction::triggered, recent, [&editor, folder] {
            if (!clearRecentFiles(folder))
                editor.host().MsgBox(QStringLiteral("Impossibile svuotare l'elenco dei "
                                                    "documenti recenti in ") +
                                     folder);
        });
        recent->menuAction()->setEnabled(shown > 0);
    };
    QObject::connect(&file, &QMenu::aboutToShow, recent, refresh);
    refresh();
    return recent;
}

void buildEditMenu(QMenu &menu, EditorView &editor)
{
    for (int i = 0; i < kEditItemCount; ++i) {
        const auto item = static_cast<EditItem>(i);
        if (item == EditItem::Separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(editItemCaption(item));
        if (item == EditItem::FormFeed)
            action->setShortcut(QKeySequence(Qt::Key_F2));
        QObject::connect(action, &QAction::triggered, &menu,
                         [&editor, item] { EditCommand(editor, item); });
    }
}

QList<QAction *> buildFindMenu(QMenu &menu, EditorView &editor)
{
    struct Item {
        const char *caption;
        QKeyCombination shortcut;
    };
    static const Item kItems[] = {{"Cerca - Cambia", Qt::CTRL | Qt::Key_F},
                                  {"Segue Cerca", QKeyCombination(Qt::Key_F3)},
                                  {"Segua Cambia", QKeyCombination(Qt::Key_F4)},
                                  {"Evidenzia", Qt::CTRL | Qt::Key_E}};
    QList<QAction *> actions;
    for (int i = 0; i < 4; ++i) {
        QAction *action = menu.addAction(QString::fromUtf8(kItems[i].caption));
        action->setShortcut(QKeySequence(kItems[i].shortcut));
        const auto item = static_cast<FindItem>(i);
        QObject::connect(action, &QAction::triggered, &menu,
                         [&editor, item] { FindCommand(editor, item); });
        actions << action;
    }
    return actions;
}

QList<QAction *> buildReadMenu(QMenu &menu, EditorView &editor)
{
    const char *captions[4] = {"Per periodo", "Per  rigo", "Temporizzata", "Termina"};
    QList<QAction *> actions;
    for (int i = 0; i < 4; ++i) {
        QAction *action = menu.addAction(QString::fromUtf8(captions[i]));
        const auto item = static_cast<ReadItem>(i + 1);
        QObject::connect(action, &QAction::triggered, &menu,
                         [&editor, item] { ReadCommand(editor, item); });
        actions << action;
    }
    return actions;
}

void buildLookMenus(QMenu &text, QMenu &rtf, EditorView &editor)
{
    QObject::connect(text.addAction(QStringLiteral("Caratteri")), &QAction::triggered, &text,
                     [&editor] { TextFontCommand(editor); });
    QMenu *colour = text.addMenu(QStringLiteral("Colore"));
    const char *colours[3] = {"Sfondo", "Caratteri", "Lettura"};
    for (int i = 0; i < 3; ++i) {
        const auto item = static_cast<TextColorItem>(i);
        QObject::connect(colour->addAction(QString::fromUtf8(colours[i])), &QAction::triggered,
                         &text, [&editor, item] { TextColorCommand(editor, item); });
    }

    QObject::connect(rtf.addAction(QStringLiteral("Carattere")), &QAction::triggered, &rtf,
                     [&editor] { RtfFontCommand(editor); });
    QObject::connect(rtf.addAction(QStringLiteral("Sottolineato")), &QAction::triggered, &rtf,
                     [&editor] { RtfUnderlineCommand(editor); });
    QMenu *align = rtf.addMenu(QStringLiteral("Allineamento"));
    const char *sides[3] = {"Sinistro", "Destro", "Centrato"};
    for (int i = 0; i < 3; ++i) {
        const auto alignment = static_cast<Alignment>(i);
        QObject::connect(align->addAction(QString::fromUtf8(sides[i])), &QAction::triggered, &rtf,
                         [&editor, alignment] { RtfAlignCommand(editor, alignment); });
    }
    QObject::connect(rtf.addAction(QStringLiteral("Colore")), &QAction::triggered, &rtf,
                     [&editor] { RtfColorCommand(editor); });
}

void buildBookMenus(QMenu &book, QMenu &bookSettings, EditorView &editor)
{
    const char *bookItems[4] = {"Apri", "Refresh", "Impaginazione manuale", "Campione"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = book.addAction(QString::fromUtf8(bookItems[i]));
        a->setObjectName(QStringLiteral("bookItem%1").arg(i));
        const auto item = static_cast<BookItem>(i);
        QObject::connect(a, &QAction::triggered, &book,
                         [&editor, item] { BookCommand(editor, item); });
    }
    QAction *font = bookSettings.addAction(QStringLiteral("Carattere"));
    font->setObjectName(QStringLiteral("bookFontItem"));
    QObject::connect(font, &QAction::triggered, &book, [&editor] { ChooseBookFont(editor); });
    QAction *lines = bookSettings.addAction(QStringLiteral("Righe per pagina"));
    lines->setObjectName(QStringLiteral("bookLinesItem"));
    QObject::connect(lines, &QAction::triggered, &book, [&editor] { AskBookLinesPerPage(editor); });
    QAction *preview = bookSettings.addAction(QStringLiteral("Anteprima"));
    preview->setObjectName(QStringLiteral("bookPreviewItem"));
    QObject::connect(preview, &QAction::triggered, &book,
                     [&editor] { BookCommand(editor, BookItem::Sample); });
    bookSettings.menuAction()->setVisible(true);
}
