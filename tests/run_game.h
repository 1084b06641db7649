// Helpers that run the built game as a player or a script would: with its
// answers piped in and no terminal at all, or on a pseudo-terminal read back
// through a real terminal emulator (libvterm).
#ifndef PADDLEBALL_TESTS_RUN_GAME_H
#define PADDLEBALL_TESTS_RUN_GAME_H

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "emulator.h"

namespace testgame {

// The built game's path.
std::string gamePath();

// How a child process ended, as waitpid() told it.
struct Ending {
    int status = -1;
    bool exited(int code) const;
    bool killedBy(int signal) const;
};
std::string describe(const Ending& ending);

// ---- piped, no terminal ---------------------------------------------------

struct PipedRun {
    std::string out;
    std::string err;
    Ending ending;
    std::vector<std::size_t> writeSizes;  // the size of each write to standard output
};

// Runs the game in a new session without a controlling terminal, its
// standard input fed from answers, with TERM set as given (unset when empty)
// and the given command-line arguments.
// Standard output is a socket that keeps each write a record of its own, so
// writeSizes holds the game's writes however late the test reads them.
// A game still running after the time limit is killed.
PipedRun runPiped(const std::string& answers, const std::string& term = "",
                  std::chrono::seconds limit = std::chrono::seconds(30),
                  const std::vector<std::string>& args = {});

// One board as shown in the output: the status line and the board's lines.
struct Board {
    std::string status;
    std::vector<std::string> lines;
};

// Splits standard output into boards, cutting at each status line; the text
// after the last board line (normally "Game Over") goes to tail.
std::vector<Board> boardsOf(const std::string& out, const std::string& clear,
                            std::string* tail = nullptr);

// ---- on a pseudo-terminal -------------------------------------------------

// How a PtyGame starts, besides the defaults.
struct PtyStart {
    // Runs in the new process just before the program starts (a signal
    // ignored, a flag set on the terminal's open file on standard input).
    std::function<void()> beforeExec;
    // The test keeps the terminal's open file description, the one the
    // program has on its standard input and output (PtyGame::terminal()).
    bool holdTerminal = false;
};

class PtyGame {
public:
    // Starts argv (the game by default) on a new pseudo-terminal of the given
    // size, as the session leader with it as controlling terminal.
    PtyGame(int rows, int cols, std::vector<std::string> argv = {}, PtyStart start = {});
    ~PtyGame();
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    // Bytes typed on the keyboard, as they are.
    void type(const std::string& bytes);
    // A key pressed on the emulated terminal, sent in the form the terminal's
    // current modes ask for (ESC O A in keypad transmit mode, ESC [ A without).
    void press(VTermKey key);
    // What the emulated terminal would send for key in its current modes.
    std::string bytesFor(VTermKey key) { return terminal_.bytesFor(key); }

    // Reads the game's output into the emulator until pred holds or the time
    // runs out; returns whether it held. The default limit only bounds a hang:
    // a loaded machine may keep a test off the CPU for seconds.
    bool waitFor(const std::function<bool()>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));
    bool waitForText(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));

    // The terminal's screen as the game's output left it so far.
    std::string row(int r) const { return terminal_.row(r); }
    std::string screen() const { return terminal_.screen(); }
    char cell(int r, int c) const { return terminal_.cell(r, c); }
    std::string beforeCursor() const { return terminal_.beforeCursor(); }

    // Waits for the game to end, reading its output meanwhile.
    Ending wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Gives the terminal a new size, as a player dragging its window does:
    // the program is sent SIGWINCH.
    void resize(int rows, int cols);
    // Every byte the program has written so far, as the terminal read it.
    const std::string& output() const { return output_; }

    // Closes the terminal's master side, as a terminal window closed does:
    // the terminal hangs up. Nothing more is read.
    void hangUp();

    struct termios modes() const;  // the terminal's modes as the game sees them
    pid_t pid() const { return pid_; }
    // The program's terminal as held by the test (PtyStart::holdTerminal), or -1.
    int terminal() const { return slave_; }

private:
    void pump(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    Ending ending_;
    Emulator terminal_;
    std::string output_;
};

bool sameModes(const struct termios& a, const struct termios& b);

}  // namespace testgame

#endif
