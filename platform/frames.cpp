#include "platform/frames.h"

#include <algorithm>
#include <cstring>

namespace frames {
namespace {

constexpr std::size_t kUnknown = Cursor::kUnknown;

// The cell at column c of a row; cells past the row's text are blank.
char cellOf(std::string_view row, std::size_t c) {
    return c < row.size() ? row[c] : ' ';
}

// The length of a row without its trailing blanks.
std::size_t contentEnd(std::string_view row) {
    std::size_t last = row.find_last_not_of(' ');
    return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string cellsOf(std::string_view row, std::size_t from, std::size_t to) {
    std::string cells(row.substr(std::min(from, row.size()), to - from));
    cells.resize(to - from, ' ');
    return cells;
}

// ---- the game's text -------------------------------------------------------

void FrameWriter::resize(int rows, int cols) {
    newRows_ = rows > 0 ? static_cast<std::size_t>(rows) : kUnlimited;
    newColumns_ = cols > 0 ? static_cast<std::size_t>(cols) : kUnlimited;
    redraws_.redrawAll();
}

void FrameWriter::startFrame() {
    framing_ = true;
    pending_ = true;
    rows_ = newRows_;
    columns_ = newColumns_;
    row_ = 0;
    column_ = 0;
    belowBottom_.clear();
    comparing_ = !redraws_.asked() && tracked();
    startLine();
}

void FrameWriter::startLine() {
    if (row_ >= rows_) {
        return;
    }
    if (row_ == lines_.size()) {
        lines_.emplace_back();
    }
    Line& line = lines_[row_];
    line.text.clear();
    line.kept = comparing_ && row_ < shown_.size() ? 0 : kUnlimited;
}

void FrameWriter::copyKeptLine(std::size_t row) {
    Line& line = lines_[row];
    if (line.kept != kUnlimited) {
        line.text.assign(shown_[row], 0, line.kept);
        line.kept = kUnlimited;
    }
}

std::string_view FrameWriter::line(std::size_t row) const {
    const Line& line = lines_[row];
    return line.kept != kUnlimited ? std::string_view(shown_[row]).substr(0, line.kept)
                                   : std::string_view(line.text);
}

void FrameWriter::write(const char* text, std::size_t size) {
    if (!framing_) {
        painter_.text(text, size);
        return;
    }
    pending_ = pending_ || size > 0;
    while (size > 0) {
        const void* newline = std::memchr(text, '\n', size);
        std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text)
                               : size;
        put(text, length);
        if (newline == nullptr) {
            break;
        }
        endLine();
        text += length + 1;
        size -= length + 1;
    }
}

void FrameWriter::put(const char* text, std::size_t size) {
    if (row_ < rows_) {
        if (column_ < columns_) {
            const std::size_t n = std::min(size, columns_ - column_);
            Line& line = lines_[row_];
            if (line.kept != kUnlimited) {
                const std::string& shown = shown_[row_];
                if (line.kept + n <= shown.size() &&
                    std::memcmp(shown.data() + line.kept, text, n) == 0) {
                    line.kept += n;
                    column_ += size;
                    return;
                }
                copyKeptLine(row_);
            }
            line.text.append(text, n);
        }
    } else if (belowBottom_.size() < columns_) {
        belowBottom_.append(text, std::min(size, columns_ - belowBottom_.size()));
    }
    column_ += size;
}

void FrameWriter::endLine() {
    // A kept line is its whole shown row, or it is a copy: the row may be
    // drawn over before the line is.
    if (row_ < rows_ && lines_[row_].kept != kUnlimited &&
        lines_[row_].kept != shown_[row_].size()) {
        copyKeptLine(row_);
    }
    row_++;
    column_ = 0;
    belowBottom_.clear();
    startLine();
}

std::string_view FrameWriter::wanted(std::size_t row) const {
    if (row_ >= rows_ && row + 1 == rows_ && !belowBottom_.empty()) {
        return belowBottom_;
    }
    return row <= row_ ? line(row) : std::string_view();
}

Cursor FrameWriter::textEnd() const {
    if (row_ < rows_) {
        return {row_, line(row_).size()};
    }
    const std::size_t bottom = rows_ - 1;
    return {bottom, belowBottom_.empty() ? line(bottom).size() : belowBottom_.size()};
}

// ---- drawing -----------------------------------------------------------------

void FrameWriter::flush() {
    // A frame the screen may not show is drawn again at the next flush, even
    // with nothing new written: after a failed write, the last one.
    if (!framing_ || (!pending_ && !redraws_.asked())) {
        return;
    }
    pending_ = false;
    // Rows about to be drawn over, whose lines are still needed: the line
    // being written, or the bottom row's under text past the bottom.
    if (row_ < rows_) {
        copyKeptLine(row_);
    } else if (!belowBottom_.empty()) {
        copyKeptLine(rows_ - 1);
    }
    if (redraws_.due() || !tracked()) {
        drawWhole();
    } else {
        drawDifference();
    }
    if (inBatch_) {
        painter_.endBatch();
        inBatch_ = false;
    }
}

void FrameWriter::beginBatch(bool whole) {
    if (!inBatch_) {
        inBatch_ = true;
        painter_.beginBatch(whole);
    }
}

// From the top-left corner, each line over the old one, erasing what is left
// of the old line after it, then the rest of the screen below the text.
void FrameWriter::drawWhole() {
    beginBatch(true);
    painter_.home(firstFrame_);
    firstFrame_ = false;
    const std::size_t last = std::min(row_, rows_ - 1);
    for (std::size_t r = 0; r <= last; r++) {
        const std::string_view text = line(r);
        painter_.text(text.data(), text.size());
        if (r < row_) {
            // A line that fills its row leaves nothing to erase. Erasing there
            // would even take its last character: a terminal keeps the cursor
            // on the last column until the next character wraps it.
            if (text.size() < columns_) {
                painter_.eraseToLineEnd();
            }
            // The bottom row is never left by a line feed, which would scroll.
            if (r + 1 < rows_) {
                painter_.nextLine();
            }
        }
    }
    Cursor at = textEnd();
    if (row_ < rows_) {
        if (at.column < columns_) {
            painter_.eraseBelow();
        } else if (row_ + 1 < rows_) {  // the line fills its row: erase from the next
            painter_.nextLine();
            painter_.eraseBelow();
            at = {row_ + 1, 0};
        }
    } else if (!belowBottom_.empty()) {
        // The cursor is on the bottom row, past its text.
        painter_.lineStart();
        painter_.text(belowBottom_.data(), belowBottom_.size());
        if (belowBottom_.size() < columns_) {
            painter_.eraseToLineEnd();
        }
    }

    redraws_.drawn();
    if (rows_ == kUnlimited || columns_ == kUnlimited) {
        shown_.clear();
        cursor_ = {};
        return;
    }
    const std::size_t shownRows = std::min(row_ + 1, rows_);
    shown_.resize(shownRows);
    for (std::size_t r = 0; r < shownRows; r++) {
        if (r > row_ || lines_[r].kept == kUnlimited) {  // a kept line is its row already
            shown_[r].assign(wanted(r));
        }
    }
    cursor_ = at;
    moveTo(textEnd());
}

void FrameWriter::drawDifference() {
    const std::size_t rows = std::max(shown_.size(), std::min(row_ + 1, rows_));
    if (shown_.size() < rows) {
        shown_.resize(rows);
    }
    for (std::size_t r = 0; r < rows; r++) {
        drawRow(r, wanted(r));
    }
    moveTo(textEnd());
}

// The runs of cells of one row that differ from what the screen shows, each
// written after a move to its start; blanks to the end of the row are erased
// where that is cheaper than writing them.
void FrameWriter::drawRow(std::size_t row, std::string_view want) {
    std::string& shown = shown_[row];
    if ((want.data() == shown.data() && want.size() == shown.size()) || shown == want) {
        return;  // a kept line, or the same text
    }
    const std::size_t wantEnd = contentEnd(want);
    const std::size_t shownEnd = contentEnd(shown);
    const std::size_t end = std::max(wantEnd, shownEnd);
    auto differs = [&](std::size_t c) { return cellOf(want, c) != cellOf(shown, c); };
    std::size_t c = 0;
    while (c < end) {
        // Most of a row is the same: skip what is, as one comparison.
        const std::size_t common = std::min({want.size(), shown.size(), end});
        if (c < common) {
            c = static_cast<std::size_t>(
                std::mismatch(want.begin() + c, want.begin() + common, shown.begin() + c).first -
                want.begin());
        }
        while (c < end && !differs(c)) {
            c++;
        }
        if (c >= end) {
            break;
        }
        if (c >= wantEnd && shownEnd - c > painter_.eraseToLineEndCost()) {
            moveTo({row, c});
            painter_.eraseToLineEnd();
            shown.resize(c);
            break;
        }
        // A run stops where the new text ends, so that what follows may be
        // erased rather than overwritten with blanks.
        const std::size_t limit = c < wantEnd ? wantEnd : end;
        std::size_t stop = c + 1;
        while (stop < limit && differs(stop)) {
            stop++;
        }
        moveTo({row, c});
        const std::string cells = cellsOf(want, c, stop);
        painter_.text(cells.data(), cells.size());
        if (shown.size() < stop) {
            shown.resize(stop, ' ');
        }
        shown.replace(c, cells.size(), cells);
        cursor_ = {row, stop};
        c = stop;
    }
    // The row shows the new text now; kept as it came, trailing blanks and
    // all, the row compares equal to the same text next time at once.
    shown.assign(want);
}

void FrameWriter::moveTo(Cursor to) {
    if (to == cursor_) {
        return;
    }
    to.column = std::min(to.column, columns_ - 1);  // the cursor cannot be put past the last column
    if (to == cursor_) {
        return;
    }
    beginBatch(false);
    Cursor from = cursor_;
    if (from.column >= columns_) {
        from.column = kUnknown;
    }
    painter_.move(from, to, to.row < shown_.size() ? std::string_view(shown_[to.row]) : "");
    cursor_ = to;
}

}  // namespace frames
