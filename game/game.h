// The game's rules and display, shared by the program and its tests.
#ifndef PADDLEBALL_GAME_GAME_H
#define PADDLEBALL_GAME_GAME_H

#include "containers/apmatrix.h"
#include "platform/keys.h"

// Lays out a new board, every cell ' ': borders top and bottom, the wall on
// the left, the ball at (2, 2) and the paddle at the right edge in row 1. Later
// writes win: the wall runs down over the bottom border, and the top-left
// corner is left blank.
void layOutBoard(apmatrix<char>& board);

// Prints the board: one line per screen row, top to bottom, each exactly as
// wide as the board (trailing blanks included), then flushes it to the screen.
// Cell (x, y) is mat[x][y]: x runs across the screen, y down it.
void dispMat(apmatrix<char>& mat);

// Advances the game by one tick: moves the ball one cell diagonally, ends the
// game when it reaches the paddle column, turns it at the walls and at the
// paddle, then applies the key taken at the start of the tick (Up and Down
// move the paddle, Escape ends the game). run is cleared when the game is over.
void moveBall(apmatrix<char>& mat, int& mx, int& my, int& px, int& py, int& pdy, keytype key,
              char ckey, bool& run);

#endif
