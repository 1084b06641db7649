#include "platform/window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/terminal.h"

namespace {

// The open key window, which Pause() keeps reading while it sleeps.
window* openWindow = nullptr;

timespec toTimespec(KeyDecoder::Clock::duration d) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    if (ns < 0) {
        ns = 0;
    }
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

window::window(int, int, int, int) : decoder_(terminal::capabilities().keys) {
    // A file description of our own: making it non-blocking does not touch
    // the one the shell shares with us on standard input.
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && !terminal::enableRawMode(fd_)) {
        close(fd_);
        fd_ = -1;
    }
    openWindow = this;
}

window::~window() {
    if (waitClose_) {
        waitForAnyKey();
    }
    if (openWindow == this) {
        openWindow = nullptr;
    }
    if (fd_ >= 0) {
        terminal::disableRawMode();
        close(fd_);
    }
}

void window::SetWaitClose(bool wait) {
    waitClose_ = wait;
}

keytype window::GetKeyPress(char& code) {
    readKeys();
    decoder_.expire(KeyDecoder::Clock::now());
    Key key;
    if (decoder_.next(key)) {
        code = key.code;
        return key.type;
    }
    code = 0;
    return NO_KEYPRESS;
}

void window::readKeys() {
    char bytes[4096];
    while (fd_ >= 0) {
        ssize_t n = read(fd_, bytes, sizeof bytes);
        if (n > 0) {
            decoder_.feed({bytes, static_cast<std::size_t>(n)}, KeyDecoder::Clock::now());
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // nothing more for now (EAGAIN), or the terminal hung up
        }
    }
}

void window::waitForAnyKey() {
    Key key;
    while (fd_ >= 0 && !decoder_.next(key)) {
        struct pollfd in = {fd_, POLLIN, 0};
        if (poll(&in, 1, -1) < 0 && errno != EINTR) {
            return;
        }
        if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return;
        }
        readKeys();
        decoder_.expire(KeyDecoder::Clock::now() + KeyDecoder::kEscapeTimeout);
    }
}

void Pause(unsigned milliseconds) {
    using Clock = KeyDecoder::Clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool listening = openWindow != nullptr && openWindow->fd_ >= 0;
    for (;;) {
        Clock::time_point now = Clock::now();
        if (listening) {
            openWindow->decoder_.expire(now);
        }
        if (now >= end) {
            return;
        }
        // Wake at the end of the pause, or sooner to settle a lone Escape.
        Clock::time_point wake = end;
        if (listening) {
            if (auto escape = openWindow->decoder_.deadline()) {
                wake = std::min(wake, *escape);
            }
        }
        timespec timeout = toTimespec(wake - now);
        struct pollfd in = {listening ? openWindow->fd_ : -1, POLLIN, 0};
        int ready = ppoll(&in, listening ? 1 : 0, &timeout, nullptr);
        if (ready > 0) {
            openWindow->readKeys();
            if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                listening = false;  // hung up: sleep out the pause without it
            }
        }
        // ready == 0 (timeout) or -1 with EINTR: the loop measures again.
    }
}
