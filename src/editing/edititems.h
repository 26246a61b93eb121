#pragma once

#include "editing/editprogress.h"

#include <QKeyCombination>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

// The items of the Edit menu, by index, and what they do to a text without the editor.

enum class EditItem {
    RemoveEols = 0,
    Markup = 1,
    RemoveLfCr = 2,
    BreakAfter = 3,
    CollapseSpaces = 4,
    Indent = 5,
    Unindent = 6,
    DoubleEols = 7,
    CollapseEols = 8,
    Upper = 9,
    Lower = 10,
    Capitalise = 11,
    NumberVerses = 12,
    DosAccents = 13,
    Separator = 14,
    PutEolByClick = 15,
    RemoveEolByClick = 16,
    FormFeed = 17,
};
inline constexpr int kEditItemCount = 18;
// Items up to this one ask before working on the whole text.
inline constexpr EditItem kLastAskingEditItem = EditItem::DosAccents;

// One item of the Edit menu: its caption (UTF-8, blanks as shown; none for the separator), its
// shortcut, and for the items paginor-batch runs (those up to kLastAskingEditItem) the stable
// English name it accepts besides the item's number (none for the others). The menu runs every
// item through EditCommand.
struct EditItemRow {
    EditItem item;
    const char *caption;
    const char *name = nullptr;
    QKeyCombination shortcut = {};
};
// The rows in menu order, which is the order of the items' numbers.
std::span<const EditItemRow> editItemRows();

// The caption of an item, blanks as shown; "-" for the separator.
QString editItemCaption(EditItem item);
// The item paginor-batch runs under name (matched exactly); nothing for any other name.
std::optional<EditItem> editItemNamed(QStringView name);

// The input box an item shows (items 3, 5 and 12).
struct EditQuestion {
    QString prompt;
    QString title;
    QString defaultAnswer;
};
std::optional<EditQuestion> editItemQuestion(EditItem item);

// True for the items that show the progress bar while they run.
bool editItemShowsProgress(EditItem item);

// What an item of the working-text kind (0 and 2 to 13) makes of a text.
struct WorkTextOutcome {
    enum Kind {
        Written,   // text is to be written back
        Unchanged, // the answer could not be used: nothing is written back
        Message,   // message is to be shown, and nothing written back
    };
    Kind kind = Unchanged;
    QString text;
    QString message;
};

// Runs item on work, the working text as the Edit frame takes it (the selection or the
// whole text, one space appended), with answer as the reply to the item's input box. The text to
// write back has its trailing spaces removed.
WorkTextOutcome transformWorkText(EditItem item, const QString &work, const QString &answer,
                                  EditProgress &progress);
// The same for a working text given up by the caller, which an item may change in place (work is
// then left empty); an item that leaves the text unchanged leaves work as it was.
WorkTextOutcome transformWorkText(EditItem item, QString &&work, const QString &answer,
                                  EditProgress &progress);
