#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cells.h"
#include "platform/consoleoutput.h"
#include "platform/controls.h"
#include "platform/frames.h"
#include "platform/windows/output.h"

namespace {

consoleoutput::CellWriter cellWriter = WriteConsoleOutputW;

// Standard output on Windows, collected between two flushes and handed over
// in one go.
//
// On a console, escape sequences cannot be relied on (older consoles and
// Wine's print them as text), so the screen clear is not written out: it
// marks where a frame starts, and at the flush the frame is laid out on the
// console window's cells and drawn by a single WriteConsoleOutputW of the
// rectangle of cells that changed since the last frame (the whole window
// now and then). No blank or half-drawn window is ever shown, and the cursor
// is then put where the frame's text ended.
//
// On a pipe or a file the clear is the ANSI one, as the POSIX build writes
// when it knows nothing of the terminal, and the bytes go out unchanged,
// lines ending in "\n": a script reads the output of both builds alike.
class ConsoleOutput : public console::Output {
public:
    ConsoleOutput();
    void startFrame() override;
    void prepareFrame();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool writeBytes(std::string_view bytes);
    bool writeText(std::string_view text);
    void drawFrame(std::string_view text);
    void widen(std::string_view text);

    static constexpr std::size_t kNoClear = std::string::npos;

    HANDLE out_;
    bool console_ = false;
    bool broken_ = false;             // the output is gone: what is written is dropped
    std::string text_;                // kept from flush to flush, so a tick allocates nothing
    std::size_t clearAt_ = kNoClear;  // where the frame starts in text_, on a console
    CONSOLE_SCREEN_BUFFER_INFO prepared_ = {};  // the window, looked up ahead
    bool isPrepared_ = false;
    std::wstring wide_;
    cells::Screen<wchar_t> frame_;
    std::vector<CHAR_INFO> cells_;
    // The last frame drawn, in the window it was drawn in, and when the
    // next is drawn whole.
    cells::Screen<wchar_t> shown_;
    SMALL_RECT shownWindow_ = {};
    WORD shownAttributes_ = 0;
    frames::WholeRedraws redraws_;
};

ConsoleOutput::ConsoleOutput() : out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode;
    if (out_ == nullptr || out_ == INVALID_HANDLE_VALUE) {
        broken_ = true;  // started detached: nowhere to write
    } else {
        console_ = GetConsoleMode(out_, &mode) != 0;
    }
}

void ConsoleOutput::startFrame() {
    if (broken_) {
        return;
    }
    if (!console_) {
        text_ += frames::kAnsiClear;
    } else if (clearAt_ == kNoClear) {
        clearAt_ = text_.size();
    } else {
        text_.resize(clearAt_);  // a frame cleared before it was shown
    }
}

void ConsoleOutput::prepareFrame() {
    isPrepared_ = console_ && GetConsoleScreenBufferInfo(out_, &prepared_);
}

ConsoleOutput::int_type ConsoleOutput::overflow(int_type ch) {
    if (!traits_type::eq_int_type(ch, traits_type::eof()) && !broken_) {
        text_ += traits_type::to_char_type(ch);
    }
    return traits_type::not_eof(ch);
}

std::streamsize ConsoleOutput::xsputn(const char* s, std::streamsize n) {
    if (!broken_) {
        text_.append(s, static_cast<std::size_t>(n));
    }
    return n;
}

int ConsoleOutput::sync() {
    if (!console_) {
        const bool ok = writeBytes(text_);
        broken_ = broken_ || !ok;
        text_.clear();
        return ok ? 0 : -1;
    }
    // On the console a failure is not an error of the stream, which would
    // drop every later frame and "Game Over" with them: a frame that failed
    // is drawn whole next time (drawFrame asks for it), and text that failed
    // goes again at the next flush, ahead of what follows.
    std::string_view all(text_);
    const std::size_t before = clearAt_ == kNoClear ? all.size() : clearAt_;
    const bool textWritten = before == 0 || writeText(all.substr(0, before));
    if (clearAt_ != kNoClear) {
        drawFrame(all.substr(before));
    }
    text_.resize(textWritten ? 0 : before);
    clearAt_ = kNoClear;
    return 0;
}

bool ConsoleOutput::writeBytes(std::string_view bytes) {
    while (!bytes.empty() && !broken_) {
        DWORD chunk = bytes.size() < 0x40000000 ? static_cast<DWORD>(bytes.size()) : 0x40000000;
        DWORD written = 0;
        if (!WriteFile(out_, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The game's text is UTF-8 (all of it ASCII, in fact); the console takes
// UTF-16, whatever its code page.
void ConsoleOutput::widen(std::string_view text) {
    wide_.clear();
    if (text.empty()) {
        return;
    }
    int length = static_cast<int>(text.size());
    int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    wide_.resize(static_cast<std::size_t>(needed));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide_.data(), needed);
}

// Text outside a frame (the prompts, "Game Over"), written where the cursor is.
bool ConsoleOutput::writeText(std::string_view text) {
    redraws_.redrawAll();
    widen(text);
    DWORD written = 0;
    return WriteConsoleW(out_, wide_.data(), static_cast<DWORD>(wide_.size()), &written, nullptr) !=
           0;
}

void ConsoleOutput::drawFrame(std::string_view text) {
    CONSOLE_SCREEN_BUFFER_INFO info = prepared_;
    if (!isPrepared_ && !GetConsoleScreenBufferInfo(out_, &info)) {
        writeText(text);
        return;
    }
    isPrepared_ = false;  // the next frame looks again: the window may change
    SMALL_RECT window = info.srWindow;
    widen(text);
    frame_.reset(window.Right - window.Left + 1, window.Bottom - window.Top + 1);
    frame_.writeFrame(wide_);

    // Only the rectangle of cells that changed is written, unless the window
    // may not show the last frame (WholeRedraws): a window moved or resized
    // and new colours among the reasons.
    if (window.Left != shownWindow_.Left || window.Top != shownWindow_.Top ||
        window.Right != shownWindow_.Right || window.Bottom != shownWindow_.Bottom ||
        info.wAttributes != shownAttributes_) {
        redraws_.redrawAll();
    }
    const bool whole = redraws_.due();
    const cells::Rect changed = whole ? cells::Rect{0, 0, frame_.width() - 1, frame_.height() - 1}
                                      : cells::changedCells(shown_, frame_);
    bool ok = true;
    if (!changed.empty()) {
        cells_.resize(frame_.cells().size());
        for (std::size_t i = 0; i < cells_.size(); i++) {
            cells_[i].Char.UnicodeChar = frame_.cells()[i];
            cells_[i].Attributes = info.wAttributes;  // the colours the player has set
        }
        COORD size = {static_cast<SHORT>(frame_.width()), static_cast<SHORT>(frame_.height())};
        COORD from = {static_cast<SHORT>(changed.left), static_cast<SHORT>(changed.top)};
        SMALL_RECT to = {static_cast<SHORT>(window.Left + changed.left),
                         static_cast<SHORT>(window.Top + changed.top),
                         static_cast<SHORT>(window.Left + changed.right),
                         static_cast<SHORT>(window.Top + changed.bottom)};
        ok = cellWriter(out_, cells_.data(), size, from, &to) != 0;
    }
    if (whole) {
        redraws_.drawn();
    }
    if (!ok) {
        redraws_.redrawAll();
    }
    COORD cursor = {static_cast<SHORT>(window.Left + frame_.cursorColumn()),
                    static_cast<SHORT>(window.Top + frame_.cursorRow())};
    shownWindow_ = window;
    shownAttributes_ = info.wAttributes;
    std::swap(shown_, frame_);
    // From the second frame on the cursor is normally there already; each
    // console call is a round trip to the console, so this one is saved.
    if (cursor.X != info.dwCursorPosition.X || cursor.Y != info.dwCursorPosition.Y) {
        SetConsoleCursorPosition(out_, cursor);
    }
}

// The program's standard output, which Pause prepares the next frame of.
ConsoleOutput* output = nullptr;

}  // namespace

std::unique_ptr<console::Output> console::openOutput() {
    // The C runtime would end each line on standard error with "\r\n" in a
    // pipe or a file; the index messages end in "\n" as on Linux. (A console
    // moves to a new line on "\n" alone.)
    _setmode(_fileno(stderr), _O_BINARY);
    auto opened = std::make_unique<ConsoleOutput>();
    output = opened.get();
    return opened;
}

void consoleoutput::useCellWriter(CellWriter writer) {
    cellWriter = writer != nullptr ? writer : WriteConsoleOutputW;
}

void consoleoutput::prepareFrame() {
    if (output != nullptr) {
        output->prepareFrame();
    }
}
