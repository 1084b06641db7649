// The screen as cells, as the Windows console and the page draw it: frames
// cut to the screen, text that flows, and the cells that changed.
#include "platform/cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Screen = cells::Screen<char32_t>;

// The screen's rows as text, for readable comparisons.
std::vector<std::u32string> rowsOf(const Screen& s) {
    std::vector<std::u32string> rows;
    for (int r = 0; r < s.height(); r++) {
        rows.emplace_back(s.row(r));
    }
    return rows;
}

std::string narrow(const std::u32string& text) {
    return std::string(text.begin(), text.end());
}

struct Layout {
    const char* name;
    bool frame;  // or flowing text
    std::u32string text;
    int width, height;
    std::vector<std::u32string> rows;
    int cursorColumn, cursorRow;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class LayoutTest : public testing::TestWithParam<Layout> {};

TEST_P(LayoutTest, FillsTheScreenAndPlacesTheCursor) {
    const Layout& l = GetParam();
    Screen out;
    out.reset(l.width, l.height);
    if (l.frame) {
        out.writeFrame(l.text);
    } else {
        out.writeText(l.text);
    }
    EXPECT_EQ(out.width(), l.width);
    EXPECT_EQ(out.height(), l.height);
    std::vector<std::string> rows, expected;
    for (const auto& row : rowsOf(out)) {
        rows.push_back(narrow(row));
    }
    for (const auto& row : l.rows) {
        expected.push_back(narrow(row));
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(out.cursorColumn(), l.cursorColumn);
    EXPECT_EQ(out.cursorRow(), l.cursorRow);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LayoutTest,
    testing::Values(
        // The start of a game on an 8 by 4 board: the status line, the board,
        // blanks to the screen's edges, and the cursor under the board, where
        // "Game Over" goes.
        Layout{"BoardOnAWiderTallerScreen",
               true,
               U"(2,2) 1\n _______\n|      |\n| o     \n|_______\n",
               10,
               7,
               {U"(2,2) 1   ", U" _______  ", U"|      |  ", U"| o       ", U"|_______  ",
                U"          ", U"          "},
               0,
               5},
        Layout{"LinesCutAtTheRightEdge",
               true,
               U"abcdefgh\nij\n",
               4,
               3,
               {U"abcd", U"ij  ", U"    "},
               0,
               2},
        // One row short of the text: the bottom row is the cursor's.
        Layout{"TextAsTallAsTheScreen", true, U"a\nb\nc\n", 2, 3, {U"a ", U"b ", U"  "}, 0, 2},
        Layout{
            "TextTallerThanTheScreen", true, U"a\nb\nc\nd\ne\n", 2, 3, {U"a ", U"b ", U"  "}, 0, 2},
        // "Game Over" under a board taller than the screen: on the bottom row.
        Layout{"LastWordsPastTheBottom",
               true,
               U"a\nb\nc\nd\nGame Over",
               4,
               3,
               {U"a   ", U"b   ", U"Game"},
               3,
               2},
        Layout{"TextWithoutALineEnd", true, U"(2,2)", 8, 2, {U"(2,2)   ", U"        "}, 5, 0},
        Layout{"LineFillingTheWidth", true, U"abcd", 4, 2, {U"abcd", U"    "}, 3, 0},
        Layout{"ClearAlone", true, U"", 3, 2, {U"   ", U"   "}, 0, 0},
        Layout{"CarriageReturnGoesBack", true, U"abc\rx\n", 4, 2, {U"xbc ", U"    "}, 0, 1},
        // Flowing text: a question wider than the screen wraps, and the
        // answer goes on after it.
        Layout{"QuestionWrapped",
               false,
               U"Enter the width: 30",
               8,
               4,
               {U"Enter th", U"e width:", U" 30     ", U"        "},
               3,
               2},
        // A line that fills its row leaves the cursor on its last column
        // until the next character wraps it.
        Layout{"RowFilledWaitsToWrap", false, U"abcd", 4, 2, {U"abcd", U"    "}, 3, 0},
        Layout{"RowFilledThenWrapped", false, U"abcde", 4, 2, {U"abcd", U"e   "}, 1, 1},
        Layout{"ScrolledPastTheBottom",
               false,
               U"one\ntwo\nthree\nfour",
               5,
               2,
               {U"three", U"four "},
               4,
               1},
        // Text going on two rows past the bottom: each row scrolls up in
        // turn, none written over, whether it wrapped or ended. (A row
        // written over would still show, as a row missing, until the text
        // went on a screen's height further.)
        Layout{"WrappedTwoRowsPastTheBottom",
               false,
               U"aaaabbbbccccddddeeeeff",
               4,
               4,
               {U"cccc", U"dddd", U"eeee", U"ff  "},
               2,
               3},
        Layout{"LinesTwoRowsPastTheBottom",
               false,
               U"1\n2\n3\n4\n5\n6",
               2,
               4,
               {U"3 ", U"4 ", U"5 ", U"6 "},
               1,
               3},
        Layout{"ControlCharactersLeftOut", false, U"a\tb\x1b", 4, 1, {U"ab  "}, 2, 0}),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

// The same screen is used for every frame: nothing of a larger earlier
// frame, or of a larger screen, may show through a later one.
TEST(Cells, ResetKeepsNothingOfTheFrameBefore) {
    Screen out;
    out.reset(4, 4);
    out.writeFrame(U"xxxx\nxxxx\nxxxx\n");
    out.reset(3, 2);
    out.writeFrame(U"ab\n");
    EXPECT_EQ(rowsOf(out), (std::vector<std::u32string>{U"ab ", U"   "}));
    EXPECT_EQ(out.cells().size(), 6u);
}

// A message written after a frame (an index message, on standard error)
// flows from where the frame ended, wrapping rather than being cut.
TEST(Cells, TextAfterAFrameFlowsFromItsEnd) {
    Screen out;
    out.reset(6, 4);
    out.writeFrame(U"(1,1)\n");
    out.writeText(U"Illegal index");
    EXPECT_EQ(rowsOf(out),
              (std::vector<std::u32string>{U"(1,1) ", U"Illega", U"l inde", U"x     "}));
    EXPECT_EQ(out.cursorRow(), 3);
}

}  // namespace

// The rectangle a frame is drawn in: every cell that changed, and no more
// rows or columns than those cells span.
TEST(ChangedCells, BoundTheCellsThatDiffer) {
    Screen before;
    before.reset(10, 6);
    before.writeFrame(U"(2,2) 1\n _____\n| o\n|\n|_____\n");
    struct Case {
        const char32_t* next;
        int width, height;
        cells::Rect rect;
    };
    const Case cases[] = {
        {U"(2,2) 1\n _____\n| o\n|\n|_____\n", 10, 6, {0, 0, -1, -1}},    // nothing
        {U"(2,2) 1\n _____\n|  o\n|\n|_____\n", 10, 6, {2, 2, 3, 2}},     // one row
        {U"(3,3) 1\n _____\n|\n|  o\n|_____\n", 10, 6, {1, 0, 3, 3}},     // status to ball
        {U"(2,2) 1\n _____\n| o\n|\n|_____\nGame", 10, 6, {0, 5, 3, 5}},  // under the board
        {U"(2,2) 1\n _____\n| o\n|\n|_____\n", 12, 6, {0, 0, 11, 5}},     // a new width
        {U"(2,2) 1\n _____\n| o\n|\n|_____\n", 10, 7, {0, 0, 9, 6}},      // a new height
    };
    for (const Case& c : cases) {
        Screen after;
        after.reset(c.width, c.height);
        after.writeFrame(c.next);
        cells::Rect rect = cells::changedCells(before, after);
        SCOPED_TRACE(narrow(c.next));
        EXPECT_EQ(rect.empty(), c.rect.empty());
        if (!c.rect.empty()) {
            EXPECT_EQ(rect.left, c.rect.left);
            EXPECT_EQ(rect.top, c.rect.top);
            EXPECT_EQ(rect.right, c.rect.right);
            EXPECT_EQ(rect.bottom, c.rect.bottom);
        }
    }
}
