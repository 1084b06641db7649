#include "platform/window.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/keysource.h"
#include "platform/windows/consolekeys.h"
#include "platform/windows/consolemode.h"
#include "platform/windows/output.h"

namespace {

// Keys come from the console's input buffer, CONIN$, which is the console's
// keyboard even when standard input is a pipe or a file.
class ConsoleKeys : public KeySource {
public:
    ConsoleKeys();
    ~ConsoleKeys() override;
    bool next(Key& key) override;
    bool wait(Key& key) override;

    // Moves the key events waiting in the console into keys, without waiting.
    // False when the console says events wait but none can be read.
    bool readKeys();

    HANDLE input = INVALID_HANDLE_VALUE;  // or none, without a console
    std::deque<Key> keys;
};

// The open key source, which Pause() keeps reading while it sleeps.
ConsoleKeys* openKeys = nullptr;

ConsoleKeys::ConsoleKeys() {
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (input != INVALID_HANDLE_VALUE && !consolemode::enterPlayMode(input)) {
        CloseHandle(input);
        input = INVALID_HANDLE_VALUE;
    }
    openKeys = this;
}

ConsoleKeys::~ConsoleKeys() {
    if (openKeys == this) {
        openKeys = nullptr;
    }
    if (input != INVALID_HANDLE_VALUE) {
        consolemode::leavePlayMode();
        CloseHandle(input);
    }
}

bool ConsoleKeys::next(Key& key) {
    readKeys();
    if (keys.empty()) {
        return false;
    }
    key = keys.front();
    keys.pop_front();
    return true;
}

bool ConsoleKeys::readKeys() {
    // The input handle is signalled while events wait. Wine's console only
    // fetches what the terminal sent once the program waits on the handle, so
    // the zero wait is what makes the events arrive there; counting them
    // alone would see none.
    while (input != INVALID_HANDLE_VALUE && WaitForSingleObject(input, 0) == WAIT_OBJECT_0) {
        INPUT_RECORD records[64];
        DWORD waiting = 0;
        DWORD got = 0;
        if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0 ||
            !ReadConsoleInputW(input, records, waiting < 64 ? waiting : 64, &got) || got == 0) {
            return false;
        }
        for (DWORD i = 0; i < got; i++) {
            consolekeys::record(records[i], keys);
        }
    }
    return true;
}

bool ConsoleKeys::wait(Key& key) {
    while (input != INVALID_HANDLE_VALUE && keys.empty()) {
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0 || !readKeys()) {
            return false;
        }
    }
    return next(key);
}

}  // namespace

std::unique_ptr<KeySource> openKeySource() {
    return std::make_unique<ConsoleKeys>();
}

namespace {

using Clock = std::chrono::steady_clock;

// The pause's waitable timer, and how late it fires. A timer never fires
// early but always somewhat late: up to a millisecond under Wine (its server
// rounds each wait up to a whole millisecond), some tenths of a millisecond
// on Windows 10 with the high resolution flag, up to a clock tick of 15.6 ms
// without it (before Windows 10 version 1803). So each wait is set to end
// early by as much as the timer has lately been late, and the last stretch of
// the pause is spent yielding the processor: the pause ends within some
// microseconds of its deadline, for well under a millisecond of processor
// time a tick.
struct PauseTimer {
    static constexpr Clock::duration kMostLateness = std::chrono::milliseconds(2);

    HANDLE handle = nullptr;
    Clock::duration lateness{0};

    PauseTimer() {
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
        constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif
        handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        if (handle == nullptr) {
            handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
    }

    // Sets the timer to fire at wake, which is after now.
    bool set(Clock::time_point now, Clock::time_point wake) {
        // In units of 100 ns, rounded up; a negative due time is relative.
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count();
        LARGE_INTEGER due;
        due.QuadPart = -((ns + 99) / 100);
        return SetWaitableTimer(handle, &due, 0, nullptr, nullptr, FALSE) != 0;
    }

    // Learns from a wake that was due at wake. A wake later than the margin
    // raises it at once; it then shrinks slowly while the wakes come sooner,
    // so it covers how late the timer can be, not how late it usually is.
    void learn(Clock::time_point wake, Clock::time_point woke) {
        Clock::duration late = woke > wake ? woke - wake : Clock::duration(0);
        lateness = std::min(std::max(late, lateness - lateness / 8), kMostLateness);
    }
};

}  // namespace

void Pause(unsigned milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    ConsoleKeys* keys =
        openKeys != nullptr && openKeys->input != INVALID_HANDLE_VALUE ? openKeys : nullptr;
    static PauseTimer timer;
    consoleoutput::prepareFrame();
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= end) {
            return;  // the clock is read after every wake: never short
        }
        if (timer.handle == nullptr) {
            Sleep(static_cast<DWORD>((end - now) / std::chrono::milliseconds(1)) + 1);
            continue;
        }
        Clock::time_point wake = end - timer.lateness;
        if (now >= wake || !timer.set(now, wake)) {
            SwitchToThread();  // too close for the timer to be on time
            continue;
        }
        HANDLE handles[2] = {timer.handle, keys != nullptr ? keys->input : nullptr};
        DWORD woken = WaitForMultipleObjects(keys != nullptr ? 2 : 1, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            timer.learn(wake, Clock::now());
        } else if (woken == WAIT_OBJECT_0 + 1 && !keys->readKeys()) {
            keys = nullptr;  // the console is broken: sleep out the pause without it
        }
    }
}
