// The built game on a pseudo-terminal: how its screen looks while it plays
// and after it ends, read back through a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "emulator.h"
#include "platform/posix/output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/window.h"
#include "run_game.h"

namespace {

using testgame::Emulator;
using testgame::Ending;
using testgame::PtyGame;

const std::regex kStatus(R"(\((\d+),(\d+)\) (\d+))");

// The ball's column in the status line on the top row, or -1 when the top
// row is not a status line.
int ballColumn(const PtyGame& game) {
    std::smatch m;
    std::string top = game.row(0);
    return std::regex_match(top, m, kStatus) ? std::stoi(m[1]) : -1;
}

void answer(PtyGame& game, int speed, int width, int height) {
    for (int a : {speed, width, height}) {
        game.type(std::to_string(a) + "\r");
    }
}

// Whether the cursor is shown after everything the game wrote so far.
bool cursorShown(const PtyGame& game, int rows, int cols) {
    Emulator screen(rows, cols);
    screen.feed(game.output());
    return screen.cursorVisible();
}

// The rows of a board width wide cut to cols columns, as the screen shows
// them from the board's top: the top border, then rows that start at the
// left wall.
::testing::AssertionResult showsBoardTop(const PtyGame& game, int rows, int cols, int width) {
    if (ballColumn(game) < 0) {
        return ::testing::AssertionFailure() << "no status line on the top row";
    }
    const int shown = std::min(width, cols);
    if (game.row(1) != " " + std::string(shown - 1, '_')) {
        return ::testing::AssertionFailure() << "row 1 is not the top border";
    }
    for (int r = 2; r < rows; r++) {
        if (game.row(r).empty() || game.row(r)[0] != '|') {
            return ::testing::AssertionFailure() << "row " << r << " is not a board row";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- the cursor ------------------------------------------------------------

constexpr int kRows = 30;
constexpr int kCols = 80;

struct WayOut {
    const char* name;
    int height;  // 3 makes the board too small for the first move
    std::function<void(PtyGame&)> end;
    std::function<bool(const Ending&)> expected;
};

void PrintTo(const WayOut& w, std::ostream* os) {
    *os << w.name;
}

class CursorTest : public testing::TestWithParam<WayOut> {};

// Hidden from the first board on, shown again however the game ends.
TEST_P(CursorTest, HiddenDuringPlayShownAfterwards) {
    const WayOut& way = GetParam();
    PtyGame game(kRows, kCols);
    ASSERT_TRUE(game.waitForText("(100 recommended):")) << game.screen();
    EXPECT_TRUE(cursorShown(game, kRows, kCols)) << "shown while the questions are asked";
    answer(game, 100, 30, way.height);
    // The first board shows for a tick only: a status line tells it was drawn.
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 2; })) << game.screen();
    if (way.height > 3) {
        ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 3; })) << game.screen();
        EXPECT_FALSE(cursorShown(game, kRows, kCols)) << "shown during play";
    }
    way.end(game);
    Ending ending = game.wait();
    EXPECT_TRUE(way.expected(ending)) << describe(ending);
    EXPECT_TRUE(cursorShown(game, kRows, kCols)) << "hidden after the end";
    // The way out also ends a synchronized update a frame cut short may have
    // left open: a terminal that keeps to the mode shows nothing until then.
    // (libvterm ignores the mode, so only the bytes tell.)
    const frames::Controls xterm = terminal::loadCapabilities("xterm").screen;
    EXPECT_NE(game.output().find(xterm.endUpdate + xterm.showCursor), std::string::npos)
        << testing::PrintToString(game.output().substr(game.output().size() - 40));
}

auto exitsWith(int code) {
    return [code](const Ending& e) { return e.exited(code); };
}
auto killedBy(int sig) {
    return [sig](const Ending& e) { return e.killedBy(sig); };
}
auto sending(int sig) {
    return [sig](PtyGame& game) { kill(game.pid(), sig); };
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CursorTest,
    testing::Values(WayOut{"GameOver", 15, [](PtyGame& g) { g.press(VTERM_KEY_ESCAPE); },
                           exitsWith(0)},
                    WayOut{"IndexFailure", 3, [](PtyGame&) {}, exitsWith(1)},
                    WayOut{"CtrlC", 15, [](PtyGame& g) { g.type("\x03"); }, killedBy(SIGINT)},
                    WayOut{"Terminate", 15, sending(SIGTERM), killedBy(SIGTERM)},
                    WayOut{"HangUp", 15, sending(SIGHUP), killedBy(SIGHUP)},
                    WayOut{"Crash", 15, sending(SIGSEGV), killedBy(SIGSEGV)}),
    [](const testing::TestParamInfo<WayOut>& info) { return info.param.name; });

// Ctrl-Z in a shell: the shell gets a shown cursor; after fg the game hides it
// again, draws its board whole over what the shell wrote, and shows the
// cursor when it ends.
TEST(Cursor, ShownWhileStoppedHiddenAfterFg) {
    PtyGame shell(kRows, kCols, {"/bin/bash", "--norc", "--noprofile", "-i"});
    shell.type("PS1='$ '\r" + testgame::gamePath() + "\r");
    ASSERT_TRUE(shell.waitForText("(100 recommended):")) << shell.screen();
    answer(shell, 100, 30, 15);
    ASSERT_TRUE(shell.waitFor([&] { return ballColumn(shell) >= 3; })) << shell.screen();
    EXPECT_FALSE(cursorShown(shell, kRows, kCols));

    shell.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(shell.waitForText("Stopped")) << shell.screen();
    EXPECT_TRUE(cursorShown(shell, kRows, kCols)) << "hidden while the game is stopped";

    shell.type("fg\r");
    ASSERT_TRUE(shell.waitFor([&] { return ballColumn(shell) >= 6; })) << shell.screen();
    EXPECT_FALSE(cursorShown(shell, kRows, kCols)) << "shown after fg";
    // The first frame after fg is drawn whole: the shell's words are gone.
    EXPECT_EQ(shell.screen().find("Stopped"), std::string::npos) << shell.screen();
    shell.press(VTERM_KEY_ESCAPE);
    // The shell's prompt after "Game Over": the game has ended.
    ASSERT_TRUE(shell.waitForText("Game Over$\n")) << shell.screen();
    EXPECT_TRUE(cursorShown(shell, kRows, kCols));
    shell.type("exit\r");
    EXPECT_TRUE(shell.wait().exited(0));
}

// ---- frames ----------------------------------------------------------------

struct Layout {
    const char* name;
    int rows, cols;     // of the terminal
    int width, height;  // of the board
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class FramesTest : public testing::TestWithParam<Layout> {};

// The game's own bytes, read by a terminal a few at a time: from the first
// board on, no row of the board is ever missing from the screen, whether the
// board fits or is cut to the terminal's size.
TEST_P(FramesTest, NoBoardRowMissingWhileTheTerminalReads) {
    const Layout& l = GetParam();
    PtyGame game(l.rows, l.cols);
    answer(game, 20, l.width, l.height);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 12; })) << game.screen();
    game.press(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(game.wait().exited(0));

    const int boardRows = std::min(l.height + 1, l.rows);
    Emulator screen(l.rows, l.cols);
    const std::string& bytes = game.output();
    const std::size_t piece = 5;
    bool drawn = false;  // the first board is on the screen
    int checks = 0;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        screen.feed(bytes.substr(at, piece));
        if (!drawn) {
            drawn = screen.row(0) == "(2,2) 1" && !screen.row(boardRows - 1).empty();
            continue;
        }
        checks++;
        for (int r = 0; r < boardRows; r++) {
            ASSERT_NE(screen.row(r), "")
                << "row " << r << " blank after " << at + piece << " bytes:\n"
                << screen.screen();
        }
    }
    EXPECT_GT(checks, 30);
    EXPECT_NE(screen.screen().find("Game Over"), std::string::npos) << screen.screen();
}

INSTANTIATE_TEST_SUITE_P(Boards, FramesTest,
                         testing::Values(Layout{"BoardFits", 30, 80, 60, 20},
                                         Layout{"BoardLargerThanTheTerminal", 24, 80, 100, 40}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return info.param.name;
                         });

// An 80 by 24 terminal and a 100 by 40 board: the status line on the top row,
// the board's top cut to the terminal, nothing wrapped or scrolled, and
// "Game Over" on the bottom row at the end.
TEST(Frames, BoardLargerThanTheTerminalIsCut) {
    PtyGame game(24, 80);
    answer(game, 50, 100, 40);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 5; })) << game.screen();
    EXPECT_TRUE(showsBoardTop(game, 24, 80, 100)) << game.screen();
    game.press(VTERM_KEY_ESCAPE);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_NE(ballColumn(game), -1) << game.screen();
    EXPECT_EQ(game.row(23), "Game Over") << game.screen();
}

// The terminal resized while the game plays: each next frame fits the new
// size. A storm of sizes down to one cell neither stops nor upsets the game.
TEST(Frames, ResizingFitsTheNextFrame) {
    PtyGame game(30, 80);
    answer(game, 30, 60, 20);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 3; })) << game.screen();

    game.resize(12, 30);
    EXPECT_TRUE(game.waitFor([&] { return showsBoardTop(game, 12, 30, 60); })) << game.screen();

    for (int i = 0; i < 50; i++) {
        game.resize(1 + i % 7, 1 + (i * 13) % 90);
    }
    game.resize(1, 1);
    EXPECT_TRUE(game.waitForText("(")) << game.screen();

    game.resize(30, 80);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 0; })) << game.screen();
    const int column = ballColumn(game);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) > column + 1; })) << game.screen();
    EXPECT_TRUE(showsBoardTop(game, 21, 80, 60)) << game.screen();
    EXPECT_EQ(game.row(21), "") << game.screen();
    game.press(VTERM_KEY_ESCAPE);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_TRUE(cursorShown(game, 30, 80));
}

// ---- output that fails ------------------------------------------------------

// Everything the master side of a pseudo-terminal has to read, without waiting.
std::string readAvailable(int master) {
    std::string bytes;
    char buffer[4096];
    struct pollfd in = {master, POLLIN, 0};
    while (poll(&in, 1, 0) == 1 && (in.revents & POLLIN) != 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A frame whose write failed may have reached the terminal in part, or not
// at all: the next frame is drawn whole, not as its difference from a frame
// the screen never showed. The stream is not failed by it, or every later
// frame would be dropped.
TEST(FailedWrite, TheNextFrameIsDrawnWhole) {
    struct winsize size = {6, 30, 0, 0};
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const int fd = dup(slave);  // the output, swapped for /dev/full a while
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Emulator screen(6, 30);
    {
        ScreenWriteBuffer buffer(fd);
        std::ostream out(&buffer);
        auto frame = [&](const std::string& text) {
            buffer.startFrame();
            out << text << std::flush;
        };
        frame("(2,2) 1\n|o\n");
        ASSERT_TRUE(out.good());
        screen.feed(readAvailable(master));
        ASSERT_EQ(screen.row(1), "|o");

        ASSERT_EQ(dup2(full, fd), fd);
        frame("(3,3) 1\n| xyz\n");
        EXPECT_TRUE(out.good());

        ASSERT_EQ(dup2(slave, fd), fd);
        frame("(4,4) 1\n|  o\n");
        screen.feed(readAvailable(master));
        EXPECT_EQ(screen.row(0), "(4,4) 1") << screen.screen();
        EXPECT_EQ(screen.row(1), "|  o") << screen.screen();
    }
    terminal::releaseScreen();
    for (int f : {fd, full, slave, master}) {
        close(f);
    }
}

// The rows of a screen with its trailing blanks cut, as Emulator::row()
// gives them.
std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

struct OneFailedWrite {
    const char* name;
    const char* variable;  // which write fails (tests/failing_write.cpp)
    const char* value;
};

void PrintTo(const OneFailedWrite& f, std::ostream* os) {
    *os << f.name;
}

// In the game's process before it starts: tests/failing_write.cpp preloaded,
// told by the variable given which write to refuse.
void preloadFailingWrite(const char* variable, const std::string& value) {
    setenv(variable, value.c_str(), 1);
    // Besides any library preloaded already (tests/macos_poll.cpp).
    const char* preloaded = std::getenv("LD_PRELOAD");
    setenv("LD_PRELOAD",
           (std::string(PADDLEBALL_FAILING_WRITE) + ":" + (preloaded ? preloaded : "")).c_str(), 1);
    // The preloaded library comes ahead of a sanitizer's runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
}

class OneFailedWriteTest : public testing::TestWithParam<OneFailedWrite> {};

// The built game, one of whose writes to the terminal fails (a library
// preloaded into it refuses it with EIO): the game draws its next frame
// whole and goes on drawing, and its last screen is the one a game without
// the failure ends with, "Game Over" included. The game's own stream carries
// on by itself: nothing here clears it.
TEST_P(OneFailedWriteTest, TheScreenEndsAsWithout) {
    const OneFailedWrite& fault = GetParam();
    std::string tail;
    const std::vector<testgame::Board> boards =
        testgame::boardsOf(testgame::runPiped("10\n30\n15\n").out, "\x1b[H\x1b[2J", &tail);
    ASSERT_FALSE(boards.empty());
    ASSERT_EQ(tail, "Game Over");

    testgame::PtyStart start;
    start.beforeExec = [&] { preloadFailingWrite(fault.variable, fault.value); };
    PtyGame game(kRows, kCols, {}, start);
    answer(game, 10, 30, 15);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);

    const testgame::Board& last = boards.back();
    EXPECT_EQ(game.row(0), last.status) << game.screen();
    for (std::size_t i = 0; i < last.lines.size(); i++) {
        EXPECT_EQ(game.row(static_cast<int>(i) + 1), trimmed(last.lines[i]))
            << "row " << i + 1 << " of\n"
            << game.screen();
    }
    EXPECT_EQ(game.row(static_cast<int>(last.lines.size()) + 1), "Game Over") << game.screen();
    EXPECT_TRUE(cursorShown(game, kRows, kCols));
}

INSTANTIATE_TEST_SUITE_P(
    Fails, OneFailedWriteTest,
    testing::Values(OneFailedWrite{"AFrameMidGame", "PADDLEBALL_FAIL_WRITE", "8"},
                    OneFailedWrite{"TheFirstFrame", "PADDLEBALL_FAIL_WRITE", "4"},
                    OneFailedWrite{"GameOver", "PADDLEBALL_FAIL_WRITE_OF", "Game Over"}),
    [](const testing::TestParamInfo<OneFailedWrite>& info) { return info.param.name; });

// A terminal that hangs up under a game that is not told (its standard
// output is the terminal, but not its controlling one): the next write fails
// for good, and the game ends as a hang-up ends it, at once rather than
// playing on blind or trying again and again.
TEST(FailedWrite, ATerminalGoneEndsTheGameAsAHangUp) {
    testgame::PtyStart start;
    start.beforeExec = [] {
        // Gives up the terminal as controlling terminal; it stays standard
        // input and output. The hang-up that giving it up sends is ignored.
        signal(SIGHUP, SIG_IGN);
        ioctl(STDIN_FILENO, TIOCNOTTY);
        signal(SIGHUP, SIG_DFL);
    };
    PtyGame game(kRows, kCols, {}, start);
    answer(game, 1000, 30, 15);  // a tick a second: the game is far from over
    ASSERT_TRUE(game.waitForText("(2,2) 1")) << game.screen();
    game.hangUp();
    Ending ending = game.wait();
    EXPECT_TRUE(ending.killedBy(SIGHUP)) << describe(ending);
}

// A write that fails while a key typed waits to be read (Down, pressed
// while the game was in its write): the terminal reads as readable, as one
// that hung up does, but it has not. The game draws on: the key moves the
// paddle in a later frame, and the game ends in "Game Over". The preloaded
// library holds the failing write, a frame mid-game, until the key comes, and
// says when it holds it in a file.
TEST(FailedWrite, AKeyWaitingIsNoHangUp) {
    const std::string mark =
        testing::TempDir() + "paddleball-fail-write-" + std::to_string(getpid());
    std::remove(mark.c_str());
    testgame::PtyStart start;
    start.beforeExec = [&] {
        setenv("PADDLEBALL_FAIL_WRITE_AFTER_KEY", mark.c_str(), 1);
        preloadFailingWrite("PADDLEBALL_FAIL_WRITE", "8");
    };
    PtyGame game(kRows, kCols, {}, start);
    answer(game, 100, 30, 15);
    ASSERT_TRUE(game.waitFor([&] { return std::ifstream(mark).is_open(); }))
        << "the write that fails was never made: " << game.screen();
    std::remove(mark.c_str());
    game.press(VTERM_KEY_DOWN);
    EXPECT_TRUE(game.waitForText(") 2")) << "the paddle never moved: " << game.screen();
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_NE(game.screen().find("Game Over"), std::string::npos) << game.screen();
}

// ---- output that blocks ---------------------------------------------------

// Whether a process is waiting in a write to its standard output, as the
// kernel tells in /proc/PID/syscall: the call's number, then its arguments.
// On an output left non-blocking the game waits in select() instead (or
// poll(), as it once did), which a game without a pause calls for nothing
// else.
bool inWriteToStdout(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    file >> number >> fd;
#ifdef SYS_poll
    if (number == SYS_poll) {
        return true;
    }
#endif
#ifdef SYS_select
    if (number == SYS_select) {
        return true;
    }
#endif
    return (number == SYS_write && fd == "0x1") || number == SYS_ppoll || number == SYS_pselect6;
}

// A game without a pause only ever waits in a write when the terminal does not
// take its output: this waits until it has been seen there many times in a row.
bool blockedOnOutput(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int seen = 0; seen < 20; seen = inWriteToStdout(pid) ? seen + 1 : 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

constexpr int kBigRows = 60;
constexpr int kBigCols = 200;

// A terminal that stops reading holds the game up without losing anything:
// once it reads again the game plays on to the same end as without a stop.
TEST(BlockedOutput, TheGamePlaysOnWhenTheTerminalReadsAgain) {
    std::vector<testgame::Board> boards =
        testgame::boardsOf(testgame::runPiped("0\n200\n60\n").out, "\x1b[H\x1b[2J");
    ASSERT_FALSE(boards.empty());

    PtyGame game(kBigRows, kBigCols);
    answer(game, 0, 200, 60);  // typed ahead; nothing of the game is read
    ASSERT_TRUE(blockedOnOutput(game.pid()));

    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_EQ(game.row(0), boards.back().status) << game.screen();
    EXPECT_NE(game.screen().find("Game Over"), std::string::npos) << game.screen();
    EXPECT_TRUE(cursorShown(game, kBigRows, kBigCols));
}

// A signal that comes while the game waits for the terminal still gives the
// terminal back with the cursor shown, once the terminal reads again.
TEST(BlockedOutput, ASignalMeanwhileLeavesTheCursorShown) {
    PtyGame game(kBigRows, kBigCols);
    struct termios before = game.modes();
    answer(game, 0, 200, 60);
    ASSERT_TRUE(blockedOnOutput(game.pid()));
    kill(game.pid(), SIGTERM);

    Ending ending = game.wait();
    EXPECT_TRUE(ending.killedBy(SIGTERM)) << describe(ending);
    EXPECT_TRUE(cursorShown(game, kBigRows, kBigCols));
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
}

// ---- a terminal left non-blocking --------------------------------------------

// A terminal whose open file another program left non-blocking before the
// game started: the file the game shares on its standard input and output,
// held by the test too, to set the flag and see it afterwards.
testgame::PtyStart nonBlocking() {
    testgame::PtyStart start;
    start.beforeExec = [] {
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    };
    start.holdTerminal = true;
    return start;
}

bool stillNonBlocking(const PtyGame& game) {
    return (fcntl(game.terminal(), F_GETFL) & O_NONBLOCK) != 0;
}

// Each answer typed once its question shows, so that the game finds nothing
// to read at first.
void answerWhenAsked(PtyGame& game, int speed, int width, int height) {
    const char* prompts[] = {"(100 recommended): ", "(30 recommended): ", "(15 recommended): "};
    const int answers[] = {speed, width, height};
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(game.waitFor([&] {
            return game.beforeCursor().find(prompts[i]) != std::string::npos;
        })) << game.screen();
        game.type(std::to_string(answers[i]) + "\r");
    }
}

// The answers are waited for and taken, and so are the keys.
TEST(NonBlockingTerminal, AnswersAndKeysAreWaitedFor) {
    PtyGame game(kRows, kCols, {}, nonBlocking());
    struct termios before = game.modes();
    answerWhenAsked(game, 50, 31, 9);
    ASSERT_TRUE(game.waitFor([&] { return ballColumn(game) >= 3; })) << game.screen();
    EXPECT_TRUE(showsBoardTop(game, 10, kCols, 31)) << game.screen();
    EXPECT_EQ(game.row(9), "|______________________________") << game.screen();

    game.press(VTERM_KEY_DOWN);
    EXPECT_TRUE(game.waitForText(") 2")) << game.screen();  // the paddle on row 2
    game.press(VTERM_KEY_ESCAPE);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_NE(game.screen().find("Game Over"), std::string::npos) << game.screen();
    EXPECT_TRUE(stillNonBlocking(game));
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
    EXPECT_TRUE(cursorShown(game, kRows, kCols));
}

class NonBlockingHeldBack : public testing::TestWithParam<WayOut> {};

// The terminal stops reading a while: the game waits for it rather than
// dropping frames, and once it reads again the game ends as it would have,
// with the cursor shown and the terminal's modes and flag as they were.
TEST_P(NonBlockingHeldBack, TheScreenCatchesUp) {
    const WayOut& way = GetParam();
    std::vector<testgame::Board> boards =
        testgame::boardsOf(testgame::runPiped("0\n200\n60\n").out, "\x1b[H\x1b[2J");
    ASSERT_FALSE(boards.empty());

    PtyGame game(kBigRows, kBigCols, {}, nonBlocking());
    struct termios before = game.modes();
    const std::string upBefore = game.bytesFor(VTERM_KEY_UP);
    answerWhenAsked(game, 0, 200, 60);  // nothing of the game read after these
    ASSERT_TRUE(blockedOnOutput(game.pid()));
    way.end(game);

    Ending ending = game.wait();
    EXPECT_TRUE(way.expected(ending)) << describe(ending);
    if (ending.exited(0)) {
        EXPECT_EQ(game.row(0), boards.back().status) << game.screen();
        EXPECT_NE(game.screen().find("Game Over"), std::string::npos) << game.screen();
    }
    EXPECT_TRUE(cursorShown(game, kBigRows, kBigCols));
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
    EXPECT_EQ(game.bytesFor(VTERM_KEY_UP), upBefore) << "keypad transmit mode is off again";
    EXPECT_TRUE(stillNonBlocking(game));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, NonBlockingHeldBack,
    testing::Values(WayOut{"PlaysToItsEnd", 60, [](PtyGame&) {}, exitsWith(0)},
                    WayOut{"ASignalMeanwhile", 60, sending(SIGTERM), killedBy(SIGTERM)}),
    [](const testing::TestParamInfo<WayOut>& info) { return info.param.name; });

// ---- waits that sleep ----------------------------------------------------------
//
// Wherever the game waits on its terminal it sleeps until the terminal is
// ready, using no CPU meanwhile. These tests are also run with macOS's
// poll() simulated (tests/macos_poll.cpp), which answers POLLNVAL for a
// terminal at once: a wait built on poll() would spin there.

// What /proc/PID/stat tells of a process: its state (R running, S asleep in
// a wait, ...) and the CPU time it has used, in clock ticks (user and
// system time, the 14th and 15th fields).
struct ProcessStat {
    char state = '?';
    long cpuTicks = -1;
};

ProcessStat statOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    ProcessStat stat;
    // The command's name, in parentheses, may hold spaces: the fields are
    // counted from the last ')'.
    std::istringstream fields(line.substr(std::min(line.rfind(')') + 1, line.size())));
    std::string skipped;
    fields >> stat.state;
    for (int field = 4; field <= 13; field++) {
        fields >> skipped;
    }
    long user = 0, system = 0;
    if (fields >> user >> system) {
        stat.cpuTicks = user + system;
    }
    return stat;
}

// Whether a process sleeps on in a wait: seen asleep 50 times in a row, 2 ms
// apart, having used at most a clock tick of CPU from the first of them to
// the last (the tick it may have been in when the count began). A wait that
// spins is seen running or ready to run, and the count starts again, until
// the deadline, which only a spinning wait reaches.
::testing::AssertionResult sleepsWithoutCpu(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const ProcessStat start = statOf(pid);
    ProcessStat first = start;
    ProcessStat last = start;
    for (int seen = 0; seen < 50;) {
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure()
                   << "never asleep 50 times in a row in 10 s, using "
                   << last.cpuTicks - start.cpuTicks << " ticks of CPU (state " << last.state
                   << " at the end)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        last = statOf(pid);
        if (last.state == 'S') {
            seen++;
        } else {
            seen = 0;
            first = last;
        }
    }
    const long used = last.cpuTicks - first.cpuTicks;
    if (first.cpuTicks < 0 || used > 1) {
        return ::testing::AssertionFailure() << used << " ticks of CPU while asleep";
    }
    return ::testing::AssertionSuccess() << used << " ticks of CPU";
}

// A question waiting on a terminal left non-blocking, with nothing typed.
TEST(Waits, AQuestionOnANonBlockingTerminalSleeps) {
    PtyGame game(kRows, kCols, {}, nonBlocking());
    ASSERT_TRUE(game.waitFor([&] {
        return game.beforeCursor().find("(100 recommended): ") != std::string::npos;
    })) << game.screen();
    EXPECT_TRUE(sleepsWithoutCpu(game.pid()));

    answerWhenAsked(game, 0, 30, 15);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_NE(game.screen().find("Game Over"), std::string::npos) << game.screen();
}

// Output held back on a terminal left non-blocking: the frame waits, and so
// does the restore of the terminal when a signal ends the game meanwhile
// (the key window's own file on the terminal is non-blocking too).
TEST(Waits, HeldBackOutputAndItsRestoreSleep) {
    PtyGame game(kBigRows, kBigCols, {}, nonBlocking());
    answerWhenAsked(game, 0, 200, 60);  // nothing of the game read after these
    ASSERT_TRUE(blockedOnOutput(game.pid()));
    EXPECT_TRUE(sleepsWithoutCpu(game.pid())) << "waiting to write a frame";

    // Output stopped, as Ctrl-S stops it, so that not even the few bytes of
    // the restore fit in what the frame left of the terminal's buffer.
    ASSERT_EQ(tcflow(game.terminal(), TCOOFF), 0);
    kill(game.pid(), SIGTERM);
    EXPECT_TRUE(sleepsWithoutCpu(game.pid())) << "waiting to write the restore";
    ASSERT_EQ(tcflow(game.terminal(), TCOON), 0);

    Ending ending = game.wait();
    EXPECT_TRUE(ending.killedBy(SIGTERM)) << describe(ending);
    EXPECT_TRUE(cursorShown(game, kBigRows, kBigCols));
}

// A key window left to wait on closing, with no key pressed: the key
// window's file on the terminal is non-blocking.
TEST(Waits, AKeyWindowClosingSleepsUntilAKey) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);  // the pty becomes /dev/tty
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        { window keys(0, 0, 0, 0); }
        _exit(0);
    }
    EXPECT_TRUE(sleepsWithoutCpu(pid));
    ASSERT_EQ(write(master, "x", 1), 1);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(master);
}

}  // namespace
