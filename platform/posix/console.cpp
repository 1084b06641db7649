#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iostream>

#include "platform/posix/output.h"
#include "platform/posix/terminal.h"

WholeWriteBuffer::int_type WholeWriteBuffer::overflow(int_type ch) {
    std::size_t used = static_cast<std::size_t>(pptr() - pbase());
    buffer_.resize(std::max<std::size_t>(2 * buffer_.size(), 4096));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    for (; used > INT_MAX; used -= INT_MAX) {  // pbump() takes an int
        pbump(INT_MAX);
    }
    pbump(static_cast<int>(used));
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    return sputc(traits_type::to_char_type(ch));
}

int WholeWriteBuffer::sync() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    int result = 0;
    while (left > 0) {
        ssize_t n = write(fd_, data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // Standard output was left non-blocking by someone else.
            struct pollfd out = {fd_, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            result = -1;
            break;
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return result;
}

namespace {

// Installed before main runs and removed after it returns, so every write to
// std::cout in the program goes through it. std::cout is constructed before
// this object (the <iostream> above sees to that) and flushed after it.
struct ConsoleSetup {
    WholeWriteBuffer buffer{STDOUT_FILENO};
    std::streambuf* previous;

    ConsoleSetup() : previous(std::cout.rdbuf(&buffer)) {}
    ~ConsoleSetup() {
        std::cout.flush();
        std::cout.rdbuf(previous);
    }
} consoleSetup;

}  // namespace

void clrscr() {
    // Whatever is pending goes out ahead of the blanking, in the same write as
    // the board that follows it.
    std::cout << terminal::capabilities().clear;
}
