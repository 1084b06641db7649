#include "platform/memory.h"

#include <windows.h>

namespace platform {

std::uint64_t memoryBudget() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) {
        return UINT64_MAX;  // unknown: leave it to the allocator
    }
    return status.ullTotalPhys / 2;
}

}  // namespace platform
