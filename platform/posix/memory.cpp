#include "platform/memory.h"

#include <unistd.h>

namespace platform {

std::uint64_t memoryBudget() {
    // _SC_PHYS_PAGES is not in POSIX itself, but Linux, macOS and the BSDs
    // all have it.
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return UINT64_MAX;  // unknown: leave it to the allocator
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

}  // namespace platform
