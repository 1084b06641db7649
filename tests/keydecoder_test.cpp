#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecoder.h"
#include "tests/key_helpers.h"

namespace {

using namespace std::chrono_literals;
using namespace testkeys;
using Clock = KeyDecoder::Clock;

// Bytes as a terminal sends them, and the keys they must give, read with the
// terminal's own key strings when the row has a table.
struct Bytes {
    const char* name;
    std::string input;
    std::vector<Key> keys;
    KeyTable table = {};
};

void PrintTo(const Bytes& b, std::ostream* os) {
    *os << b.name;
}

class DecodeTest : public testing::TestWithParam<Bytes> {};

// All the bytes in one read, then silence long enough to settle an Escape.
TEST_P(DecodeTest, InOneRead) {
    KeyDecoder decoder(GetParam().table);
    Clock::time_point t0;
    decoder.feed(GetParam().input, t0);
    decoder.expire(t0 + KeyDecoder::kEscapeTimeout);
    EXPECT_EQ(drain(decoder), GetParam().keys);
}

// The same bytes one at a time, 5 ms apart: a split sequence is still one key.
TEST_P(DecodeTest, OneByteAtATime) {
    KeyDecoder decoder(GetParam().table);
    Clock::time_point t;
    for (char c : GetParam().input) {
        decoder.feed(std::string(1, c), t);
        t += 5ms;
    }
    decoder.expire(t + KeyDecoder::kEscapeTimeout);
    EXPECT_EQ(drain(decoder), GetParam().keys);
}

const std::string E = "\x1b";
const Key kUp = arrow(8);

// Terminal tables from terminfo: SCO-style F1 and F2, VT52's Up, and an HP
// whose Page Down string begins its F6 string.
const KeyTable kSco = {{E + "[M", fn(1)}, {E + "[N", fn(2)}};
const KeyTable kVt52 = {{E + "A", kUp}};
const KeyTable kHp = {{E + "u", arrow(3)}, {E + "u\r", fn(6)}};

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTest,
    testing::Values(
        Bytes{"Letter", "a", {ascii('a')}},
        Bytes{"ControlCharacters", "\r\x7f\t", {ascii('\r'), ascii('\x7f'), ascii('\t')}},
        Bytes{"ArrowsAnsi",
              E + "[A" + E + "[B" + E + "[C" + E + "[D",
              {arrow(8), arrow(2), arrow(6), arrow(4)}},
        Bytes{"ArrowsApplicationMode",
              E + "OA" + E + "OB" + E + "OC" + E + "OD",
              {arrow(8), arrow(2), arrow(6), arrow(4)}},
        Bytes{"ModifiersDropped", E + "[1;5A" + E + "[1;2B", {arrow(8), arrow(2)}},
        Bytes{"Home",
              E + "[H" + E + "OH" + E + "[1~" + E + "[7~",
              {arrow(7), arrow(7), arrow(7), arrow(7)}},
        Bytes{"End",
              E + "[F" + E + "OF" + E + "[4~" + E + "[8~",
              {arrow(1), arrow(1), arrow(1), arrow(1)}},
        Bytes{"PageUpAndDown", E + "[5~" + E + "[6~", {arrow(9), arrow(3)}},
        Bytes{"KeypadApplicationMode",
              E + "Oq" + E + "Or" + E + "Os" + E + "Ot" + E + "Ou" + E + "Ov" + E + "Ow" + E +
                  "Ox" + E + "Oy",
              {arrow(1), arrow(2), arrow(3), arrow(4), ascii('5'), arrow(6), arrow(7), arrow(8),
               arrow(9)}},
        Bytes{"F1ToF4",
              E + "OP" + E + "OQ" + E + "OR" + E + "OS" + E + "[11~" + E + "[14~" + E + "[[A" + E +
                  "[[D",
              {fn(1), fn(2), fn(3), fn(4), fn(1), fn(4), fn(1), fn(4)}},
        Bytes{"F5ToF12",
              E + "[15~" + E + "[[E" + E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E +
                  "[21~" + E + "[23~" + E + "[24~",
              {fn(5), fn(5), fn(6), fn(7), fn(8), fn(9), fn(10), fn(11), fn(12)}},
        Bytes{"FunctionKeyThenLetter", E + "OPy", {fn(1), ascii('y')}},
        Bytes{"ModifiedArrowThenLetter", E + "[1;5Ax", {arrow(8), ascii('x')}},
        Bytes{"TwoEscapes", E + E, {kEscape, kEscape}},
        Bytes{"EscapeAfterLetter", "q" + E, {ascii('q'), kEscape}},
        Bytes{"AltLetterDropsTheAlt", E + "x", {ascii('x')}},
        Bytes{"ShiftTab", E + "[Z", {ascii('\t')}},
        // Sequences with no key in the game are swallowed whole: no Escape,
        // and none of their bytes as typed characters.
        Bytes{"UnknownSequence", E + "[5;25vq", {ascii('q')}},
        Bytes{"FocusReport", E + "[Iq", {ascii('q')}},
        Bytes{"PasteBracket", E + "[200~q", {ascii('q')}},
        Bytes{"InsertAndDelete", E + "[2~" + E + "[3~q", {ascii('q')}},
        Bytes{"SgrMouseReport", E + "[<0;10;5Mq", {ascii('q')}},
        // The game never asks for mouse reports, so ESC [ M is no
        // report's start and takes no bytes after it.
        Bytes{"EscBracketMAlone", E + "[Mab", {ascii('a'), ascii('b')}},
        Bytes{"Utf8IsOneKey", "\xc3\xa9\xe2\x82\xac", {ascii('\xc3'), ascii('\xe2')}},
        Bytes{"BrokenUtf8", "\xc3z", {ascii('\xc3'), ascii('z')}},
        Bytes{"AltBracketAlone", E + "[", {ascii('[')}},
        // A terminal's own strings come whole, before any longer
        // common form, and however soon the next key follows.
        Bytes{"ScoF1ThenUp", E + "[M" + E + "[A", {fn(1), kUp}, kSco},
        Bytes{"ScoF1ThenLetters", E + "[Mabc", {fn(1), ascii('a'), ascii('b'), ascii('c')}, kSco},
        Bytes{"ScoF1Held", E + "[M" + E + "[M" + E + "[M", {fn(1), fn(1), fn(1)}, kSco},
        Bytes{"ShorterStringAtTheTimeout", E + "u", {arrow(3)}, kHp},
        Bytes{"LongerStringWhenItComes", E + "u\r", {fn(6)}, kHp},
        // Alt: ESC before a whole key sequence gives the key alone,
        // never the Escape key (rxvt sends Alt-Up as ESC ESC [ A).
        Bytes{"AltUp", E + E + "[A", {kUp}},
        Bytes{"AltUpApplicationMode", E + E + "OA" + E + E + "[1;3A", {kUp, kUp}},
        Bytes{"AltF5", E + E + "[15~", {fn(5)}},
        Bytes{"AltInsertIsNothing", E + E + "[2~q", {ascii('q')}},
        Bytes{"AltWithTerminalString", E + E + "A", {kUp}, kVt52},
        Bytes{"AltWithShorterStringAtTheTimeout", E + E + "u", {arrow(3)}, kHp},
        Bytes{"EscapeThenAltLetter", E + E + "x", {kEscape, ascii('x')}},
        Bytes{"EscapeThenAltUp", E + E + E + "[A", {kEscape, kUp}},
        Bytes{"EscapeBeforeCutSequence", E + E + "[1;", {kEscape}},
        Bytes{"EscapeBeforeSequenceCutByAByte",
              E + E + "[1;\x01q",
              {kEscape, ascii('\x01'), ascii('q')}},
        // A lone byte at the timeout is a key of its own: a Latin-1
        // letter, or a UTF-8 character cut short, is no Escape.
        Bytes{"Latin1Letter", "\xe9", {ascii('\xe9')}},
        Bytes{"CutUtf8", "a\xe2\x82", {ascii('a'), ascii('\xe2')}},
        // A sequence grown past the longest any terminal sends is
        // dropped at the same byte however it arrived.
        Bytes{"OverlongSequence",
              E + "[" + std::string(40, '1') + "A",
              {ascii('1'), ascii('1'), ascii('1'), ascii('1'), ascii('1'), ascii('1'), ascii('1'),
               ascii('1'), ascii('1'), ascii('A')}}),
    [](const testing::TestParamInfo<Bytes>& info) { return info.param.name; });

TEST(KeyDecoder, AutoRepeatInOneReadKeepsEveryPress) {
    std::string thirty;
    for (int i = 0; i < 30; i++) {
        thirty += "\x1b[A";
    }
    KeyDecoder decoder;
    decoder.feed(thirty, {});
    EXPECT_EQ(drain(decoder), std::vector<Key>(30, arrow(8)));
}

TEST(KeyDecoder, QueueKeepsTenThousandKeysInOrder) {
    std::string typed;
    for (int i = 0; i < 10000; i++) {
        typed += static_cast<char>('a' + i % 26);
    }
    KeyDecoder decoder;
    decoder.feed(typed, {});
    std::vector<Key> keys = drain(decoder);
    ASSERT_EQ(keys.size(), 10000u);
    for (int i = 0; i < 10000; i++) {
        ASSERT_EQ(keys[i], ascii(static_cast<char>('a' + i % 26))) << "key " << i;
    }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeoutWithoutBlocking) {
    KeyDecoder decoder;
    Clock::time_point t0;
    decoder.feed(E, t0);
    Key key;
    EXPECT_EQ(decoder.deadline(), t0 + 50ms);
    decoder.expire(t0 + 49ms);
    EXPECT_FALSE(decoder.next(key)) << "could still be the start of a sequence";
    decoder.expire(t0 + 50ms);
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, kEscape);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoder, TimeoutCountsFromTheLatestByte) {
    KeyDecoder decoder;
    Clock::time_point t0;
    decoder.feed(E, t0);
    decoder.feed("[", t0 + 40ms);
    decoder.expire(t0 + 80ms);  // 90 ms since ESC, 40 since '['
    decoder.feed("A", t0 + 85ms);
    EXPECT_EQ(drain(decoder), std::vector<Key>{arrow(8)});
}

// An Escape left alone past the timeout is the Escape key, even when nothing
// asked for it before the next byte came.
TEST(KeyDecoder, LateByteAfterEscapeIsAKeyOfItsOwn) {
    KeyDecoder decoder;
    Clock::time_point t0;
    decoder.feed(E, t0);
    decoder.feed("x", t0 + 60ms);  // not Alt-x: the Escape had ended
    EXPECT_EQ(drain(decoder), (std::vector<Key>{kEscape, ascii('x')}));
}

TEST(KeyDecoder, TerminalSpecificStringsComeFirst) {
    // A terminal whose Up key sends ESC Y, which would otherwise be Alt-Y.
    KeyDecoder decoder({{"\x1bY", arrow(8)}});
    decoder.feed("\x1bY\x1b[B", {});
    EXPECT_EQ(drain(decoder), (std::vector<Key>{arrow(8), arrow(2)}));
}

}  // namespace
