// The built game on a pseudo-terminal, read back through a terminal emulator:
// what a player at a real terminal sees and gets back.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "run_game.h"

namespace {

using testgame::Ending;
using testgame::PtyGame;

constexpr int kRows = 40;
constexpr int kCols = 100;

// The status line at the top of the screen during play: ball x, y and paddle row.
struct Status {
    int x = -1, y = -1, paddle = -1;
};

Status statusOf(const PtyGame& game) {
    static const std::regex form(R"(\((\d+),(\d+)\) (\d+))");
    std::smatch m;
    std::string top = game.row(0);
    Status s;
    if (std::regex_match(top, m, form)) {
        s = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    }
    return s;
}

// Whether a whole board is on the screen: its status line at the top and its
// bottom border drawn (a read may stop part way through a tick's output, and
// each tick starts by clearing the screen). The status lines of a game change
// every tick, so the tests wait for a state that lasts (the paddle's row, the
// ball past a column), never for one tick's frame.
bool boardShown(const PtyGame& game, int height) {
    return statusOf(game).x >= 0 && game.row(height).rfind("|_", 0) == 0;
}

void answer(PtyGame& game, const std::string& speed, const std::string& width,
            const std::string& height) {
    for (const std::string& a : {speed, width, height}) {
        game.type(a + "\r");  // Enter sends CR; the terminal turns it into a newline
    }
}

TEST(Terminal, PromptsShareTheLineWithTheTypedAnswers) {
    PtyGame game(kRows, kCols);
    ASSERT_TRUE(game.waitForText("(100 recommended):")) << game.screen();
    game.type("50\r");
    ASSERT_TRUE(game.waitForText("(30 recommended):")) << game.screen();
    game.type("30\r");
    ASSERT_TRUE(game.waitForText("(15 recommended):")) << game.screen();
    EXPECT_EQ(game.row(0), "Enter the speed(The closer to 0 the faster)(100 recommended): 50");
    EXPECT_EQ(game.row(1), "Enter the width(30 recommended): 30");
    EXPECT_EQ(game.row(2), "Enter the height(15 recommended):");
    game.type("15\r");
    EXPECT_TRUE(game.waitFor([&] { return boardShown(game, 15); })) << game.screen();
}

TEST(Terminal, ArrowKeysMoveThePaddleOnTheNextBoards) {
    PtyGame game(kRows, kCols);
    answer(game, "150", "30", "15");
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 1; })) << game.screen();
    const int paddleColumn = 29;
    // The game switched the terminal to keypad transmit mode: Down is ESC O B.
    EXPECT_EQ(game.bytesFor(VTERM_KEY_DOWN), "\x1bOB");

    // Signals arriving meanwhile (here window size changes) lose no key.
    for (int i = 0; i < 20; i++) {
        kill(game.pid(), SIGWINCH);
        if (i == 5 || i == 15) {
            game.press(VTERM_KEY_DOWN);
        }
    }
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 3 && boardShown(game, 15); }))
        << game.screen();
    // Screen row 1 is board row 0.
    EXPECT_EQ(game.cell(1 + 3, paddleColumn), '|') << game.screen();
    EXPECT_EQ(game.cell(1 + 1, paddleColumn), ' ') << game.screen();

    game.press(VTERM_KEY_UP);
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 2 && boardShown(game, 15); }))
        << game.screen();
    EXPECT_EQ(game.cell(1 + 2, paddleColumn), '|') << game.screen();
    EXPECT_EQ(game.cell(1 + 3, paddleColumn), ' ') << game.screen();
}

// Typed letters are keys of no effect: they neither end the game nor appear
// on the board.
TEST(Terminal, TypedLettersDoNotShowAndEscapeEndsTheGame) {
    PtyGame game(kRows, kCols);
    answer(game, "100", "30", "15");
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).x >= 3; })) << game.screen();
    game.type("zqzq");
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).x >= 9; })) << game.screen();
    EXPECT_EQ(game.screen().find_first_of("zq"), std::string::npos) << game.screen();

    game.press(VTERM_KEY_ESCAPE);
    Ending ending = game.wait();
    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_NE(game.screen().find("|_____________________________\nGame Over"), std::string::npos)
        << game.screen();
}

// However the game ends, the terminal is given back exactly as it was: the
// same modes, and keypad transmit mode off again.
struct WayOut {
    const char* name;
    std::string height;  // "3" makes the board too small for the first move
    std::function<void(PtyGame&)> end;
    std::function<bool(const Ending&)> expected;
};

void PrintTo(const WayOut& w, std::ostream* os) {
    *os << w.name;
}

class WayOutTest : public testing::TestWithParam<WayOut> {};

TEST_P(WayOutTest, GivesTheTerminalBack) {
    const WayOut& way = GetParam();
    PtyGame game(kRows, kCols);
    struct termios before = game.modes();
    const std::string upBefore = game.bytesFor(VTERM_KEY_UP);
    answer(game, "100", "30", way.height);
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 1; })) << game.screen();

    way.end(game);
    Ending ending = game.wait();

    EXPECT_TRUE(way.expected(ending)) << describe(ending);
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
    EXPECT_EQ(game.bytesFor(VTERM_KEY_UP), upBefore) << "keypad transmit mode is off again";
}

auto exitsWith(int code) {
    return [code](const Ending& e) { return e.exited(code); };
}
auto killedBy(int sig) {
    return [sig](const Ending& e) { return e.killedBy(sig); };
}
auto pressing(std::string bytes) {
    return [bytes](PtyGame& game) { game.type(bytes); };
}
auto sending(int sig) {
    return [sig](PtyGame& game) { kill(game.pid(), sig); };
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WayOutTest,
    testing::Values(WayOut{"Escape", "15", [](PtyGame& g) { g.press(VTERM_KEY_ESCAPE); },
                           exitsWith(0)},
                    WayOut{"IndexFailure", "3", [](PtyGame&) {}, exitsWith(1)},
                    WayOut{"CtrlC", "15", pressing("\x03"), killedBy(SIGINT)},
                    WayOut{"CtrlBackslash", "15", pressing("\x1c"), killedBy(SIGQUIT)},
                    WayOut{"Terminate", "15", sending(SIGTERM), killedBy(SIGTERM)},
                    WayOut{"HangUp", "15", sending(SIGHUP), killedBy(SIGHUP)},
                    WayOut{"CpuTimeLimit", "15", sending(SIGXCPU), killedBy(SIGXCPU)},
                    WayOut{"Crash", "15", sending(SIGSEGV), killedBy(SIGSEGV)}),
    [](const testing::TestParamInfo<WayOut>& info) { return info.param.name; });

// Started with a signal ignored (under nohup, or as a background job of a
// script), the game leaves it ignored: when the signal comes it plays on and
// takes keys, and at its end it gives the terminal back all the same.
struct Ignored {
    const char* name;
    int sig;
    std::function<void(PtyGame&)> send;
};

void PrintTo(const Ignored& i, std::ostream* os) {
    *os << i.name;
}

class IgnoredSignalTest : public testing::TestWithParam<Ignored> {};

TEST_P(IgnoredSignalTest, PlaysOnAndGivesTheTerminalBack) {
    const Ignored& ignored = GetParam();
    testgame::PtyStart start;
    start.beforeExec = [sig = ignored.sig] { signal(sig, SIG_IGN); };
    PtyGame game(kRows, kCols, {}, start);
    struct termios before = game.modes();
    const std::string upBefore = game.bytesFor(VTERM_KEY_UP);
    answer(game, "50", "30", "15");
    ASSERT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 1; })) << game.screen();

    ignored.send(game);
    game.press(VTERM_KEY_DOWN);  // comes after the signal: the game takes it if it lives
    EXPECT_TRUE(game.waitFor([&] { return statusOf(game).paddle == 2; })) << game.screen();
    game.press(VTERM_KEY_ESCAPE);
    Ending ending = game.wait();

    EXPECT_TRUE(ending.exited(0)) << describe(ending);
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
    EXPECT_EQ(game.bytesFor(VTERM_KEY_UP), upBefore) << "keypad transmit mode is off again";
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest,
                         testing::Values(Ignored{"HangUp", SIGHUP, sending(SIGHUP)},
                                         Ignored{"CtrlC", SIGINT, pressing("\x03")}),
                         [](const testing::TestParamInfo<Ignored>& info) {
                             return info.param.name;
                         });

// Standard output into a pipe whose reader goes away: the game dies by
// SIGPIPE on its next board (dd passes on the prompts and about three boards),
// and gives the terminal back first.
TEST(Terminal, ClosedOutputPipeGivesTheTerminalBack) {
    PtyGame game(kRows, kCols,
                 {"/bin/bash", "-c",
                  testgame::gamePath() + " | dd bs=1 count=2000 status=none; echo \" game ended by "
                                         "signal $((PIPESTATUS[0] - 128))\""});
    struct termios before = game.modes();
    const std::string upBefore = game.bytesFor(VTERM_KEY_UP);
    ASSERT_TRUE(game.waitForText("Enter")) << game.screen();
    answer(game, "100", "30", "15");
    EXPECT_TRUE(game.waitForText("game ended by signal " + std::to_string(SIGPIPE)))
        << game.screen();
    EXPECT_TRUE(game.wait().exited(0));
    EXPECT_TRUE(testgame::sameModes(game.modes(), before));
    EXPECT_EQ(game.bytesFor(VTERM_KEY_UP), upBefore) << "keypad transmit mode is off again";
}

// An interactive bash with "$ " as its prompt, on the pseudo-terminal.
const std::vector<std::string> kShell = {"/usr/bin/env", "PS1=$ ",      "/bin/bash",
                                         "--norc",       "--noprofile", "-i"};

// Whether the shell shows its prompt and waits for a command (after a game
// that ends with "Game Over" the prompt follows on the same line).
bool promptShown(const PtyGame& shell) {
    const std::string line = shell.beforeCursor();
    return line.size() >= 2 && line.compare(line.size() - 2, 2, "$ ") == 0;
}

// The lines the shell's "stty -g" printed: the terminal's modes as a string.
std::vector<std::string> modesShown(const PtyGame& shell) {
    static const std::regex sttyLine(R"([0-9a-f]+(:[0-9a-f]+){10,})");
    std::vector<std::string> shown;
    for (int r = 0; r < kRows; r++) {
        if (std::regex_match(shell.row(r), sttyLine)) {
            shown.push_back(shell.row(r));
        }
    }
    return shown;
}

// Ctrl-Z in a shell with job control: while the game is stopped the shell has
// the terminal in its own modes (bash puts back its own; the keypad mode is
// the game's to undo); after fg the game plays on with echo off. Each command
// is typed once the prompt is back, as a person would.
TEST(Terminal, StopAndContinueFromAShell) {
    PtyGame shell(kRows, kCols, kShell);
    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("stty -g\r");
    ASSERT_TRUE(shell.waitFor([&] { return modesShown(shell).size() == 1; })) << shell.screen();
    const std::string shellModes = modesShown(shell)[0];

    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type(testgame::gamePath() + "\r");
    ASSERT_TRUE(shell.waitForText("(100 recommended):")) << shell.screen();
    answer(shell, "100", "30", "15");
    ASSERT_TRUE(shell.waitFor([&] { return statusOf(shell).x >= 3; })) << shell.screen();

    shell.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(shell.waitForText("Stopped")) << shell.screen();
    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("clear; stty -g\r");
    ASSERT_TRUE(shell.waitFor([&] { return modesShown(shell).size() == 1; })) << shell.screen();
    EXPECT_EQ(modesShown(shell)[0], shellModes) << "the stopped game left the shell its modes";
    EXPECT_EQ(shell.bytesFor(VTERM_KEY_UP), "\x1b[A") << "keypad transmit mode is off";

    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("fg\r");
    ASSERT_TRUE(shell.waitFor([&] { return statusOf(shell).x >= 6; })) << shell.screen();
    shell.type("zz");
    ASSERT_TRUE(shell.waitFor([&] { return statusOf(shell).x >= 9; })) << shell.screen();
    EXPECT_EQ(shell.screen().find('z'), std::string::npos) << "echo is off again";
    shell.press(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(shell.waitForText("Game Over")) << shell.screen();

    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("clear; stty -g\r");
    ASSERT_TRUE(shell.waitFor([&] { return modesShown(shell).size() == 1; })) << shell.screen();
    EXPECT_EQ(modesShown(shell)[0], shellModes) << "the ended game left the shell its modes";
    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("exit\r");
    EXPECT_TRUE(shell.wait().exited(0));
}

// The next command typed the moment "Game Over" shows, before the game has
// given the terminal back and before the shell's prompt is there, is not lost:
// the shell runs it.
TEST(Terminal, ALineTypedAtGameOverReachesTheShell) {
    PtyGame shell(kRows, kCols, kShell);
    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type(testgame::gamePath() + "\r");
    ASSERT_TRUE(shell.waitForText("(100 recommended):")) << shell.screen();
    answer(shell, "20", "8", "6");
    ASSERT_TRUE(shell.waitForText("Game Over")) << shell.screen();
    shell.type("echo \"typed after the game: $((6 * 7))\"\r");
    // Only the shell's output has the sum worked out; the echoed line has not.
    EXPECT_TRUE(shell.waitForText("typed after the game: 42")) << shell.screen();
    ASSERT_TRUE(shell.waitFor([&] { return promptShown(shell); })) << shell.screen();
    shell.type("exit\r");
    EXPECT_TRUE(shell.wait().exited(0));
}

}  // namespace
