// The page the game runs on: the screen it draws the game's cells on, and the
// keyboard and touch controls, as the page's script (site/program.js) offers
// them to the program.
//
// Without a page (the unit tests, run under node) there is no screen:
// present() is false and the program keeps Emscripten's own standard streams.
#ifndef PADDLEBALL_PLATFORM_WEB_PAGE_H
#define PADDLEBALL_PLATFORM_WEB_PAGE_H

#include <cstddef>
#include <string>

#include "platform/cells.h"

namespace page {

// Whether the program runs on the page, with a screen to draw on.
bool present();

// The screen's size in character cells.
void screenSize(int& rows, int& cols);

// The screen for the program's messages, the size of the questions' (once
// the game plays it is the board's), and its size.
void textScreen(int& rows, int& cols);

// Shows screen: its size, the text of the rows listed (those that changed
// since the last call, all of them after a new size) and its cursor, shown
// or hidden. One call a frame.
void draw(const cells::Screen<char32_t>& screen, const int* rows, std::size_t count,
          bool cursorShown);

// Waits, without blocking the page, for what the player types while a
// question waits: UTF-8 text, with '\r' for Enter, '\x7f' for Backspace and
// '\x04' for Ctrl-D. Fills typed with at most capacity bytes of it, the rest
// being kept for the next call, and gives their count: 0 when the screen
// changed size instead, and is to be drawn again.
std::size_t readTyped(char* typed, std::size_t capacity);

// The question asked and the answer typed to it so far, for the page's
// keypad and its screen reader.
void asking(const std::string& question, const std::string& typed);

// A line handed to the program as the answer to a question.
void answered(const std::string& line);

// Keys: while the key window is open the page records each key pressed,
// instead of typing it into an answer.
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
