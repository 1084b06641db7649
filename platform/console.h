// The text console: standard output, with the screen clear the game calls
// before every board.
//
// Standard output is collected in memory and handed to the terminal or
// console in one go whenever it is flushed (std::flush, std::endl, a read from
// std::cin, a write to std::cerr, or the end of the program).
//
// When standard output is a terminal or console, the frames (what the game
// writes after each clear) are drawn in place: each over the one before, cut
// to the screen's size, with the cursor hidden from the first frame to the
// end of the program. The screen never shows a blank or half-erased board,
// nothing wraps or scrolls, and the status line stays on the top row. See
// platform/frames.h. Anywhere else (a pipe, a file) the output is the game's
// text as written, each clear as the terminal's clear string.
#ifndef PADDLEBALL_PLATFORM_CONSOLE_H
#define PADDLEBALL_PLATFORM_CONSOLE_H

// Blanks the console so that the next output starts at its top-left corner,
// after everything written before it: on a screen, starts a new frame. The
// blanking is buffered with what follows it, so a clear and the board after it
// reach the terminal together.
void clrscr();

#endif
