// Frames drawn in place (platform/frames.h), sent as ANSI control strings to
// a terminal emulated by libvterm.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "emulator.h"
#include "game/game.h"
#include "platform/controls.h"
#include "platform/frames.h"

namespace {

using testgame::Emulator;
using Clock = frames::FrameWriter::Clock;

// A clock the tests move on by hand.
Clock::time_point fakeNow;
Clock::time_point readFakeClock() {
    return fakeNow;
}

std::vector<std::string> trimmed(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        row.erase(row.find_last_not_of(' ') + 1);
    }
    return rows;
}

// The game's output drawn through a frame writer on an emulated screen.
class Drawing {
public:
    Drawing(int rows, int cols, const frames::Controls& controls = frames::ansiControls())
        : screen(rows, cols), controls_(controls) {
        writer_.resize(rows, cols);
    }

    void resize(int rows, int cols) {
        writer_.resize(rows, cols);
        screen.resize(rows, cols);
    }
    // The game's clear, then the lines of a frame, each with its '\n'.
    void frame(const std::vector<std::string>& lines) {
        writer_.startFrame();
        for (const std::string& line : lines) {
            write(line + "\n");
        }
    }
    void startFrame() { writer_.startFrame(); }
    void write(const std::string& text) { writer_.write(text.data(), text.size()); }
    void redrawAll() { writer_.redrawAll(); }
    // Ends the batch and returns the bytes for the terminal.
    std::string take() {
        writer_.flush();
        std::string bytes = out_;
        out_.clear();
        return bytes;
    }
    // The same, read by the terminal at once.
    std::string flush() {
        std::string bytes = take();
        screen.feed(bytes);
        return bytes;
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (int r = 0; r < screen.rows(); r++) {
            shown.push_back(screen.row(r));
        }
        return shown;
    }

    Emulator screen;

private:
    frames::Controls controls_;
    std::string out_;
    frames::SequencePainter painter_{controls_, out_};
    frames::FrameWriter writer_{painter_, readFakeClock};
};

// A frame drawn over a full screen of 'x', with whatever text follows it, must
// leave the screen exactly as clearing it and writing the frame would, cut to
// the screen's size; the text that follows goes under the frame, or on the
// bottom row when the frame runs past it.
struct Case {
    const char* name;
    int rows, cols;
    std::vector<std::string> frame;
    std::string after;
    std::vector<std::string> shown;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FrameTest : public testing::TestWithParam<Case> {};

TEST_P(FrameTest, ShowsWhatClearingAndWritingWould) {
    const Case& c = GetParam();
    Drawing drawing(c.rows, c.cols);
    drawing.frame(std::vector<std::string>(c.rows, std::string(c.cols, 'x')));
    drawing.flush();
    drawing.frame(c.frame);
    drawing.write(c.after);
    drawing.flush();
    EXPECT_EQ(drawing.rows(), c.shown) << drawing.screen.screen();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    testing::Values(
        Case{"ShorterLinesAndFewerRows",
             5,
             8,
             {"(2,2) 1", "ab", ""},
             "",
             {"(2,2) 1", "ab", "", "", ""}},
        Case{"LinesCutToTheWidth", 3, 4, {"status", "12345", "1234"}, "", {"stat", "1234", "1234"}},
        Case{"RowsPastTheBottomLeftOut", 3, 5, {"s", "a", "b", "c", "d"}, "", {"s", "a", "b"}},
        Case{"GameOverUnderAFrameThatFits",
             5,
             10,
             {"s", "a"},
             "Game Over",
             {"s", "a", "Game Over", "", ""}},
        Case{"GameOverOnTheBottomRowUnderATallerFrame",
             3,
             7,
             {"s", "a", "b", "c"},
             "Game Over",
             {"s", "a", "Game Ov"}},
        Case{"GameOverUnderAFrameAsTallAsTheScreen",
             3,
             10,
             {"s", "a", "b"},
             "Game Over",
             {"s", "a", "Game Over"}},
        Case{"FullWidthLinesKeepTheirLastCharacter",
             3,
             4,
             {"abcd", "efgh"},
             "ijkl",
             {"abcd", "efgh", "ijkl"}},
        Case{"OneByOne", 1, 1, {"(2,2) 1", " ___", "|  |"}, "Game Over", {"G"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// While the terminal reads a frame, however little at a time, no row of the
// board is ever missing: every row of the old frame stays until its new text
// replaces it.
TEST(Frames, NoRowIsBlankWhileTheNextFrameIsRead) {
    Drawing drawing(10, 20);
    drawing.frame({"(2,2) 1", " ______", "|     |", "| o", "|", "|______"});
    drawing.flush();
    drawing.frame({"(3,3) 1", " ______", "|     |", "|", "|  o", "|______"});
    const std::string bytes = drawing.take();
    for (std::size_t i = 0; i < bytes.size(); i++) {
        drawing.screen.feed(bytes.substr(i, 1));
        for (int r = 0; r < 6; r++) {
            ASSERT_NE(drawing.screen.row(r), "")
                << "row " << r << " blank after " << i + 1 << " bytes:\n"
                << drawing.screen.screen();
        }
    }
    EXPECT_EQ(drawing.screen.row(3), "|");
    EXPECT_EQ(drawing.screen.row(4), "|  o");
}

// The questions before the first frame go out untouched; the first frame
// blanks the screen (no question is left) and hides the cursor, in one
// synchronized update. After it only what changed is sent, in a few bytes and
// without the wrapping; the same frame again sends nothing at all.
TEST(Frames, QuestionsThenAWholeFrameThenOnlyWhatChanged) {
    const frames::Controls ansi = frames::ansiControls();
    Drawing drawing(6, 40);
    drawing.write("Enter the width(30 recommended): ");
    EXPECT_EQ(drawing.flush(), "Enter the width(30 recommended): ");
    drawing.screen.feed("30\r\n");
    EXPECT_TRUE(drawing.screen.cursorVisible());

    drawing.frame({"(2,2) 1", "| o"});
    std::string bytes = drawing.flush();
    EXPECT_EQ(bytes.rfind(ansi.beginUpdate, 0), 0u) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - ansi.endUpdate.size()), ansi.endUpdate) << bytes;
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2) 1", "| o", "", "", "", ""}));
    EXPECT_FALSE(drawing.screen.cursorVisible());

    drawing.frame({"(3,2) 1", "|  o"});
    bytes = drawing.flush();
    EXPECT_LE(bytes.size(), 20u) << bytes;
    EXPECT_EQ(bytes.find(ansi.beginUpdate), std::string::npos) << bytes;
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(3,2) 1", "|  o", "", "", "", ""}));

    drawing.frame({"(3,2) 1", "|  o"});
    EXPECT_EQ(drawing.flush(), "");
    EXPECT_EQ(drawing.flush(), "");
}

// A tick of a real game on a 200 by 60 board costs a few dozen bytes (the
// whole board is 12 KB), not the
// whole board, and is sent without the synchronized update's wrapping.
TEST(Frames, ATickOfALargeBoardSendsOnlyTheCellsThatChanged) {
    apmatrix<char> board(200, 60, ' ');
    layOutBoard(board);
    int mx = 1, my = 1, px = 2, py = 2, pdy = 1;
    bool run = true;
    Drawing drawing(62, 201);
    for (int tick = 0; tick < 20; tick++) {
        std::vector<std::string> lines{"(" + std::to_string(px) + "," + std::to_string(py) + ") " +
                                       std::to_string(pdy)};
        for (int y = 0; y < 60; y++) {
            lines.emplace_back();
            for (int x = 0; x < 200; x++) {
                lines.back() += board[x][y];
            }
        }
        drawing.frame(lines);
        const std::string bytes = drawing.flush();
        if (tick > 0) {
            EXPECT_LE(bytes.size(), 64u) << "tick " << tick << ": " << bytes;
            EXPECT_EQ(bytes.find(frames::ansiControls().beginUpdate), std::string::npos);
        }
        lines.emplace_back();
        EXPECT_EQ(drawing.rows(), trimmed(lines));
        moveBall(board, mx, my, px, py, pdy, tick % 3 == 0 ? ARROW : NO_KEYPRESS, 2, run);
    }
}

// A tick that changes many rows sends over kUnwrappedLimit bytes: they are
// wrapped in a synchronized update, all of them and nothing else.
TEST(Frames, ALargeDifferenceIsWrapped) {
    const frames::Controls ansi = frames::ansiControls();
    Drawing drawing(30, 60);
    std::vector<std::string> frame(30, std::string(50, 'a'));
    drawing.frame(frame);
    drawing.flush();
    for (std::string& line : frame) {
        line.replace(10, 20, 20, 'b');
    }
    drawing.frame(frame);
    const std::string bytes = drawing.flush();
    ASSERT_GT(bytes.size(), frames::SequencePainter::kUnwrappedLimit);
    EXPECT_EQ(bytes.rfind(ansi.beginUpdate, 0), 0u) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - ansi.endUpdate.size()), ansi.endUpdate) << bytes;
    EXPECT_EQ(drawing.rows(), frame);
}

// A line that is the start of what its row shows, in a frame drawn whole (the
// redraw period is up): the row is drawn short, and the next frame that needs
// the longer text again must send it.
TEST(Frames, ALineCutShortByAWholeRedrawIsDrawnLongAgain) {
    Drawing drawing(4, 20);
    drawing.frame({"(2,2) 1", "|    o"});
    drawing.flush();
    fakeNow += frames::FrameWriter::kRedrawPeriod;
    drawing.frame({"(2,2) 1", "|"});
    drawing.flush();
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2) 1", "|", "", ""}));
    drawing.frame({"(2,2) 1", "|    o"});
    drawing.flush();
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2) 1", "|    o", "", ""}));
}

// A new size is taken at the next frame.
TEST(Frames, ResizedScreenCutsTheNextFrame) {
    Drawing drawing(6, 12);
    const std::vector<std::string> frame = {"(2,2) 1", " __________", "|", "| o", "|_________"};
    drawing.frame(frame);
    drawing.flush();
    drawing.resize(3, 5);
    drawing.frame(frame);
    drawing.flush();
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2)", " ____", "|"}));
    drawing.resize(8, 20);
    drawing.frame(frame);
    drawing.flush();
    EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2) 1", " __________", "|", "| o",
                                                        "|_________", "", "", ""}));
}

// ---- random games ----------------------------------------------------------

// What clearing the screen and writing text would show on a screen of the
// given size, cut so that nothing wraps or scrolls: the rows, trailing blanks
// dropped, and where the cursor ends up.
struct Expected {
    std::vector<std::string> rows;
    int cursorRow, cursorColumn;
};

Expected clearedAndWritten(const std::string& text, int rows, int cols) {
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    const std::string partial = lines.back();
    Expected e;
    const int complete = static_cast<int>(lines.size()) - 1;
    for (int r = 0; r < rows; r++) {
        e.rows.push_back(r < static_cast<int>(lines.size()) ? lines[r].substr(0, cols) : "");
    }
    if (complete < rows) {
        e.cursorRow = complete;
        e.cursorColumn = static_cast<int>(partial.size());
    } else {
        e.cursorRow = rows - 1;
        if (!partial.empty()) {
            e.rows[rows - 1] = partial.substr(0, cols);
            e.cursorColumn = static_cast<int>(partial.size());
        } else {
            e.cursorColumn = static_cast<int>(lines[rows - 1].size());
        }
    }
    e.cursorColumn = std::min(e.cursorColumn, cols - 1);
    e.rows = trimmed(e.rows);
    return e;
}

// The text of one tick: the status line and the board's lines.
std::string frameText(apmatrix<char>& board, int px, int py, int pdy) {
    std::ostringstream text;
    text << "(" << px << "," << py << ") " << pdy << "\n";
    for (int y = 0; y < board.numcols(); y++) {
        for (int x = 0; x < board.numrows(); x++) {
            text << board[x][y];
        }
        text << "\n";
    }
    return text.str();
}

// Many games with random keys, on screens of random sizes that change while
// they play, often smaller than the board either way; now and then the game
// is stopped and continued (a shell writes on the screen meanwhile), or
// another program writes on it, and the output is flushed in the middle of a
// frame as well as after it. After every flush the screen shows exactly the
// frame written so far, as clearing and writing it would, with the cursor
// hidden and where the text ended. (The other program's mess is only healed
// by the next whole redraw: the clock is moved on to it.)
TEST(RandomGames, EveryFlushLeavesTheScreenShowingTheFrame) {
    std::mt19937 random(14);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int paddleOnTheBottomRow = 0;
    for (int game = 0; game < 150; game++) {
        // At least two columns: on a screen one column wide every character
        // leaves the cursor waiting to wrap, and libvterm goes on waiting
        // after a carriage return, which moves it nowhere.
        int rows = 2 + below(40), cols = 2 + below(90);
        Drawing drawing(rows, cols);
        const int width = 5 + below(70), height = 5 + below(35);
        apmatrix<char> board(width, height, ' ');
        layOutBoard(board);
        int mx = 1, my = 1, px = 2, py = 2, pdy = 1;
        bool run = true;
        const bool downwards = below(3) == 0;  // a player who keeps the paddle low
        std::string written;
        auto check = [&](const std::string& when) {
            const std::string bytes = drawing.flush();
            Expected e = clearedAndWritten(written, rows, cols);
            ASSERT_EQ(drawing.rows(), e.rows)
                << "game " << game << " " << when << ", board " << width << "x" << height << " on "
                << cols << "x" << rows << " after " << testing::PrintToString(bytes) << "\n"
                << drawing.screen.screen();
            ASSERT_EQ(drawing.screen.cursorRow(), e.cursorRow) << "game " << game << " " << when;
            ASSERT_EQ(drawing.screen.cursorColumn(), e.cursorColumn)
                << "game " << game << " " << when;
            ASSERT_FALSE(drawing.screen.cursorVisible()) << "game " << game << " " << when;
        };
        for (int tick = 0; run && tick < 120; tick++) {
            fakeNow += std::chrono::milliseconds(below(100));
            switch (below(40)) {
                case 0:
                case 1:
                    rows = 1 + below(45);
                    cols = 2 + below(95);
                    drawing.resize(rows, cols);
                    break;
                case 2:  // Ctrl-Z, the shell's words, fg
                    drawing.screen.feed(
                        "\x1b[?25h\r\n[1]+  Stopped     paddleball\r\n$ fg\r\n"
                        "paddleball\r\n\x1b[?25l");
                    drawing.redrawAll();
                    break;
                case 3:  // another program, unknown to the game
                    drawing.screen.feed("\x1b[" + std::to_string(1 + below(rows)) + ";" +
                                        std::to_string(1 + below(cols)) +
                                        "Hwall: system going down");
                    fakeNow += frames::FrameWriter::kRedrawPeriod;
                    break;
            }
            const std::string text = frameText(board, px, py, pdy);
            written.clear();
            drawing.startFrame();
            std::size_t at = 0;
            if (below(8) == 0) {  // flushed part way through
                at = static_cast<std::size_t>(below(static_cast<int>(text.size())));
                written = text.substr(0, at);
                drawing.write(written);
                check("part way through tick " + std::to_string(tick));
            }
            drawing.write(text.substr(at));
            written = text;
            check("at tick " + std::to_string(tick));
            if (pdy == height - 1) {
                paddleOnTheBottomRow++;
            }

            keytype key = NO_KEYPRESS;
            char code = 0;
            const int pick = below(20);
            if (pick >= 6 && pick < 16) {
                key = ARROW;
                code = below(downwards ? 5 : 2) == 0 ? 8 : 2;  // Up or Down
            } else if (pick < 18) {
                key = pick < 17 ? ARROW : ASCII;
                code = pick < 17 ? 4 : 'x';  // Left, a letter
            } else if (pick == 19 && below(4) == 0) {
                key = ESCAPE;
                code = 1;
            }
            moveBall(board, mx, my, px, py, pdy, key, code, run);
        }
        if (!run) {
            drawing.write("Game Over");
            written += "Game Over";
            check("after Game Over");
        }
    }
    EXPECT_GT(paddleOnTheBottomRow, 0);
}

}  // namespace
