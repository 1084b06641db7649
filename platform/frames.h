// Frames drawn in place on a screen of known size: shared by every system
// whose console is a screen of character cells.
//
// The game clears the screen before each frame (the status line and the
// board's lines) and then writes the frame a line at a time. A terminal shows
// whatever it has read so far and reads a large frame in several pieces, so a
// real clear would show a blank or half-drawn board in between. Instead each
// frame is drawn over the one before: from the top-left corner, line by line,
// erasing only what the new lines leave over of the old ones (the end of each
// line, and the rest of the screen below the frame). Every row of the old
// board stays on the screen until its new text replaces it.
//
// Lines are cut to the screen's width and lines past its bottom row are left
// out, so nothing wraps or scrolls: the status line stays on the top row
// however large the board. Text left on a line past the bottom row when the
// output is flushed (the "Game Over" under a board taller than the screen) is
// shown on the bottom row, so the last words are always on the screen.
#ifndef PADDLEBALL_PLATFORM_FRAMES_H
#define PADDLEBALL_PLATFORM_FRAMES_H

#include <cstddef>
#include <string>

namespace frames {

// What a screen can do, as its system carries it out. The cursor starts
// where the previous call left it.
class Painter {
public:
    virtual ~Painter() = default;

    // A batch is what is drawn between two flushes of the output; a screen
    // that can show it all at once does so at its end.
    virtual void beginBatch() = 0;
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
};

// Turns the game's output into Painter calls. Text before the first frame
// (the questions) is passed on as it is.
class FrameWriter {
public:
    explicit FrameWriter(Painter& painter) : painter_(painter) {}

    // The screen's size in rows and columns, used from the next frame on; 0
    // or less for a size that is not known, in which direction nothing is cut.
    void resize(int rows, int cols);
    // The game's clear: a new frame starts here.
    void startFrame();
    // Text of the game's output.
    void write(const char* text, std::size_t size);
    // The output is flushed: what is left over of the old frame below the
    // text is erased and the batch is ended.
    void flush();

private:
    void beginBatch();
    void put(const char* text, std::size_t size);  // part of one line
    void endLine();

    Painter& painter_;
    std::size_t rows_ = kUnlimited, columns_ = kUnlimited;  // of the frame being drawn
    std::size_t newRows_ = kUnlimited, newColumns_ = kUnlimited;
    bool framing_ = false;  // a frame has started
    bool inBatch_ = false;
    bool firstFrame_ = true;
    std::size_t row_ = 0, column_ = 0;  // where the frame's next character goes
    std::string belowBottom_;           // the line being written past the bottom row

    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
};

// The control strings of a terminal that draw frames, from terminfo or the
// ANSI forms.
struct Controls {
    std::string clear;           // blank the screen, cursor to the top-left corner
    std::string home;            // cursor to the top-left corner
    std::string eraseToLineEnd;  // erase from the cursor to the end of its row
    std::string eraseBelow;      // erase from the cursor to the end of the screen
    std::string hideCursor;
    std::string showCursor;
    std::string beginUpdate;  // hold the screen while a batch is drawn...
    std::string endUpdate;    // ... and show it at once
};

// The ANSI forms, which every terminal in use today understands, and the
// synchronized update mode (DEC private mode 2026), which many terminals
// use to show a batch at once and the others ignore.
Controls ansiControls();

// A Painter for terminals: appends control strings and text to out.
class SequencePainter : public Painter {
public:
    SequencePainter(const Controls& controls, std::string& out) : controls_(controls), out_(out) {}

    void beginBatch() override { out_ += controls_.beginUpdate; }
    void endBatch() override { out_ += controls_.endUpdate; }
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

private:
    const Controls& controls_;
    std::string& out_;
};

}  // namespace frames

#endif
