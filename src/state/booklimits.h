#pragma once

// The sizes of the book's tables, which the state's arrays, the pagination, the index and the
// book sidecar all keep to.

// The most pages the page end table holds; a longer text ends with the rest as the last one.
inline constexpr int kMaxPages = 2000;

// The index is stored (and saved) whole: it holds at most this many entries.
inline constexpr int kMaxIndexEntries = 200;
