// Frames drawn in place (platform/frames.h), sent as ANSI control strings to
// a terminal emulated by libvterm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator.h"
#include "platform/frames.h"

namespace {

using testgame::Emulator;

// The game's output drawn through a frame writer on an emulated screen.
class Drawing {
public:
    Drawing(int rows, int cols) : screen(rows, cols) { writer_.resize(rows, cols); }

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
    void write(const std::string& text) { writer_.write(text.data(), text.size()); }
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
    frames::Controls controls_ = frames::ansiControls();
    std::string out_;
    frames::SequencePainter painter_{controls_, out_};
    frames::FrameWriter writer_{painter_};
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
// blanks the screen (no question is left) and hides the cursor; each flush
// is one synchronized update, and a flush with nothing new sends nothing.
TEST(Frames, QuestionsThenFramesInSynchronizedUpdates) {
    const frames::Controls ansi = frames::ansiControls();
    Drawing drawing(6, 40);
    drawing.write("Enter the width(30 recommended): ");
    EXPECT_EQ(drawing.flush(), "Enter the width(30 recommended): ");
    drawing.screen.feed("30\r\n");
    EXPECT_TRUE(drawing.screen.cursorVisible());

    for (int tick = 0; tick < 3; tick++) {
        drawing.frame({"(2,2) 1", "|  o"});
        std::string bytes = drawing.flush();
        EXPECT_EQ(bytes.rfind(ansi.beginUpdate, 0), 0u) << tick;
        EXPECT_EQ(bytes.substr(bytes.size() - ansi.endUpdate.size()), ansi.endUpdate) << tick;
        EXPECT_EQ(drawing.rows(), (std::vector<std::string>{"(2,2) 1", "|  o", "", "", "", ""}));
        EXPECT_FALSE(drawing.screen.cursorVisible());
    }
    EXPECT_EQ(drawing.flush(), "");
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

}  // namespace
