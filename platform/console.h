// The text console: standard output, with the screen clear the game calls
// before every board.
//
// Standard output is collected in memory and handed to the terminal or
// console in one go whenever it is flushed (std::flush, std::endl, a read from
// std::cin, a write to std::cerr, or the end of the program), so a board that
// is drawn and then flushed reaches the screen whole: the terminal never shows
// a blank or half-drawn board.
#ifndef PADDLEBALL_PLATFORM_CONSOLE_H
#define PADDLEBALL_PLATFORM_CONSOLE_H

// Blanks the console so that the next output starts at its top-left corner,
// after everything written before it. The blanking is buffered with what
// follows it, so a clear and the board after it reach the terminal together.
void clrscr();

#endif
