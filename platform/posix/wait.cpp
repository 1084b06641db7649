#include "platform/posix/wait.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <time.h>

#include <cerrno>

namespace terminal {
namespace {

// An fd_set holds descriptors below FD_SETSIZE only; putting one above it
// there would write past the set. Standard input and output, and the key
// window's terminal (which it refuses above FD_SETSIZE), are always below
// it. Any other is not watched: its wait sleeps a millisecond instead, and
// the caller's loop tries again, so it is never a spin.
bool selectable(int fd) {
    return fd >= 0 && fd < FD_SETSIZE;
}

void napInstead() {
    struct timespec nap = {0, 1000000};
    nanosleep(&nap, nullptr);
}

// select() on fd alone for reading or writing, with the given timeout (null:
// none); whether fd was found ready.
bool selectOne(int fd, bool forWriting, struct timeval* timeout) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    return select(fd + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr,
                  timeout) == 1;
}

}  // namespace

void waitToRead(int fd) {
    if (!selectable(fd)) {
        napInstead();
        return;
    }
    selectOne(fd, false, nullptr);  // EINTR: a signal came; the caller reads again
}

void waitToWrite(int fd) {
    if (!selectable(fd)) {
        napInstead();
        return;
    }
    selectOne(fd, true, nullptr);
}

// A terminal that has hung up reads as at its end, at once, on every system:
// select() finds it readable. So does one with typed keys waiting, which
// FIONREAD tells apart: Linux refuses it with EIO on a terminal that has
// hung up, and macOS and the BSDs answer that nothing is queued. (A file
// that is no terminal refuses it otherwise, and has not hung up.)
bool hungUp(int fd) {
    if (!selectable(fd)) {
        return false;  // not known: the game plays on, and its writes keep failing
    }
    struct timeval now = {0, 0};
    if (!selectOne(fd, false, &now)) {
        return false;
    }
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0) {
        return errno == EIO;
    }
    return queued == 0;
}

}  // namespace terminal
