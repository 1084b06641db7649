// The page's key names as the game's key classes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/web/webkeys.h"
#include "tests/key_helpers.h"

namespace {

using namespace testkeys;

struct Case {
    std::string name;
    bool ctrl;
    std::optional<Key> key;
};

TEST(WebKeys, EachKeyAsATerminalSendsIt) {
    const Case cases[] = {
        {"ArrowUp", false, arrow(arrowcode::kUp)},
        {"ArrowDown", false, arrow(arrowcode::kDown)},
        {"ArrowLeft", false, arrow(arrowcode::kLeft)},
        {"ArrowRight", false, arrow(arrowcode::kRight)},
        {"Home", false, arrow(arrowcode::kHome)},
        {"End", false, arrow(arrowcode::kEnd)},
        {"PageUp", false, arrow(arrowcode::kPageUp)},
        {"PageDown", false, arrow(arrowcode::kPageDown)},
        {"ArrowUp", true, arrow(arrowcode::kUp)},
        {"F1", false, fn(1)},
        {"F9", false, fn(9)},
        {"F10", false, fn(10)},
        {"F12", false, fn(12)},
        {"Escape", false, kEscape},
        {"a", false, ascii('a')},
        {"A", false, ascii('A')},
        {" ", false, ascii(' ')},
        {"~", false, ascii('~')},
        {"F", false, ascii('F')},  // the letter, not a function key
        {"Enter", false, ascii('\r')},
        {"Tab", false, ascii('\t')},
        {"Backspace", false, ascii('\x7f')},
        {"c", true, ascii('\x03')},
        {"D", true, ascii('\x04')},
        {"[", true, kEscape},
        {" ", true, ascii('\0')},
        {"1", true, ascii('1')},
        {"\xc3\xa9", false, ascii('\xc3')},          // é: its first UTF-8 byte
        {"\xe2\x82\xac", false, ascii('\xe2')},      // €
        {"\xf0\x9f\x98\x80", false, ascii('\xf0')},  // an emoji
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webKey(c.name, c.ctrl), c.key) << c.name << (c.ctrl ? " with Ctrl" : "");
    }
}

TEST(WebKeys, KeysThatTypeNothingAreNoKeys) {
    for (const char* name : {"Shift", "Control", "Alt", "Meta", "CapsLock", "Insert", "Delete",
                             "F0", "F13", "F24", "Fx", "Unidentified", "Dead", "", "ab"}) {
        EXPECT_EQ(webKey(name, false), std::nullopt) << name;
    }
}

}  // namespace
