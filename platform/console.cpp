// The console's front end, the same on every system, over the system's
// standard output (platform/consoleoutput.h).
#include "platform/console.h"

#include <iostream>

#include "platform/consoleoutput.h"
#include "platform/controls.h"

namespace {

// Installed before main runs and removed after it returns, so every write to
// std::cout in the program goes through the system's output. std::cout is
// constructed before this object (the <iostream> above sees to that) and
// flushed after it.
struct ConsoleSetup {
    std::unique_ptr<console::Output> output = console::openOutput();
    std::streambuf* previous = output ? std::cout.rdbuf(output.get()) : nullptr;

    ~ConsoleSetup() {
        if (output) {
            std::cout.flush();
            output->finish();
            std::cout.rdbuf(previous);
        }
    }
} consoleSetup;

}  // namespace

void clrscr() {
    if (consoleSetup.output && std::cout.rdbuf() == consoleSetup.output.get()) {
        consoleSetup.output->startFrame();
    } else {
        std::cout << frames::kAnsiClear;  // standard output was redirected in the program
    }
}
