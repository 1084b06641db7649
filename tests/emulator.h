// A terminal emulated by libvterm and fed bytes by the test: what a screen
// shows after a program's output, or after any piece of it.
#ifndef PADDLEBALL_TESTS_EMULATOR_H
#define PADDLEBALL_TESTS_EMULATOR_H

#include <vterm.h>

#include <string>

namespace testgame {

class Emulator {
public:
    Emulator(int rows, int cols);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes);
    void resize(int rows, int cols);

    char cell(int r, int c) const;
    std::string row(int r) const;  // one screen row, trailing blanks dropped
    std::string screen() const;    // all rows, each ended by '\n'
    // The text on the cursor's row left of the cursor, blanks kept: "$ " when
    // a shell with that prompt waits for a command.
    std::string beforeCursor() const;
    // What the terminal sends for key in its current modes (ESC O A for Up in
    // keypad transmit mode, ESC [ A without).
    std::string bytesFor(VTermKey key);
    bool cursorVisible() const { return cursorVisible_; }
    // Where the cursor is, from 0 at the top-left corner.
    int cursorRow() const;
    int cursorColumn() const;
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, cols_;
    bool cursorVisible_ = true;
    std::string keyBytes_;  // what the terminal sends back to the program
};

}  // namespace testgame

#endif
