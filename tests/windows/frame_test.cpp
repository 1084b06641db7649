// A frame laid out on the console window's cells.
#include "platform/windows/frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The window's rows as text, for readable comparisons.
std::vector<std::wstring> rowsOf(const WindowText& w) {
    std::vector<std::wstring> rows;
    for (int r = 0; r < w.height; r++) {
        rows.push_back(w.cells.substr(static_cast<std::size_t>(r) * w.width, w.width));
    }
    return rows;
}

struct Layout {
    const char* name;
    std::wstring text;
    int width, height;
    std::vector<std::wstring> rows;
    int cursorColumn, cursorRow;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class FrameTest : public testing::TestWithParam<Layout> {};

TEST_P(FrameTest, FillsTheWindowAndPlacesTheCursor) {
    const Layout& l = GetParam();
    WindowText out;
    layOutFrame(l.text, l.width, l.height, out);
    EXPECT_EQ(out.width, l.width);
    EXPECT_EQ(out.height, l.height);
    EXPECT_EQ(rowsOf(out), l.rows);
    EXPECT_EQ(out.cursorColumn, l.cursorColumn);
    EXPECT_EQ(out.cursorRow, l.cursorRow);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    testing::Values(
        // The start of a game on an 8 by 4 board: the status line, the board,
        // blanks to the window's edges, and the cursor under the board, where
        // "Game Over" goes.
        Layout{"BoardInAWiderTallerWindow",
               L"(2,2) 1\n _______\n|      |\n| o     \n|_______\n",
               10,
               7,
               {L"(2,2) 1   ", L" _______  ", L"|      |  ", L"| o       ", L"|_______  ",
                L"          ", L"          "},
               0,
               5},
        Layout{
            "LinesCutAtTheRightEdge", L"abcdefgh\nij\n", 4, 3, {L"abcd", L"ij  ", L"    "}, 0, 2},
        // One row short of the text: the bottom row stays free for the cursor.
        Layout{"TextAsTallAsTheWindow", L"a\nb\nc\n", 2, 3, {L"a ", L"b ", L"  "}, 0, 2},
        Layout{"TextTallerThanTheWindow", L"a\nb\nc\nd\ne\n", 2, 3, {L"a ", L"b ", L"  "}, 0, 2},
        Layout{"TextWithoutALineEnd", L"(2,2)", 8, 2, {L"(2,2)   ", L"        "}, 5, 0},
        Layout{"LineFillingTheWidth", L"abcd", 4, 2, {L"abcd", L"    "}, 3, 0},
        Layout{"ClearAlone", L"", 3, 2, {L"   ", L"   "}, 0, 0},
        Layout{"CarriageReturnGoesBack", L"abc\rx\n", 4, 2, {L"xbc ", L"    "}, 0, 1}),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

// The same WindowText is used for every frame: nothing of a larger earlier
// frame, or of a larger window, may show through a later one.
TEST(Frame, ReusedLayoutKeepsNothingOfTheFrameBefore) {
    WindowText out;
    layOutFrame(L"xxxx\nxxxx\nxxxx\n", 4, 4, out);
    layOutFrame(L"ab\n", 3, 2, out);
    EXPECT_EQ(rowsOf(out), (std::vector<std::wstring>{L"ab ", L"   "}));
    EXPECT_EQ(out.cells.size(), 6u);
}

}  // namespace

// The rectangle a frame is drawn in: every cell that changed, and no more
// rows or columns than those cells span.
TEST(ChangedCells, BoundTheCellsThatDiffer) {
    WindowText before;
    layOutFrame(L"(2,2) 1\n _____\n| o\n|\n|_____\n", 10, 6, before);
    struct Case {
        const wchar_t* next;
        int width, height;
        CellRect rect;
    };
    const Case cases[] = {
        {L"(2,2) 1\n _____\n| o\n|\n|_____\n", 10, 6, {0, 0, -1, -1}},    // nothing
        {L"(2,2) 1\n _____\n|  o\n|\n|_____\n", 10, 6, {2, 2, 3, 2}},     // one row
        {L"(3,3) 1\n _____\n|\n|  o\n|_____\n", 10, 6, {1, 0, 3, 3}},     // status to ball
        {L"(2,2) 1\n _____\n| o\n|\n|_____\nGame", 10, 6, {0, 5, 3, 5}},  // under the board
        {L"(2,2) 1\n _____\n| o\n|\n|_____\n", 12, 6, {0, 0, 11, 5}},     // a new size
    };
    for (const Case& c : cases) {
        WindowText after;
        layOutFrame(c.next, c.width, c.height, after);
        CellRect rect = changedCells(before, after);
        EXPECT_EQ(rect.empty(), c.rect.empty()) << testing::PrintToString(std::wstring(c.next));
        if (!c.rect.empty()) {
            EXPECT_EQ(rect.left, c.rect.left);
            EXPECT_EQ(rect.top, c.rect.top);
            EXPECT_EQ(rect.right, c.rect.right);
            EXPECT_EQ(rect.bottom, c.rect.bottom);
        }
    }
}
