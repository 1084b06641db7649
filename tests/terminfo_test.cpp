// The key strings and screen strings read from terminfo (POSIX systems only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/posix/terminfo.h"
#include "tests/key_helpers.h"
#include "tests/key_terminals.h"

namespace {

using namespace testkeys;
using Clock = KeyDecoder::Clock;

const std::string E = "\x1b";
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

// Every key string of every terminal in the list gives its own key: alone,
// before a typed letter, one byte at a time, and after ESC (Alt with it). A
// string listed for two keys gives the first.
TEST(Terminfo, EveryTerminalsStringsGiveTheirKeys) {
    for (const char* name : kKeyTerminals) {
        KeyTable table = terminal::loadCapabilities(name).keys;
        ASSERT_FALSE(table.empty())
            << "no terminfo entry for " << name << " (Debian: ncurses-term)";
        for (const auto& [sequence, listedKey] : table) {
            Key key = listedKey;
            for (const auto& [other, otherKey] : table) {
                if (other == sequence) {
                    key = otherKey;
                    break;
                }
            }
            SCOPED_TRACE(std::string(name) + " " + sequence.substr(1));
            Clock::time_point t0;
            const std::vector<Key> thenX{key, ascii('x')};

            KeyDecoder alone(table);
            alone.feed(sequence, t0);
            alone.expire(t0 + KeyDecoder::kEscapeTimeout);
            EXPECT_EQ(drain(alone), std::vector<Key>{key});

            KeyDecoder beforeLetter(table);
            beforeLetter.feed(sequence + "x", t0);
            EXPECT_EQ(drain(beforeLetter), thenX);

            KeyDecoder byteByByte(table);
            for (char c : sequence + "x") {
                byteByByte.feed(std::string(1, c), t0);
            }
            EXPECT_EQ(drain(byteByByte), thenX);

            KeyDecoder alt(table);
            alt.feed(E + sequence + "x", t0);
            EXPECT_EQ(drain(alt), thenX);
        }
    }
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
