/*
 * Starts a program as a child process and collects what it writes and how it ends. runPiped() does
 * this in one call: it feeds the answers, reads both outputs until they close or time runs out,
 * then reaps the child, and boardsOf() cuts such output into boards. PtyGame keeps its child on a
 * pseudo-terminal for the object's lifetime. Output reaches its emulator and output_ only through
 * pump(), so the screen stands still until a wait, a resize or a blocked type() runs it. Once
 * reaped_ is set, the pid is neither killed nor waited for again.
 */
#include "run_game.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

namespace testgame {
namespace {

using Clock = std::chrono::steady_clock;

// Prepares a child just before exec: no core files from the signal tests.
void execGame(const std::vector<std::string>& argv) {
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char*> args;
    // The pointers borrow the strings in argv, so the loop must take references: a copy would be
    // gone before execv().
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers that
    // fork() copied from the test.
    _exit(127);
}

std::vector<std::string> orGame(std::vector<std::string> argv) {
    if (argv.empty()) {
        argv.push_back(PADDLEBALL_EXE);
    }
    return argv;
}

// Never negative, because poll() takes a negative timeout as "wait for ever".
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::string gamePath() {
    return PADDLEBALL_EXE;
}

bool Ending::exited(int code) const {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}
bool Ending::killedBy(int sig) const {
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

std::string describe(const Ending& ending) {
    if (WIFEXITED(ending.status)) {
        return "exit status " + std::to_string(WEXITSTATUS(ending.status));
    }
    if (WIFSIGNALED(ending.status)) {
        return std::string("killed by ") + strsignal(WTERMSIG(ending.status));
    }
    return "raw wait status " + std::to_string(ending.status);
}

PipedRun runPiped(const std::string& answers, const std::string& term, std::chrono::seconds limit,
                  const std::vector<std::string>& args) {
    signal(SIGPIPE, SIG_IGN);  // the game may end before reading every answer
    int in[2], out[2], err[2];
    // A sequenced-packet socket for standard output: each of the game's writes
    // arrives as one record, never merged with the next by a late reader.
    if (pipe2(in, O_CLOEXEC) != 0 ||
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) != 0 ||
        pipe2(err, O_CLOEXEC) != 0) {
        std::abort();
    }
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        // The copies made by dup2() survive exec while the originals close there, so the child
        // holds no write end of its own input and can see it end.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (term.empty()) {
            unsetenv("TERM");
        } else {
            setenv("TERM", term.c_str(), 1);
        }
        std::vector<std::string> argv = {gamePath()};
        argv.insert(argv.end(), args.begin(), args.end());
        execGame(argv);
    }
    // With the child's ends still open here, the reads below would never see the end of its
    // output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!answers.empty() && write(in[1], answers.data(), answers.size()) < 0) {
        // the game ended first; what it printed still tells
    }
    close(in[1]);

    PipedRun run;
    Clock::time_point deadline = Clock::now() + limit;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && remainingMs(deadline) > 0) {
        // A timeout or an interrupted poll() only leads back to the deadline check.
        if (poll(fds, 2, remainingMs(deadline)) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; i++) {
            // Any event counts, not just POLLIN, since a closed stream may report only POLLHUP.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // One read takes one record from the socket and drops what does not fit, so the buffer
            // must exceed the game's largest write.
            char buf[1 << 16];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
                if (i == 0) {
                    run.writeSizes.push_back(static_cast<std::size_t>(n));
                }
            } else {
                close(fds[i].fd);
                // poll() skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                open--;
            }
        }
    }
    // A stream still open means that time ran out; without the kill, waitpid() could block for
    // good.
    if (open > 0) {
        kill(pid, SIGKILL);
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    waitpid(pid, &run.ending.status, 0);
    return run;
}

// With clear "C", "askC(2,2) 1\n|o\nGame Over" gives one board, status "(2,2) 1" and line "|o",
// and the tail "Game Over". clear must not be empty, or the search would never advance.
std::vector<Board> boardsOf(const std::string& out, const std::string& clear, std::string* tail) {
    static const std::regex status(R"(\(-?\d+,-?\d+\) -?\d+)");
    std::vector<Board> boards;
    std::string rest;
    // Each board follows a clear; the text before the first clear is the
    // dialogue.
    std::size_t at = out.find(clear);
    while (at != std::string::npos) {
        std::size_t from = at + clear.size();
        std::size_t to = out.find(clear, from);
        std::string frame =
            out.substr(from, to == std::string::npos ? std::string::npos : to - from);
        at = to;
        if (frame.empty()) {
            continue;
        }
        std::vector<std::string> lines;
        std::size_t start = 0, nl;
        while ((nl = frame.find('\n', start)) != std::string::npos) {
            lines.push_back(frame.substr(start, nl - start));
            start = nl + 1;
        }
        // Only text after the frame's last newline; each later frame replaces it, so the tail
        // comes from the last one that is not empty.
        rest = frame.substr(start);
        Board board;
        if (!lines.empty() && std::regex_match(lines[0], status)) {
            board.status = lines[0];
            board.lines.assign(lines.begin() + 1, lines.end());
        } else {
            board.lines = lines;
        }
        boards.push_back(board);
    }
    if (tail != nullptr) {
        *tail = rest;
    }
    return boards;
}

// ---- PtyGame --------------------------------------------------------------

PtyGame::PtyGame(int rows, int cols, std::vector<std::string> argv, PtyStart start)
    : terminal_(rows, cols) {
    argv = orGame(std::move(argv));
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {  // as forkpty() does it
        // A master left open in the child would keep hangUp() from hanging up the terminal.
        close(master_);
        if (login_tty(slave) != 0) {
            _exit(127);
        }
        setenv("TERM", "xterm", 1);
        // Runs after login_tty() and setenv(), so the hook finds the terminal on standard input
        // and can still change the environment.
        if (start.beforeExec) {
            start.beforeExec();
        }
        execGame(argv);
    }
    if (pid_ < 0) {
        std::abort();
    }
    if (start.holdTerminal) {
        slave_ = slave;
    } else {
        close(slave);
    }
    // Lets pump() read until nothing is left, and type() turn to reading when the input is full.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyGame::~PtyGame() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    hangUp();
    if (slave_ >= 0) {
        close(slave_);
    }
}

void PtyGame::hangUp() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

// A write may take only part of the bytes, so done marks where to go on. The master side must
// still be open.
void PtyGame::type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            pump(5);  // the game's input is full: let it read
        }
    }
}

void PtyGame::press(VTermKey key) {
    type(bytesFor(key));
}

// The timeout bounds only the wait for the first bytes. After hangUp() the descriptor is -1, which
// poll() ignores, so this just waits and checks for the child's end.
void PtyGame::pump(int timeoutMs) {
    struct pollfd in = {master_, POLLIN, 0};
    if (poll(&in, 1, timeoutMs) > 0) {
        char buf[1 << 16];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0) {
            std::string bytes(buf, static_cast<std::size_t>(n));
            terminal_.feed(bytes);
            output_ += bytes;
        }
    }
    if (!reaped_ && waitpid(pid_, &ending_.status, WNOHANG) == pid_) {
        reaped_ = true;
    }
}

// pred is tested before anything is read, so it may hold on output that came earlier.
bool PtyGame::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(10);
    }
    return true;
}

bool PtyGame::waitForText(const std::string& text, std::chrono::milliseconds limit) {
    return waitFor([&] { return screen().find(text) != std::string::npos; }, limit);
}

Ending PtyGame::wait(std::chrono::milliseconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    // Reading goes on meanwhile, as a child blocked on a full terminal could never end.
    while (!reaped_ && Clock::now() < deadline) {
        pump(10);
    }
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &ending_.status, 0);
        reaped_ = true;
    }
    pump(0);  // whatever it wrote last
    return ending_;
}

void PtyGame::resize(int rows, int cols) {
    pump(0);  // what was written for the old size is read at the old size
    terminal_.resize(rows, cols);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The kernel sends SIGWINCH to the terminal's foreground process group when the size differs.
    ioctl(master_, TIOCSWINSZ, &size);
}

struct termios PtyGame::modes() const {
    struct termios t;
    tcgetattr(master_, &t);
    return t;
}

// Compares field by field, leaving out the line speeds and any padding.
bool sameModes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace testgame
