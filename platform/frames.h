// Frames drawn in place on a screen of known size: shared by the systems
// whose console is a terminal (the POSIX one and the page's). The Windows
// console lays its frames out on its cells instead, and shares only the
// policy of when a frame is drawn whole (WholeRedraws).
//
// The game clears the screen before each frame (the status line and the
// board's lines) and then writes the frame a line at a time. Rather than
// clear and redraw the whole screen every tick, the frame writer keeps what
// the screen shows and, at each flush of the output, sends only the cells
// that changed: a cursor move to each run of them, the cheapest the terminal
// has, then the new characters. A tick of the game changes a handful of cells
// (the status line, the ball, the paddle), so it costs a few dozen bytes
// however large the board.
//
// The whole screen is drawn instead wherever it may not show what the writer
// thinks, and now and then in any case (WholeRedraws). A whole redraw goes
// over the old screen from the top-left corner, line by line, erasing only
// what the new lines leave over of the old ones, so no row of the board is
// ever blank in between.
//
// Lines are cut to the screen's width and lines past its bottom row are left
// out, so nothing wraps or scrolls: the status line stays on the top row
// however large the board. Text left on a line past the bottom row when the
// output is flushed (the "Game Over" under a board taller than the screen) is
// shown on the bottom row, so the last words are always on the screen. After
// each flush the cursor is where the text ended.
#ifndef PADDLEBALL_PLATFORM_FRAMES_H
#define PADDLEBALL_PLATFORM_FRAMES_H

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace frames {

// A cell of the screen, counted from 0 at the top-left corner. A column one
// past the last is the cursor after a character was written on the last
// column: it stays there until the next character wraps it, and terminals
// disagree on where relative moves take it from there.
struct Cursor {
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::size_t row = kUnknown;
    std::size_t column = kUnknown;
    bool operator==(const Cursor& other) const {
        return row == other.row && column == other.column;
    }
};

// The cells [from, to) of a row as a screen shows it: cells past the row's
// text are blank.
std::string cellsOf(std::string_view row, std::size_t from, std::size_t to);

// What a screen can do, as its system carries it out. The cursor starts
// where the previous call left it.
class Painter {
public:
    virtual ~Painter() = default;

    // A batch is what is drawn at one flush of the output; whole says that it
    // redraws the whole screen. A screen that can show a batch at once does
    // so at its end where that is worth it.
    virtual void beginBatch(bool whole) = 0;
    virtual void endBatch() = 0;
    // The cursor to the top-left corner. Before the first frame the screen is
    // blanked too (the game's questions go) and the cursor is hidden.
    virtual void home(bool firstFrame) = 0;
    // Characters at the cursor, which moves along.
    virtual void text(const char* characters, std::size_t count) = 0;
    virtual void eraseToLineEnd() = 0;  // from the cursor to the end of its row
    virtual void nextLine() = 0;        // to the start of the row below (never from the bottom row)
    virtual void lineStart() = 0;       // to the start of the cursor's row
    virtual void eraseBelow() = 0;      // from the cursor to the end of the screen
    // The cursor from `from` (its row may be unknown) to `to`, the cheapest
    // way the screen knows. toRow is the destination row as the screen shows
    // it, all its cells, so that a short run of them may be written again
    // instead of moving over them.
    virtual void move(Cursor from, Cursor to, std::string_view toRow) = 0;
    // The cost of eraseToLineEnd(), in characters written, against which to
    // weigh writing blanks.
    virtual std::size_t eraseToLineEndCost() const = 0;
};

// When a screen is drawn whole rather than as what changed: the policy every
// screen keeps, the frame writer's and the Windows console's alike. The
// whole screen is drawn for the first frame, wherever the screen may not show
// what was drawn on it (a new size, text written outside a frame, a failed
// write, a stop and continue: redrawAll()), and once every kPeriod in any
// case, so that a screen spoiled by another program's output heals by itself.
class WholeRedraws {
public:
    using Clock = std::chrono::steady_clock;
    // A whole redraw of a 200 by 60 board costs about 12 KB; once every five
    // seconds that is 2.5 KB/s, on the order of the 1.5 KB/s the differences
    // themselves cost at 50 ticks a second: healing costs no more than
    // playing.
    static constexpr std::chrono::seconds kPeriod{5};

    // now reads the clock (tests give a clock of their own).
    explicit WholeRedraws(Clock::time_point (*now)() = Clock::now) : now_(now) {}

    // The screen may not show what was drawn on it: the next frame is whole.
    void redrawAll() { asked_ = true; }
    // Whether the next frame was asked to be whole (not counting the period).
    bool asked() const { return asked_; }
    // Whether the next frame is to be drawn whole.
    bool due() const { return asked_ || now_() - last_ >= kPeriod; }
    // A whole frame was drawn now.
    void drawn() {
        asked_ = false;
        last_ = now_();
    }

private:
    Clock::time_point (*now_)();
    bool asked_ = true;  // the first frame
    Clock::time_point last_{};
};

// Turns the game's output into Painter calls. Text before the first frame
// (the questions) is passed on as it is.
class FrameWriter {
public:
    using Clock = WholeRedraws::Clock;
    // How often the whole screen is drawn again, whatever changed.
    static constexpr std::chrono::seconds kRedrawPeriod = WholeRedraws::kPeriod;

    // now reads the clock (tests give a clock of their own).
    explicit FrameWriter(Painter& painter, Clock::time_point (*now)() = Clock::now)
        : painter_(painter), redraws_(now) {}

    // The screen's size in rows and columns, used from the next frame on,
    // which is drawn whole; 0 or less for a size that is not known, in which
    // direction nothing is cut. On a screen of unknown size (or one column
    // wide) every frame is drawn whole.
    void resize(int rows, int cols);
    // The screen may not show what was drawn on it (the game was stopped and
    // continued, or something else wrote on it): the next flush draws it
    // whole.
    void redrawAll() { redraws_.redrawAll(); }
    // The game's clear: a new frame starts here.
    void startFrame();
    // Text of the game's output.
    void write(const char* text, std::size_t size);
    // The output is flushed: the screen is brought up to the frame written
    // so far (what is left over of the old frame below the text is erased)
    // and the batch is ended. After redrawAll() the frame is drawn whole even
    // when nothing new was written to it.
    void flush();

private:
    void put(const char* text, std::size_t size);  // part of one line
    void endLine();
    std::string_view wanted(std::size_t row) const;  // the row as the screen should show it
    Cursor textEnd() const;
    void drawWhole();
    void drawDifference();
    void drawRow(std::size_t row, std::string_view want);
    void moveTo(Cursor to);
    void beginBatch(bool whole);
    // Whether what the screen shows is kept, so that a frame may be drawn as
    // its difference. Not on a screen of unknown size, nor on one a single
    // column wide: there every character leaves the cursor waiting to wrap,
    // and a carriage return, which moves it nowhere, does not end the wait
    // on every terminal (libvterm's goes on to wrap and scroll).
    bool tracked() const { return rows_ != kUnlimited && columns_ != kUnlimited && columns_ > 1; }

    Painter& painter_;
    WholeRedraws redraws_;
    std::size_t rows_ = kUnlimited, columns_ = kUnlimited;  // of the frame being drawn
    std::size_t newRows_ = kUnlimited, newColumns_ = kUnlimited;
    bool framing_ = false;  // a frame has started
    bool pending_ = false;  // written to since the last flush
    bool inBatch_ = false;
    bool firstFrame_ = true;

    // The frame written so far, as cut to the screen: its lines that fall on
    // the screen's rows, and the line being written past the bottom row.
    // Most lines of a frame are the ones the screen shows already: a line is
    // compared with its row as it is written, and copied only once it
    // differs.
    struct Line {
        std::string text;
        std::size_t kept = kUnlimited;  // or the line is the first `kept` cells of its shown row
    };
    void startLine();
    void copyKeptLine(std::size_t row);  // a kept line as text of its own
    std::string_view line(std::size_t row) const;
    std::vector<Line> lines_;
    bool comparing_ = false;            // lines are compared with the rows shown
    std::size_t row_ = 0, column_ = 0;  // where the frame's next character goes
    std::string belowBottom_;

    // What the screen shows, a row at a time (cells past a row's text are
    // blank, and so are the rows past these), and where its cursor is; kept
    // only when tracked().
    std::vector<std::string> shown_;
    Cursor cursor_;

    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
};

}  // namespace frames

#endif
