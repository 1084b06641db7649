#include "game/game.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>

#include "game/blockcopy.h"

void layOutBoard(apmatrix<char>& board) {
    int width = board.numrows();
    int height = board.numcols();
    for (int lcv = 0; lcv < width; lcv++) {
        board[lcv][0] = '_';
        board[lcv][height - 1] = '_';
    }
    for (int lcv = 1; lcv < height; lcv++) {
        board[0][lcv] = '|';
    }
    board[0][0] = ' ';
    board[2][2] = 'o';
    board[width - 1][1] = '|';
}

namespace {

// Lines of the board built at a time: each column is read 128 cells at a
// time, two or three whole cache lines of its array (measured: 64 lines cost
// 10% more, 32 lines 40% more; more than 128 gain nothing).
constexpr int kBandLines = 128;
// At most this many bytes of lines are built at a time (a band of fewer lines
// on very wide boards); a board so wide that not even 8 lines fit is drawn
// cell by cell.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

}  // namespace

void dispMat(apmatrix<char>& mat) {
    std::streambuf& out = *std::cout.rdbuf();
    const int width = mat.numrows();
    const int height = mat.numcols();
    const std::size_t lineLength = static_cast<std::size_t>(width) + 1;  // with its '\n'
    // The board is stored a column to an array and shown a line at a time, so
    // reading it in screen order would jump to another array for every cell
    // and miss the cache nearly every time. It is copied a band of lines at a
    // time into a buffer instead, which then goes to the stream whole.
    std::size_t bandLines = std::min<std::size_t>(kBandLines, kBandBytes / lineLength) / 8 * 8;
    if (bandLines == 0) {
        for (int lcv1 = 0; lcv1 < height; lcv1++) {
            for (int lcv2 = 0; lcv2 < width; lcv2++) {
                out.sputc(mat[lcv2][lcv1]);
            }
            out.sputc('\n');
        }
    } else {
        std::string band(bandLines * lineLength, '\n');
        for (int top = 0; top < height; top += static_cast<int>(bandLines)) {
            const int lines = std::min(static_cast<int>(bandLines), height - top);
            copyBand(mat, top, lines, &band[0], lineLength);
            out.sputn(band.data(), static_cast<std::streamsize>(lines * lineLength));
        }
    }
    std::cout.flush();
}

void moveBall(apmatrix<char>& mat, int& mx, int& my, int& px, int& py, int& pdy, keytype key,
              char ckey, bool& run) {
    mat[px][py] = ' ';
    px += mx;
    py += my;
    mat[px][py] = 'o';

    // The ball has passed the paddle and reached its column.
    if (px == mat.numrows() - 1) {
        run = false;
    }

    // The paddle is one cell on the board but hits the ball anywhere in the
    // three rows around it; the left wall is column 0, so the ball turns in
    // column 1. Both turn tests use the paddle row from before this tick's key.
    bool hitsPaddle = px == mat.numrows() - 2 && py >= pdy - 1 && py <= pdy + 1;
    if (hitsPaddle || px == 1) {
        mx = -mx;
    }
    // Rows 0 and H - 1 hold the borders.
    if (py == mat.numcols() - 2 || py == 1) {
        my = -my;
    }

    if (key == ARROW) {
        int paddleColumn = mat.numrows() - 1;
        mat[paddleColumn][pdy] = ' ';
        if (ckey == arrowcode::kUp && pdy != 1) {
            pdy--;
        } else if (ckey == arrowcode::kDown && pdy != mat.numcols() - 1) {
            pdy++;
        }
        mat[paddleColumn][pdy] = '|';
    } else if (key == ESCAPE) {
        run = false;
    }
}
