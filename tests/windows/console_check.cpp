// Runs a program in the console it was started in, then tells how it ended
// and whether it gave the console back as it found it: the input mode and
// the cursor, which the game changes while it plays.
//
// Usage: console_check PROGRAM [ARGUMENTS]
// Prints "[exit status N]" and "[console restored]", or "[console changed:
// ...]" with the state before and after. Ctrl-C and Ctrl-Break reach every
// program of a console; this one outlives them to report.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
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

// The command line after this program's own name.
std::wstring commandTail() {
    const wchar_t* p = GetCommandLineW();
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
    std::wstring command = commandTail();
    ConsoleState before;
    if (command.empty() || !readState(before)) {
        std::printf("[console_check: no program, or no console]\n");
        return 2;
    }
    SetConsoleCtrlHandler(outliveInterrupts, TRUE);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("[console_check: cannot start the program, error %lu]\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    ConsoleState after;
    readState(after);
    std::printf("[exit status %#lx]\n", status);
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
