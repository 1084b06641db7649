#include "platform/window.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <deque>

#include "platform/windows/consolekeys.h"
#include "platform/windows/consolemode.h"

// Keys come from the console's input buffer, CONIN$, which is the console's
// keyboard even when standard input is a pipe or a file.
struct window::Impl {
    HANDLE input = INVALID_HANDLE_VALUE;  // or none, without a console
    bool waitClose = true;
    std::deque<Key> keys;

    // Moves the key events waiting in the console into keys, without waiting.
    // False when the console says events wait but none can be read.
    bool readKeys();
    void waitForAnyKey();
};

namespace {

// The open key window, which Pause() keeps reading while it sleeps.
window::Impl* openWindow = nullptr;

}  // namespace

window::window(int, int, int, int) : impl_(std::make_unique<Impl>()) {
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input != INVALID_HANDLE_VALUE && !consolemode::enterPlayMode(input)) {
        CloseHandle(input);
        input = INVALID_HANDLE_VALUE;
    }
    impl_->input = input;
    openWindow = impl_.get();
}

window::~window() {
    if (impl_->waitClose) {
        impl_->waitForAnyKey();
    }
    if (openWindow == impl_.get()) {
        openWindow = nullptr;
    }
    if (impl_->input != INVALID_HANDLE_VALUE) {
        consolemode::leavePlayMode();
        CloseHandle(impl_->input);
    }
}

void window::SetWaitClose(bool wait) {
    impl_->waitClose = wait;
}

keytype window::GetKeyPress(char& code) {
    impl_->readKeys();
    if (impl_->keys.empty()) {
        code = 0;
        return NO_KEYPRESS;
    }
    Key key = impl_->keys.front();
    impl_->keys.pop_front();
    code = key.code;
    return key.type;
}

bool window::Impl::readKeys() {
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

void window::Impl::waitForAnyKey() {
    while (input != INVALID_HANDLE_VALUE && keys.empty()) {
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0 || !readKeys()) {
            return;
        }
    }
}

namespace {

// A waitable timer of the finest resolution the system has. Without the high
// resolution flag (before Windows 10 version 1803) a timer fires on the
// system's clock tick, up to 15.6 ms late, but never early.
HANDLE pauseTimer() {
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif
    static const HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
        return t != nullptr ? t : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }();
    return timer;
}

}  // namespace

void Pause(unsigned milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    window::Impl* keys =
        openWindow != nullptr && openWindow->input != INVALID_HANDLE_VALUE ? openWindow : nullptr;
    HANDLE timer = pauseTimer();
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= end) {
            return;
        }
        // The timer counts in units of 100 ns; a negative due time is
        // relative. Rounded up, and the clock is read again after every wake,
        // so the pause ends at its deadline and never before.
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count();
        LARGE_INTEGER due;
        due.QuadPart = -((left + 99) / 100);
        if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(left / 1000000 + 1));
            continue;
        }
        HANDLE handles[2] = {timer, keys != nullptr ? keys->input : nullptr};
        DWORD woken = WaitForMultipleObjects(keys != nullptr ? 2 : 1, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1 && !keys->readKeys()) {
            keys = nullptr;  // the console is broken: sleep out the pause without it
        }
    }
}
