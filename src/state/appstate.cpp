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
    state.PageEnd.fill(0);
}

void clearIndexItem(AppState &state)
{
    state.IndexItem.fill(QString());
}

BookRecord bookRecord(const AppState &state)
{
    BookRecord record;
    const int pages = std::clamp<int>(state.PageCount, 0, int(state.PageEnd.size()) - 1);
    record.pageEnds.assign(state.PageEnd.begin() + 1, state.PageEnd.begin() + 1 + pages);
    record.bookmarkPage = pages > 0 ? state.BookmarkPage : 0;
    for (std::size_t i = 1; i < state.IndexItem.size() && !state.IndexItem[i].isEmpty(); ++i)
        record.index << state.IndexItem[i];
    record.index.sort();
    return record;
}
