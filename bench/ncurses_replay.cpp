// Replays the frames of a game, as the game writes them to a pipe, through
// ncurses on the terminal it runs in: ncurses is the peer the game's screen
// output is measured against (bench/bytes_per_tick.py), never a part of the
// game.
//
// Usage: ncurses_replay FILE PAUSE_MS
// FILE holds the game's piped output: frames each after the ANSI clear. Each
// frame is drawn on a blank window, cut to the terminal, the cursor left where
// its text ends, and sent with one refresh; then the pause.
#include <curses.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ncurses_replay FILE PAUSE_MS\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    const int pause = std::atoi(argv[2]);
    const std::string clear = "\x1b[H\x1b[2J";
    std::vector<std::string> frames;
    for (std::size_t at = output.find(clear); at != std::string::npos;) {
        std::size_t next = output.find(clear, at + clear.size());
        frames.push_back(output.substr(at + clear.size(), next - at - clear.size()));
        at = next;
    }

    initscr();
    noecho();
    curs_set(0);
    for (const std::string& frame : frames) {
        erase();
        int row = 0;
        std::istringstream lines(frame);
        std::string line;
        int column = 0;
        while (row < LINES && std::getline(lines, line)) {
            mvaddnstr(row, 0, line.c_str(), std::min<int>(static_cast<int>(line.size()), COLS));
            column = std::min<int>(static_cast<int>(line.size()), COLS - 1);
            if (!lines.eof()) {
                row++;
                column = 0;
            }
        }
        move(std::min(row, LINES - 1), column);
        refresh();
        napms(pause);
    }
    endwin();
    return 0;
}
