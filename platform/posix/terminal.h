// Everything the game knows about the terminal it runs in: what to send it
// (from terminfo, with the ANSI forms as a fallback) and how to switch its
// keyboard into the mode the key window needs and back.
#ifndef PADDLEBALL_PLATFORM_POSIX_TERMINAL_H
#define PADDLEBALL_PLATFORM_POSIX_TERMINAL_H

#include <string>

#include "platform/keydecoder.h"

namespace terminal {

struct Capabilities {
    std::string clear;      // blank the screen, cursor to the top-left corner
    std::string keypadOn;   // keypad transmit mode on (smkx); empty if unknown
    std::string keypadOff;  // and off again (rmkx)
    KeyTable keys;          // the key strings this terminal type sends
};

// The capabilities of the terminal type named by $TERM, looked up once.
const Capabilities& capabilities();

// Reads the capabilities of one terminal type (used by capabilities(), and by
// tests to look at a given type).
Capabilities loadCapabilities(const char* termName);

// Puts the terminal on fd into key-by-key mode: no line editing, no echo,
// Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals, keypad transmit mode
// on. Returns false, changing nothing, when fd is not a terminal.
//
// The modes found are restored by disableRawMode(), and also on every other
// way out of the program: exit(), std::terminate, and the signals that end or
// stop it. Only one terminal is in raw mode at a time.
bool enableRawMode(int fd);

// Gives the terminal back exactly as enableRawMode() found it. Safe to call
// more than once, and when raw mode was never enabled.
void disableRawMode();

}  // namespace terminal

#endif
