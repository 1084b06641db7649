#include "platform/console.h"

#include <unistd.h>

#include <iostream>

#include "platform/posix/output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"

namespace {

// Installed before main runs and removed after it returns, so every write to
// std::cout in the program goes through it. std::cout is constructed before
// this object (the <iostream> above sees to that) and flushed after it. On a
// terminal the frames are drawn in place; anywhere else (a pipe, a file) the
// text goes out as the game wrote it, so that a script reads plain frames.
struct ConsoleSetup {
    std::unique_ptr<WholeWriteBuffer> buffer;
    std::streambuf* previous;

    ConsoleSetup()
        : buffer(isatty(STDOUT_FILENO) ? std::make_unique<ScreenWriteBuffer>(STDOUT_FILENO)
                                       : std::make_unique<WholeWriteBuffer>(STDOUT_FILENO)),
          previous(std::cout.rdbuf(buffer.get())) {}
    ~ConsoleSetup() {
        std::cout.flush();
        terminal::releaseScreen();
        std::cout.rdbuf(previous);
    }
} consoleSetup;

}  // namespace

void clrscr() {
    if (auto* screen = dynamic_cast<ScreenWriteBuffer*>(std::cout.rdbuf())) {
        screen->startFrame();
    } else {
        // Whatever is pending goes out ahead of the blanking, in the same
        // write as the board that follows it.
        std::cout << terminal::capabilities().clear;
    }
}
