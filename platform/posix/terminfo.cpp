#include "platform/posix/terminfo.h"

#include <unistd.h>

#include <cstdlib>

#include <term.h>  // last: it defines many short macro names

namespace terminal {
namespace {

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

// A capability, or its ANSI form when the terminal type has none.
std::string orAnsi(std::string capability, const std::string& ansi) {
    return capability.empty() ? ansi : capability;
}

// Fills in a parameterized string from terminfo (or an ANSI form, written in
// terminfo's notation too). tparm() in its X/Open form, nine long
// parameters after a char * (which it does not change), as every curses has
// it: tiparm() came with ncurses 5.8, and macOS's system curses is 5.7.
std::string expandTerminfo(const std::string& control, int p1, int p2) {
    const char* expanded =
        tparm(const_cast<char*>(control.c_str()), long{p1}, long{p2}, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    return expanded != nullptr ? expanded : std::string();
}

}  // namespace

// Where terminfo does not know $TERM (unset, "dumb", or a type missing from
// the database) or the type lacks a string, the ANSI form is sent, which
// every terminal in use today understands. Keypad transmit mode has no such
// common form and is left alone.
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
        caps.clear = frames::kAnsiClear;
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

}  // namespace terminal
