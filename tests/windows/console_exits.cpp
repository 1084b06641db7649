// Opens the key window, which puts the console into play mode, then leaves
// the program by the way named on its command line, skipping the window's
// own close: exit, abort, terminate, crash, ctrl-c; or kill,
// which ends it at once with nothing run on the way out (the one way the
// console cannot be restored, as with SIGKILL on Linux).
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/window.h"

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const char* way = argv[1];
    // Never closed, as the game's window is not when exit() ends it from
    // inside the tick loop: only the ways out can restore the console.
    window* keys = new window(0, 0, 0, 0);
    keys->SetWaitClose(false);
    // No dialog box asking to debug or report the crash.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (std::strcmp(way, "exit") == 0) {
        std::exit(1);
    } else if (std::strcmp(way, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(way, "terminate") == 0) {
        std::terminate();
    } else if (std::strcmp(way, "crash") == 0) {
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    } else if (std::strcmp(way, "kill") == 0) {
        TerminateProcess(GetCurrentProcess(), 9);
    } else if (std::strcmp(way, "ctrl-c") == 0 && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        Sleep(INFINITE);  // the console's handler thread ends the program
    }
    return 2;
}
