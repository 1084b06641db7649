#include "platform/memory.h"

#include <emscripten/heap.h>

namespace platform {

std::uint64_t memoryBudget() {
    // Half of what the WebAssembly memory may grow to: the board is drawn
    // into an output buffer of about its own size.
    return emscripten_get_heap_max() / 2;
}

}  // namespace platform
