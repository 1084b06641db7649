// The program's side of the page's script. Every call here goes to the object
// the page hands to each instance of the program as Module.paddleball (see
// site/program.js); the async ones suspend the program with Asyncify while the
// page runs on.
#include "platform/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, paddleball_page_present, (), {
    return Module.paddleball ? 1 : 0;
});

EM_JS(void, paddleball_page_screen_size, (int* rows, int* cols), {
    const size = Module.paddleball.screenSize();
    HEAP32[rows >> 2] = size.rows;
    HEAP32[cols >> 2] = size.cols;
});

EM_JS(void, paddleball_page_text_screen, (int* rows, int* cols), {
    const size = Module.paddleball.textScreen();
    HEAP32[rows >> 2] = size.rows;
    HEAP32[cols >> 2] = size.cols;
});

// Each row listed goes to the page as a string of its cells.
EM_JS(void, paddleball_page_draw, (const char32_t* cells, int width, int height, const int* rows,
                                   int count, int cursorRow, int cursorColumn, int cursorShown), {
    const changed = new Array(count);
    for (let i = 0; i < count; i++) {
        const row = HEAP32[(rows >> 2) + i];
        const start = (cells >> 2) + row * width;
        changed[i] = [row, String.fromCodePoint.apply(null, HEAPU32.subarray(start, start + width))];
    }
    Module.paddleball.draw({width, height, rows: changed,
                            cursor: {row: cursorRow, column: cursorColumn, shown: cursorShown !== 0}});
});

EM_ASYNC_JS(int, paddleball_page_read_typed, (char* typed, int capacity), {
    const bytes = await Module.paddleball.readTyped(capacity);
    HEAPU8.set(bytes, typed);
    return bytes.length;
});

EM_JS(void, paddleball_page_asking, (const char* question, int questionSize, const char* typed,
                                     int typedSize), {
    Module.paddleball.asking(UTF8ToString(question, questionSize), UTF8ToString(typed, typedSize));
});

EM_JS(void, paddleball_page_answered, (const char* line, int size), {
    Module.paddleball.answered(UTF8ToString(line, size));
});

EM_JS(void, paddleball_page_record_keys, (int on), {
    Module.paddleball.recordKeys(on !== 0);
});

EM_JS(int, paddleball_page_take_key, (char* name, int capacity, int* ctrl), {
    const key = Module.paddleball.takeKey();
    if (!key) {
        return -1;
    }
    HEAP32[ctrl >> 2] = key.ctrl ? 1 : 0;
    return stringToUTF8(key.name, name, capacity);
});

EM_ASYNC_JS(void, paddleball_page_sleep, (double milliseconds), {
    await Module.paddleball.sleep(milliseconds);
});

EM_JS(double, paddleball_page_now, (), {
    return performance.now();
});
// clang-format on

namespace page {

bool present() {
    return paddleball_page_present() != 0;
}

void screenSize(int& rows, int& cols) {
    paddleball_page_screen_size(&rows, &cols);
}

void textScreen(int& rows, int& cols) {
    paddleball_page_text_screen(&rows, &cols);
}

void draw(const cells::Screen<char32_t>& screen, const int* rows, std::size_t count,
          bool cursorShown) {
    paddleball_page_draw(screen.cells().data(), screen.width(), screen.height(), rows,
                         static_cast<int>(count), screen.cursorRow(), screen.cursorColumn(),
                         cursorShown ? 1 : 0);
}

std::size_t readTyped(char* typed, std::size_t capacity) {
    return static_cast<std::size_t>(paddleball_page_read_typed(typed, static_cast<int>(capacity)));
}

void asking(const std::string& question, const std::string& typed) {
    paddleball_page_asking(question.data(), static_cast<int>(question.size()), typed.data(),
                           static_cast<int>(typed.size()));
}

void answered(const std::string& line) {
    paddleball_page_answered(line.data(), static_cast<int>(line.size()));
}

void recordKeys(bool on) {
    paddleball_page_record_keys(on ? 1 : 0);
}

bool takeKey(std::string& name, bool& ctrl) {
    char buffer[64];  // key names are short: "PageDown", "F12", one character
    int pressed = 0;
    int size = paddleball_page_take_key(buffer, sizeof buffer, &pressed);
    if (size < 0) {
        return false;
    }
    name.assign(buffer, static_cast<std::size_t>(size));
    ctrl = pressed != 0;
    return true;
}

void sleep(double milliseconds) {
    paddleball_page_sleep(milliseconds);
}

double now() {
    return paddleball_page_now();
}

}  // namespace page
