// The key strings and screen strings read from terminfo (POSIX systems only).
#include <gtest/gtest.h>

#include "platform/keydecoder.h"
#include "platform/posix/terminal.h"

void PrintTo(const Key& key, std::ostream* os);  // in keydecoder_test.cpp

namespace {

const Key kUp{ARROW, arrowcode::kUp};
const Key kDown{ARROW, arrowcode::kDown};

TEST(Terminfo, ReadsTheTerminalsOwnStrings) {
    terminal::Capabilities xterm = terminal::loadCapabilities("xterm");
    EXPECT_EQ(xterm.clear, "\x1b[H\x1b[2J");
    EXPECT_EQ(xterm.keypadOn, "\x1b[?1h\x1b=");
    EXPECT_EQ(xterm.keypadOff, "\x1b[?1l\x1b>");
    KeyDecoder decoder(xterm.keys);
    decoder.feed("\x1bOA\x1bOB", {});
    Key first{}, second{}, none{};
    EXPECT_TRUE(decoder.next(first) && decoder.next(second));
    EXPECT_FALSE(decoder.next(none));
    EXPECT_EQ(first, kUp);
    EXPECT_EQ(second, kDown);
}

TEST(Terminfo, DropsPaddingAndFallsBackToAnsi) {
    EXPECT_EQ(terminal::loadCapabilities("vt100").clear, "\x1b[H\x1b[J");  // "$<50>" removed
    terminal::Capabilities unknown = terminal::loadCapabilities("no-such-terminal");
    EXPECT_EQ(unknown.clear, "\x1b[H\x1b[2J");
    EXPECT_TRUE(unknown.keypadOn.empty());
    EXPECT_TRUE(unknown.keys.empty());
}

}  // namespace
