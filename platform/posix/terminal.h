// The terminal the game runs in, as the game holds it: its keyboard switched
// into the mode the key window needs and back, the cursor of the screen the
// game draws on hidden and shown again, on every way out of the program, and
// the signals that tell of a new size or a stop. (What to send it comes from
// terminfo.h.)
#ifndef PADDLEBALL_PLATFORM_POSIX_TERMINAL_H
#define PADDLEBALL_PLATFORM_POSIX_TERMINAL_H

namespace terminal {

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

// The screen: the terminal on fd (standard output) while the game draws its
// frames there with the cursor hidden. From this call on, every way out of
// the program shows the cursor again (and ends a synchronized update left
// open by a frame cut short): releaseScreen(), exit(), std::terminate and the
// signals that end the program; a stop (Ctrl-Z) shows it until the program
// is continued, then hides it again. The caller hides it itself, with its
// first frame. A change of the terminal's size (SIGWINCH), and a stop and
// continue, are noted for screenChanged().
void takeScreen(int fd);

// Shows the cursor again, now. Safe to call more than once, and when the
// screen was never taken.
void releaseScreen();

// Whether the screen may have changed under the game since the last call:
// its size (SIGWINCH), or anything on it while the game was stopped (SIGCONT;
// a stopped game misses the SIGWINCH of a resize too). True at the first
// call after takeScreen().
bool screenChanged();

// The size of the terminal on fd in rows and columns; 0 and 0 when it does
// not tell.
void screenSize(int fd, int& rows, int& cols);

}  // namespace terminal

#endif
