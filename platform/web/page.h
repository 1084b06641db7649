// The page the game runs on: an xterm.js terminal and the keyboard, as the
// page's script (site/page.js) offers them to the program.
//
// Without a page (the unit tests, run under node) there is no terminal:
// present() is false and the program keeps Emscripten's own standard streams.
#ifndef PADDLEBALL_PLATFORM_WEB_PAGE_H
#define PADDLEBALL_PLATFORM_WEB_PAGE_H

#include <cstddef>
#include <string>

namespace page {

// Whether the program runs on the page, with a terminal to write to.
bool present();

// Hands bytes (UTF-8) to the terminal in one write.
void write(const char* bytes, std::size_t size);

// The terminal's size in character cells.
void screenSize(int& rows, int& cols);

// Waits, without blocking the page, for the next line the player ends with
// Enter (its '\n' included) or with Ctrl-D (without one). Fills line with at
// most capacity bytes of it, the rest being kept for the next call, and gives
// their count; 0 at the end of the input (Ctrl-D on an empty line).
std::size_t readLine(char* line, std::size_t capacity);

// Keys: while the key window is open the page records each key pressed on the
// terminal, instead of editing a line with it.
void recordKeys(bool on);

// The oldest key recorded and not yet taken, as the KeyboardEvent's key name
// ("ArrowUp", "a", "F5") and whether Ctrl was held; false when none waits.
bool takeKey(std::string& name, bool& ctrl);

// Sleeps for the given number of milliseconds (0: only lets the page run)
// and lets the page run meanwhile.
void sleep(double milliseconds);

// Milliseconds on the page's clock (performance.now()).
double now();

}  // namespace page

#endif
