#include "platform/posix/output.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/controls.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/wait.h"

WholeWriteBuffer::int_type WholeWriteBuffer::overflow(int_type ch) {
    std::size_t used = static_cast<std::size_t>(pptr() - pbase());
    buffer_.resize(std::max<std::size_t>(2 * buffer_.size(), 4096));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    for (; used > INT_MAX; used -= INT_MAX) {  // pbump() takes an int
        pbump(INT_MAX);
    }
    pbump(static_cast<int>(used));
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    return sputc(traits_type::to_char_type(ch));
}

void WholeWriteBuffer::startFrame() {
    const std::string& clear = terminal::capabilities().clear;
    sputn(clear.data(), static_cast<std::streamsize>(clear.size()));
}

bool WholeWriteBuffer::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // Standard output was left non-blocking by someone else.
            terminal::waitToWrite(fd_);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

int WholeWriteBuffer::sync() {
    bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written ? 0 : -1;
}

void WholeWriteBuffer::passTo(frames::FrameWriter& frames) {
    frames.write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

struct ScreenWriteBuffer::Frames {
    explicit Frames(std::string& out) : painter(terminal::capabilities().screen, out) {}
    frames::SequencePainter painter;
    frames::FrameWriter writer{painter};
};

ScreenWriteBuffer::ScreenWriteBuffer(int fd) : WholeWriteBuffer(fd) {}
ScreenWriteBuffer::~ScreenWriteBuffer() = default;

void ScreenWriteBuffer::startFrame() {
    if (!frames_) {
        frames_ = std::make_unique<Frames>(out_);
        terminal::takeScreen(fd());
    }
    passTo(frames_->writer);
    if (terminal::screenChanged()) {
        int rows, cols;
        terminal::screenSize(fd(), rows, cols);
        frames_->writer.resize(rows, cols);
    }
    frames_->writer.startFrame();
}

int ScreenWriteBuffer::sync() {
    if (gone_) {
        return -1;
    }
    bool written;
    if (!frames_) {
        written = WholeWriteBuffer::sync() == 0;
    } else {
        passTo(frames_->writer);
        frames_->writer.flush();
        written = writeAll(out_.data(), out_.size());
        out_.clear();
        if (!written) {
            // What the terminal got of it is not known: the next flush draws
            // the frame whole, even with nothing new written.
            frames_->writer.redrawAll();
        }
    }
    if (!written && terminal::hungUp(fd())) {
        gone_ = true;
        // The terminal is gone but the game was not told (standard output is
        // not its controlling terminal): it ends as a hang-up ends it, unless
        // hang-ups are ignored, when it plays on without writing.
        raise(SIGHUP);
        return -1;
    }
    return 0;
}

void ScreenWriteBuffer::finish() {
    terminal::releaseScreen();
}
