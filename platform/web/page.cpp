// The program's side of the page's script. Every call here goes to the object
// the page hands to each instance of the program as Module.paddleball (see
// site/page.js); the async ones suspend the program with Asyncify while the
// page runs on.
#include "platform/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, paddleball_page_present, (), {
    return Module.paddleball ? 1 : 0;
});

EM_JS(void, paddleball_page_write, (const char* bytes, int size), {
    Module.paddleball.write(HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, paddleball_page_screen_size, (int* rows, int* cols), {
    const size = Module.paddleball.screenSize();
    HEAP32[rows >> 2] = size.rows;
    HEAP32[cols >> 2] = size.cols;
});

EM_ASYNC_JS(int, paddleball_page_read_line, (char* line, int capacity), {
    const bytes = await Module.paddleball.readLine(capacity);
    HEAPU8.set(bytes, line);
    return bytes.length;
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

void write(const char* bytes, std::size_t size) {
    if (size > 0) {
        paddleball_page_write(bytes, static_cast<int>(size));
    }
}

void screenSize(int& rows, int& cols) {
    paddleball_page_screen_size(&rows, &cols);
}

std::size_t readLine(char* line, std::size_t capacity) {
    return static_cast<std::size_t>(paddleball_page_read_line(line, static_cast<int>(capacity)));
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
