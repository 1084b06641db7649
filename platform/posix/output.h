// Standard output on a POSIX system: one growing buffer, one write(2).
#ifndef PADDLEBALL_PLATFORM_POSIX_OUTPUT_H
#define PADDLEBALL_PLATFORM_POSIX_OUTPUT_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

#include "platform/consoleoutput.h"
#include "platform/frames.h"

// A stream buffer that grows to hold everything written between two flushes
// and sends it with as few write calls as the kernel allows (one, unless the
// output is a full pipe). Its memory is kept from flush to flush, so after the
// first board no tick allocates. std::cout writes through one of these on
// standard output for the whole run.
class WholeWriteBuffer : public console::Output {
public:
    explicit WholeWriteBuffer(int fd) : fd_(fd) {}

    // The game's clear: the terminal's clear string, buffered with what
    // follows it, so whatever is pending goes out ahead of the blanking, in
    // the same write as the board after it.
    void startFrame() override;

protected:
    int_type overflow(int_type ch) override;  // grows the buffer
    int sync() override;                      // writes it all

    // Writes size bytes to the file, waiting while it is full; false when a
    // write fails.
    bool writeAll(const char* data, std::size_t size);
    // Hands what was written since the last call to frames, and empties the
    // buffer.
    void passTo(frames::FrameWriter& frames);

    int fd() const { return fd_; }

private:
    int fd_;
    std::string buffer_;  // the put area is all of it
};

// Standard output when it is a terminal: the game's text goes through a
// frame writer (platform/frames.h), which sends the terminal what changed
// from one frame to the next, cut to the terminal's size, with the cursor
// hidden. The text before the first frame (the questions) goes out as it is.
//
// A write that fails is not an error of the stream: the next flush draws the
// whole frame, so the screen heals at once, and "Game Over" still reaches it.
// (A stream marked bad would drop every later frame.) Only a terminal that
// has hung up is: nothing more is written, and the game ends as the hang-up
// itself would end it.
class ScreenWriteBuffer : public WholeWriteBuffer {
public:
    explicit ScreenWriteBuffer(int fd);
    ~ScreenWriteBuffer() override;

    // The game's clear: a new frame starts after the text written so far.
    void startFrame() override;
    // Shows the cursor again.
    void finish() override;

protected:
    int sync() override;

private:
    struct Frames;  // set up at the first frame
    std::unique_ptr<Frames> frames_;
    std::string out_;    // what goes to the terminal
    bool gone_ = false;  // the terminal has hung up
};

#endif
