#include "platform/frames.h"

#include <algorithm>
#include <cstring>

namespace frames {

void FrameWriter::resize(int rows, int cols) {
    newRows_ = rows > 0 ? static_cast<std::size_t>(rows) : kUnlimited;
    newColumns_ = cols > 0 ? static_cast<std::size_t>(cols) : kUnlimited;
}

void FrameWriter::beginBatch() {
    if (!inBatch_) {
        inBatch_ = true;
        painter_.beginBatch();
    }
}

void FrameWriter::startFrame() {
    framing_ = true;
    beginBatch();
    rows_ = newRows_;
    columns_ = newColumns_;
    painter_.home(firstFrame_);
    firstFrame_ = false;
    row_ = 0;
    column_ = 0;
    belowBottom_.clear();
}

void FrameWriter::write(const char* text, std::size_t size) {
    if (!framing_) {
        painter_.text(text, size);
        return;
    }
    if (size > 0) {
        beginBatch();
    }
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
            painter_.text(text, std::min(size, columns_ - column_));
        }
    } else if (belowBottom_.size() < columns_) {
        belowBottom_.append(text, std::min(size, columns_ - belowBottom_.size()));
    }
    column_ += size;
}

void FrameWriter::endLine() {
    if (row_ < rows_) {
        // A line that fills its row leaves nothing to erase. Erasing there
        // would even take its last character: a terminal keeps the cursor on
        // the last column until the next character wraps it.
        if (column_ < columns_) {
            painter_.eraseToLineEnd();
        }
        // The bottom row is never left by a line feed, which would scroll.
        if (row_ + 1 < rows_) {
            painter_.nextLine();
        }
    }
    row_++;
    column_ = 0;
    belowBottom_.clear();
}

void FrameWriter::flush() {
    if (!framing_ || !inBatch_) {
        return;
    }
    if (row_ >= rows_) {
        // The cursor is on the bottom row, past its text.
        if (!belowBottom_.empty()) {
            painter_.lineStart();
            painter_.text(belowBottom_.data(), belowBottom_.size());
            if (belowBottom_.size() < columns_) {
                painter_.eraseToLineEnd();
            }
        }
    } else if (column_ < columns_) {
        painter_.eraseBelow();
    }
    painter_.endBatch();
    inBatch_ = false;
}

Controls ansiControls() {
    Controls controls;
    controls.clear = "\x1b[H\x1b[2J";
    controls.home = "\x1b[H";
    controls.eraseToLineEnd = "\x1b[K";
    controls.eraseBelow = "\x1b[J";
    controls.hideCursor = "\x1b[?25l";
    controls.showCursor = "\x1b[?25h";
    controls.beginUpdate = "\x1b[?2026h";
    controls.endUpdate = "\x1b[?2026l";
    return controls;
}

void SequencePainter::home(bool firstFrame) {
    if (firstFrame) {
        out_ += controls_.clear;
        out_ += controls_.hideCursor;
    } else {
        out_ += controls_.home;
    }
}

}  // namespace frames
