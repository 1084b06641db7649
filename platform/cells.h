// The screen as a grid of character cells, for the systems that draw cells
// themselves rather than send a terminal escape sequences: the Windows
// console and the page. The game's text is laid out here; each system then
// draws only the cells that changed since the last frame (changedCells).
//
// Text is laid out in one of two ways, as a terminal shows it:
// - a frame (what the game writes after clearing the screen: the status line
//   and the board) goes from the top-left corner, each line cut at the right
//   edge, never wrapped, so the status line stays on the top row however large
//   the board;
// - other text (the questions and the answers typed to them, the messages)
//   flows: it wraps at the right edge, and the screen scrolls up when it goes
//   on past the bottom row.
//
// Char is the system's own character type: wchar_t for the console's UTF-16
// cells, char32_t for the page.
#ifndef PADDLEBALL_PLATFORM_CELLS_H
#define PADDLEBALL_PLATFORM_CELLS_H

#include <string>
#include <string_view>

namespace cells {

template <class Char>
class Screen {
public:
    using Text = std::basic_string_view<Char>;

    // Blank, width by height cells (at least one each way), the cursor in the
    // top-left corner. The memory is kept from size to size.
    void reset(int width, int height);

    // Frame text from the cursor. A window too short for the frame shows its
    // first rows and gives the bottom row to the line the text ends on (blank
    // when it ends with a line end), so that the cursor, and whatever is
    // written after the frame ("Game Over"), is always on the screen, below
    // what is shown of the board.
    void writeFrame(Text text);
    // Text that flows from the cursor: wrapped at the right edge, scrolled up
    // past the bottom row. '\n' starts the next row, '\r' goes back to the
    // start of this one; other control characters are left out.
    void writeText(Text text);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::basic_string<Char>& cells() const { return cells_; }  // row by row, top first
    Text row(int r) const {
        return Text(cells_).substr(static_cast<std::size_t>(r) * static_cast<std::size_t>(width_),
                                   static_cast<std::size_t>(width_));
    }
    // Where what is written next goes, always on the screen (a cursor waiting
    // to wrap after the last column is shown on it).
    int cursorRow() const { return row_ < height_ ? row_ : height_ - 1; }
    int cursorColumn() const { return column_ < width_ ? column_ : width_ - 1; }

private:
    void put(Char c);
    void newLine();  // flowing text: to the start of the next row, scrolling at the bottom
    void blankRow(int r);

    int width_ = 0, height_ = 0;
    std::basic_string<Char> cells_;
    // The cursor. Past the last column a character was written on it (the
    // next one wraps, in flowing text); a frame's row_ at height_ is a line
    // past the bottom, shown on the bottom row.
    int row_ = 0, column_ = 0;
};

// The smallest rectangle of cells (inclusive) that holds every cell in which
// two screens of the same size differ; the whole of after when their sizes
// differ, and an empty rectangle when nothing did.
struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
};

template <class Char>
Rect changedCells(const Screen<Char>& before, const Screen<Char>& after);

}  // namespace cells

#endif
