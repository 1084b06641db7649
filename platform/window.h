// The key window: where the game's key presses come from.
//
// In a text terminal or console the "window" is the one the game runs in.
// Opening it switches that terminal's keyboard to key-by-key reading; keys are
// then taken from the terminal itself, not from standard input, so the answers
// to the opening questions may come from a pipe and the player still plays.
// Without a terminal (a pipeline under a service or CI) the window records no
// keys and the game runs on by itself.
//
// How keys are read is each system's own business (its key source, in
// platform/posix/, platform/windows/ and platform/web/, under the front end
// in platform/window.cpp); this header is all the game sees.
#ifndef PADDLEBALL_PLATFORM_WINDOW_H
#define PADDLEBALL_PLATFORM_WINDOW_H

#include <memory>

#include "platform/keys.h"

class window {
public:
    // The size and position describe a drawing area; a terminal key window
    // has none, so they are accepted and not used.
    window(int width, int height, int x, int y);
    ~window();

    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Takes the oldest key pressed and not yet taken, without waiting: its
    // class is the result and its code goes to code. With none waiting the
    // result is NO_KEYPRESS and code is 0. Keys wait in press order, without
    // limit.
    keytype GetKeyPress(char& code);

    // Whether closing waits for the player first. A terminal has no mouse to
    // click, so a waiting close waits for any key instead. On by default.
    void SetWaitClose(bool wait);

private:
    struct Impl;  // the system's key source, and whether closing waits
    std::unique_ptr<Impl> impl_;
};

// Sleeps for at least the given number of milliseconds and never returns
// early, whatever signals arrive meanwhile. While a key window is open its
// keys are read as they come during the sleep, so each is timed exactly (the
// Escape key needs that) and a burst of keys never fills the terminal's input
// buffer.
void Pause(unsigned milliseconds);

#endif
