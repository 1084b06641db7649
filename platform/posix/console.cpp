#include "platform/console.h"

#include <unistd.h>

#include <iostream>

#include "platform/posix/output.h"
#include "platform/posix/terminal.h"

namespace {

// Standard error, when it shares the terminal with the frames: whatever is
// written there lands somewhere on the screen, so the next frame is drawn
// whole. (std::cerr is unbuffered and tied to std::cout: the frame before the
// text is sent first.)
class ErrorOutput : public std::streambuf {
public:
    ErrorOutput(std::streambuf* target, ScreenWriteBuffer& screen)
        : target_(target), screen_(screen) {}

protected:
    int_type overflow(int_type ch) override {
        screen_.redrawAll();
        return traits_type::eq_int_type(ch, traits_type::eof())
                   ? traits_type::not_eof(ch)
                   : target_->sputc(traits_type::to_char_type(ch));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        screen_.redrawAll();
        return target_->sputn(s, n);
    }
    int sync() override { return target_->pubsync(); }

private:
    std::streambuf* target_;
    ScreenWriteBuffer& screen_;
};

// Installed before main runs and removed after it returns, so every write to
// std::cout in the program goes through it. std::cout is constructed before
// this object (the <iostream> above sees to that) and flushed after it. On a
// terminal the frames are drawn in place; anywhere else (a pipe, a file) the
// text goes out as the game wrote it, so that a script reads plain frames.
struct ConsoleSetup {
    std::unique_ptr<WholeWriteBuffer> buffer;
    std::streambuf* previous;
    std::unique_ptr<ErrorOutput> errors;
    std::streambuf* previousErrors = nullptr;

    ConsoleSetup()
        : buffer(isatty(STDOUT_FILENO) ? std::make_unique<ScreenWriteBuffer>(STDOUT_FILENO)
                                       : std::make_unique<WholeWriteBuffer>(STDOUT_FILENO)),
          previous(std::cout.rdbuf(buffer.get())) {
        auto* screen = dynamic_cast<ScreenWriteBuffer*>(buffer.get());
        if (screen != nullptr && isatty(STDERR_FILENO)) {
            errors = std::make_unique<ErrorOutput>(std::cerr.rdbuf(), *screen);
            previousErrors = std::cerr.rdbuf(errors.get());
        }
    }
    ~ConsoleSetup() {
        std::cout.flush();
        terminal::releaseScreen();
        std::cout.rdbuf(previous);
        if (errors) {
            std::cerr.rdbuf(previousErrors);
        }
    }
} consoleSetup;

}  // namespace

void clrscr() {
    if (auto* screen = dynamic_cast<ScreenWriteBuffer*>(std::cout.rdbuf())) {
        screen->startFrame();
    } else {
        // Whatever is pending goes out ahead of the blanking, in the same
        // write as the board that follows it.
        std::cout << terminal::capabilities().clear;
    }
}
