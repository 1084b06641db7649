// Draws the README's picture from a real game: the built game played on a
// pseudo-terminal, its screen read back through libvterm at a chosen moment
// and written as an SVG image of a terminal window.
//
//   picture FILE          writes the picture to FILE
//   picture --check FILE  exits 1 unless FILE is the picture as the game
//                         draws it today
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "run_game.h"

namespace {

constexpr int kRows = 18;
constexpr int kCols = 50;
constexpr int kWidth = 48;  // the board
constexpr int kHeight = 16;
constexpr int kDowns = 5;  // presses of Down: the paddle ends on row 6
// The moment shown: the ball in column 25, row 3, on its way up; the
// paddle on row 6.
const char* const kStatus = "(25,3) 6";
constexpr int kBallColumn = 25;
constexpr int kBallRow = 3;
constexpr int kPaddleRow = 6;

// Whether the screen shows that moment whole: the status line, one ball and
// one paddle, each where it belongs (a frame read only in part would show
// two balls, or a status line ahead of the board).
bool showsTheMoment(const testgame::PtyGame& game) {
    if (game.row(0) != kStatus) {
        return false;
    }
    for (int r = 1; r <= kHeight; r++) {
        for (int c = 0; c < kWidth; c++) {
            bool ball = r - 1 == kBallRow && c == kBallColumn;
            if ((game.cell(r, c) == 'o') != ball) {
                return false;
            }
        }
        if ((game.cell(r, kWidth - 1) == '|') != (r - 1 == kPaddleRow)) {
            return false;
        }
    }
    return true;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// The screen as a dark terminal window with a title bar. Each row is one
// text element stretched to its exact cell width, so columns line up in
// whatever monospace font the viewer has.
std::string svgOf(const testgame::PtyGame& game) {
    const double cellWidth = 9.0, cellHeight = 18.0, pad = 14.0, bar = 28.0;
    const double width = 2 * pad + kCols * cellWidth;
    const double height = bar + 2 * pad + kRows * cellHeight;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
        << "<rect width=\"" << width << "\" height=\"" << height
        << "\" rx=\"8\" fill=\"#1e1e1e\"/>\n"
        << "<rect width=\"" << width << "\" height=\"" << bar << "\" rx=\"8\" fill=\"#3a3a3a\"/>\n"
        << "<rect y=\"" << bar - 8 << "\" width=\"" << width
        << "\" height=\"8\" fill=\"#3a3a3a\"/>\n";
    const char* const lights[] = {"#ff5f56", "#ffbd2e", "#27c93f"};
    for (int i = 0; i < 3; i++) {
        svg << "<circle cx=\"" << 18 + 20 * i << "\" cy=\"" << bar / 2 << "\" r=\"6\" fill=\""
            << lights[i] << "\"/>\n";
    }
    svg << "<text x=\"" << width / 2 << "\" y=\"" << bar / 2 + 5
        << "\" fill=\"#c8c8c8\" font-family=\"sans-serif\" font-size=\"13\" "
           "text-anchor=\"middle\">paddleball</text>\n"
        << "<g fill=\"#e8e8e8\" font-family=\"'DejaVu Sans Mono', Menlo, Consolas, monospace\" "
           "font-size=\"15\" xml:space=\"preserve\">\n";
    for (int r = 0; r < kRows; r++) {
        std::string text = game.row(r);
        if (text.empty()) {
            continue;
        }
        svg << "<text x=\"" << pad << "\" y=\"" << bar + pad + (r + 0.8) * cellHeight
            << "\" textLength=\"" << text.size() * cellWidth << "\" lengthAdjust=\"spacing\">"
            << escaped(text) << "</text>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

// The ball's column on the status line, or -1 while there is none.
int ballColumn(const testgame::PtyGame& game) {
    int column = -1, row = -1, paddle = -1;
    if (std::sscanf(game.row(0).c_str(), "(%d,%d) %d", &column, &row, &paddle) != 3) {
        return -1;
    }
    return column;
}

constexpr int kGames = 5;  // the games played at most to see the moment

// A game played for the picture: the picture of the moment, or why there is
// none, and whether another game may see it.
struct Taken {
    std::string svg;
    std::string why;
    bool again = false;
};

Taken takePicture() {
    testgame::PtyGame game(kRows, kCols);
    game.type("100\r" + std::to_string(kWidth) + "\r" + std::to_string(kHeight) + "\r");
    if (!game.waitFor([&] { return ballColumn(game) >= 0; })) {
        return {"", "the game showed no board:\n" + game.screen(), false};
    }
    for (int i = 0; i < kDowns; i++) {
        game.press(VTERM_KEY_DOWN);
    }
    // On its way to the paddle the ball is in each column once.
    game.waitFor([&] { return showsTheMoment(game) || ballColumn(game) > kBallColumn; });
    Taken taken;
    if (showsTheMoment(game)) {
        taken.svg = svgOf(game);
    } else {
        taken.why = std::string("the game never showed ") + kStatus + ":\n" + game.screen();
        taken.again = ballColumn(game) > kBallColumn;
    }
    game.type("\x1b");
    game.wait();
    return taken;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: picture FILE | picture --check FILE\n";
        return 2;
    }
    const std::string path = argv[argc - 1];

    // A frame shows for a tick, 100 ms: a picture taker kept off the CPU
    // longer than that reads two frames at once and never sees the moment.
    // Then the game is played again.
    std::string svg;
    for (int game = 1; svg.empty(); game++) {
        const Taken taken = takePicture();
        svg = taken.svg;
        if (svg.empty()) {
            std::cerr << "picture: game " << game << ": " << taken.why;
            if (!taken.again || game == kGames) {
                return 1;
            }
        }
    }

    if (check) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream held;
        held << in.rdbuf();
        if (held.str() != svg) {
            std::cerr << "picture: " << path
                      << " is not the game as it plays today; remake it with "
                         "scripts/make-picture.sh\n";
            return 1;
        }
        return 0;
    }
    std::ofstream out(path, std::ios::binary);
    out << svg;
    return out.good() ? 0 : 1;
}
