#include "game/game.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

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

inline std::uint64_t cell(const char* cells, int i) {
    return static_cast<unsigned char>(cells[i]);
}

// Eight characters as one 64-bit word, the first in the lowest byte, and
// back. Compilers turn each of these into a single load or store.
inline std::uint64_t loadEight(const char* cells) {
    return cell(cells, 0) | cell(cells, 1) << 8 | cell(cells, 2) << 16 | cell(cells, 3) << 24 |
           cell(cells, 4) << 32 | cell(cells, 5) << 40 | cell(cells, 6) << 48 |
           cell(cells, 7) << 56;
}

inline void storeEight(char* out, std::uint64_t word) {
    out[0] = static_cast<char>(word);
    out[1] = static_cast<char>(word >> 8);
    out[2] = static_cast<char>(word >> 16);
    out[3] = static_cast<char>(word >> 24);
    out[4] = static_cast<char>(word >> 32);
    out[5] = static_cast<char>(word >> 40);
    out[6] = static_cast<char>(word >> 48);
    out[7] = static_cast<char>(word >> 56);
}

// Exchanges the bytes of a selected by mask, shifted down by shift bits, with
// the bytes of b selected by mask.
inline void swapBytes(std::uint64_t& a, std::uint64_t& b, int shift, std::uint64_t mask) {
    std::uint64_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

// Copies the 8 by 8 cells that start at runs[0] + at, ..., runs[7] + at (eight
// columns, each a run of cells in its array) to eight lines of text, each
// lineLength bytes after the one before, the first at out. Each column's
// eight cells are read as one word; three rounds of exchanges across the
// diagonal (blocks of 4 by 4, then 2 by 2, then single cells) turn the block
// over so that each word holds eight cells of one line.
void copyBlock(const char* const (&runs)[8], int at, char* out, std::size_t lineLength) {
    std::uint64_t w0 = loadEight(runs[0] + at), w1 = loadEight(runs[1] + at);
    std::uint64_t w2 = loadEight(runs[2] + at), w3 = loadEight(runs[3] + at);
    std::uint64_t w4 = loadEight(runs[4] + at), w5 = loadEight(runs[5] + at);
    std::uint64_t w6 = loadEight(runs[6] + at), w7 = loadEight(runs[7] + at);
    const std::uint64_t fours = 0x00000000FFFFFFFF;
    swapBytes(w0, w4, 32, fours);
    swapBytes(w1, w5, 32, fours);
    swapBytes(w2, w6, 32, fours);
    swapBytes(w3, w7, 32, fours);
    const std::uint64_t twos = 0x0000FFFF0000FFFF;
    swapBytes(w0, w2, 16, twos);
    swapBytes(w1, w3, 16, twos);
    swapBytes(w4, w6, 16, twos);
    swapBytes(w5, w7, 16, twos);
    const std::uint64_t ones = 0x00FF00FF00FF00FF;
    swapBytes(w0, w1, 8, ones);
    swapBytes(w2, w3, 8, ones);
    swapBytes(w4, w5, 8, ones);
    swapBytes(w6, w7, 8, ones);
    storeEight(out, w0);
    storeEight(out + lineLength, w1);
    storeEight(out + 2 * lineLength, w2);
    storeEight(out + 3 * lineLength, w3);
    storeEight(out + 4 * lineLength, w4);
    storeEight(out + 5 * lineLength, w5);
    storeEight(out + 6 * lineLength, w6);
    storeEight(out + 7 * lineLength, w7);
}

// Copies board lines top .. top + lines - 1 into band, one line of the board
// every lineLength bytes. A column's cells lie together in its own array, so
// eight columns are read eight cells at a time, as words, and each 8 by 8
// block is turned into eight pieces of eight lines. Every index that bounds a
// run of cells is checked by the board (the first and the last cell of the
// run in each column); the cells left over at the right and bottom edges are
// copied one by one.
void copyBand(apmatrix<char>& mat, int top, int lines, char* band, std::size_t lineLength) {
    const int width = mat.numrows();
    const int fullLines = lines - lines % 8;
    int left = 0;
    if (fullLines > 0) {
        for (; left + 8 <= width; left += 8) {
            const char* runs[8];
            for (int k = 0; k < 8; k++) {
                apvector<char>& column = mat[left + k];
                column[top + fullLines - 1];
                runs[k] = &column[top];
            }
            for (int lcv = 0; lcv < fullLines; lcv += 8) {
                copyBlock(runs, lcv, band + lcv * lineLength + left, lineLength);
            }
        }
    }
    for (int lcv2 = 0; lcv2 < width; lcv2++) {
        for (int lcv1 = lcv2 < left ? fullLines : 0; lcv1 < lines; lcv1++) {
            band[lcv1 * lineLength + lcv2] = mat[lcv2][top + lcv1];
        }
    }
}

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
