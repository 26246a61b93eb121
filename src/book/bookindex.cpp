/*
 * Keeps the book's index. Entries are strings of the form "Pag. NNN - text", ordered by page and
 * then alphabetically. While the window is open they live in the BookView list. StoreIndex copies
 * them into state.book.indexItem from slot 1, and storedIndex reads them back up to the first
 * empty slot. The remaining functions add, correct and remove entries, and turn an entry or its
 * alphabetical form into a page and text to jump to. addIndexEntry enforces kMaxIndexEntries.
 */
#include "book/bookindex.h"

#include "book/showpages.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "state/numbertext.h"
#include "views/bookview.h"

namespace {

// Cuts text before the first c in it.
void cutBefore(QString &text, QChar c)
{
    // The text is unchanged when c does not occur.
    if (const qsizetype at = text.indexOf(c); at >= 0)
        text.truncate(at);
}

} // namespace

void AddSelectionsToIndex(BookView &book)
{
    const AppState &s = book.state();
    // Shared by both pages, so a full index is reported at most once.
    bool refused = false;
    for (int i = 0; i < 2; ++i) {
        RichTextBox &box = book.Page(i);
        if (box.SelLength() == 0)
            continue;
        // The left page is curPage - 1 and the right page is curPage; with curPage 5 these are
        // pages 4 and 5.
        addIndexEntry(book, selectionEntry(s.book.curPage - 1 + i, box.SelText()), &refused);
        box.SetSelLength(0);
    }
    book.ShowIndexList(BookView::IndexList::ByPage);
}

void ShowIndexAlphabetically(BookView &book)
{
    // Stored first, so the state holds the list being shown alphabetically.
    StoreIndex(book);
    QStringList alphabetic;
    for (const QString &entry : book.IndexEntries())
        alphabetic << alphabeticalForm(entry);
    book.SetAlphabeticalEntries(alphabetic);
    book.ShowIndexList(BookView::IndexList::Alphabetical);
}

void CorrectIndexEntry(BookView &book)
{
    const QList<int> rows = book.SelectedIndexRows();
    if (rows.isEmpty())
        return;
    // Only the first selected row is corrected, and an empty answer leaves it unchanged.
    const QString entry = book.IndexEntries().at(rows.first());
    const QString answer = book.host().InputBox(QStringLiteral("Immetti il testo corretto"),
                                                QStringLiteral("Correzione"), entry);
    if (answer.isEmpty())
        return;
    // The entry is removed and added again, so the corrected text is placed in sorted order.
    book.RemoveIndexRow(rows.first());
    book.AddIndexEntry(answer);
}

void RemoveIndexEntries(BookView &book)
{
    const QList<int> rows = book.SelectedIndexRows();
    // Rows are removed starting from the end of the list of rows, so when the rows are ascending
    // each removal leaves the rows still to remove in place.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        book.RemoveIndexRow(*it);
}

void StoreIndex(BookView &book)
{
    AppState &s = book.state();
    clearIndexItem(s);
    const QStringList entries = book.IndexEntries();
    // Slot 0 is unused, so at most size - 1 entries are stored and any beyond that are dropped.
    const qsizetype n = std::min<qsizetype>(entries.size(), s.book.indexItem.size() - 1);
    for (qsizetype i = 1; i <= n; ++i)
        s.book.indexItem[i] = entries[i - 1];
}

QStringList storedIndex(const AppState &state)
{
    QStringList entries;
    for (qsizetype i = 1;
         i < qsizetype(state.book.indexItem.size()) && !state.book.indexItem[i].isEmpty(); ++i)
        entries << state.book.indexItem[i];
    return entries;
}

bool indexBefore(const QString &a, const QString &b)
{
    const int pageA = entryPage(a);
    const int pageB = entryPage(b);
    // Page numbers decide first; for example, "Pag. 002 - a" sorts after "Pag. 001 - z".
    return pageA != pageB ? pageA < pageB : alphabeticalBefore(a, b);
}

bool alphabeticalBefore(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    // Case is ignored first, and ties fall back to UTF-16 order, so "ABC" comes before "abc"
    // because 'A' is 65 and 'a' is 97.
    return folded != 0 ? folded < 0 : a < b;
}

QString indexEntry(int page, const QString &text)
{
    // The page is zero-padded to three digits, so page 7 gives "Pag. 007 - text"; pages above 999
    // widen the field.
    return QStringLiteral("Pag. ") + QStringLiteral("%1").arg(page, 3, 10, QChar(u'0')) +
           QStringLiteral(" - ") + text;
}

QString selectionEntry(int page, const QString &selected)
{
    QString text = selected;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    // Line breaks become spaces, and trimming removes blanks at the ends of the whole entry.
    return indexEntry(page, text).trimmed();
}

QString lineEntryText(const QString &pageText, int hitStart, int skip)
{
    // The line runs from hitStart to the first LF found at or after hitStart + skip, or to the end
    // of the text; it is then cut at its first CR or LF.
    const qsizetype lf = pageText.indexOf(u'\n', hitStart + skip);
    QString line = pageText.mid(hitStart, lf >= 0 ? lf - hitStart : -1);
    cutBefore(line, u'\r');
    cutBefore(line, u'\n');
    // A line longer than 40 characters keeps 35 characters plus " ...", or 34 if index 34 starts a
    // surrogate pair, so no pair is split. A 50-character line therefore becomes 39 characters.
    if (line.size() > 40) {
        const qsizetype cut = line[34].isHighSurrogate() ? 34 : 35;
        line = line.left(cut) + QStringLiteral(" ...");
    }
    return line;
}

QString alphabeticalForm(const QString &entry)
{
    // "Pag. 007 - text" gives "text  Pag. 007 ": the text after the 11-character prefix, two
    // spaces, and the first 9 characters.
    return entry.mid(11) + QStringLiteral("  ") + entry.left(9);
}

int entryPage(const QString &entry)
{
    // Five characters hold no number an int cannot.
    return static_cast<int>(roundHalfEven(leadingNumber(QStringView(entry).mid(4, 5))));
}

IndexJump entryJump(const QString &entry)
{
    // mid(10) of "Pag. 007 - text" is " text", trimmed to "text".
    return {entryPage(entry), entry.mid(10).trimmed()};
}

IndexJump alphabeticalJump(const QString &alphabetic)
{
    const QString s = alphabetic.trimmed();
    IndexJump jump;
    // The text is whatever comes before "PAG" in any case, and stays empty when there is none. The
    // page is read from the last space, so "text  Pag. 007" gives " 007", which is 7.
    if (const qsizetype pag = s.indexOf(QStringLiteral("PAG"), 0, Qt::CaseInsensitive); pag >= 0)
        jump.text = s.left(pag).trimmed();
    const qsizetype space = s.lastIndexOf(u' ');
    jump.page = static_cast<int>(
        roundHalfEven(leadingNumber(space >= 0 ? QStringView(s).mid(space) : QStringView(s))));
    return jump;
}

void JumpToIndexEntry(BookView &book, const IndexJump &jump)
{
    // The page is clamped into the int16_t range of curPage before the pair is shown.
    book.state().book.curPage = static_cast<int16_t>(std::clamp(jump.page, 0, int(INT16_MAX)));
    ShowPages(book, PageTurn::PairFromCurPage);
    // Only the left page is searched, from its start.
    if (!jump.text.isEmpty())
        book.Page(0).Find(jump.text, 0, 0);
}

bool addIndexEntry(BookView &book, const QString &entry, bool *refused)
{
    // With a null refused the message is shown on every refusal; with a flag it is shown only
    // while the flag is still false.
    if (book.IndexEntries().size() >= kMaxIndexEntries) {
        if (!refused || !*refused)
            book.host().MsgBox(QStringLiteral("L'indice è pieno (%1 voci)").arg(kMaxIndexEntries),
                               MsgButtons::OkOnly, QStringLiteral("Indice"));
        if (refused)
            *refused = true;
        return false;
    }
    book.AddIndexEntry(entry);
    return true;
}
