// A terminal's control strings as the sequence painter sends them
// (platform/controls.h), read back by a terminal emulated by libvterm.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "emulator.h"
#include "platform/controls.h"

namespace {

using testgame::Emulator;

// A batch over kUnwrappedLimit bytes is wrapped in a synchronized update, the
// wrapping put around the batch alone, whatever the output held before it; a
// batch of the limit or less goes out bare.
TEST(SequencePainter, WrapsOnlyABatchOverTheLimit) {
    const frames::Controls ansi = frames::ansiControls();
    struct Batch {
        std::size_t size;
        bool wrapped;
    };
    for (const Batch& b : {Batch{frames::SequencePainter::kUnwrappedLimit, false},
                           Batch{frames::SequencePainter::kUnwrappedLimit + 1, true}}) {
        std::string out = "before";
        frames::SequencePainter painter(ansi, out);
        painter.beginBatch(false);
        const std::string cells(b.size, 'x');
        painter.text(cells.data(), cells.size());
        painter.endBatch();
        EXPECT_EQ(out, b.wrapped ? "before" + ansi.beginUpdate + cells + ansi.endUpdate
                                 : "before" + cells)
            << b.size << " bytes";
    }
}

// Every way the cursor is moved takes it exactly where it should go, from
// anywhere, the last column's held cursor included, and changes nothing on
// the screen: with the ANSI forms, and with a terminal that also has row and
// column addresses.
TEST(CursorMoves, EndWhereTheyShouldAndWriteNothingNew) {
    frames::Controls withAddresses = frames::ansiControls();
    withAddresses.rowAddress = "\x1b[%i%p1%dd";
    withAddresses.columnAddress = "\x1b[%i%p1%dG";
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (const frames::Controls& controls : {frames::ansiControls(), withAddresses}) {
        for (int i = 0; i < 400; i++) {
            const int rows = 1 + below(30), cols = 1 + below(100);
            Emulator screen(rows, cols);
            std::vector<std::string> cells(rows);
            for (int r = 0; r < rows; r++) {
                for (int c = 0; c < cols; c++) {
                    cells[r] += static_cast<char>(below(3) == 0 ? ' ' : 'a' + below(26));
                }
                screen.feed("\x1b[" + std::to_string(r + 1) + ";1H" + cells[r]);
            }
            frames::Cursor from{static_cast<std::size_t>(below(rows)),
                                static_cast<std::size_t>(below(cols + 1))};
            if (from.column == static_cast<std::size_t>(cols)) {  // held on the last column
                screen.feed("\x1b[" + std::to_string(from.row + 1) + ";" + std::to_string(cols) +
                            "H" + cells[from.row].back());
                from.column = frames::Cursor::kUnknown;
            } else {
                screen.feed("\x1b[" + std::to_string(from.row + 1) + ";" +
                            std::to_string(from.column + 1) + "H");
            }
            const std::string before = screen.screen();
            frames::Cursor to{static_cast<std::size_t>(below(rows)),
                              static_cast<std::size_t>(below(cols))};
            std::string out;
            frames::SequencePainter painter(controls, out);
            painter.move(from, to, cells[to.row]);
            screen.feed(out);
            ASSERT_EQ(screen.cursorRow(), static_cast<int>(to.row)) << i << ": " << out;
            ASSERT_EQ(screen.cursorColumn(), static_cast<int>(to.column)) << i << ": " << out;
            ASSERT_EQ(screen.screen(), before) << i << ": " << out;
        }
    }
}

// The cheapest move is taken, as a terminal's own moves or by writing again
// the few cells passed over.
TEST(CursorMoves, TakeTheCheapestWay) {
    const frames::Controls ansi = frames::ansiControls();
    struct Move {
        frames::Cursor from, to;
        const char* bytes;
    };
    const std::size_t unknown = frames::Cursor::kUnknown;
    const Move moves[] = {
        {{3, 10}, {3, 11}, "a"},                    // one cell over: written again
        {{3, 10}, {3, 20}, "\x1b[10C"},             // further: a move
        {{3, 10}, {3, 9}, "\b"},                    // back one
        {{3, 10}, {4, 10}, "\x1b[B"},               // down one, same column
        {{3, 10}, {20, 2}, "\x1b[21;3H"},           // far: the address
        {{20, 0}, {0, 1}, "\x1b[Ha"},               // the top row: home, then along
        {{3, unknown}, {3, 0}, "\r"},               // from the last column's held cursor
        {{unknown, unknown}, {5, 5}, "\x1b[6;6H"},  // from nowhere known: the address
    };
    const std::string row(40, 'a');
    for (const Move& m : moves) {
        std::string out;
        frames::SequencePainter painter(ansi, out);
        painter.move(m.from, m.to, row);
        EXPECT_EQ(out, m.bytes) << m.from.row << "," << m.from.column << " to " << m.to.row << ","
                                << m.to.column;
    }
}

}  // namespace
