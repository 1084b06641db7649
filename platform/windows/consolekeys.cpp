#include "platform/windows/consolekeys.h"

#include <optional>

namespace consolekeys {
namespace {

// The cursor and editing keys, reported as their digit on the numeric keypad
// whether they were pressed there (Num Lock off) or on the separate block.
std::optional<Key> namedKey(WORD virtualKey) {
    switch (virtualKey) {
        case VK_UP:
            return Key{ARROW, arrowcode::kUp};
        case VK_DOWN:
            return Key{ARROW, arrowcode::kDown};
        case VK_LEFT:
            return Key{ARROW, arrowcode::kLeft};
        case VK_RIGHT:
            return Key{ARROW, arrowcode::kRight};
        case VK_HOME:
            return Key{ARROW, arrowcode::kHome};
        case VK_END:
            return Key{ARROW, arrowcode::kEnd};
        case VK_PRIOR:
            return Key{ARROW, arrowcode::kPageUp};
        case VK_NEXT:
            return Key{ARROW, arrowcode::kPageDown};
        case VK_CLEAR:  // keypad 5 with Num Lock off: the digit printed on it
            return Key{ASCII, '5'};
        case VK_ESCAPE:
            return Key{ESCAPE, 1};
        default:
            break;
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
        return Key{FUNCTION, static_cast<char>(virtualKey - VK_F1 + 1)};
    }
    return std::nullopt;
}

// A typed character, coded as its first byte in UTF-8, as a terminal would
// send it. The console gives a character beyond the 16-bit range as two
// records, one for each half of its surrogate pair: the first half stands for
// the character (all such characters start with a byte of 0xf0 to 0xf4) and
// the second is dropped.
std::optional<Key> typedKey(WCHAR c) {
    if (c == 0 || (c >= 0xdc00 && c <= 0xdfff)) {
        return std::nullopt;
    }
    unsigned lead;
    if (c < 0x80) {
        lead = c;
    } else if (c < 0x800) {
        lead = 0xc0 | (c >> 6);
    } else if (c >= 0xd800 && c <= 0xdbff) {
        lead = 0xf0 | ((c - 0xd800 + 0x40) >> 8);  // the code point's top bits
    } else {
        lead = 0xe0 | (c >> 12);
    }
    return Key{ASCII, static_cast<char>(lead)};
}

}  // namespace

void record(const INPUT_RECORD& input, std::deque<Key>& keys) {
    if (input.EventType != KEY_EVENT) {
        return;
    }
    const KEY_EVENT_RECORD& event = input.Event.KeyEvent;
    std::optional<Key> key;
    if (event.bKeyDown) {
        key = namedKey(event.wVirtualKeyCode);
        if (!key) {
            key = typedKey(event.uChar.UnicodeChar);
        }
    } else if (event.wVirtualKeyCode == VK_MENU) {
        // A character typed as Alt and its code on the keypad arrives when
        // Alt comes up.
        key = typedKey(event.uChar.UnicodeChar);
    }
    if (!key) {
        return;
    }
    WORD presses = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
    keys.insert(keys.end(), presses, *key);
}

}  // namespace consolekeys
