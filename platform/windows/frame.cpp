#include "platform/windows/frame.h"

void layOutFrame(std::wstring_view text, int width, int height, WindowText& out) {
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    out.width = width;
    out.height = height;
    out.cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), L' ');

    int row = 0;
    int column = 0;
    for (wchar_t c : text) {
        if (c == L'\n') {
            row++;
            column = 0;
        } else if (c == L'\r') {
            column = 0;
        } else {
            if (row < height && column < width) {
                out.cells[static_cast<std::size_t>(row) * width + column] = c;
            }
            column++;
        }
    }

    if (row >= height) {
        // The bottom row is where the text would go on: keep it for the cursor.
        row = height - 1;
        column = 0;
        out.cells.replace(static_cast<std::size_t>(row) * width, width, width, L' ');
    }
    out.cursorRow = row;
    out.cursorColumn = column < width ? column : width - 1;
}
