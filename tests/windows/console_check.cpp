// Runs a program in the console it was started in, then tells how it ended
// and whether it gave the console back as it found it: the input mode and
// the cursor, which the game changes while it plays.
//
// Usage: console_check PROGRAM [ARGUMENTS]
// Prints "[exit status N]" and "[console restored]", or "[console changed:
// ...]" with the state before and after. Ctrl-C and Ctrl-Break reach every
// program of a console; this one outlives them to report.
//
// Or: console_check --detached PROGRAM [ARGUMENTS]
// Runs the program detached, as a service would start it: with no console
// and no standard input, output or error at all. Prints "[exit status N]".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct ConsoleState {
    DWORD inputMode = 0;
    CONSOLE_CURSOR_INFO cursor = {};

    bool operator==(const ConsoleState& o) const {
        return inputMode == o.inputMode && cursor.bVisible == o.cursor.bVisible &&
               cursor.dwSize == o.cursor.dwSize;
    }
};

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

bool readState(ConsoleState& state) {
    HANDLE input = openConsole(L"CONIN$");
    HANDLE screen = openConsole(L"CONOUT$");
    bool ok =
        GetConsoleMode(input, &state.inputMode) && GetConsoleCursorInfo(screen, &state.cursor);
    CloseHandle(input);
    CloseHandle(screen);
    return ok;
}

void print(const char* label, const ConsoleState& s) {
    std::printf(" %s: input mode %#lx, cursor %s size %lu", label, s.inputMode,
                s.cursor.bVisible ? "shown" : "hidden", s.cursor.dwSize);
}

// The command line after its first word.
const wchar_t* afterFirstWord(const wchar_t* p) {
    if (*p == L'"') {
        for (p++; *p != L'\0' && *p != L'"'; p++) {
        }
        if (*p == L'"') {
            p++;
        }
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') {
            p++;
        }
    }
    while (*p == L' ' || *p == L'\t') {
        p++;
    }
    return p;
}

BOOL WINAPI outliveInterrupts(DWORD type) {
    return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

}  // namespace

int main() {
    const wchar_t* tail = afterFirstWord(GetCommandLineW());
    const bool detached = std::wcsncmp(tail, L"--detached ", 11) == 0;
    std::wstring command = detached ? afterFirstWord(tail) : tail;
    ConsoleState before;
    if (command.empty() || (!detached && !readState(before))) {
        std::printf("[console_check: no program, or no console]\n");
        return 2;
    }
    SetConsoleCtrlHandler(outliveInterrupts, TRUE);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (detached) {
        startup.dwFlags = STARTF_USESTDHANDLES;  // all three left null
    }
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, !detached,
                        detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process)) {
        std::printf("[console_check: cannot start the program, error %lu]\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("[exit status %#lx]\n", status);
    if (detached) {
        return 0;
    }

    ConsoleState after;
    readState(after);
    if (after == before) {
        std::printf("[console restored]\n");
    } else {
        std::printf("[console changed:");
        print("before", before);
        print("after", after);
        std::printf("]\n");
    }
    return 0;
}
