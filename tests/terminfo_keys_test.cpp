// The key tables of every terminal the key decoder is tested with, as this
// machine's terminfo has them. Built when every one of those entries is
// installed (tests/CMakeLists.txt): some come only with ncurses-term.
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
            alt.feed("\x1b" + sequence + "x", t0);
            EXPECT_EQ(drain(alt), thenX);
        }
    }
}

}  // namespace
