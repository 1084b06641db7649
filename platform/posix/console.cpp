// Standard output and input on a POSIX system.
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "platform/consoleoutput.h"
#include "platform/posix/output.h"
#include "platform/posix/wait.h"

// On a terminal the frames are drawn in place; anywhere else (a pipe, a file)
// the text goes out as the game wrote it, so that a script reads plain
// frames.
std::unique_ptr<console::Output> console::openOutput() {
    if (isatty(STDOUT_FILENO)) {
        return std::make_unique<ScreenWriteBuffer>(STDOUT_FILENO);
    }
    return std::make_unique<WholeWriteBuffer>(STDOUT_FILENO);
}

namespace {

// Standard input as the game reads its answers: read(2), waiting with
// select() whenever the file says EAGAIN. A terminal's open file is shared with the
// shell and whatever ran in it before, and a program may leave it
// non-blocking; the C library's standard input then fails at once, and every
// answer would be taken as missing. The flag itself is left alone: it belongs
// to every process that shares the file, and nothing needs restoring
// afterwards, however the game ends.
class WaitingInput : public std::streambuf {
public:
    explicit WaitingInput(int fd) : fd_(fd) {}

protected:
    int_type underflow() override {
        for (;;) {
            const ssize_t n = read(fd_, buffer_, sizeof buffer_);
            if (n > 0) {
                setg(buffer_, buffer_, buffer_ + n);
                return traits_type::to_int_type(buffer_[0]);
            }
            if (n < 0 && errno == EAGAIN) {
                terminal::waitToRead(fd_);
            } else if (n == 0 || errno != EINTR) {
                return traits_type::eof();  // the end of the input, or the terminal hung up
            }
        }
    }

private:
    int fd_;
    char buffer_[4096];
};

// Installed before main runs and removed after it returns, as standard
// output's buffer is (platform/console.cpp).
struct InputSetup {
    WaitingInput input{STDIN_FILENO};
    std::streambuf* previous = std::cin.rdbuf(&input);

    ~InputSetup() { std::cin.rdbuf(previous); }
} inputSetup;

}  // namespace
