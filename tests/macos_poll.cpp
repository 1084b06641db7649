// Preloaded into a program (LD_PRELOAD), makes poll() and ppoll() answer as
// macOS's do for a terminal: its manual's BUGS section says poll() does not
// support devices, and it sets POLLNVAL for one at once, whatever was asked
// and whatever the timeout. Other descriptors are polled as usual, without
// waiting when a terminal is in the set.
//
// The master side of a pseudo-terminal is left alone: only a test holds one,
// to play the terminal the program runs in, and a test is not what is
// simulated here.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>

#include <cerrno>

namespace {

bool isTerminal(int fd) {
    const int saved = errno;
    struct termios modes;
    unsigned int number;
    const bool result = tcgetattr(fd, &modes) == 0 && ioctl(fd, TIOCGPTN, &number) != 0;
    errno = saved;
    return result;
}

// Marks the terminals of the set; how many there are.
nfds_t markTerminals(struct pollfd* fds, nfds_t count) {
    nfds_t terminals = 0;
    for (nfds_t i = 0; i < count; i++) {
        if (fds[i].fd >= 0 && isTerminal(fds[i].fd)) {
            terminals++;
        }
    }
    return terminals;
}

// With a terminal in the set, the rest are polled without waiting and the
// terminals answered POLLNVAL; the count of descriptors with an answer.
int answerAtOnce(struct pollfd* fds, nfds_t count) {
    using PollFunction = int (*)(struct pollfd*, nfds_t, int);
    static const auto realPoll = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    realPoll(fds, count, 0);
    int answered = 0;
    for (nfds_t i = 0; i < count; i++) {
        if (fds[i].fd >= 0 && isTerminal(fds[i].fd)) {
            fds[i].revents = POLLNVAL;
        }
        if (fds[i].revents != 0) {
            answered++;
        }
    }
    return answered;
}

}  // namespace

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
    using PollFunction = int (*)(struct pollfd*, nfds_t, int);
    static const auto next = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    if (markTerminals(fds, count) > 0) {
        return answerAtOnce(fds, count);
    }
    return next(fds, count, timeout);
}

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                     const sigset_t* mask) {
    using PpollFunction = int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
    static const auto next = reinterpret_cast<PpollFunction>(dlsym(RTLD_NEXT, "ppoll"));
    if (markTerminals(fds, count) > 0) {
        return answerAtOnce(fds, count);
    }
    return next(fds, count, timeout, mask);
}

// The forms a build with _FORTIFY_SOURCE calls instead.
extern "C" int __poll_chk(struct pollfd* fds, nfds_t count, int timeout, size_t) {
    return poll(fds, count, timeout);
}

extern "C" int __ppoll_chk(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                           const sigset_t* mask, size_t) {
    return ppoll(fds, count, timeout, mask);
}
