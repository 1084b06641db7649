/*
 * Turns text into a grid of cells, then finds the one rectangle in which two such grids differ;
 * both steps index a cell as row * width + column and keep no state between calls.
 */
#include "platform/windows/frame.h"

void layOutFrame(std::wstring_view text, int width, int height, WindowText& out) {
    out.width = width > 0 ? width : 1;
    out.height = height > 0 ? height : 1;
    const std::size_t columns = static_cast<std::size_t>(out.width);
    const std::size_t rows = static_cast<std::size_t>(out.height);
    out.cells.assign(columns * rows, L' ');

    std::size_t row = 0;
    std::size_t column = 0;
    for (wchar_t c : text) {
        if (c == L'\n') {
            row++;
            column = 0;
        } else if (c == L'\r') {
            column = 0;
        } else {
            // Characters past an edge are counted but not stored, so row still tells afterwards
            // whether the text ran over.
            if (row < rows && column < columns) {
                out.cells[row * columns + column] = c;
            }
            column++;
        }
    }

    // In a window of 25 rows, 25 newlines leave row at 25, so even a newline ending the last line
    // blanks row 24.
    if (row >= rows) {
        // The bottom row is where the text would go on: keep it for the cursor.
        row = rows - 1;
        column = 0;
        out.cells.replace(row * columns, columns, columns, L' ');
    }
    out.cursorRow = static_cast<int>(row);
    out.cursorColumn = static_cast<int>(column < columns ? column : columns - 1);
}

CellRect changedCells(const WindowText& before, const WindowText& after) {
    CellRect rect;
    if (before.width != after.width || before.height != after.height ||
        before.cells.size() != after.cells.size()) {
        return {0, 0, after.width - 1, after.height - 1};
    }
    const std::size_t width = static_cast<std::size_t>(after.width);
    for (int row = 0; row < after.height; row++) {
        const std::size_t start = static_cast<std::size_t>(row) * width;
        if (before.cells.compare(start, width, after.cells, start, width) == 0) {
            continue;
        }
        int first = 0, last = after.width - 1;
        // Neither scan needs a bounds check: the compare above found a difference in this row, and
        // it stops both.
        while (before.cells[start + first] == after.cells[start + first]) {
            first++;
        }
        while (before.cells[start + last] == after.cells[start + last]) {
            last--;
        }
        if (rect.empty()) {
            rect = {first, row, last, row};
        } else {
            // Rows come top down, so top stays as first set. Changes in columns 3 to 5 of row 2
            // and 1 to 4 of row 6 give left 1, right 5, bottom 6.
            rect.left = first < rect.left ? first : rect.left;
            rect.right = last > rect.right ? last : rect.right;
            rect.bottom = row;
        }
    }
    return rect;
}
