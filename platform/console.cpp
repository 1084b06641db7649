#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/terminal.h"

namespace {

// A stream buffer that grows to hold everything written between two flushes
// and sends it with as few write calls as the kernel allows (one, unless the
// output is a full pipe). Its memory is kept from flush to flush, so after
// the first board no tick allocates.
class WholeWriteBuffer : public std::streambuf {
public:
    explicit WholeWriteBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            pending_.push_back(traits_type::to_char_type(ch));
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        return n;
    }

    int sync() override {
        std::size_t done = 0;
        while (done < pending_.size()) {
            ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                // Standard output was left non-blocking by someone else.
                struct pollfd out = {fd_, POLLOUT, 0};
                poll(&out, 1, -1);
            } else if (n < 0 && errno != EINTR) {
                pending_.clear();
                return -1;
            }
        }
        pending_.clear();
        return 0;
    }

private:
    int fd_;
    std::string pending_;
};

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
    std::cout.flush();
    std::cout << terminal::capabilities().clear;
}
