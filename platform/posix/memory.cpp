#include "platform/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

// What the program maps before it builds a board: its code, the C and C++
// libraries, terminfo, the stack. A plain build maps about 6 MB.
constexpr std::uint64_t kProgramReserve = 16u << 20;

// Half of the physical memory: the board is drawn into an output buffer of
// about its own size, so that is the largest board shown without swapping.
std::uint64_t physicalBudget() {
    // _SC_PHYS_PAGES is not in POSIX itself, but Linux, macOS and the BSDs
    // all have it.
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return UINT64_MAX;  // unknown: leave it to the allocator
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

// Under a limit on the address space, as a host sets for each visitor, the
// whole game must fit in it. The output buffer grows by doubling, so while it
// grows to hold the board it holds its old and its new storage at once: the
// board and three times its size, plus what the program maps itself.
std::uint64_t addressSpaceBudget() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    auto bytes = static_cast<std::uint64_t>(limit.rlim_cur);
    return bytes <= kProgramReserve ? 0 : (bytes - kProgramReserve) / 4;
}

}  // namespace

std::uint64_t memoryBudget() {
    return std::min(physicalBudget(), addressSpaceBudget());
}

}  // namespace platform
