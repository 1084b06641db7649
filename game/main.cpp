// paddleball: keep the ball in play with a one-character paddle.
#include <iostream>

#include "containers/apmatrix.h"
#include "game/commandline.h"
#include "game/game.h"
#include "platform/console.h"
#include "platform/window.h"

namespace {

// Writes a prompt and reads one integer answer into answer. A read that finds
// no number (a word, a number too large for an int, the end of input) leaves
// answer as it was and std::cin failed, so every later read is skipped too.
void ask(const char* prompt, int& answer) {
    std::cout << prompt;
    int value;
    if (std::cin >> value) {
        answer = value;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    int status = 0;
    if (answerCommandLine(argc, argv, std::cout, std::cerr, status)) {
        return status;  // --help, --version or a usage error: no game
    }

    bool run = true;
    int speed = 100;  // the recommended pause, kept when no number is given
    int sizex = 20;
    int sizey = 10;

    ask("Enter the speed(The closer to 0 the faster)(100 recommended): ", speed);
    ask("Enter the width(30 recommended): ", sizex);
    ask("Enter the height(15 recommended): ", sizey);
    if (speed < 0) {
        speed = 0;  // the pause is an unsigned count: a negative one means none
    }
    clrscr();

    apmatrix<char> board(sizex, sizey, ' ');
    layOutBoard(board);

    int mx = 1;
    int my = 1;
    int px = 2;
    int py = 2;
    int pdy = 1;
    window wndw(0, 0, 0, 0);

    while (run) {
        char ckey;
        keytype key = wndw.GetKeyPress(ckey);
        Pause(static_cast<unsigned>(speed));
        clrscr();
        std::cout << "(" << px << "," << py << ") " << pdy << '\n';
        dispMat(board);
        moveBall(board, mx, my, px, py, pdy, key, ckey, run);
    }

    std::cout << "Game Over" << std::flush;
    wndw.SetWaitClose(false);
    return 0;
}
