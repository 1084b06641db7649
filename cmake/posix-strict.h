// Forced into every file of the POSIX-strict build, which compiles the game
// with clang and libc++ but without _GNU_SOURCE, so that glibc shows only
// what POSIX.1-2008 and X/Open 7 define. libc++ itself is built for glibc's
// GNU mode and calls a few of its extensions; they are declared here, as
// glibc declares them, and nothing else is.
#ifndef PADDLEBALL_CMAKE_POSIX_STRICT_H
#define PADDLEBALL_CMAKE_POSIX_STRICT_H

#include <locale.h>
#include <pthread.h>
#include <stdarg.h>
#include <time.h>

extern "C" {
double strtod_l(const char*, char**, locale_t) noexcept;
float strtof_l(const char*, char**, locale_t) noexcept;
long double strtold_l(const char*, char**, locale_t) noexcept;
long long strtoll_l(const char*, char**, int, locale_t) noexcept;
unsigned long long strtoull_l(const char*, char**, int, locale_t) noexcept;
int vasprintf(char**, const char*, va_list) noexcept;
int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                           const struct timespec*);
}

#endif
