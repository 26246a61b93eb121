#pragma once

#include <cstdint>

// The book's limits, which the state's arrays, the pagination, the index, the book sidecar and
// the e-book reader all keep to. No dependencies: a library without the state (the e-book
// reader) may use them.

// The most pages the page end table holds; a longer text ends with the rest as the last one.
inline constexpr int kMaxPages = 2000;

// The index is stored (and saved) whole: it holds at most this many entries.
inline constexpr int kMaxIndexEntries = 200;

// The first page never ends before this 1-based position of the text.
inline constexpr int32_t kFirstPageSearchStart = 30;
