// Waiting on a terminal, as every POSIX system allows it. The waits are
// select(), never poll(): macOS's poll() does not support devices and answers
// POLLNVAL at once for a terminal, so a loop waiting in it would spin, and a
// check of its answer would take every terminal for one that hung up.
//
// The two waits are async-signal-safe: the terminal's restore calls them
// from signal handlers.
#ifndef PADDLEBALL_PLATFORM_POSIX_WAIT_H
#define PADDLEBALL_PLATFORM_POSIX_WAIT_H

namespace terminal {

// Sleeps until fd has something to read (or has hung up, or failed), or a
// signal comes: the caller reads again in any case.
void waitToRead(int fd);

// Sleeps until fd takes more output (or has hung up, or failed), or a signal
// comes: the caller writes again in any case.
void waitToWrite(int fd);

// Whether the terminal on fd has hung up, without waiting: it reads as at
// its end (select() finds it readable, yet nothing is queued for reading,
// or the system will not say, as Linux will not once a terminal has hung
// up). Typed keys still waiting to be read are no hang-up.
bool hungUp(int fd);

}  // namespace terminal

#endif
