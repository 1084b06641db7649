#include "emulator.h"

#include <algorithm>

namespace testgame {

Emulator::Emulator(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    static VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
            if (prop == VTERM_PROP_CURSORVISIBLE) {
                static_cast<Emulator*>(self)->cursorVisible_ = value->boolean != 0;
            }
            return 1;
        };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_output_set_callback(
        vt_,
        [](const char* s, size_t len, void* self) {
            static_cast<Emulator*>(self)->keyBytes_.append(s, len);
        },
        this);
}

Emulator::~Emulator() {
    vterm_free(vt_);
}

// In pieces of the size a terminal reads at a time: libvterm crashes on some
// inputs of megabytes given in one call.
void Emulator::feed(const std::string& bytes) {
    constexpr std::size_t kPiece = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        vterm_input_write(vt_, bytes.data() + at, std::min(kPiece, bytes.size() - at));
    }
}

void Emulator::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

char Emulator::cell(int r, int c) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    uint32_t ch = cell.chars[0];
    return ch == 0 ? ' ' : ch < 128 ? static_cast<char>(ch) : '?';
}

std::string Emulator::row(int r) const {
    std::string text;
    for (int c = 0; c < cols_; c++) {
        text += cell(r, c);
    }
    return text.erase(text.find_last_not_of(' ') + 1);
}

std::string Emulator::beforeCursor() const {
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    std::string text;
    for (int c = 0; c < cursor.col && c < cols_; c++) {
        text += cell(cursor.row, c);
    }
    return text;
}

int Emulator::cursorRow() const {
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    return cursor.row;
}

int Emulator::cursorColumn() const {
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    return cursor.col;
}

std::string Emulator::bytesFor(VTermKey key) {
    keyBytes_.clear();
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    std::string bytes = keyBytes_;
    keyBytes_.clear();
    return bytes;
}

std::string Emulator::screen() const {
    std::string text;
    for (int r = 0; r < rows_; r++) {
        text += row(r) + "\n";
    }
    return text;
}

}  // namespace testgame
