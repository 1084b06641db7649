// The work of one tick, timed on boards of three sizes: the clear, the status
// line and the board drawn into the output buffer and written, plus moveBall.
// Beside each, the floor: the same number of bytes copied from a buffer that
// is ready already, through the same output buffer and write. The ratio of the two is the price of
// building the frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "game/game.h"
#include "platform/console.h"
#include "platform/posix/output.h"

namespace {

// Standard output sent to /dev/null through the game's own output buffer.
class NullConsole {
public:
    NullConsole() : fd_(open("/dev/null", O_WRONLY)), buffer_(fd_) {
        previous_ = std::cout.rdbuf(&buffer_);
    }
    ~NullConsole() {
        std::cout.rdbuf(previous_);
        close(fd_);
    }

private:
    int fd_;
    WholeWriteBuffer buffer_;
    std::streambuf* previous_;
};

// Bytes of one tick's output: the clear, the status line, H lines of W + 1.
std::size_t frameBytes(int width, int height) {
    return 7 + 8 + static_cast<std::size_t>(height) * (width + 1);
}

void Tick(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    NullConsole console;
    apmatrix<char> board(width, height, ' ');
    layOutBoard(board);
    int mx = 1, my = 1, px = 2, py = 2, pdy = 1;
    bool run = true;
    for (auto _ : state) {
        clrscr();
        std::cout << "(" << px << "," << py << ") " << pdy << '\n';
        dispMat(board);
        // The paddle waits wherever the ball is going, so the game never ends;
        // the Left key has moveBall draw it there.
        board[width - 1][pdy] = ' ';
        pdy = py + my;
        moveBall(board, mx, my, px, py, pdy, ARROW, arrowcode::kLeft, run);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes(width, height)));
    if (!run) {
        state.SkipWithError("the ball got past the paddle");
    }
}

void Floor(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    NullConsole console;
    const std::string ready(frameBytes(width, height), '_');
    for (auto _ : state) {
        std::cout.write(ready.data(), static_cast<std::streamsize>(ready.size()));
        std::cout.flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ready.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({30, 15})->Args({200, 60})->Args({1000, 500})->ArgNames({"w", "h"});
}

BENCHMARK(Tick)->Apply(Sizes);
BENCHMARK(Floor)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
