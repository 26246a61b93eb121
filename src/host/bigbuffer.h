#pragma once

#include <QtGlobal>

#include <cstdint>
#include <sys/mman.h>

namespace host {

// Asks the kernel to back a large buffer that has not been written yet with huge pages. A book
// read, decoded and encoded fills a few buffers of tens of megabytes, and providing them a small
// page at a time costs more than the decoding itself. Only whole huge pages inside the buffer are
// marked; nothing happens to small buffers, or where the kernel does not offer huge pages.
inline void preferHugePages(void *data, qsizetype bytes)
{
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    if (bytes < qsizetype(2 * kHuge))
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kHuge - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

} // namespace host
