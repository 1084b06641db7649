#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "platform/consoleoutput.h"
#include "platform/controls.h"
#include "platform/frames.h"
#include "platform/web/page.h"

namespace {

// Standard output on the page: everything written between two flushes goes
// to the terminal in one write. The game's text goes through a frame writer,
// which passes the questions on as they are and draws each frame over the one
// before, cut to the terminal's size; it is handed over a bufferful at a time
// as it is written, so however large the board, only what the terminal shows
// is kept until the flush.
class PageOutput : public console::Output {
public:
    PageOutput();

    void startFrame() override {
        passOn();
        int rows = 0, cols = 0;
        page::screenSize(rows, cols);
        if (rows != rows_ || cols != cols_) {
            rows_ = rows;
            cols_ = cols;
            writer_.resize(rows, cols);
        }
        writer_.startFrame();
    }

    // Shows the cursor the first frame hid, after everything written before,
    // and gives standard error and input back.
    void finish() override;

protected:
    int_type overflow(int_type ch) override {
        passOn();
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        return sputc(traits_type::to_char_type(ch));
    }

    int sync() override {
        passOn();
        writer_.flush();
        page::write(out_.data(), out_.size());
        out_.clear();
        return 0;
    }

private:
    // Hands what was written since the last call to the frame writer.
    void passOn() {
        writer_.write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
    }

    char buffer_[65536];  // the put area
    std::string out_;     // what goes to the terminal at the next flush
    const frames::Controls controls_ = frames::ansiControls();
    frames::SequencePainter painter_{controls_, out_};
    frames::FrameWriter writer_{painter_};
    int rows_ = 0, cols_ = 0;  // the size the writer was last given
    std::unique_ptr<std::streambuf> errors_, input_;
    std::streambuf* previousErrors_ = nullptr;
    std::streambuf* previousInput_ = nullptr;
};

// Standard error on the page: each write goes to the terminal as it comes,
// after standard output (std::cerr flushes std::cout first). The game writes
// there only just before it ends (an index message).
class PageErrors : public std::streambuf {
protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        page::write(text, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            char c = traits_type::to_char_type(ch);
            page::write(&c, 1);
        }
        return traits_type::not_eof(ch);
    }
};

// Standard input on the page: the lines the player types into the terminal,
// edited there as a terminal's line editing would (echo, Backspace, Enter,
// Ctrl-D).
class PageInput : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() == egptr()) {
            std::size_t size = page::readLine(line_, sizeof line_);
            if (size == 0) {
                return traits_type::eof();
            }
            setg(line_, line_, line_ + size);
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    char line_[4096];
};

// Standard error and input go to the page's terminal too, from the start of
// the program to its end.
PageOutput::PageOutput()
    : errors_(std::make_unique<PageErrors>()), input_(std::make_unique<PageInput>()) {
    setp(buffer_, buffer_ + sizeof buffer_);
    previousErrors_ = std::cerr.rdbuf(errors_.get());
    previousInput_ = std::cin.rdbuf(input_.get());
}

void PageOutput::finish() {
    sync();
    page::write(controls_.showCursor.data(), controls_.showCursor.size());
    std::cerr.rdbuf(previousErrors_);
    std::cin.rdbuf(previousInput_);
}

}  // namespace

// Without a page (the unit tests under node) the streams are left as they
// are.
std::unique_ptr<console::Output> console::openOutput() {
    if (!page::present()) {
        return nullptr;
    }
    return std::make_unique<PageOutput>();
}
