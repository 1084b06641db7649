// Terminals: the control strings that draw on them, and the painter that
// draws frames with those strings, each cursor move the cheapest the
// terminal has.
#ifndef PADDLEBALL_PLATFORM_CONTROLS_H
#define PADDLEBALL_PLATFORM_CONTROLS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/frames.h"

namespace frames {

// The clear every terminal in use today understands: the cursor to the
// top-left corner, then the whole screen erased. Sent where nothing better is
// known, and written into a pipe or a file on every system, so that a script
// reads the boards of every build alike.
inline constexpr char kAnsiClear[] = "\x1b[H\x1b[2J";

// The control strings of a terminal that draw frames, from terminfo or the
// ANSI forms. Those with parameters are in terminfo's notation and are
// filled in by expand; an empty string is one the terminal lacks.
struct Controls {
    std::string clear;           // blank the screen, cursor to the top-left corner
    std::string home;            // cursor to the top-left corner
    std::string eraseToLineEnd;  // erase from the cursor to the end of its row
    std::string eraseBelow;      // erase from the cursor to the end of the screen
    std::string hideCursor;
    std::string showCursor;
    std::string beginUpdate;  // hold the screen while a batch is drawn...
    std::string endUpdate;    // ... and show it at once

    std::string cursorAddress;              // to row %p1, column %p2 (cup)
    std::string rowAddress;                 // to row %p1, same column (vpa)
    std::string columnAddress;              // to column %p1, same row (hpa)
    std::string up, down, left, right;      // %p1 cells that way (cuu, cud, cub, cuf)
    std::string up1, down1, left1, right1;  // one cell that way (cuu1, cud1, cub1, cuf1)
    std::string carriageReturn;             // to the start of the row (cr)

    // Fills in a string's parameters.
    std::string (*expand)(const std::string& control, int p1, int p2) = nullptr;
};

// The ANSI forms, which every terminal in use today understands, and the
// synchronized update mode (DEC private mode 2026), which many terminals
// use to show a batch at once and the others ignore. Row and column address
// alone are left out: the oldest of those terminals lack them.
Controls ansiControls();

// Fills in the parameters of the ANSI forms above: %i, %p1, %p2, %d and %%
// of terminfo's notation.
std::string expandAnsi(const std::string& control, int p1, int p2);

// A Painter for terminals: appends control strings and text to out.
//
// A batch that redraws the whole screen, or sends more than
// kUnwrappedLimit bytes of differences, is wrapped in a synchronized update.
// A smaller one is not: it costs as much as the 16 bytes of the wrapping,
// and it cannot be seen half drawn anyway. It holds no line feed or tab, so
// the kernel hands it to the terminal in one piece (Linux passes a write on
// to a pseudo-terminal in pieces of 2048 bytes, cut only at those two), and
// terminals read at least 4096 bytes at a time.
class SequencePainter : public Painter {
public:
    static constexpr std::size_t kUnwrappedLimit = 256;

    SequencePainter(const Controls& controls, std::string& out) : controls_(controls), out_(out) {}

    void beginBatch(bool whole) override;
    void endBatch() override;
    void home(bool firstFrame) override;
    void text(const char* characters, std::size_t count) override {
        out_.append(characters, count);
    }
    void eraseToLineEnd() override { out_ += controls_.eraseToLineEnd; }
    // Carriage return and line feed: the terminal's output modes may not
    // turn a line feed alone into both.
    void nextLine() override { out_ += "\r\n"; }
    void lineStart() override { out_ += '\r'; }
    void eraseBelow() override { out_ += controls_.eraseBelow; }
    void move(Cursor from, Cursor to, std::string_view toRow) override;
    std::size_t eraseToLineEndCost() const override { return controls_.eraseToLineEnd.size(); }

private:
    std::string expand(const std::string& control, std::size_t p1, std::size_t p2 = 0) const;
    // The cheapest way along the row from column `from` (kUnknown when not
    // known) to `to`.
    std::string alongRow(std::size_t from, std::size_t to, std::string_view row) const;

    const Controls& controls_;
    std::string& out_;
    std::size_t batchStart_ = 0;
    bool wrapped_ = false;
};

}  // namespace frames

#endif
