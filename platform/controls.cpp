/*
 * Turns drawing steps into terminal control strings appended to one output string, choosing the
 * shortest cursor moves it can build. beginBatch notes where the batch starts in that string, the
 * drawing calls append to it, and endBatch measures what was added, so the string must not be
 * shortened in between. move compares whole routes by their byte count, with alongRow supplying
 * the part within a row and expand filling in the numbers.
 */
#include "platform/controls.h"

#include <algorithm>
#include <optional>

namespace frames {
namespace {

constexpr std::size_t kUnknown = Cursor::kUnknown;

// Only a strictly shorter candidate replaces the best, so on a tie the one tried first stays.
void keepCheaper(std::optional<std::string>& best, std::string candidate) {
    if (!best || candidate.size() < best->size()) {
        best = std::move(candidate);
    }
}

}  // namespace

Controls ansiControls() {
    Controls controls;
    controls.clear = kAnsiClear;
    controls.home = "\x1b[H";
    controls.eraseToLineEnd = "\x1b[K";
    controls.eraseBelow = "\x1b[J";
    controls.hideCursor = "\x1b[?25l";
    controls.showCursor = "\x1b[?25h";
    controls.beginUpdate = "\x1b[?2026h";
    controls.endUpdate = "\x1b[?2026l";
    controls.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
    controls.up = "\x1b[%p1%dA";
    controls.down = "\x1b[%p1%dB";
    controls.right = "\x1b[%p1%dC";
    controls.left = "\x1b[%p1%dD";
    controls.up1 = "\x1b[A";
    controls.down1 = "\x1b[B";
    controls.right1 = "\x1b[C";
    // A backspace is one byte, against three for the escape form, which lets several steps left
    // compete with a counted move.
    controls.left1 = "\b";
    controls.carriageReturn = "\r";
    controls.expand = expandAnsi;
    return controls;
}

// Works as a small stack machine: %p1 and %p2 push a parameter, %d pops one and prints it. For the
// cursor address with 4 and 9, %i makes them 5 and 10, as ANSI positions count from 1, and the
// result ends in "[5;10H".
std::string expandAnsi(const std::string& control, int p1, int p2) {
    int params[2] = {p1, p2};
    int stack[2] = {0, 0};
    std::size_t depth = 0;
    std::string out;
    for (std::size_t i = 0; i < control.size(); i++) {
        if (control[i] != '%' || i + 1 == control.size()) {
            out += control[i];
            continue;
        }
        char op = control[++i];
        if (op == 'i') {
            params[0]++;
            params[1]++;
        } else if (op == 'p' && i + 1 < control.size() &&
                   (control[i + 1] == '1' || control[i + 1] == '2')) {
            int value = params[control[++i] - '1'];
            // A push onto the full stack is dropped, and %d on an empty one prints 0.
            if (depth < 2) {
                stack[depth++] = value;
            }
        } else if (op == 'd') {
            out += std::to_string(depth > 0 ? stack[--depth] : 0);
        } else {
            out += op;  // %%
        }
    }
    return out;
}

void SequencePainter::beginBatch(bool whole) {
    wrapped_ = whole;
    batchStart_ = out_.size();
    if (whole) {
        out_ += controls_.beginUpdate;
    }
}

void SequencePainter::endBatch() {
    // The size is known only now, so the opening string is inserted in front of what was already
    // drawn. A batch of exactly 256 bytes stays unwrapped.
    if (!wrapped_ && out_.size() - batchStart_ > kUnwrappedLimit) {
        out_.insert(batchStart_, controls_.beginUpdate);
        wrapped_ = true;
    }
    if (wrapped_) {
        out_ += controls_.endUpdate;
    }
}

void SequencePainter::home(bool firstFrame) {
    if (firstFrame) {
        out_ += controls_.clear;
        out_ += controls_.hideCursor;
    } else {
        out_ += controls_.home;
    }
}

std::string SequencePainter::expand(const std::string& control, std::size_t p1,
                                    std::size_t p2) const {
    // An empty result tells the callers that the terminal has no such control.
    if (control.empty()) {
        return {};
    }
    auto expander = controls_.expand != nullptr ? controls_.expand : expandAnsi;
    return expander(control, static_cast<int>(p1), static_cast<int>(p2));
}

std::string SequencePainter::alongRow(std::size_t from, std::size_t to,
                                      std::string_view row) const {
    std::optional<std::string> best;
    // Rightwards from a known column: a move, or the cells passed over
    // written again as they are.
    auto rightwards = [&](const std::string& prefix, std::size_t at) {
        std::size_t n = to - at;
        if (n == 0) {
            keepCheaper(best, prefix);
            return;
        }
        if (n == 1 && !controls_.right1.empty()) {
            keepCheaper(best, prefix + controls_.right1);
        }
        if (std::string move = expand(controls_.right, n); !move.empty()) {
            keepCheaper(best, prefix + move);
        }
        // Rewriting is tried only while the cell count is below the best length so far. Two plain
        // cells take 2 bytes where the counted move "[2C" with its escape takes 4.
        if (n < (best ? best->size() : kUnknown)) {
            keepCheaper(best, prefix + cellsOf(row, at, to));
        }
    };
    if (from != kUnknown) {
        if (to >= from) {
            rightwards("", from);
        } else {
            std::size_t n = from - to;
            // At most 8 bytes of single steps are tried. From column 8 to 5, three backspaces beat
            // the 4 bytes of the counted move.
            if (!controls_.left1.empty() && n * controls_.left1.size() <= 8) {
                std::string steps;
                for (std::size_t i = 0; i < n; i++) {
                    steps += controls_.left1;
                }
                keepCheaper(best, steps);
            }
            if (std::string move = expand(controls_.left, n); !move.empty()) {
                keepCheaper(best, move);
            }
        }
    }
    // The carriage return works from an unknown column too, since it makes the column 0.
    if (!controls_.carriageReturn.empty()) {
        rightwards(controls_.carriageReturn, 0);
    }
    if (std::string move = expand(controls_.columnAddress, to); !move.empty()) {
        keepCheaper(best, move);
    }
    return best ? *best : expand(controls_.columnAddress, to);
}

void SequencePainter::move(Cursor from, Cursor to, std::string_view toRow) {
    // The absolute address is the route to beat: another is taken only if strictly shorter.
    std::string best = expand(controls_.cursorAddress, to.row, to.column);
    // A way to the right row, then along it.
    auto consider = [&](const std::string& vertical, std::size_t column) {
        // An empty string from alongRow means either already in place or no way there; comparing
        // the columns tells the two apart.
        std::string along = alongRow(column, to.column, toRow);
        if ((along.empty() && to.column != column) ||
            vertical.size() + along.size() >= best.size()) {
            return;
        }
        best = vertical + along;
    };
    if (to.row == 0 && !controls_.home.empty()) {
        consider(controls_.home, 0);
    }
    if (from.row != kUnknown) {
        if (from.row == to.row) {
            consider("", from.column);
        } else {
            const bool down = to.row > from.row;
            const std::size_t n = down ? to.row - from.row : from.row - to.row;
            const std::string& one = down ? controls_.down1 : controls_.up1;
            // Vertical moves keep the column, so the rest of the route starts at from.column. From
            // row 3 to row 4 in the same column, the ANSI down1 takes 3 bytes against at least 6
            // for the full address.
            std::string vertical =
                n == 1 && !one.empty() ? one : expand(down ? controls_.down : controls_.up, n);
            if (!vertical.empty()) {
                consider(vertical, from.column);
            }
            if (std::string address = expand(controls_.rowAddress, to.row); !address.empty()) {
                consider(address, from.column);
            }
        }
    }
    out_ += best;
}

}  // namespace frames
