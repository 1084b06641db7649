#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cells.h"
#include "platform/consoleoutput.h"
#include "platform/web/page.h"
#include "platform/web/utf8.h"

namespace {

// The screen of the page, kept as cells: the program lays each frame out
// here and hands the page only the rows that changed since it last drew.
//
// Until the first frame the screen is the text written so far, flowing as on
// a terminal: the questions, the answers typed to them (edited here, as a
// terminal's line editing would: Backspace, Enter, Ctrl-D) and any message.
// That text is kept, so that a screen of another size (a phone turned) shows
// it wrapped anew. From the game's first clear on, each frame is laid out from
// the top-left corner, cut to the screen; a message written after it (on
// standard error) flows from where it ended.
class PageScreen {
public:
    // Standard output's text, in the order written.
    void write(std::string_view bytes) {
        if (framed_) {
            decoded_.clear();
            decoder_.decode(bytes, decoded_);
            screen_.writeFrame(decoded_);
        } else {
            keep(bytes);
        }
    }

    // Standard error's text: it flows even after a frame. The game writes
    // there only its last words (an index message), which are shown at the
    // questions' size, on lines of their own rather than wrapped at a narrow
    // board's width: the frame is carried over to that screen as it shows.
    void writeMessage(std::string_view bytes) {
        if (framed_) {
            if (!messaged_) {
                messaged_ = true;
                int rows = 0, cols = 0;
                page::textScreen(rows, cols);
                if (rows != screen_.height() || cols != screen_.width()) {
                    carryOver(rows, cols);
                }
            }
            decoded_.clear();
            decoder_.decode(bytes, decoded_);
            screen_.writeText(decoded_);
        } else {
            keep(bytes);
        }
    }

    // The game's clear: a new frame, on the screen as large as it is now.
    void startFrame() {
        framed_ = true;
        text_.clear();
        int rows = 0, cols = 0;
        page::screenSize(rows, cols);
        screen_.reset(cols, rows);
    }

    // Shows what was written, with the cursor where typing goes while a
    // question waits.
    void draw(bool cursorShown) {
        if (!framed_) {
            int rows = 0, cols = 0;
            page::screenSize(rows, cols);
            screen_.reset(cols, rows);
            // Decoded anew each time, from the start of the text.
            page::Utf8Decoder decoder;
            decoded_.clear();
            decoder.decode(text_, decoded_);
            decoder.decode(typed_, decoded_);
            screen_.writeText(decoded_);
        }
        const cells::Rect changed = cells::changedCells(shown_, screen_);
        changedRows_.clear();
        const bool resized =
            shown_.width() != screen_.width() || shown_.height() != screen_.height();
        for (int row = changed.top; row <= changed.bottom; row++) {
            if (resized || shown_.row(row) != screen_.row(row)) {
                changedRows_.push_back(row);
            }
        }
        if (!changedRows_.empty() || cursorShown != cursorShown_ ||
            shown_.cursorRow() != screen_.cursorRow() ||
            shown_.cursorColumn() != screen_.cursorColumn()) {
            page::draw(screen_, changedRows_.data(), changedRows_.size(), cursorShown);
        }
        shown_ = screen_;
        cursorShown_ = cursorShown;
    }

    // The screen at a new size, with what it shows from the top-left corner
    // to the cursor, cut to it as a frame is.
    void carryOver(int rows, int cols) {
        decoded_.clear();
        for (int row = 0; row <= screen_.cursorRow(); row++) {
            auto text = screen_.row(row);
            if (row < screen_.cursorRow()) {
                text = text.substr(0, text.find_last_not_of(U' ') + 1);  // npos + 1: none
                decoded_.append(text).push_back(U'\n');
            } else {
                decoded_.append(text.substr(0, static_cast<std::size_t>(screen_.cursorColumn())));
            }
        }
        screen_.reset(cols, rows);
        screen_.writeFrame(decoded_);
    }

    // Reads a line the player types in answer to the question on the screen,
    // echoing it, and gives it with its '\n'; without one when ended by
    // Ctrl-D, and empty at the end of the input (Ctrl-D on an empty line).
    std::string readLine() {
        typed_.clear();
        for (;;) {
            std::size_t used = 0;
            while (used < pending_.size()) {
                const char c = pending_[used++];
                if (c == '\r' || c == '\n' || c == '\x04') {
                    if (c != '\x04') {
                        typed_ += '\n';
                    }
                    pending_.erase(0, used);  // what was typed after it waits for the next
                    return handOver();
                }
                if (c == '\x7f' || c == '\b') {
                    // A whole character goes: its last byte and the ones
                    // that continue it.
                    while (!typed_.empty() && (typed_.back() & 0xC0) == 0x80) {
                        typed_.pop_back();
                    }
                    if (!typed_.empty()) {
                        typed_.pop_back();
                    }
                } else if (static_cast<unsigned char>(c) >= ' ' && typed_.size() < kLongestLine) {
                    typed_ += c;
                }
            }
            pending_.clear();
            draw(true);
            page::asking(question(), typed_);
            // Nothing typed means the screen changed size: drawn anew above.
            char buffer[256];
            pending_.assign(buffer, page::readTyped(buffer, sizeof buffer));
        }
    }

private:
    // As a terminal's line editing, a line holds at most this many bytes;
    // what is typed past it is dropped.
    static constexpr std::size_t kLongestLine = 4095;
    // The text kept for a new size is the end of what was written: far more
    // than any screen shows.
    static constexpr std::size_t kKeptText = 1 << 16;

    void keep(std::string_view bytes) {
        text_.append(bytes);
        if (text_.size() > kKeptText) {
            // From a line's start, so that what is kept wraps as it did.
            std::size_t from = text_.find('\n', text_.size() - kKeptText / 2);
            text_.erase(0, from == std::string::npos ? text_.size() - kKeptText / 2 : from + 1);
        }
    }

    // The question: the text on the line the answer is typed on.
    std::string question() const {
        const std::size_t lineEnd = text_.rfind('\n');
        return text_.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    }

    std::string handOver() {
        std::string line;
        line.swap(typed_);
        write(line);  // the echo stays on the screen
        draw(false);
        if (!line.empty()) {
            page::answered(line);
        }
        return line;
    }

    bool framed_ = false;    // the game has cleared the screen once
    bool messaged_ = false;  // a message was written after a frame
    std::string text_;       // what was written before the first frame
    std::string typed_;      // the answer being typed
    std::string pending_;    // typed, and not yet taken into the answer
    page::Utf8Decoder decoder_;
    std::u32string decoded_;
    cells::Screen<char32_t> screen_;  // as it is to be shown
    cells::Screen<char32_t> shown_;   // as the page shows it
    bool cursorShown_ = false;
    std::vector<int> changedRows_;
};

// Standard output on the page: collected between two flushes, then laid out
// on the screen, which draws what changed. It is handed over a bufferful at a
// time as it is written, so however large the board only the screen's cells
// are kept.
class PageOutput : public console::Output {
public:
    PageOutput();

    void startFrame() override {
        passOn();
        screen_.startFrame();
    }

    // Draws everything written, and gives standard error and input back.
    void finish() override;

    PageScreen& screen() { return screen_; }
    void passOn() {
        screen_.write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        setp(buffer_, buffer_ + sizeof buffer_);
    }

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
        screen_.draw(false);
        return 0;
    }

private:
    char buffer_[65536];  // the put area
    PageScreen screen_;
    std::unique_ptr<std::streambuf> errors_, input_;
    std::streambuf* previousErrors_ = nullptr;
    std::streambuf* previousInput_ = nullptr;
};

// Standard error on the page: each write is shown as it comes, after
// standard output (std::cerr flushes std::cout first). The game writes there
// only just before it ends (an index message).
class PageErrors : public std::streambuf {
public:
    explicit PageErrors(PageOutput& output) : output_(output) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        output_.passOn();
        output_.screen().writeMessage(std::string_view(text, static_cast<std::size_t>(count)));
        output_.screen().draw(false);
        return count;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            char c = traits_type::to_char_type(ch);
            xsputn(&c, 1);
        }
        return traits_type::not_eof(ch);
    }

private:
    PageOutput& output_;
};

// Standard input on the page: the lines the player types on the screen.
class PageInput : public std::streambuf {
public:
    explicit PageInput(PageOutput& output) : output_(output) {}

protected:
    int_type underflow() override {
        if (gptr() == egptr()) {
            output_.passOn();  // the question, should it not have been flushed
            line_ = output_.screen().readLine();
            if (line_.empty()) {
                return traits_type::eof();
            }
            setg(line_.data(), line_.data(), line_.data() + line_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    PageOutput& output_;
    std::string line_;
};

// Standard error and input go to the page's screen too, from the start of
// the program to its end.
PageOutput::PageOutput()
    : errors_(std::make_unique<PageErrors>(*this)), input_(std::make_unique<PageInput>(*this)) {
    setp(buffer_, buffer_ + sizeof buffer_);
    previousErrors_ = std::cerr.rdbuf(errors_.get());
    previousInput_ = std::cin.rdbuf(input_.get());
}

void PageOutput::finish() {
    sync();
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
