/*
 * Holds the Edit menu's table of items and maps each working-text item to the text transformation
 * it runs. kRows is indexed by item number, which the static_asserts check at compile time. That
 * lets editItemCaption index the table directly, while editItemNamed scans it. transformWorkText
 * turns each item's result into a WorkTextOutcome, and written text always has its trailing spaces
 * cut.
 */
#include "editing/edititems.h"

#include "editing/lineends.h"
#include "editing/spacecase.h"
#include "state/numbertext.h"

#include <array>

namespace {

using enum EditItem;
// Each row gives the item, its caption and its batch name; from the separator on there is no name,
// and only FormFeed has a shortcut.
constexpr EditItemRow kRows[] = {
    {RemoveEols, "Toglie gli EOL", "unwrap-lines"},
    {Markup, "Toglie o trasforma i mark <..>", "markup"},
    {RemoveLfCr, "Toglie gli LF e CR", "join-lines"},
    {BreakAfter, "Mette EOL dopo  .....", "break-after"},
    {CollapseSpaces, "Toglie  spazi eccedenti", "collapse-spaces"},
    {Indent, "Aggiunge spazi a capo", "indent"},
    {Unindent, "Toglie spazi a capo", "unindent"},
    {DoubleEols, "Raddoppia gli EOL  ", "double-line-ends"},
    {CollapseEols, "Toglie EOL multipli", "collapse-line-ends"},
    {Upper, "Tutto Maiuscolo", "upper-case"},
    {Lower, "Tutto Minuscolo", "lower-case"},
    {Capitalise, "Maiuscola a capoverso", "capitalise"},
    {NumberVerses, "Numera Versi", "number-verses"},
    {DosAccents, "Trasforma accentate", "dos-accents"},
    {Separator, nullptr},
    {PutEolByClick, "Mette EOL a Click"},
    {RemoveEolByClick, "Toglie EOL a Click"},
    {FormFeed, "Appone FF  ", nullptr, QKeyCombination(Qt::Key_F2)},
};
static_assert(std::size(kRows) == kEditItemCount);
// Checks at compile time that row i holds item i, so a row added or moved out of order stops the
// build.
static_assert(
    [] {
        for (int i = 0; i < kEditItemCount; ++i) {
            if (kRows[i].item != static_cast<EditItem>(i))
                return false;
        }
        return true;
    }(),
    "the rows stand in the order of the items' numbers");

} // namespace

std::span<const EditItemRow> editItemRows()
{
    return kRows;
}

QString editItemCaption(EditItem item)
{
    // Numbers out of range give an empty string, and a row without a caption (the separator) gives
    // "-".
    const int index = static_cast<int>(item);
    if (index < 0 || index >= kEditItemCount)
        return QString();
    return kRows[index].caption ? QString::fromUtf8(kRows[index].caption) : QStringLiteral("-");
}

std::optional<EditItem> editItemNamed(QStringView name)
{
    // Rows without a name never match. The comparison is exact and case-sensitive against the
    // Latin-1 name, and the first matching row wins.
    for (const EditItemRow &row : kRows) {
        if (row.name && name == QLatin1StringView(row.name))
            return row.item;
    }
    return std::nullopt;
}

std::optional<EditQuestion> editItemQuestion(EditItem item)
{
    // Only three items ask; their default answers are ".", "5" and "5".
    switch (item) {
    case EditItem::BreakAfter:
        return EditQuestion{QStringLiteral("Indica il carattere  dopo i quali apporre EOL"),
                            QStringLiteral("Apposizione EOL"), QStringLiteral(".")};
    case EditItem::Indent:
        return EditQuestion{QStringLiteral("Indica il n di blank da aggiungere"),
                            QStringLiteral("Aggiunta blank iniziali"), QStringLiteral("5")};
    case EditItem::NumberVerses:
        return EditQuestion{QStringLiteral("Indica ogni quante righe va numerato "),
                            QStringLiteral("Numerazione versi"), QStringLiteral("5")};
    default:
        return std::nullopt;
    }
}

bool editItemShowsProgress(EditItem item)
{
    // True for items 0 to 13 except 9 and 10; the items after DosAccents never show it.
    return item <= EditItem::DosAccents && item != EditItem::Upper && item != EditItem::Lower;
}

WorkTextOutcome transformWorkText(EditItem item, const QString &work, const QString &answer,
                                  EditProgress &progress)
{
    using enum EditItem;
    // out stays empty when the answer cannot be used or the item has no working-text form, which
    // gives the default Unchanged outcome.
    std::optional<QString> out;
    switch (item) {
    case RemoveEols:
        out = removeLineEnds(work, progress);
        break;
    case RemoveLfCr:
        out = removeLineBreaks(work, progress);
        break;
    case BreakAfter:
        // A lone LF would find a new one after every line end it puts: refused like no answer.
        if (!answer.isEmpty() && answer != u"\n")
            out = breakLinesAfter(work, answer, progress);
        break;
    case CollapseSpaces:
        out = collapseSpaces(work, progress);
        break;
    case Indent:
        // The answer's leading number, rounded half to even, is the count of spaces: "2.5" gives
        // 2. An empty result from indentLines becomes kIndentTooLongMessage.
        out = indentLines(work, roundHalfEven(leadingNumber(answer)), progress);
        if (!out)
            return {WorkTextOutcome::Message, {}, kIndentTooLongMessage};
        break;
    case Unindent:
        out = unindentLines(work, progress);
        break;
    case DoubleEols:
        out = doubleLineEnds(work, progress);
        break;
    case CollapseEols:
        out = collapseLineEnds(work, progress);
        break;
    case Upper:
        out = upperCaseAll(work);
        break;
    case Lower:
        out = lowerCaseAll(work);
        break;
    case Capitalise:
        out = capitaliseLines(work, progress);
        break;
    case NumberVerses: {
        // An answer that rounds to 0 would number nothing: refused like 0.
        const int64_t every = roundHalfEven(leadingNumber(answer));
        if (every == 0)
            break;
        // An empty result from numberVerses becomes kVerseSpacesMessage.
        out = numberVerses(work, every, progress);
        if (!out)
            return {WorkTextOutcome::Message, {}, kVerseSpacesMessage};
        break;
    }
    case DosAccents:
        out = convertDosAccents(work, progress);
        break;
    // Markup, Separator and the click and form-feed items have no working-text form here.
    default:
        break;
    }
    if (!out)
        return {};
    return {WorkTextOutcome::Written, trimTrailingSpaces(std::move(*out)), {}};
}

WorkTextOutcome transformWorkText(EditItem item, QString &&work, const QString &answer,
                                  EditProgress &progress)
{
    // RemoveLfCr is the only item run on the handed-over text itself. Every other item goes
    // through the copying overload, which leaves work as it was.
    if (item == EditItem::RemoveLfCr)
        return {WorkTextOutcome::Written,
                trimTrailingSpaces(removeLineBreaks(std::move(work), progress)),
                {}};
    return transformWorkText(item, std::as_const(work), answer, progress);
}
