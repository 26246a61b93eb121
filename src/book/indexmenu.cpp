/*
 * Dispatches each item of the book window's index menu to its handler. The keyword item first asks
 * for a word, offering the last search text as the default, and emptying clears the entries before
 * hiding the lists.
 */
#include "book/indexmenu.h"

#include "book/bookindex.h"
#include "book/booksearch.h"
#include "host/hostservices.h"
#include "state/appstate.h"
#include "views/bookview.h"

void IndexCommand(BookView &book, IndexMenuItem item)
{
    switch (item) {
    case IndexMenuItem::ByPage:
        return book.ShowIndexList(BookView::IndexList::ByPage);
    case IndexMenuItem::Alphabetical:
        return ShowIndexAlphabetically(book);
    case IndexMenuItem::AddSelected:
        return AddSelectionsToIndex(book);
    case IndexMenuItem::AddKeywordLines: {
        const QString word = book.host().InputBox(QStringLiteral("Immettere la parola chiave "),
                                                  QStringLiteral("Aggiunta in indice"),
                                                  book.state().find.searchText);
        // An empty word starts no scan, so the menu item then changes nothing.
        if (!word.isEmpty())
            ScanForIndex(book, IndexScan::Keyword, word);
        return;
    }
    case IndexMenuItem::AddFormFeedLines:
        return ScanForIndex(book, IndexScan::FormFeeds);
    case IndexMenuItem::Correct:
        return CorrectIndexEntry(book);
    case IndexMenuItem::Remove:
        return RemoveIndexEntries(book);
    case IndexMenuItem::Empty:
        // Hiding the lists as well keeps no view of the entries just removed.
        book.SetIndexEntries({});
        return book.HideLists();
    }
}
