#include "platform/window.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/keydecoder.h"
#include "platform/keysource.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/wait.h"

namespace {

// Keys come from the controlling terminal, /dev/tty, through the decoder.
class TerminalKeys : public KeySource {
public:
    TerminalKeys();
    ~TerminalKeys() override;
    bool next(Key& key) override;
    bool wait(Key& key) override;

    // Moves whatever the terminal has sent into the decoder, without waiting.
    // False when the terminal has hung up.
    bool readKeys();

    int fd = -1;  // the controlling terminal, or -1 when there is none
    KeyDecoder decoder{terminal::capabilities().keys};
};

// The open key source, which Pause() keeps reading while it sleeps.
TerminalKeys* openKeys = nullptr;

timespec toTimespec(KeyDecoder::Clock::duration d) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    if (ns < 0) {
        ns = 0;
    }
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

TerminalKeys::TerminalKeys() {
    // A file description of our own: making it non-blocking does not touch
    // the one the shell shares with us on standard input.
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // select() can only watch descriptors below FD_SETSIZE.
    if (fd >= FD_SETSIZE || (fd >= 0 && !terminal::enableRawMode(fd))) {
        close(fd);
        fd = -1;
    }
    openKeys = this;
}

TerminalKeys::~TerminalKeys() {
    if (openKeys == this) {
        openKeys = nullptr;
    }
    if (fd >= 0) {
        terminal::disableRawMode();
        close(fd);
    }
}

bool TerminalKeys::next(Key& key) {
    readKeys();
    decoder.expire(KeyDecoder::Clock::now());
    return decoder.next(key);
}

bool TerminalKeys::readKeys() {
    char bytes[4096];
    while (fd >= 0) {
        ssize_t n = read(fd, bytes, sizeof bytes);
        if (n > 0) {
            decoder.feed({bytes, static_cast<std::size_t>(n)}, KeyDecoder::Clock::now());
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nothing more for now (EAGAIN), or the terminal hung up (end of
            // file, or EIO).
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return false;
}

bool TerminalKeys::wait(Key& key) {
    while (fd >= 0 && !decoder.next(key)) {
        terminal::waitToRead(fd);
        if (!readKeys()) {
            return false;
        }
        decoder.expire(KeyDecoder::Clock::now() + KeyDecoder::kEscapeTimeout);
    }
    return fd >= 0;
}

}  // namespace

std::unique_ptr<KeySource> openKeySource() {
    return std::make_unique<TerminalKeys>();
}

void Pause(unsigned milliseconds) {
    using Clock = KeyDecoder::Clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    TerminalKeys* keys = openKeys != nullptr && openKeys->fd >= 0 ? openKeys : nullptr;
    for (;;) {
        Clock::time_point now = Clock::now();
        if (keys != nullptr) {
            keys->decoder.expire(now);
        }
        if (now >= end) {
            return;
        }
        // Wake at the end of the pause, or sooner to settle a lone Escape.
        Clock::time_point wake = end;
        if (keys != nullptr) {
            if (auto escape = keys->decoder.deadline()) {
                wake = std::min(wake, *escape);
            }
        }
        // pselect(), as every wait on the terminal (wait.h), and to the
        // nanosecond, where poll() would round every wake-up to a whole
        // millisecond.
        timespec timeout = toTimespec(wake - now);
        fd_set in;
        FD_ZERO(&in);
        if (keys != nullptr) {
            FD_SET(keys->fd, &in);
        }
        int ready =
            pselect(keys != nullptr ? keys->fd + 1 : 0, &in, nullptr, nullptr, &timeout, nullptr);
        if (ready > 0 && !keys->readKeys()) {
            keys = nullptr;  // hung up: sleep out the pause without it
        }
        // ready == 0 (timeout) or -1 with EINTR: the loop measures again.
    }
}
