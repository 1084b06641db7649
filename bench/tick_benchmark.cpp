// The work of one tick, timed on boards of three sizes: the clear, the status
// line and the board drawn into the output buffer and written, plus moveBall.
// Beside each, the floor: the same number of bytes copied from a buffer that
// is ready already, through the same output buffer and write. The ratio of the two is the price of
// building the frame.
//
// ScreenTick is the same tick on a terminal as large as the board: the text
// goes through the frame writer, and what the terminal would be sent goes to
// /dev/null (pty:0), which times the frame writer alone, or to a
// pseudo-terminal (pty:1), whose line discipline the kernel runs in the
// game's write as it does for a real terminal; a thread of its own reads the
// other end. The counter "sent" is the bytes sent per tick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>

#include "game/game.h"
#include "platform/console.h"
#include "platform/controls.h"
#include "platform/frames.h"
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

// Standard output drawn on a terminal of the given size through the frame
// writer, as the game's own terminal output does, and sent to /dev/null.
class ScreenConsole : public std::streambuf {
public:
    ScreenConsole(int rows, int cols, bool pty) {
        if (pty) {
            openpty(&master_, &fd_, nullptr, nullptr, nullptr);
            reader_ = std::thread([this] {
                char bytes[1 << 16];
                while (read(master_, bytes, sizeof bytes) > 0) {
                }
            });
        } else {
            fd_ = open("/dev/null", O_WRONLY);
        }
        writer_.resize(rows, cols);
        setp(buffer_, buffer_ + sizeof buffer_);
        previous_ = std::cout.rdbuf(this);
    }
    ~ScreenConsole() override {
        std::cout.rdbuf(previous_);
        close(fd_);  // the reader's next read fails
        if (reader_.joinable()) {
            reader_.join();
            close(master_);
        }
    }
    // The game's clear.
    void startFrame() {
        pass();
        writer_.startFrame();
    }
    std::size_t sent() const { return sent_; }

protected:
    int_type overflow(int_type ch) override {
        pass();
        return traits_type::eq_int_type(ch, traits_type::eof())
                   ? traits_type::not_eof(ch)
                   : sputc(traits_type::to_char_type(ch));
    }
    int sync() override {
        pass();
        writer_.flush();
        sent_ += out_.size();
        bool written = ::write(fd_, out_.data(), out_.size()) == static_cast<ssize_t>(out_.size());
        out_.clear();
        return written ? 0 : -1;
    }

private:
    void pass() {
        writer_.write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
    }

    int fd_ = -1;
    int master_ = -1;
    std::thread reader_;
    char buffer_[1 << 16];
    frames::Controls controls_ = frames::ansiControls();
    std::string out_;
    frames::SequencePainter painter_{controls_, out_};
    frames::FrameWriter writer_{painter_};
    std::size_t sent_ = 0;
    std::streambuf* previous_;
};

void ScreenTick(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ScreenConsole console(height + 2, width + 1, state.range(2) != 0);
    apmatrix<char> board(width, height, ' ');
    layOutBoard(board);
    int mx = 1, my = 1, px = 2, py = 2, pdy = 1;
    bool run = true;
    for (auto _ : state) {
        console.startFrame();
        std::cout << "(" << px << "," << py << ") " << pdy << '\n';
        dispMat(board);
        board[width - 1][pdy] = ' ';
        pdy = py + my;
        moveBall(board, mx, my, px, py, pdy, ARROW, arrowcode::kLeft, run);
    }
    state.counters["sent"] =
        benchmark::Counter(static_cast<double>(console.sent()), benchmark::Counter::kAvgIterations);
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

void ScreenSizes(benchmark::internal::Benchmark* b) {
    for (int pty : {0, 1}) {
        b->Args({30, 15, pty})->Args({200, 60, pty})->Args({1000, 500, pty});
    }
    b->ArgNames({"w", "h", "pty"});
}

BENCHMARK(Tick)->Apply(Sizes);
BENCHMARK(Floor)->Apply(Sizes);
BENCHMARK(ScreenTick)->Apply(ScreenSizes);

}  // namespace

BENCHMARK_MAIN();
