#include "platform/posix/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include <term.h>  // last: it defines many short macro names

namespace terminal {
namespace {

// Sequences sent when terminfo does not know $TERM (unset, "dumb", or a type
// missing from the database) or the type lacks them: the ANSI forms that every
// terminal in use today understands. Keypad transmit mode has no such common
// form and is left alone.
constexpr char kAnsiClear[] = "\x1b[H\x1b[2J";  // cursor home, erase whole display

// Terminfo capabilities that name a key this game can report.
struct KeyCapability {
    const char* name;
    Key key;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", {ARROW, arrowcode::kUp}},
    {"kcud1", {ARROW, arrowcode::kDown}},
    {"kcub1", {ARROW, arrowcode::kLeft}},
    {"kcuf1", {ARROW, arrowcode::kRight}},
    {"khome", {ARROW, arrowcode::kHome}},
    {"kend", {ARROW, arrowcode::kEnd}},
    {"kpp", {ARROW, arrowcode::kPageUp}},
    {"knp", {ARROW, arrowcode::kPageDown}},
    {"ka1", {ARROW, arrowcode::kHome}},
    {"ka3", {ARROW, arrowcode::kPageUp}},
    {"kc1", {ARROW, arrowcode::kEnd}},
    {"kc3", {ARROW, arrowcode::kPageDown}},
    {"kb2", {ASCII, '5'}},
    {"kf1", {FUNCTION, 1}},
    {"kf2", {FUNCTION, 2}},
    {"kf3", {FUNCTION, 3}},
    {"kf4", {FUNCTION, 4}},
    {"kf5", {FUNCTION, 5}},
    {"kf6", {FUNCTION, 6}},
    {"kf7", {FUNCTION, 7}},
    {"kf8", {FUNCTION, 8}},
    {"kf9", {FUNCTION, 9}},
    {"kf10", {FUNCTION, 10}},
    {"kf11", {FUNCTION, 11}},
    {"kf12", {FUNCTION, 12}},
};

// ESC O p .. ESC O y are the keypad's digits 0 .. 9 in application mode, which
// keypad transmit mode (smkx) switches on. The entries of vt100 and its kin
// name them function keys (kf0-kf10) or keypad corners (ka1 .. kc3) instead;
// they are left to the decoder, which reads them as the digits, so keypad 8
// and 2 move the paddle on every terminal.
bool isKeypadDigit(const std::string& sequence) {
    return sequence.size() == 3 && sequence[0] == '\x1b' && sequence[1] == 'O' &&
           sequence[2] >= 'p' && sequence[2] <= 'y';
}

// A terminfo string without its padding marks ("$<5>"): padding asks for
// delays that only hardware terminals at low baud rates ever needed.
std::string stringCapability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    std::string result;
    for (const char* p = value; *p != '\0'; p++) {
        if (p[0] == '$' && p[1] == '<') {
            while (*p != '\0' && *p != '>') {
                p++;
            }
            if (*p == '\0') {
                break;
            }
            continue;
        }
        result += *p;
    }
    return result;
}

// ---- raw mode ------------------------------------------------------------
//
// The state below is read by signal handlers, so it is plain data set before
// the handlers are installed, and the functions marked signal-safe use only
// async-signal-safe calls (tcsetattr, write, sigaction, raise, sigprocmask).

int rawFd = -1;
struct termios savedModes;
struct termios rawModes;
std::string keypadOn;
std::string keypadOff;
volatile sig_atomic_t rawWanted = 0;   // between enableRawMode and disableRawMode
volatile sig_atomic_t rawApplied = 0;  // the terminal is in raw mode right now

// Blocks until all is written: a terminal that is not reading (paused, or its
// output full) gets the restoring strings all the same once it reads again.
void writeAll(int fd, const std::string& text) {  // signal-safe
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) {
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
// signal so its parent sees how it ended; Ctrl-Z and fg hand the terminal over
// and back.
struct SignalHandler {
    int sig;
    void (*handler)(int);
};
constexpr SignalHandler kHandlers[] = {
    {SIGINT, onDeadlySignal},  {SIGTERM, onDeadlySignal}, {SIGHUP, onDeadlySignal},
    {SIGQUIT, onDeadlySignal}, {SIGPIPE, onDeadlySignal}, {SIGSEGV, onDeadlySignal},
    {SIGABRT, onDeadlySignal}, {SIGBUS, onDeadlySignal},  {SIGFPE, onDeadlySignal},
    {SIGILL, onDeadlySignal},  {SIGTSTP, onStop},         {SIGCONT, onContinue},
    {SIGWINCH, onResize},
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

// A capability, or its ANSI form when the terminal type has none.
std::string orAnsi(std::string capability, const std::string& ansi) {
    return capability.empty() ? ansi : capability;
}

// Fills in a parameterized string from terminfo (or an ANSI form, written in
// terminfo's notation too).
std::string expandTerminfo(const std::string& control, int p1, int p2) {
    const char* expanded = tiparm(control.c_str(), p1, p2);
    return expanded != nullptr ? expanded : std::string();
}

}  // namespace

Capabilities loadCapabilities(const char* termName) {
    Capabilities caps;
    int status = 0;
    const bool found = termName != nullptr && *termName != '\0' &&
                       setupterm(const_cast<char*>(termName), STDOUT_FILENO, &status) == 0;
    if (found) {
        caps.clear = stringCapability("clear");
        caps.keypadOn = stringCapability("smkx");
        caps.keypadOff = stringCapability("rmkx");
        for (const auto& [name, key] : kKeyCapabilities) {
            std::string sequence = stringCapability(name);
            // Single bytes are typed characters already; only sequences count.
            if (sequence.size() > 1 && sequence[0] == '\x1b' && !isKeypadDigit(sequence)) {
                caps.keys.emplace_back(sequence, key);
            }
        }
    }
    if (caps.clear.empty()) {
        caps.clear = kAnsiClear;
    }
    const frames::Controls ansi = frames::ansiControls();
    caps.screen = ansi;
    caps.screen.clear = caps.clear;
    if (found) {
        caps.screen.home = orAnsi(stringCapability("home"), ansi.home);
        caps.screen.eraseToLineEnd = orAnsi(stringCapability("el"), ansi.eraseToLineEnd);
        caps.screen.eraseBelow = orAnsi(stringCapability("ed"), ansi.eraseBelow);
        caps.screen.hideCursor = orAnsi(stringCapability("civis"), ansi.hideCursor);
        caps.screen.showCursor = orAnsi(stringCapability("cnorm"), ansi.showCursor);
        frames::Controls& screen = caps.screen;
        screen.cursorAddress = orAnsi(stringCapability("cup"), ansi.cursorAddress);
        screen.rowAddress = stringCapability("vpa");
        screen.columnAddress = stringCapability("hpa");
        screen.up = orAnsi(stringCapability("cuu"), ansi.up);
        screen.down = orAnsi(stringCapability("cud"), ansi.down);
        screen.left = orAnsi(stringCapability("cub"), ansi.left);
        screen.right = orAnsi(stringCapability("cuf"), ansi.right);
        screen.up1 = orAnsi(stringCapability("cuu1"), ansi.up1);
        screen.right1 = orAnsi(stringCapability("cuf1"), ansi.right1);
        screen.left1 = orAnsi(stringCapability("cub1"), ansi.left1);
        screen.carriageReturn = orAnsi(stringCapability("cr"), ansi.carriageReturn);
        // A line feed (xterm's cud1) would reach the terminal as a new line
        // and cut the write in two on its way: the parameterized form is
        // used instead.
        screen.down1 = stringCapability("cud1");
        if (screen.down1.find_first_of("\n\r") != std::string::npos) {
            screen.down1.clear();
        }
        screen.expand = expandTerminfo;
        del_curterm(cur_term);
    }
    return caps;
}

const Capabilities& capabilities() {
    static const Capabilities caps = loadCapabilities(std::getenv("TERM"));
    return caps;
}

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
