// Preloaded into the built game (LD_PRELOAD), makes one write to standard
// output fail with EIO, as a terminal may refuse one: the write numbered
// PADDLEBALL_FAIL_WRITE counting from 1, or the first that carries the text
// PADDLEBALL_FAIL_WRITE_OF. Nothing of it is written. Every other write goes
// through.
// With PADDLEBALL_FAIL_WRITE_AFTER_KEY set to a file's path, the write that
// fails first makes that file and waits, up to 30 seconds, for a key typed on
// standard input: it fails with the key waiting to be read, as when a key
// comes while the game is in its write.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

// Says so in the file named, then waits until bytes typed on standard input
// wait to be read. Neither select() nor poll(): tests/macos_poll.cpp may be
// preloaded too.
void waitForAKey(const char* mark) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    }
    int queued = 0;
    for (int i = 0; i < 30000 && (ioctl(STDIN_FILENO, FIONREAD, &queued) != 0 || queued <= 0);
         i++) {
        struct timespec nap = {0, 1000000};
        nanosleep(&nap, nullptr);
    }
}

bool failsNow(const void* data, size_t size) {
    static long count = 0;
    static bool failed = false;
    if (failed) {
        return false;
    }
    count++;
    const char* number = std::getenv("PADDLEBALL_FAIL_WRITE");
    const char* text = std::getenv("PADDLEBALL_FAIL_WRITE_OF");
    if (number != nullptr && std::atol(number) == count) {
        failed = true;
    } else if (text != nullptr && *text != '\0' &&
               std::string_view(static_cast<const char*>(data), size).find(text) !=
                   std::string_view::npos) {
        failed = true;
    }
    const char* afterKey = std::getenv("PADDLEBALL_FAIL_WRITE_AFTER_KEY");
    if (failed && afterKey != nullptr && *afterKey != '\0') {
        waitForAKey(afterKey);
    }
    return failed;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (fd == STDOUT_FILENO && failsNow(data, size)) {
        errno = EIO;
        return -1;
    }
    return next(fd, data, size);
}
