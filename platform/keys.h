// The classes of key the key window reports, with a key code beside each.
//
//   NO_KEYPRESS  0   code 0
//   ASCII        1   the typed character
//   ARROW        2   the key's digit on the numeric keypad, as a number:
//                    End 1, Down 2, Page Down 3, Left 4, Right 6, Home 7,
//                    Up 8, Page Up 9
//   FUNCTION     3   1 to 12 for F1 to F12
//   ESCAPE       4   1
#ifndef PADDLEBALL_PLATFORM_KEYS_H
#define PADDLEBALL_PLATFORM_KEYS_H

enum keytype { NO_KEYPRESS = 0, ASCII = 1, ARROW = 2, FUNCTION = 3, ESCAPE = 4 };

// ARROW codes by name: each is the key's digit on the numeric keypad.
namespace arrowcode {
constexpr char kEnd = 1;
constexpr char kDown = 2;
constexpr char kPageDown = 3;
constexpr char kLeft = 4;
constexpr char kRight = 6;
constexpr char kHome = 7;
constexpr char kUp = 8;
constexpr char kPageUp = 9;
}  // namespace arrowcode

struct Key {
    keytype type;
    char code;

    bool operator==(const Key& other) const { return type == other.type && code == other.code; }
};

#endif
