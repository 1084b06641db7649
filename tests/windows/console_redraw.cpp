// Draws frames on the console through the game's own console output while
// the console changes under it, as a player or another program may change it
// mid-game: its colours (colours), or the part of the screen buffer its
// window shows (scroll); or while the console refuses to draw one frame
// (failed-write: a stand-in for its writer fails once, and the window keeps
// the frame before). Then one more frame, whose whole board must be on the
// window at once, every cell in the console's colours. Prints "[whole frame
// shown]", or what is wrong, and exits 0 or 1.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/windows/output.h"

#include <windows.h>

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 8;

// The status line and a board with the ball in the given column of row 2.
std::vector<std::string> frameWith(int ball) {
    std::vector<std::string> rows = {"(" + std::to_string(ball) + ",2) 1",
                                     " " + std::string(kWidth - 1, '_')};
    for (int y = 1; y < kHeight - 1; y++) {
        std::string row = "|" + std::string(kWidth - 2, ' ') + "|";
        if (y == 2) {
            row[static_cast<std::size_t>(ball)] = 'o';
        }
        rows.push_back(row);
    }
    rows.push_back("|" + std::string(kWidth - 1, '_'));
    return rows;
}

void draw(int ball) {
    clrscr();
    for (const std::string& row : frameWith(ball)) {
        std::cout << row << '\n';
    }
    std::cout << std::flush;
}

// The console's writer, made to refuse its next write when failNext is set.
bool failNext = false;
int failed = 0;

BOOL WINAPI failingOnce(HANDLE out, const CHAR_INFO* cells, COORD size, COORD from,
                        PSMALL_RECT to) {
    if (failNext) {
        failNext = false;
        failed++;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return WriteConsoleOutputW(out, cells, size, from, to);
}

// What is wrong with the window after the frame with the ball in column
// ball, or "" when it shows the frame whole in the console's colours.
std::string checkWindow(HANDLE out, int ball) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) {
        return "no console";
    }
    const SMALL_RECT window = info.srWindow;
    const int width = window.Right - window.Left + 1;
    const int height = window.Bottom - window.Top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height));
    SMALL_RECT from = window;
    if (!ReadConsoleOutputW(out, cells.data(),
                            {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0},
                            &from)) {
        return "the window cannot be read";
    }
    const std::vector<std::string> want = frameWith(ball);
    std::string wrong;
    for (int r = 0; r < static_cast<int>(want.size()) && r < height; r++) {
        std::string row;
        int colours = 0;
        for (int c = 0; c < width && c < static_cast<int>(want[r].size()); c++) {
            const CHAR_INFO& cell = cells[static_cast<std::size_t>(r * width + c)];
            row += static_cast<char>(cell.Char.UnicodeChar);
            colours += cell.Attributes != info.wAttributes;
        }
        if (row != want[r]) {
            wrong += " row " + std::to_string(r) + " is \"" + row + "\";";
        } else if (colours > 0) {
            wrong += " row " + std::to_string(r) + " has " + std::to_string(colours) +
                     " cells of other colours;";
        }
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string change = argc == 2 ? argv[1] : "";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if ((change != "colours" && change != "scroll" && change != "failed-write") ||
        !GetConsoleScreenBufferInfo(out, &info)) {
        std::fprintf(stderr, "usage: console_redraw colours|scroll|failed-write, on a console\n");
        return 2;
    }
    if (change == "scroll") {
        // A buffer taller than the window, so that the window can move.
        COORD size = info.dwSize;
        size.Y = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1 + 10);
        SetConsoleScreenBufferSize(out, size);
    }
    draw(2);
    draw(3);
    GetConsoleScreenBufferInfo(out, &info);
    if (change == "colours") {
        SetConsoleTextAttribute(
            out, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY);
    } else if (change == "failed-write") {
        // The frame that fails is far from the last one shown, and the next
        // frame close to it: drawn as a change from the frame that failed,
        // it would leave the ball and the status line of the one before.
        consoleoutput::useCellWriter(failingOnce);
        draw(12);
        failNext = true;
        draw(3);
        if (failed != 1) {
            std::cout << "\n[frame in part: the stand-in writer was never asked to write]\n"
                      << std::flush;
            return 1;
        }
    } else {
        SMALL_RECT down = {0, 2, 0, 2};  // the window two rows further down the buffer
        if (!SetConsoleWindowInfo(out, FALSE, &down)) {
            std::cout << "\n[the window cannot move]\n" << std::flush;
            return 1;
        }
    }
    draw(4);
    const std::string wrong = checkWindow(out, 4);
    std::cout << (wrong.empty() ? "\n[whole frame shown]\n" : "\n[frame in part:" + wrong + "]\n")
              << std::flush;
    return wrong.empty() ? 0 : 1;
}
