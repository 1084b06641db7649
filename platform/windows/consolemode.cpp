#include "platform/windows/consolemode.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace consolemode {
namespace {

// Written by enterPlayMode() before playing is set, and only read after it
// has been taken back, so the handlers on other threads see them whole.
HANDLE savedInput = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;
HANDLE savedScreen = INVALID_HANDLE_VALUE;  // or none when output is no console
CONSOLE_CURSOR_INFO savedCursor = {};
std::atomic<bool> playing{false};

// The console runs this on a thread of its own. Ctrl-C and Ctrl-Break end
// the game with the status Windows' own handler gives them (Wine's gives a
// Ctrl-C status 0, which would pass for a finished game); for the other
// events, returning FALSE lets the default handler end the process.
BOOL WINAPI onControlEvent(DWORD type) {
    leavePlayMode();
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    return FALSE;
}

// abort() and std::terminate raise SIGABRT; the program still ends after it.
void onAbort(int) {
    leavePlayMode();
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
    leavePlayMode();
    return EXCEPTION_CONTINUE_SEARCH;  // then the usual crash handling
}

// exit() skips the key window's destructor; the restore is registered once,
// for the life of the program, and does nothing while no game is played.
void registerExitPaths() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(leavePlayMode);
        SetConsoleCtrlHandler(onControlEvent, TRUE);
        std::signal(SIGABRT, onAbort);
        SetUnhandledExceptionFilter(onCrash);
    }
}

}  // namespace

bool enterPlayMode(HANDLE input) {
    leavePlayMode();
    DWORD mode;
    if (!GetConsoleMode(input, &mode)) {
        return false;
    }
    savedInput = input;
    savedInputMode = mode;
    // Key by key, unechoed. Processed input stays on, so Ctrl-C still raises
    // its control event instead of arriving as a key. Virtual terminal input
    // (which a shell may have left on) would hand out the arrows as escape
    // sequences; plain key events name them.
    DWORD playMode = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                ENABLE_VIRTUAL_TERMINAL_INPUT);

    savedScreen = INVALID_HANDLE_VALUE;
    HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleCursorInfo(screen, &savedCursor)) {
        savedScreen = screen;
    }

    registerExitPaths();
    playing.store(true);
    SetConsoleMode(input, playMode);
    if (savedScreen != INVALID_HANDLE_VALUE) {
        CONSOLE_CURSOR_INFO hidden = savedCursor;
        hidden.bVisible = FALSE;
        SetConsoleCursorInfo(savedScreen, &hidden);
    }
    return true;
}

void leavePlayMode() {
    if (!playing.exchange(false)) {
        return;
    }
    FlushConsoleInputBuffer(savedInput);
    SetConsoleMode(savedInput, savedInputMode);
    if (savedScreen != INVALID_HANDLE_VALUE) {
        SetConsoleCursorInfo(savedScreen, &savedCursor);
    }
}

}  // namespace consolemode
