// What to send the terminal the game runs in, and what its keys send: the
// strings of its type from the terminfo database ($TERM), with the ANSI forms
// where the database has none. The only code that includes <term.h>.
#ifndef PADDLEBALL_PLATFORM_POSIX_TERMINFO_H
#define PADDLEBALL_PLATFORM_POSIX_TERMINFO_H

#include <string>

#include "platform/controls.h"
#include "platform/keydecoder.h"

namespace terminal {

struct Capabilities {
    std::string clear;        // blank the screen, cursor to the top-left corner
    frames::Controls screen;  // what draws frames in place (clear among them)
    std::string keypadOn;     // keypad transmit mode on (smkx); empty if unknown
    std::string keypadOff;    // and off again (rmkx)
    KeyTable keys;            // the key strings this terminal type sends
};

// The capabilities of the terminal type named by $TERM, looked up once.
const Capabilities& capabilities();

// Reads the capabilities of one terminal type (used by capabilities(), and by
// tests to look at a given type).
Capabilities loadCapabilities(const char* termName);

}  // namespace terminal

#endif
