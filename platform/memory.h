// How much memory the game may ask for at most.
#ifndef PADDLEBALL_PLATFORM_MEMORY_H
#define PADDLEBALL_PLATFORM_MEMORY_H

#include <cstdint>

namespace platform {

// Half of the machine's physical memory, or UINT64_MAX when the system does
// not tell. The board is drawn into an output buffer of about its own size, so
// half of the physical memory is the largest board that can be shown without
// swapping. Under a limit on the program's address space (POSIX only), the
// budget is also small enough for the board and its output buffer to fit in
// it.
std::uint64_t memoryBudget();

}  // namespace platform

#endif
