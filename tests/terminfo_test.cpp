// The key strings and screen strings read from terminfo (POSIX systems only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/posix/terminfo.h"
#include "tests/key_helpers.h"

namespace {

using namespace testkeys;

const Key kUp = arrow(arrowcode::kUp);

TEST(Terminfo, ReadsTheTerminalsOwnStrings) {
    terminal::Capabilities xterm = terminal::loadCapabilities("xterm");
    EXPECT_EQ(xterm.clear, "\x1b[H\x1b[2J");
    EXPECT_EQ(xterm.keypadOn, "\x1b[?1h\x1b=");
    EXPECT_EQ(xterm.keypadOff, "\x1b[?1l\x1b>");
    KeyDecoder decoder(xterm.keys);
    decoder.feed("\x1bOA\x1bOB", {});
    EXPECT_EQ(drain(decoder), (std::vector<Key>{arrow(8), arrow(2)}));
}

// The keypad's digits in application mode are the digits' arrows on every
// terminal, although vt100's entry names them function keys and corners.
TEST(Terminfo, Vt100KeypadDigitsAreArrows) {
    KeyDecoder decoder(terminal::loadCapabilities("vt100").keys);
    decoder.feed("\x1bOx\x1bOr\x1bOt\x1bOv\x1bOu\x1bOP", {});
    EXPECT_EQ(drain(decoder),
              (std::vector<Key>{kUp, arrow(2), arrow(4), arrow(6), ascii('5'), fn(1)}));
}

TEST(Terminfo, DropsPaddingAndFallsBackToAnsi) {
    EXPECT_EQ(terminal::loadCapabilities("vt100").clear, "\x1b[H\x1b[J");  // "$<50>" removed
    terminal::Capabilities unknown = terminal::loadCapabilities("no-such-terminal");
    EXPECT_EQ(unknown.clear, "\x1b[H\x1b[2J");
    EXPECT_TRUE(unknown.keypadOn.empty());
    EXPECT_TRUE(unknown.keys.empty());
}

// The strings that draw frames come from terminfo, padding removed; those a
// terminal type lacks (vt100 has no cursor hiding), or all of them for a type
// terminfo does not know, are the ANSI forms.
TEST(Capabilities, ScreenStringsFromTerminfoOrAnsi) {
    const frames::Controls ansi = frames::ansiControls();
    terminal::Capabilities console = terminal::loadCapabilities("linux");
    EXPECT_EQ(console.screen.hideCursor, "\x1b[?25l\x1b[?1c");
    EXPECT_EQ(console.screen.showCursor, "\x1b[?25h\x1b[?0c");
    EXPECT_EQ(console.screen.clear, console.clear);
    terminal::Capabilities vt100 = terminal::loadCapabilities("vt100");
    EXPECT_EQ(vt100.screen.eraseBelow, "\x1b[J");  // "$<50>" removed
    EXPECT_EQ(vt100.screen.eraseToLineEnd, "\x1b[K");
    EXPECT_EQ(vt100.screen.hideCursor, ansi.hideCursor);
    terminal::Capabilities unknown = terminal::loadCapabilities("no-such-terminal");
    EXPECT_EQ(unknown.screen.home, ansi.home);
    EXPECT_EQ(unknown.screen.showCursor, ansi.showCursor);
    EXPECT_EQ(unknown.screen.beginUpdate, "\x1b[?2026h");
}

}  // namespace
