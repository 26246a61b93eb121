/*
 * Helpers over the shared state: a 16-entry palette lookup, resets of the book's fixed-size
 * tables, and the BookRecord a save compares with the document's saved book.
 */
#include "state/appstate.h"

#include <algorithm>

int32_t paletteColor(int n)
{
    static constexpr int32_t kPalette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return (n >= 0 && n < 16) ? kPalette[n] : 0;
}

void clearPageEnd(AppState &state)
{
    state.book.pageEnd.fill(0);
}

void clearIndexItem(AppState &state)
{
    state.book.indexItem.fill(QString());
}

BookRecord bookRecord(const AppState &state)
{
    BookRecord record;
    // The count is clamped to the slots after pageEnd[0], so a damaged count never reads past the
    // table: 2500 keeps 2000 ends, a negative count keeps none and drops the bookmark.
    const int pages = std::clamp<int>(state.book.pageCount, 0, int(state.book.pageEnd.size()) - 1);
    record.pageEnds.assign(state.book.pageEnd.begin() + 1, state.book.pageEnd.begin() + 1 + pages);
    record.bookmarkPage = pages > 0 ? state.book.bookmarkPage : 0;
    for (std::size_t i = 1; i < state.book.indexItem.size() && !state.book.indexItem[i].isEmpty();
         ++i)
        record.index << state.book.indexItem[i];
    record.index.sort();
    return record;
}
