// Turns the Windows console's key events into the game's key presses.
//
// The console hands out keys already decoded: one event for each key going
// down (or repeating while held) and one for it coming up, with the key's
// virtual key code and the character it types, if any. There are no escape
// sequences to take apart and no escape timeout: Escape is known at once.
#ifndef PADDLEBALL_PLATFORM_WINDOWS_CONSOLEKEYS_H
#define PADDLEBALL_PLATFORM_WINDOWS_CONSOLEKEYS_H

#include <windows.h>

#include <deque>

#include "platform/keys.h"

namespace consolekeys {

// Adds the key presses one console input record stands for to the end of
// keys: none for a key coming up, for modifier keys alone and for records
// that are not keys (mouse, focus, window size); otherwise one press, or as
// many as the record's repeat count when the console folded a held key's
// repeats into one record.
void record(const INPUT_RECORD& input, std::deque<Key>& keys);

}  // namespace consolekeys

#endif
