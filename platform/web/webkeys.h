// The page's key presses as the game's key classes.
#ifndef PADDLEBALL_PLATFORM_WEB_WEBKEYS_H
#define PADDLEBALL_PLATFORM_WEB_WEBKEYS_H

#include <optional>
#include <string_view>

#include "platform/keys.h"

// The key a KeyboardEvent reports by its key name (its `key` field: "ArrowUp",
// "F5", "a", "é"), with whether Ctrl was held, classified as a terminal would
// send it: the cursor keys as ARROW with their keypad digits, F1 to F12 as
// FUNCTION, Escape as ESCAPE, and what a terminal sends as a character
// (printable text, Enter, Tab, Backspace, Ctrl with a letter) as ASCII. A
// character outside ASCII is reported by its first UTF-8 byte, as the key
// decoder reports one typed on a terminal. Keys a terminal sends nothing for
// (Shift alone, Caps Lock) or that the game's terminals do not report
// (Insert, Delete, F13 and up) give nothing.
std::optional<Key> webKey(std::string_view name, bool ctrl);

#endif
