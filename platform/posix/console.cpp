// Standard output on a POSIX system.
#include <unistd.h>

#include "platform/consoleoutput.h"
#include "platform/posix/output.h"

// On a terminal the frames are drawn in place; anywhere else (a pipe, a file)
// the text goes out as the game wrote it, so that a script reads plain
// frames.
std::unique_ptr<console::Output> console::openOutput() {
    if (isatty(STDOUT_FILENO)) {
        return std::make_unique<ScreenWriteBuffer>(STDOUT_FILENO);
    }
    return std::make_unique<WholeWriteBuffer>(STDOUT_FILENO);
}
