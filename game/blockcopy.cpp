#include "game/blockcopy.h"

#include <cstddef>
#include <cstdint>

namespace {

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

}  // namespace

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
