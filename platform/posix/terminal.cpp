#include "platform/posix/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "platform/posix/terminfo.h"
#include "platform/posix/wait.h"

namespace terminal {
namespace {

// ---- raw mode ------------------------------------------------------------
//
// The state below is read by signal handlers, so it is plain data set before
// the handlers are installed, and the functions marked signal-safe use only
// async-signal-safe calls (tcsetattr, write, select, sigaction, raise,
// sigprocmask).

int rawFd = -1;
struct termios savedModes;
struct termios rawModes;
std::string keypadOn;
std::string keypadOff;
volatile sig_atomic_t rawWanted = 0;   // between enableRawMode and disableRawMode
volatile sig_atomic_t rawApplied = 0;  // the terminal is in raw mode right now

// Blocks until all is written: a terminal that is not reading (paused, or its
// output full) gets the restoring strings all the same once it reads again,
// even through a file left non-blocking.
void writeAll(int fd, const std::string& text) {  // signal-safe
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            waitToWrite(fd);
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void applyRawModes() {  // signal-safe
    if (rawWanted && !rawApplied) {
        tcsetattr(rawFd, TCSANOW, &rawModes);
        writeAll(rawFd, keypadOn);
        rawApplied = 1;
    }
}

// TCSADRAIN, as curses' endwin uses: what is typed after the game's last read
// (the next command, typed the moment "Game Over" shows) stays queued for the
// shell. TCSAFLUSH would throw it away; the keys pressed during play are read
// and dropped by the game already, so a flush would protect almost nothing.
void restoreModes() {  // signal-safe
    if (rawApplied) {
        rawApplied = 0;
        writeAll(rawFd, keypadOff);
        tcsetattr(rawFd, TCSADRAIN, &savedModes);
    }
}

// ---- the screen ----------------------------------------------------------
//
// Plain data too, for the same handlers.

int screenFd = -1;
std::string hideCursor;
std::string showCursor;  // ends a synchronized update left open, then shows the cursor
volatile sig_atomic_t screenTaken = 0;   // between takeScreen and releaseScreen
volatile sig_atomic_t cursorHidden = 0;  // hidden right now, as far as we know
volatile sig_atomic_t changed = 0;

void showCursorNow() {  // signal-safe
    if (cursorHidden) {
        cursorHidden = 0;
        writeAll(screenFd, showCursor);
    }
}

void hideCursorAgain() {  // signal-safe
    if (screenTaken && !cursorHidden) {
        writeAll(screenFd, hideCursor);
        cursorHidden = 1;
    }
}

// ---- signals --------------------------------------------------------------

void setDisposition(int sig, void (*handler)(int)) {  // signal-safe
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void raiseNow(int sig) {  // signal-safe
    raise(sig);           // held while the handler for sig runs ...
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);  // ... and delivered here
}

void onDeadlySignal(int sig) {
    restoreModes();
    showCursorNow();
    setDisposition(sig, SIG_DFL);
    raiseNow(sig);
}

// Ctrl-Z: the shell gets its terminal back while the game is stopped.
void onStop(int sig) {
    int savedErrno = errno;
    restoreModes();
    showCursorNow();
    setDisposition(sig, SIG_DFL);
    raiseNow(sig);  // stops here until the shell continues the game
    setDisposition(sig, onStop);
    applyRawModes();
    hideCursorAgain();
    errno = savedErrno;
}

// A continued game takes raw mode again and hides the cursor, whatever
// stopped it and whatever the shell did to the terminal meanwhile; its next
// frame is drawn whole, at the terminal's size as it is now.
void onContinue(int) {
    int savedErrno = errno;
    applyRawModes();
    hideCursorAgain();
    changed = 1;
    errno = savedErrno;
}

// The next frame is cut to the new size.
void onResize(int) {
    changed = 1;
}

// The signals handled while raw mode is on or the screen is taken. Those that
// end the program restore the terminal, then let the program die by the same
// signal so its parent sees how it ended (SIGXCPU: the CPU time limit a host
// sets for each visitor); Ctrl-Z and fg hand the terminal over
// and back.
struct SignalHandler {
    int sig;
    void (*handler)(int);
};
constexpr SignalHandler kHandlers[] = {
    {SIGINT, onDeadlySignal},  {SIGTERM, onDeadlySignal}, {SIGHUP, onDeadlySignal},
    {SIGQUIT, onDeadlySignal}, {SIGPIPE, onDeadlySignal}, {SIGSEGV, onDeadlySignal},
    {SIGABRT, onDeadlySignal}, {SIGBUS, onDeadlySignal},  {SIGFPE, onDeadlySignal},
    {SIGILL, onDeadlySignal},  {SIGXCPU, onDeadlySignal}, {SIGTSTP, onStop},
    {SIGCONT, onContinue},     {SIGWINCH, onResize},
};
struct sigaction previousActions[std::size(kHandlers)];
bool signalsHandled = false;

void handleSignals() {
    if (signalsHandled) {
        return;
    }
    signalsHandled = true;
    for (std::size_t i = 0; i < std::size(kHandlers); i++) {
        sigaction(kHandlers[i].sig, nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) {  // keep what nohup ignores
            setDisposition(kHandlers[i].sig, kHandlers[i].handler);
        }
    }
}

// Once neither raw mode nor the screen needs them.
void unhandleSignals() {
    if (!signalsHandled || rawWanted || screenTaken) {
        return;
    }
    signalsHandled = false;
    for (std::size_t i = 0; i < std::size(kHandlers); i++) {
        sigaction(kHandlers[i].sig, &previousActions[i], nullptr);
    }
}

// exit() skips the key window's destructor; the restores are registered once,
// for the life of the program. (An uncaught exception ends in std::terminate,
// which aborts: the SIGABRT handler restores the terminal there.)
void registerExitPaths() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(disableRawMode);
        std::atexit(releaseScreen);
    }
}

}  // namespace

bool enableRawMode(int fd) {
    disableRawMode();
    struct termios modes;
    if (tcgetattr(fd, &modes) != 0) {
        return false;
    }
    rawFd = fd;
    savedModes = modes;
    // Key by key, unechoed; the signal keys keep working (ISIG stays on), and
    // so does output processing, so "\n" still starts a new line.
    rawModes = modes;
    rawModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // Enter arrives as CR, and Ctrl-S / Ctrl-Q do not freeze the board.
    rawModes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;
    keypadOn = capabilities().keypadOn;
    keypadOff = capabilities().keypadOff;

    registerExitPaths();
    rawWanted = 1;
    handleSignals();
    applyRawModes();
    return true;
}

void disableRawMode() {
    if (!rawWanted) {
        return;
    }
    restoreModes();
    rawWanted = 0;
    unhandleSignals();
}

void takeScreen(int fd) {
    releaseScreen();
    screenFd = fd;
    hideCursor = capabilities().screen.hideCursor;
    showCursor = capabilities().screen.endUpdate + capabilities().screen.showCursor;
    registerExitPaths();
    changed = 1;
    screenTaken = 1;
    cursorHidden = 1;
    handleSignals();
}

void releaseScreen() {
    if (!screenTaken) {
        return;
    }
    showCursorNow();
    screenTaken = 0;
    unhandleSignals();
}

bool screenChanged() {
    if (!changed) {
        return false;
    }
    changed = 0;
    return true;
}

void screenSize(int fd, int& rows, int& cols) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) {
        size = {};
    }
    rows = size.ws_row;
    cols = size.ws_col;
}

}  // namespace terminal
