// The Windows key window and pause, away from any console.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A waitable timer rounds to its own clock; the pause must still never end
// before its time, whatever the length.
TEST(Pause, NeverShort) {
    for (unsigned ms : {1u, 2u, 5u, 16u, 17u, 30u}) {
        for (int run = 0; run < 3; run++) {
            Clock::time_point start = Clock::now();
            Pause(ms);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms)) << ms << " ms";
        }
    }
}

// Started detached, with no console at all: the game plays on without keys,
// and a window told to wait on closing does not wait for a key that cannot
// come.
TEST(Window, WithoutAConsoleGivesNoKeysAndClosesAtOnce) {
    FreeConsole();
    window keys(0, 0, 0, 0);
    char code = 'x';
    EXPECT_EQ(keys.GetKeyPress(code), NO_KEYPRESS);
    EXPECT_EQ(code, 0);
    Clock::time_point start = Clock::now();
    Pause(20);  // no console input to wait on either
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
    keys.SetWaitClose(true);
}  // the test hangs here if closing waits

}  // namespace
