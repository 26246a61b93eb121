#pragma once

#include <cstdint>

// A stretch of a text: a 0-based start and a length, in the editor's Text.
struct TextRange {
    int32_t start = 0;
    int32_t length = 0;
    int32_t end() const { return start + length; }
    friend bool operator==(const TextRange &, const TextRange &) = default;
};
