#include "game/game.h"

#include <iostream>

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

void dispMat(apmatrix<char>& mat) {
    // Straight into the stream's buffer: one character at a time, as the
    // board is stored across the rows, without a stream check per character.
    std::streambuf& out = *std::cout.rdbuf();
    for (int lcv1 = 0; lcv1 < mat.numcols(); lcv1++) {
        for (int lcv2 = 0; lcv2 < mat.numrows(); lcv2++) {
            out.sputc(mat[lcv2][lcv1]);
        }
        out.sputc('\n');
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
