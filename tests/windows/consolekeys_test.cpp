// The Windows console's key events, as the key window reports them.
#include "platform/windows/consolekeys.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <vector>

#include "tests/key_helpers.h"

namespace {

// One console input record and the key presses it must give.
struct Event {
    const char* name;
    WORD virtualKey;
    WCHAR character;
    bool down;
    WORD repeat;
    std::vector<Key> keys;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << e.name;
}

INPUT_RECORD keyRecord(const Event& e) {
    INPUT_RECORD input = {};
    input.EventType = KEY_EVENT;
    input.Event.KeyEvent.bKeyDown = e.down ? TRUE : FALSE;
    input.Event.KeyEvent.wRepeatCount = e.repeat;
    input.Event.KeyEvent.wVirtualKeyCode = e.virtualKey;
    input.Event.KeyEvent.uChar.UnicodeChar = e.character;
    return input;
}

class ConsoleKeyTest : public testing::TestWithParam<Event> {};

TEST_P(ConsoleKeyTest, GivesTheKeyPresses) {
    std::deque<Key> keys = {Key{ASCII, 'q'}};  // a key already waiting stays first
    consolekeys::record(keyRecord(GetParam()), keys);
    std::vector<Key> expected = {Key{ASCII, 'q'}};
    expected.insert(expected.end(), GetParam().keys.begin(), GetParam().keys.end());
    EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()), expected);
}

Key arrow(char code) {
    return {ARROW, code};
}
Key ascii(unsigned char c) {
    return {ASCII, static_cast<char>(c)};
}
Key fn(char n) {
    return {FUNCTION, n};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeyTest,
    testing::Values(
        // clang-format off
        //    name                  virtual key  character  down  repeat  keys
        Event{"Up",                 VK_UP,       0,         true,  1, {arrow(8)}},
        Event{"Down",               VK_DOWN,     0,         true,  1, {arrow(2)}},
        Event{"Left",               VK_LEFT,     0,         true,  1, {arrow(4)}},
        Event{"Right",              VK_RIGHT,    0,         true,  1, {arrow(6)}},
        Event{"Home",               VK_HOME,     0,         true,  1, {arrow(7)}},
        Event{"End",                VK_END,      0,         true,  1, {arrow(1)}},
        Event{"PageUp",             VK_PRIOR,    0,         true,  1, {arrow(9)}},
        Event{"PageDown",           VK_NEXT,     0,         true,  1, {arrow(3)}},
        Event{"KeypadFiveNoNumLock", VK_CLEAR,   0,         true,  1, {ascii('5')}},
        Event{"KeypadEightNumLock", VK_NUMPAD8,  L'8',      true,  1, {ascii('8')}},
        Event{"F1",                 VK_F1,       0,         true,  1, {fn(1)}},
        Event{"F12",                VK_F12,      0,         true,  1, {fn(12)}},
        Event{"Escape",             VK_ESCAPE,   0x1b,      true,  1, {Key{ESCAPE, 1}}},
        Event{"Letter",             'A',         L'a',      true,  1, {ascii('a')}},
        Event{"ShiftedLetter",      'A',         L'A',      true,  1, {ascii('A')}},
        Event{"Enter",              VK_RETURN,   L'\r',     true,  1, {ascii('\r')}},
        Event{"ControlLetter",      'A',         0x01,      true,  1, {ascii(0x01)}},
        Event{"HeldUpRepeats",      VK_UP,       0,         true,  3, {arrow(8), arrow(8), arrow(8)}},
        Event{"HeldLetterRepeats",  'X',         L'x',      true,  2, {ascii('x'), ascii('x')}},
        Event{"RepeatCountZero",    VK_DOWN,     0,         true,  0, {arrow(2)}},
        // Characters beyond ASCII: the first byte of their UTF-8 form.
        Event{"TwoByteCharacter",   0,           0x00e9,    true,  1, {ascii(0xc3)}},
        Event{"ThreeByteCharacter", 0,           0x20ac,    true,  1, {ascii(0xe2)}},
        Event{"HighSurrogate",      0,           0xd83d,    true,  1, {ascii(0xf0)}},
        Event{"LastHighSurrogate",  0,           0xdbff,    true,  1, {ascii(0xf4)}},
        Event{"LowSurrogate",       0,           0xde00,    true,  1, {}},
        // Alt and a code on the keypad: the character comes with Alt's release.
        Event{"AltKeypadCode",      VK_MENU,     0x00e9,    false, 1, {ascii(0xc3)}},
        // Keys that give nothing.
        Event{"LetterReleased",     'A',         L'a',      false, 1, {}},
        Event{"UpReleased",         VK_UP,       0,         false, 1, {}},
        Event{"ShiftAlone",         VK_SHIFT,    0,         true,  1, {}},
        Event{"ControlAlone",       VK_CONTROL,  0,         true,  1, {}},
        Event{"AltAlone",           VK_MENU,     0,         true,  1, {}},
        Event{"AltReleased",        VK_MENU,     0,         false, 1, {}},
        Event{"CapsLock",           VK_CAPITAL,  0,         true,  1, {}},
        Event{"Insert",             VK_INSERT,   0,         true,  1, {}},
        Event{"Delete",             VK_DELETE,   0,         true,  1, {}},
        Event{"F13",                VK_F13,      0,         true,  1, {}}),
    // clang-format on
    [](const testing::TestParamInfo<Event>& info) { return info.param.name; });

// Whatever their bytes would mean as a key event.
TEST(ConsoleKeys, RecordsThatAreNotKeysGiveNothing) {
    std::deque<Key> keys;
    INPUT_RECORD input = keyRecord(Event{"Up", VK_UP, 0, true, 1, {}});
    for (int type : {MOUSE_EVENT, FOCUS_EVENT, WINDOW_BUFFER_SIZE_EVENT, MENU_EVENT}) {
        input.EventType = static_cast<WORD>(type);
        consolekeys::record(input, keys);
    }
    EXPECT_TRUE(keys.empty());
}

}  // namespace
