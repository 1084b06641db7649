/*
 * Keeps a grid of character cells as one string, row after row, and lays text out in it by two
 * sets of rules. Both writers step through the text, move row_ and column_ as they go and store
 * printable characters through put; nothing is stored until reset has given the grid a size.
 * changedCells compares two such grids and yields the area that differs.
 */
#include "platform/cells.h"

namespace cells {

template <class Char>
void Screen<Char>::reset(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Char(' '));
    row_ = 0;
    column_ = 0;
}

template <class Char>
void Screen<Char>::blankRow(int r) {
    const std::size_t width = static_cast<std::size_t>(width_);
    cells_.replace(static_cast<std::size_t>(r) * width, width, width, Char(' '));
}

template <class Char>
void Screen<Char>::put(Char c) {
    // In a frame row_ can stand at height_, one past the grid, so the write is held to the bottom
    // row.
    const int r = row_ < height_ ? row_ : height_ - 1;
    if (column_ < width_) {
        cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column_)] = c;
        column_++;
    } else {
        column_ = width_;  // a frame's line goes on past the right edge, unseen
    }
}

template <class Char>
void Screen<Char>::writeFrame(Text text) {
    for (Char c : text) {
        if (c == Char('\n')) {
            if (row_ >= height_ - 1) {
                // Past the bottom: the next line is shown on the bottom row.
                row_ = height_;
                blankRow(height_ - 1);
            } else {
                row_++;
            }
            column_ = 0;
        } else if (c == Char('\r')) {
            column_ = 0;
        } else if (c >= Char(' ') && c != Char(0x7f)) {
            put(c);
        }
    }
}

template <class Char>
void Screen<Char>::newLine() {
    if (row_ + 1 < height_) {
        row_++;
    } else {
        // Dropping the first width_ cells moves the other rows up by one, and the blank row added
        // at the end keeps the string at width_ times height_ cells.
        cells_.erase(0, static_cast<std::size_t>(width_));
        cells_.append(static_cast<std::size_t>(width_), Char(' '));
    }
    column_ = 0;
}

template <class Char>
void Screen<Char>::writeText(Text text) {
    if (row_ >= height_) {
        row_ = height_ - 1;  // a frame's line past the bottom, on the bottom row
    }
    for (Char c : text) {
        if (c == Char('\n')) {
            newLine();
        } else if (c == Char('\r')) {
            column_ = 0;
        } else if (c >= Char(' ') && c != Char(0x7f)) {
            // The wrap waits for the next printable character: at width 3, "abc\n" moves down one
            // row, not two.
            if (column_ >= width_) {
                newLine();
            }
            put(c);
        }
    }
}

template <class Char>
Rect changedCells(const Screen<Char>& before, const Screen<Char>& after) {
    Rect rect;
    if (before.width() != after.width() || before.height() != after.height()) {
        return {0, 0, after.width() - 1, after.height() - 1};
    }
    for (int row = 0; row < after.height(); row++) {
        const auto was = before.row(row);
        const auto now = after.row(row);
        if (was == now) {
            continue;
        }
        int first = 0, last = after.width() - 1;
        // The rows are known to differ, so both scans stop without a bounds check.
        while (was[static_cast<std::size_t>(first)] == now[static_cast<std::size_t>(first)]) {
            first++;
        }
        while (was[static_cast<std::size_t>(last)] == now[static_cast<std::size_t>(last)]) {
            last--;
        }
        // Rows are visited downwards, so the first differing row fixes top. Differences at column
        // 4 of row 1 and column 2 of row 3 give left 2, top 1, right 4, bottom 3.
        if (rect.empty()) {
            rect = {first, row, last, row};
        } else {
            rect.left = first < rect.left ? first : rect.left;
            rect.right = last > rect.right ? last : rect.right;
            rect.bottom = row;
        }
    }
    return rect;
}

// The console's cells are UTF-16, the page's whole characters.
template class Screen<wchar_t>;
template class Screen<char32_t>;
template Rect changedCells(const Screen<wchar_t>&, const Screen<wchar_t>&);
template Rect changedCells(const Screen<char32_t>&, const Screen<char32_t>&);

}  // namespace cells
