// Lays out one frame of text on the console window's grid of cells.
//
// A frame is whatever the game writes after clearing the screen: the status
// line and the board. On the console it is drawn in one write of the cells
// that changed since the last frame, so it is first laid out here as the
// window's cells, blanks included.
#ifndef PADDLEBALL_PLATFORM_WINDOWS_FRAME_H
#define PADDLEBALL_PLATFORM_WINDOWS_FRAME_H

#include <string>
#include <string_view>

struct WindowText {
    int width = 0;
    int height = 0;
    std::wstring cells;  // height rows of width characters, top row first
    int cursorColumn = 0;
    int cursorRow = 0;  // where the text ended: what is written next goes there
};

// Lays text out from the window's top-left corner, a new row at each '\n'.
// Lines wider than the window are cut at its right edge, not wrapped; a
// window too short for the text shows its first rows and keeps its bottom row
// blank, so that the cursor, and whatever is written after the frame (such as
// "Game Over"), is always inside the window and below what is shown.
// out is reused from frame to frame, so its memory is kept.
void layOutFrame(std::wstring_view text, int width, int height, WindowText& out);

// The smallest rectangle of cells, in the window's coordinates (inclusive),
// that holds every cell in which two layouts of the same size differ.
struct CellRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
};

// What changed from before to after; the whole window when their sizes
// differ, and an empty rectangle when nothing did.
CellRect changedCells(const WindowText& before, const WindowText& after);

#endif
