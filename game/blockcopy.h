// The board's lines copied out of its columns: the board keeps a column to an
// array, the screen wants a line at a time, so dispMat has its lines built in
// blocks of 8 by 8 cells turned over in registers.
#ifndef PADDLEBALL_GAME_BLOCKCOPY_H
#define PADDLEBALL_GAME_BLOCKCOPY_H

#include <cstddef>

#include "containers/apmatrix.h"

// Copies board lines top .. top + lines - 1 into band, one line of the board
// every lineLength bytes. A column's cells lie together in its own array, so
// eight columns are read eight cells at a time, as words, and each 8 by 8
// block is turned into eight pieces of eight lines. Every index that bounds a
// run of cells is checked by the board (the first and the last cell of the
// run in each column); the cells left over at the right and bottom edges are
// copied one by one.
void copyBand(apmatrix<char>& mat, int top, int lines, char* band, std::size_t lineLength);

#endif
