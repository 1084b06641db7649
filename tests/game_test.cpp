#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "game/game.h"

namespace {

// Collects what is written to std::cout while it lives.
class CaptureStdout {
public:
    CaptureStdout() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CaptureStdout() { std::cout.rdbuf(previous_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

TEST(Display, StartOfAGameOnAnEightBySixBoard) {
    apmatrix<char> board(8, 6, ' ');
    layOutBoard(board);
    CaptureStdout out;
    dispMat(board);
    EXPECT_EQ(out.text(),
              " _______\n"
              "|      |\n"
              "| o     \n"
              "|       \n"
              "|       \n"
              "|_______\n");
}

TEST(Display, FirstIndexRunsAcrossSecondDown) {
    apmatrix<char> board(3, 2, ' ');
    board[0][0] = 'a';
    board[1][0] = 'b';
    board[0][1] = 'c';
    CaptureStdout out;
    dispMat(board);
    EXPECT_EQ(out.text(), "ab \nc  \n");
}

// The board is copied in blocks of 8 by 8 cells, bands of lines at a time,
// with the cells at the right and bottom edges copied one by one. Boards of
// every kind of edge, each cell holding a character of its own, must come out
// exactly as the board's lines read cell by cell; the widest is too wide for
// a band and is drawn cell by cell.
TEST(Display, EveryCellInItsPlaceWhateverTheSize) {
    const std::pair<int, int> sizes[] = {{1, 1},    {3, 2},   {8, 8},      {9, 17},    {16, 7},
                                         {23, 130}, {64, 64}, {1000, 500}, {140000, 9}};
    for (auto [width, height] : sizes) {
        apmatrix<char> board(width, height, ' ');
        std::string expected;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                board[x][y] = static_cast<char>(' ' + (x * 7 + y * 13) % 95);
                expected += board[x][y];
            }
            expected += '\n';
        }
        CaptureStdout out;
        dispMat(board);
        ASSERT_EQ(out.text(), expected) << width << " by " << height;
    }
}

// One tick of moveBall on a 30 by 15 board (W - 2 = 28, H - 2 = 13): the ball
// at (px, py) moving (mx, my), the paddle at row pdy, and the key taken.
struct Step {
    const char* name;
    int px, py, mx, my, pdy;
    keytype key;
    char ckey;
    // expected afterwards
    int newPx, newPy, newMx, newMy, newPdy;
    bool run;
};

void PrintTo(const Step& s, std::ostream* os) {
    *os << s.name;
}

class MoveBallTest : public testing::TestWithParam<Step> {
protected:
    static constexpr int kWidth = 30;
    static constexpr int kHeight = 15;
};

TEST_P(MoveBallTest, MovesTurnsAndAppliesTheKey) {
    const Step& s = GetParam();
    apmatrix<char> board(kWidth, kHeight, ' ');
    board[s.px][s.py] = 'o';
    board[kWidth - 1][s.pdy] = '|';
    int px = s.px, py = s.py, mx = s.mx, my = s.my, pdy = s.pdy;
    bool run = true;

    moveBall(board, mx, my, px, py, pdy, s.key, s.ckey, run);

    EXPECT_EQ(px, s.newPx);
    EXPECT_EQ(py, s.newPy);
    EXPECT_EQ(mx, s.newMx);
    EXPECT_EQ(my, s.newMy);
    EXPECT_EQ(pdy, s.newPdy);
    EXPECT_EQ(run, s.run);
    EXPECT_EQ(board[px][py], 'o');
    EXPECT_EQ(board[s.px][s.py], ' ');
    EXPECT_EQ(board[kWidth - 1][pdy], '|');
    if (pdy != s.pdy) {
        EXPECT_EQ(board[kWidth - 1][s.pdy], ' ') << "the paddle's old cell is erased";
    }
}

constexpr keytype kNone = NO_KEYPRESS;

INSTANTIATE_TEST_SUITE_P(
    Rules, MoveBallTest,
    testing::Values(
        // clang-format off
        //   name                    px  py  mx  my pdy  key       ckey   px  py  mx  my pdy  run
        Step{"OpenField",              2,  2,  1,  1,  1, kNone,       0,   3,  3,  1,  1,  1, true },
        Step{"LeftWall",               2,  6, -1,  1,  1, kNone,       0,   1,  7,  1,  1,  1, true },
        Step{"TopBorder",              9,  2,  1, -1,  1, kNone,       0,  10,  1,  1,  1,  1, true },
        Step{"BottomBorder",           5, 12,  1,  1,  1, kNone,       0,   6, 13,  1, -1,  1, true },
        Step{"Corner",                 2,  2, -1, -1,  1, kNone,       0,   1,  1,  1,  1,  1, true },
        Step{"PaddleHitMiddle",       27,  6,  1,  1,  7, kNone,       0,  28,  7, -1,  1,  7, true },
        Step{"PaddleHitTopOfZone",    27,  5,  1,  1,  7, kNone,       0,  28,  6, -1,  1,  7, true },
        Step{"PaddleHitFootOfZone",   27,  7,  1,  1,  7, kNone,       0,  28,  8, -1,  1,  7, true },
        Step{"PaddleHitAndBorder",    27, 12,  1,  1, 12, kNone,       0,  28, 13, -1, -1, 12, true },
        Step{"OutsideTheZone",        27,  5,  1,  1,  9, kNone,       0,  28,  6,  1,  1,  9, true },
        Step{"Miss",                  28,  6,  1,  1,  9, kNone,       0,  29,  7,  1,  1,  9, false},
        Step{"UpMovesThePaddle",       2,  2,  1,  1,  5, ARROW,       8,   3,  3,  1,  1,  4, true },
        Step{"UpStopsAtRowOne",        2,  2,  1,  1,  1, ARROW,       8,   3,  3,  1,  1,  1, true },
        Step{"DownMovesThePaddle",     2,  2,  1,  1,  5, ARROW,       2,   3,  3,  1,  1,  6, true },
        Step{"DownOntoTheBorder",      2,  2,  1,  1, 13, ARROW,       2,   3,  3,  1,  1, 14, true },
        Step{"DownStopsAtTheBorder",   2,  2,  1,  1, 14, ARROW,       2,   3,  3,  1,  1, 14, true },
        Step{"UpOffTheBorder",         2,  2,  1,  1, 14, ARROW,       8,   3,  3,  1,  1, 13, true },
        Step{"OtherArrowStays",        2,  2,  1,  1,  5, ARROW,       4,   3,  3,  1,  1,  5, true },
        Step{"PageUpStays",            2,  2,  1,  1,  5, ARROW,       9,   3,  3,  1,  1,  5, true },
        Step{"EscapeEndsAfterMove",    2,  2,  1,  1,  5, ESCAPE,      1,   3,  3,  1,  1,  5, false},
        Step{"EscapeAtTheWall",        2,  2, -1, -1,  5, ESCAPE,      1,   1,  1,  1,  1,  5, false},
        Step{"TypedEightIsNotUp",      2,  2,  1,  1,  5, ASCII,       8,   3,  3,  1,  1,  5, true },
        Step{"TypedLetter",            2,  2,  1,  1,  5, ASCII,     'w',   3,  3,  1,  1,  5, true },
        Step{"FunctionKeyTwo",         2,  2,  1,  1,  5, FUNCTION,    2,   3,  3,  1,  1,  5, true }),
    // clang-format on
    [](const testing::TestParamInfo<Step>& info) { return info.param.name; });

// The paddle turns the ball on the row it had before this tick's key.
TEST(MoveBall, TurnUsesThePaddleRowFromBeforeTheKey) {
    apmatrix<char> board(30, 15, ' ');
    int px = 27, py = 9, mx = 1, my = 1, pdy = 9;  // ball goes to (28, 10), zone 8..10
    bool run = true;
    moveBall(board, mx, my, px, py, pdy, ARROW, 8, run);
    EXPECT_EQ(mx, -1);
    EXPECT_EQ(pdy, 8);
}

}  // namespace
