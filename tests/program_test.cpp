// The built game run as a script would run it: answers piped in, no terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "run_game.h"

namespace {

using testgame::Board;
using testgame::boardsOf;
using testgame::runPiped;

const std::string kPrompts =
    "Enter the speed(The closer to 0 the faster)(100 recommended): "
    "Enter the width(30 recommended): "
    "Enter the height(15 recommended): ";
const std::string kAnsiClear = "\x1b[H\x1b[2J";  // TERM unset: the ANSI form

struct Game {
    const char* name;
    std::string answers;
    int exitCode;
    std::string err;  // all of standard error
    std::size_t boards;
    int width, height;       // of every board shown
    std::string lastStatus;  // of the last board, when there is one
};

void PrintTo(const Game& g, std::ostream* os) {
    *os << g.name;
}

class AnswersTest : public testing::TestWithParam<Game> {};

TEST_P(AnswersTest, PlaysOrFailsAsTheAnswersSay) {
    const Game& g = GetParam();
    testgame::PipedRun run = runPiped(g.answers, "", std::chrono::seconds(20));

    EXPECT_TRUE(run.ending.exited(g.exitCode)) << describe(run.ending);
    EXPECT_EQ(run.err, g.err);
    // Every prompt is written, answered or not, and the screen is cleared
    // before the board is built.
    EXPECT_EQ(run.out.substr(0, kPrompts.size() + kAnsiClear.size()), kPrompts + kAnsiClear);

    std::string tail;
    std::vector<Board> boards = boardsOf(run.out, kAnsiClear, &tail);
    ASSERT_EQ(boards.size(), g.boards);
    for (const Board& board : boards) {
        ASSERT_EQ(board.lines.size(), static_cast<std::size_t>(g.height)) << board.status;
        for (const std::string& line : board.lines) {
            ASSERT_EQ(line.size(), static_cast<std::size_t>(g.width)) << board.status;
        }
    }
    if (!boards.empty()) {
        EXPECT_EQ(boards.front().status, "(2,2) 1");
        EXPECT_EQ(boards.back().status, g.lastStatus);
    }
    // "Game Over" follows the last board directly, without a line break; a
    // failure stops the output where it was.
    EXPECT_EQ(tail, g.exitCode == 0 ? "Game Over" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, AnswersTest,
    testing::Values(Game{"Recommended", "100\n30\n15\n", 0, "", 27, 30, 15, "(28,4) 1"},
                    Game{"SpeedNotANumber", "fast\n30\n15\n", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"NoInputAtAll", "", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"WidthNotANumber", "0\nwide\n15\n", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"TrailingTextAfterWidth", "0\n8abc\n15\n", 0, "", 5, 8, 10, "(6,6) 1"},
                    Game{"NegativeSpeedMeansNoPause", "-5\n30\n15\n", 0, "", 27, 30, 15,
                         "(28,4) 1"},
                    Game{"SpeedBeyondInt", "99999999999\n30\n15\n", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"WidthBeyondInt", "0\n99999999999\n15\n", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"WidthBelowInt", "0\n-99999999999\n15\n", 0, "", 17, 20, 10, "(18,4) 1"},
                    Game{"VeryWide", "0\n301\n5\n", 0, "", 298, 301, 5, "(299,3) 1"},
                    Game{"VeryTall", "0\n5\n300\n", 0, "", 2, 5, 300, "(3,3) 1"}),
    [](const testing::TestParamInfo<Game>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    BoardTooSmall, AnswersTest,
    testing::Values(
        Game{"WidthZero", "0\n0\n5\n", 1, "Illegal matrix index: 0 max index = -1\n", 0, 0, 0, ""},
        Game{"WidthNegative", "0\n-3\n5\n", 1, "Illegal matrix index: 0 max index = -1\n", 0, 0, 0,
             ""},
        Game{"HeightZero", "0\n5\n0\n", 1, "Illegal vector index: 0 max index = -1\n", 0, 0, 0, ""},
        Game{"HeightNegative", "0\n5\n-3\n", 1, "Illegal vector index: 0 max index = -1\n", 0, 0, 0,
             ""},
        Game{"WidthOne", "0\n1\n5\n", 1, "Illegal matrix index: 2 max index = 0\n", 0, 0, 0, ""},
        Game{"WidthTwo", "0\n2\n5\n", 1, "Illegal matrix index: 2 max index = 1\n", 0, 0, 0, ""},
        Game{"HeightOne", "0\n5\n1\n", 1, "Illegal vector index: 2 max index = 0\n", 0, 0, 0, ""},
        Game{"HeightTwo", "0\n5\n2\n", 1, "Illegal vector index: 2 max index = 1\n", 0, 0, 0, ""},
        Game{"WidthThree", "0\n3\n5\n", 1, "Illegal matrix index: 3 max index = 2\n", 1, 3, 5,
             "(2,2) 1"},
        Game{"HeightThree", "0\n5\n3\n", 1, "Illegal vector index: 3 max index = 2\n", 1, 5, 3,
             "(2,2) 1"},
        Game{"HeightFour", "0\n6\n4\n", 1, "Illegal vector index: 4 max index = 3\n", 2, 6, 4,
             "(3,3) 1"},
        Game{"WidthFourEndsAtOnce", "0\n4\n4\n", 0, "", 1, 4, 4, "(2,2) 1"},
        Game{"LargerThanMemory", "0\n100000000\n100000000\n", 1,
             "Not enough memory for a matrix of 100000000 by 100000000 elements\n", 0, 0, 0, ""}),
    [](const testing::TestParamInfo<Game>& info) { return info.param.name; });

// A whole game on an 8 by 6 board with no key pressed, frame by frame, as
// tests/frames/game-8x6.txt writes it down: each frame and an empty line, then
// "Game Over". The browser edition's page test expects the same frames.
TEST(Output, WholeGameFrameByFrame) {
    std::ifstream file(PADDLEBALL_TEST_FRAMES "/game-8x6.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    ASSERT_FALSE(expected.str().empty());

    testgame::PipedRun run = runPiped("0\n8\n6\n");
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    std::string shown;
    std::string rest = run.out.substr(kPrompts.size());
    const std::string gameOver = "Game Over";
    while (!rest.empty()) {
        std::size_t next = rest.find(kAnsiClear, kAnsiClear.size());
        std::string frame = rest.substr(kAnsiClear.size(), next - kAnsiClear.size());
        rest = next == std::string::npos ? "" : rest.substr(next);
        if (frame.size() >= gameOver.size() &&
            frame.compare(frame.size() - gameOver.size(), gameOver.size(), gameOver) == 0) {
            frame.insert(frame.size() - gameOver.size(), "\n");
        }
        if (!frame.empty()) {
            shown += frame + "\n";
        }
    }
    EXPECT_EQ(shown, expected.str());
}

// Without a terminal nothing but the screen clear is sent: no keypad mode,
// no other control sequence, even when TERM names a terminal that has them.
TEST(Output, WithoutATerminalOnlyTheClearIsSent) {
    const std::string xtermClear = "\x1b[H\x1b[2J";
    testgame::PipedRun run = runPiped("0\n30\n15\n", "xterm");
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    std::string text = run.out;
    for (std::size_t at; (at = text.find(xtermClear)) != std::string::npos;) {
        text.erase(at, xtermClear.size());
    }
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// Each tick's clear, status line and board leave the game in one write, so a
// reader never sees part of a board: every write after the dialogue starts at
// a clear and ends at the end of a board, and there is one a board.
TEST(Output, EachBoardArrivesWhole) {
    testgame::PipedRun run = runPiped("20\n30\n15\n");
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    const std::size_t firstClear = run.out.find(kAnsiClear);  // the dialogue ends there
    std::size_t at = 0;
    int reads = 0;
    for (std::size_t size : run.writeSizes) {
        std::size_t from = std::max(at, firstClear);
        at += size;
        if (from >= at) {
            continue;
        }
        std::string chunk = run.out.substr(from, at - from);
        if (chunk == "Game Over") {
            continue;
        }
        reads++;
        const std::string end = "Game Over";  // written right after the last board
        if (chunk.size() > end.size() &&
            chunk.compare(chunk.size() - end.size(), end.size(), end) == 0) {
            chunk.erase(chunk.size() - end.size());
        }
        EXPECT_EQ(chunk.rfind(kAnsiClear, 0), 0u) << "write " << reads << " starts mid-board";
        EXPECT_EQ(chunk.back(), '\n') << "write " << reads << " ends mid-board";
    }
    EXPECT_EQ(static_cast<std::size_t>(reads), boardsOf(run.out, kAnsiClear).size())
        << "one write a board";
}

// ---- the command line ------------------------------------------------------

testgame::PipedRun runWith(const std::vector<std::string>& args, const std::string& answers = "") {
    return runPiped(answers, "", std::chrono::seconds(20), args);
}

// The help names every option, the keys, each exit status and the manual
// page, and starts no game.
TEST(CommandLine, HelpTellsTheOptionsKeysStatusesAndPage) {
    testgame::PipedRun run = runWith({"--help"});
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: paddleball [OPTION]\n", 0), 0u) << run.out;
    for (const char* part : {"-h, --help", "-V, --version", "Up, Down", "Escape", "  0  ", "  1  ",
                             "  2  the command line was wrong", "man 6 paddleball"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << "no '" << part << "' in:\n" << run.out;
    }
    EXPECT_EQ(run.out.find("Enter the"), std::string::npos);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

// The README shows the help as the program writes it.
TEST(CommandLine, ReadmeShowsTheHelpAsItIs) {
    std::ifstream file(PADDLEBALL_README);
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string shown = "$ paddleball --help\n" + runWith({"--help"}).out + "```\n";
    EXPECT_NE(readme.str().find(shown), std::string::npos)
        << "README.md should show, in a code block:\n"
        << shown;
}

TEST(CommandLine, VersionTellsTheVersionAndLicence) {
    testgame::PipedRun run = runWith({"--version"});
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("paddleball " PADDLEBALL_VERSION "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nLicense MIT"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the paddleball developers"), std::string::npos) << run.out;
}

// Short, shortened, grouped and repeated forms: the first --help or
// --version read from the left answers, whatever follows it.
struct Answered {
    const char* name;
    std::vector<std::string> args;
    const char* same;  // the option whose output it gives
};

void PrintTo(const Answered& a, std::ostream* os) {
    *os << a.name;
}

class AnsweredTest : public testing::TestWithParam<Answered> {};

TEST_P(AnsweredTest, GivesTheFirstOptionsOutput) {
    const Answered& a = GetParam();
    testgame::PipedRun expected = runWith({a.same});
    testgame::PipedRun run = runWith(a.args, "0\n4\n4\n");
    EXPECT_TRUE(run.ending.exited(0)) << describe(run.ending);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected.out);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, AnsweredTest,
    testing::Values(Answered{"ShortHelp", {"-h"}, "--help"},
                    Answered{"ShortVersion", {"-V"}, "--version"},
                    Answered{"ShortenedHelp", {"--he"}, "--help"},
                    Answered{"ShortenedVersion", {"--v"}, "--version"},
                    Answered{"HelpTwice", {"--help", "--help"}, "--help"},
                    Answered{"HelpThenVersion", {"--help", "--version"}, "--help"},
                    Answered{"VersionThenHelp", {"--version", "-h"}, "--version"},
                    Answered{"GroupedHelpFirst", {"-hV"}, "--help"},
                    Answered{"GroupedVersionFirst", {"-Vh"}, "--version"},
                    Answered{"HelpBeforeAnError", {"--help", "--bogus"}, "--help"},
                    Answered{"HelpBeforeTheEndOfOptions", {"--help", "--", "x"}, "--help"}),
    [](const testing::TestParamInfo<Answered>& info) { return info.param.name; });

// Anything else is a usage error: one line on standard error naming the
// argument, exit status 2, and no prompt and no game.
struct Misuse {
    const char* name;
    std::vector<std::string> args;
    std::string problem;  // the line without "paddleball: " and the pointer to --help
};

void PrintTo(const Misuse& m, std::ostream* os) {
    *os << m.name;
}

class MisuseTest : public testing::TestWithParam<Misuse> {};

TEST_P(MisuseTest, IsAUsageError) {
    const Misuse& m = GetParam();
    testgame::PipedRun run = runWith(m.args, "0\n4\n4\n");
    EXPECT_TRUE(run.ending.exited(2)) << describe(run.ending);
    EXPECT_EQ(run.err, "paddleball: " + m.problem + "; try 'paddleball --help'\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, MisuseTest,
    testing::Values(
        Misuse{"Empty", {""}, "extra operand ''"}, Misuse{"Operand", {"30"}, "extra operand '30'"},
        Misuse{"Dash", {"-"}, "extra operand '-'"},
        Misuse{"TwoOperands", {"a", "b"}, "extra operand 'a'"},
        Misuse{"OperandAfterEndOfOptions", {"--", "x"}, "extra operand 'x'"},
        Misuse{"HelpAfterEndOfOptions", {"--", "--help"}, "extra operand '--help'"},
        Misuse{"UnknownLong", {"--bogus"}, "unrecognized option '--bogus'"},
        Misuse{"NotAnOptionOfThisGame", {"--width", "30"}, "unrecognized option '--width'"},
        Misuse{"ThreeDashes", {"---help"}, "unrecognized option '---help'"},
        Misuse{"NamelessLongWithAValue", {"--=x"}, "unrecognized option '--=x'"},
        Misuse{"LongerThanTheOption", {"--helpme"}, "unrecognized option '--helpme'"},
        Misuse{"UnknownShort", {"-x"}, "invalid option -- 'x'"},
        Misuse{"UnknownShortBeforeHelp", {"-xh"}, "invalid option -- 'x'"},
        Misuse{"ErrorBeforeHelp", {"--bogus", "--help"}, "unrecognized option '--bogus'"},
        Misuse{"HelpGivenAValue", {"--help=x"}, "option '--help' doesn't allow an argument"},
        Misuse{"VersionGivenAnEmptyValue",
               {"--vers="},
               "option '--version' doesn't allow an argument"},
        Misuse{"ControlBytesShownEscaped",
               {"--\x1b[2J\xc3\xa9'\\"},
               "unrecognized option '--\\x1b[2J\\xc3\\xa9\\'\\\\'"}),
    [](const testing::TestParamInfo<Misuse>& info) { return info.param.name; });

// "--" alone ends the options before none: the game plays as without it.
TEST(CommandLine, EndOfOptionsAlonePlaysAsWithout) {
    testgame::PipedRun plain = runPiped("0\n8\n6\n");
    testgame::PipedRun run = runWith({"--"}, "0\n8\n6\n");
    ASSERT_TRUE(run.ending.exited(0)) << describe(run.ending);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(kPrompts, 0), 0u);
    EXPECT_EQ(run.out, plain.out);
}

// On a terminal, a usage error and the help write their text and nothing
// else: no screen clear, no hidden cursor, no keypad mode, and the
// terminal's modes as they were.
TEST(CommandLine, OnATerminalOnlyTheTextIsWritten) {
    struct Case {
        std::string arg;
        int status;
        std::string text;
    };
    for (const Case& c :
         {Case{"--bogus", 2,
               "paddleball: unrecognized option '--bogus'; try 'paddleball --help'\n"},
          Case{"--help", 0, runWith({"--help"}).out}}) {
        testgame::PtyGame game(24, 80, {testgame::gamePath(), c.arg});
        struct termios before = game.modes();
        testgame::Ending ending = game.wait();
        EXPECT_TRUE(ending.exited(c.status)) << c.arg << ": " << describe(ending);
        std::string expected;
        for (char ch : c.text) {
            expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        EXPECT_EQ(game.output(), expected) << c.arg;
        EXPECT_TRUE(testgame::sameModes(game.modes(), before)) << c.arg;
    }
}

}  // namespace
