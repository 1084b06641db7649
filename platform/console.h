// The text console: standard output, with the screen clear the game calls
// before every board.
//
// Standard output is collected in memory and handed to the terminal in one
// write(2) whenever it is flushed (std::flush, std::endl, a read from
// std::cin, a write to std::cerr, or the end of the program), so a board that
// is drawn and then flushed reaches the screen whole: the terminal never shows
// a blank or half-drawn board.
#ifndef PADDLEBALL_PLATFORM_CONSOLE_H
#define PADDLEBALL_PLATFORM_CONSOLE_H

#include <streambuf>
#include <string>

// A stream buffer that grows to hold everything written between two flushes
// and sends it with as few write calls as the kernel allows (one, unless the
// output is a full pipe). Its memory is kept from flush to flush, so after the
// first board no tick allocates. std::cout writes through one of these on
// standard output for the whole run.
class WholeWriteBuffer : public std::streambuf {
public:
    explicit WholeWriteBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type ch) override;  // grows the buffer
    int sync() override;                      // writes it all

private:
    int fd_;
    std::string buffer_;  // the put area is all of it
};

// Blanks the console so that the next output starts at its top-left corner,
// after everything written before it. The blanking is buffered with what
// follows it, so a clear and the board after it reach the terminal together.
void clrscr();

#endif
