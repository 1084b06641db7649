#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/wait.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A storm of signals (one a millisecond) interrupts every wait; the pause must
// sleep on to its end all the same.
TEST(Pause, SignalsDoNotShortenIt) {
    struct sigaction onAlarm = {}, previous;
    onAlarm.sa_handler = [](int) {};
    sigaction(SIGALRM, &onAlarm, &previous);
    struct itimerval storm = {{0, 1000}, {0, 1000}}, stop = {};
    setitimer(ITIMER_REAL, &storm, nullptr);

    Clock::time_point start = Clock::now();
    Pause(60);
    Clock::duration slept = Clock::now() - start;

    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(slept, std::chrono::milliseconds(60));
}

// Raw mode switched on in a child process that then leaves by a path that
// skips every destructor; the terminal's modes must be back as they were.
struct Exit {
    const char* name;
    std::function<void()> leave;
};

void PrintTo(const Exit& e, std::ostream* os) {
    *os << e.name;
}

class RawModeExitTest : public testing::TestWithParam<Exit> {};

TEST_P(RawModeExitTest, RestoresTheModes) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    tcgetattr(master, &before);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);

    pid_t pid = fork();
    if (pid == 0) {
        (void)!freopen("/dev/null", "w", stderr);  // the terminate handler's report
        bool raw = terminal::enableRawMode(slave);
        char c = raw ? 'r' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(go[0], &c, 1);
        GetParam().leave();
        _exit(99);  // not reached
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'r');
    struct termios during;
    tcgetattr(master, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "no line editing, no echo";
    EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C still interrupts";
    (void)!write(go[1], &c, 1);
    int status;
    waitpid(pid, &status, 0);

    struct termios after;
    tcgetattr(master, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
    for (int fd : {master, slave, ready[0], ready[1], go[0], go[1]}) {
        close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RawModeExitTest,
                         testing::Values(Exit{"Exit", [] { std::exit(1); }},
                                         // where an uncaught exception ends
                                         Exit{"Terminate", [] { std::terminate(); }},
                                         Exit{"Abort", [] { std::abort(); }},
                                         Exit{"DisableTwice",
                                              [] {
                                                  terminal::disableRawMode();
                                                  terminal::disableRawMode();
                                                  _exit(0);
                                              }}),
                         [](const testing::TestParamInfo<Exit>& info) { return info.param.name; });

// A window left to wait on closing holds the program until a key comes; one
// told not to wait closes at once.
TEST(Window, ClosingWaitsForAKeyUnlessToldNotTo) {
    for (bool wait : {true, false}) {
        int master;
        pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);  // the pty becomes /dev/tty
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            {
                window keys(0, 0, 0, 0);
                keys.SetWaitClose(wait);
            }
            _exit(0);
        }
        // A waiting window must still be open after a while with no key; one
        // that does not wait must close well within a deadline that only a
        // hang reaches, however slow a loaded machine is.
        int status = 0;
        Clock::time_point deadline =
            Clock::now() + (wait ? std::chrono::milliseconds(300) : std::chrono::seconds(30));
        pid_t ended = 0;
        while (ended == 0 && Clock::now() < deadline) {
            ended = waitpid(pid, &status, WNOHANG);
            usleep(5000);
        }
        if (wait) {
            EXPECT_EQ(ended, 0) << "closed without waiting for a key";
            ASSERT_EQ(write(master, "x", 1), 1);
            EXPECT_EQ(waitpid(pid, &status, 0), pid);
        } else {
            EXPECT_EQ(ended, pid) << "waited though told not to";
            if (ended == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        close(master);
    }
}

// What is typed after the program's last read (the next shell command, typed
// the moment "Game Over" shows) is still there for the shell once the
// terminal is given back: restoring the modes must not flush the input.
TEST(RawMode, GivingTheTerminalBackKeepsWhatWasTypedAhead) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(terminal::enableRawMode(slave));
    const std::string typed = "echo next\r";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // The pseudo-terminal passes typed bytes on asynchronously: wait until
    // all of them are queued for reading.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    int queued = 0;
    while (ioctl(slave, FIONREAD, &queued) == 0 && queued < static_cast<int>(typed.size()) &&
           Clock::now() < deadline) {
        struct pollfd in = {slave, POLLIN, 0};
        poll(&in, 1, 10);
    }
    ASSERT_EQ(queued, static_cast<int>(typed.size()));

    terminal::disableRawMode();

    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    char buf[64];
    ssize_t n = read(slave, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), typed);
    close(master);
    close(slave);
}

// A terminal whose output is full, written through a file left
// non-blocking: giving it back waits until it reads again, and the string
// that restores it (keypad transmit mode off) reaches it all the same.
TEST(RawMode, GivingTheTerminalBackWaitsForAFullOutput) {
    setenv("TERM", "xterm", 1);
    const std::string keypadOff = terminal::capabilities().keypadOff;  // the child's too
    ASSERT_FALSE(keypadOff.empty());
    int master, slave, full[2];
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(pipe(full), 0);
    pid_t pid = fork();
    if (pid == 0) {
        fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
        terminal::enableRawMode(slave);
        const std::string filler(4096, 'x');
        while (write(slave, filler.data(), filler.size()) > 0) {
        }
        (void)!write(full[1], "f", 1);
        terminal::disableRawMode();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(full[0], &c, 1), 1);  // the output is full now

    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    int status = 0;
    bool ended = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        const bool endedBefore = ended;
        struct pollfd in = {master, POLLIN, 0};
        poll(&in, 1, 10);
        char buf[4096];
        ssize_t n;
        while ((n = read(master, buf, sizeof buf)) > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        if (endedBefore) {
            break;  // read once more after the child ended
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(bytes.size(), keypadOff.size());
    EXPECT_EQ(bytes.substr(bytes.size() - keypadOff.size()), keypadOff);
    for (int fd : {master, slave, full[0], full[1]}) {
        close(fd);
    }
}

TEST(RawMode, RefusesSomethingThatIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(terminal::enableRawMode(fds[0]));
    terminal::disableRawMode();  // nothing to undo, and harmless
    close(fds[0]);
    close(fds[1]);
}

// A descriptor at FD_SETSIZE or above cannot be put in an fd_set (it would be
// written past its end): a wait on one does not select() it, and comes back
// for its caller to try again, and hungUp() does not claim to know. Each
// check puts its descriptor at FD_SETSIZE itself, the first one past the set,
// and makes it one whose selecting would show: a pipe at its end, which
// select() finds readable with nothing queued, so that hungUp() would call it
// a hang-up; an empty pipe, on which a selected wait to read would sleep
// until the alarm; a full one, on which a wait to write would.
volatile sig_atomic_t alarmed = 0;

TEST(Wait, ADescriptorPastFdSetSizeIsNotSelected) {
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= FD_SETSIZE) {
        GTEST_SKIP() << "no descriptor past FD_SETSIZE may be opened here";
    }
    struct rlimit raised = limit;
    raised.rlim_cur = FD_SETSIZE + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    // A wait that does sleep is woken by the alarm, 5 seconds on: no
    // SA_RESTART, so select() gives up with EINTR.
    struct sigaction onAlarm = {}, previous;
    onAlarm.sa_handler = [](int) { alarmed = 1; };
    sigaction(SIGALRM, &onAlarm, &previous);
    const struct itimerval wake = {{0, 0}, {5, 0}}, stop = {};
    // place(fd): fd moved to FD_SETSIZE.
    auto place = [](int fd) {
        const int moved = dup2(fd, FD_SETSIZE);
        close(fd);
        return moved;
    };

    int atEnd[2];
    ASSERT_EQ(pipe(atEnd), 0);
    close(atEnd[1]);
    const int ended = place(atEnd[0]);
    ASSERT_EQ(ended, FD_SETSIZE);
    EXPECT_FALSE(terminal::hungUp(ended)) << "a pipe at its end, past FD_SETSIZE, was selected";
    close(ended);

    // Whether a wait on fd lasted until the alarm.
    const auto slept = [&](void (*wait)(int), int fd) {
        alarmed = 0;
        setitimer(ITIMER_REAL, &wake, nullptr);
        wait(fd);
        setitimer(ITIMER_REAL, &stop, nullptr);
        return alarmed != 0;
    };
    int empty[2];
    ASSERT_EQ(pipe(empty), 0);
    const int nothing = place(empty[0]);
    ASSERT_EQ(nothing, FD_SETSIZE);
    EXPECT_FALSE(slept(terminal::waitToRead, nothing))
        << "a wait to read an empty pipe past FD_SETSIZE slept";
    close(nothing);
    close(empty[1]);

    int full[2];
    ASSERT_EQ(pipe(full), 0);
    fcntl(full[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (write(full[1], filler.data(), filler.size()) > 0) {
    }
    const int noRoom = place(full[1]);
    ASSERT_EQ(noRoom, FD_SETSIZE);
    EXPECT_FALSE(slept(terminal::waitToWrite, noRoom))
        << "a wait to write to a full pipe past FD_SETSIZE slept";
    close(noRoom);
    close(full[0]);

    sigaction(SIGALRM, &previous, nullptr);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Keys typed and not read yet make a terminal readable, as a hang-up does:
// they are no hang-up. A terminal whose other side has closed is one, with
// keys left unread or not.
TEST(Wait, KeysWaitingAreNoHangUp) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios modes;
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    cfmakeraw(&modes);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
    EXPECT_FALSE(terminal::hungUp(slave)) << "nothing typed";
    ASSERT_EQ(write(master, "\x1b[A\x1b[A", 6), 6);  // Up, held down
    struct pollfd typed = {slave, POLLIN, 0};
    ASSERT_EQ(poll(&typed, 1, 10000), 1);
    EXPECT_FALSE(terminal::hungUp(slave)) << "keys waiting";
    close(master);
    EXPECT_TRUE(terminal::hungUp(slave)) << "the other side closed, keys unread";
    close(slave);
}

}  // namespace
