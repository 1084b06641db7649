// Fuzzes the screen of cells that the Windows console and the page draw:
// screens of any size, frames and flowing text of any bytes (decoded as the
// page decodes the program's output), one after another, and after each step
// the guarantees every edition relies on checked:
// - the grid is exactly width by height cells, and nothing was written past
//   its end;
// - the cursor is on the screen;
// - changedCells bounds every cell that differs from the screen before, and
//   no more: each edge of its rectangle holds a cell that differs.
// A broken guarantee prints what happened and aborts, which libFuzzer reports
// as a finding and saves.
//
// An input is read by FuzzedDataProvider as steps, each:
//   a step kind: a new size, a frame, flowing text, or the screen kept as
//   the one the next differences are taken from (as a console keeps what it
//   last drew, over several writes)
//   then for a size its width and height (a few below 1 too), for text its
//   bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cells.h"
#include "platform/web/utf8.h"

namespace {

template <class Char>
using Screen = cells::Screen<Char>;

std::string shown(const std::vector<std::string>& steps) {
    std::string all;
    for (const auto& step : steps) {
        all += "  " + step + "\n";
    }
    return all;
}

[[noreturn]] void broken(const char* what, const std::vector<std::string>& steps) {
    std::fprintf(stderr, "cell model: %s, after:\n%s", what, shown(steps).c_str());
    std::abort();
}

// Whether cell (column, row) differs between two screens of one size.
template <class Char>
bool differs(const Screen<Char>& a, const Screen<Char>& b, int column, int row) {
    return a.row(row)[static_cast<std::size_t>(column)] !=
           b.row(row)[static_cast<std::size_t>(column)];
}

template <class Char>
void checkScreen(const Screen<Char>& s, const std::vector<std::string>& steps) {
    if (s.width() < 1 || s.height() < 1) {
        broken("a screen less than a cell wide or high", steps);
    }
    const std::size_t cells =
        static_cast<std::size_t>(s.width()) * static_cast<std::size_t>(s.height());
    if (s.cells().size() != cells) {
        broken("the grid is not width by height cells", steps);
    }
    // The string's own end: a cell written one past the last overwrites it.
    if (s.cells().c_str()[cells] != Char()) {
        broken("a cell written past the end of the grid", steps);
    }
    if (s.cursorRow() < 0 || s.cursorRow() >= s.height() || s.cursorColumn() < 0 ||
        s.cursorColumn() >= s.width()) {
        broken("the cursor is off the screen", steps);
    }
}

template <class Char>
void checkChanged(const Screen<Char>& before, const Screen<Char>& after,
                  const std::vector<std::string>& steps) {
    const cells::Rect rect = cells::changedCells(before, after);
    if (before.width() != after.width() || before.height() != after.height()) {
        if (rect.left != 0 || rect.top != 0 || rect.right != after.width() - 1 ||
            rect.bottom != after.height() - 1) {
            broken("a screen of another size not changed whole", steps);
        }
        return;
    }
    // Which edges of the rectangle a differing cell stands on.
    bool any = false, top = false, bottom = false, left = false, right = false;
    for (int row = 0; row < after.height(); row++) {
        for (int column = 0; column < after.width(); column++) {
            if (!differs(before, after, column, row)) {
                continue;
            }
            any = true;
            if (rect.empty() || column < rect.left || column > rect.right || row < rect.top ||
                row > rect.bottom) {
                broken("a cell that differs is outside changedCells", steps);
            }
            top = top || row == rect.top;
            bottom = bottom || row == rect.bottom;
            left = left || column == rect.left;
            right = right || column == rect.right;
        }
    }
    if (!any && !rect.empty()) {
        broken("changedCells is not empty, and no cell differs", steps);
    }
    if (any && !(top && bottom && left && right)) {
        broken("changedCells is larger than the cells that differ", steps);
    }
}

template <class Char>
void run(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> steps;
    Screen<Char> screen, kept;
    screen.reset(input.ConsumeIntegralInRange(-2, 100), input.ConsumeIntegralInRange(-2, 40));
    steps.push_back("reset " + std::to_string(screen.width()) + "x" +
                    std::to_string(screen.height()));
    checkScreen(screen, steps);
    kept = screen;
    page::Utf8Decoder decoder;
    std::u32string decoded;
    while (input.remaining_bytes() > 0) {
        const Screen<Char> before = screen;
        const int kind = input.ConsumeIntegralInRange(0, 3);
        switch (kind) {
            case 0: {
                const int width = input.ConsumeIntegralInRange(-2, 100);
                const int height = input.ConsumeIntegralInRange(-2, 40);
                steps.push_back("reset " + std::to_string(width) + "x" + std::to_string(height));
                screen.reset(width, height);
                break;
            }
            case 1:
            case 2: {
                const bool frame = kind == 1;
                const std::string bytes = input.ConsumeRandomLengthString(256);
                decoded.clear();
                decoder.decode(bytes, decoded);
                const std::basic_string<Char> text(decoded.begin(), decoded.end());
                steps.push_back((frame ? "frame of " : "text of ") + std::to_string(bytes.size()) +
                                " bytes");
                if (frame) {
                    screen.writeFrame(text);
                } else {
                    screen.writeText(text);
                }
                break;
            }
            default:
                steps.push_back("kept");
                kept = screen;
                break;
        }
        checkScreen(screen, steps);
        checkChanged(before, screen, steps);
        checkChanged(kept, screen, steps);
    }
}

}  // namespace

// Both kinds of cell: the Windows console's UTF-16 and the page's whole
// characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    run<char32_t>(data, size);
    run<wchar_t>(data, size);
    return 0;
}
