// Preloaded into the built game (LD_PRELOAD), makes one write to standard
// output fail with EIO, as a terminal may refuse one: the write numbered
// PADDLEBALL_FAIL_WRITE counting from 1, or the first that carries the text
// PADDLEBALL_FAIL_WRITE_OF. Nothing of it is written. Every other write goes
// through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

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
