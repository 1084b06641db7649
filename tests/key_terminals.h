// Terminal types whose terminfo key tables the key decoder is tested and
// fuzzed with: the common emulators and consoles, and a few older types whose
// tables are unusual (VT52's two-byte keys, SCO's F1 "ESC [ M" that starts
// like a mouse report, an HP whose Page Down string begins its F6 string).
// ncurses-base and ncurses-term have them all.
#ifndef PADDLEBALL_TESTS_KEY_TERMINALS_H
#define PADDLEBALL_TESTS_KEY_TERMINALS_H

constexpr const char* kKeyTerminals[] = {
    "xterm",  "vt100", "vt220", "vt52",    "linux",       "rxvt",   "rxvt-unicode", "Eterm",
    "screen", "tmux",  "putty", "konsole", "st-256color", "cons25", "scoansi",      "hp2392",
};

#endif
