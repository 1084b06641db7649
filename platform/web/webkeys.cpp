#include "platform/web/webkeys.h"

namespace {

struct Named {
    std::string_view name;
    Key key;
};

constexpr Named kNamedKeys[] = {
    {"ArrowUp", {ARROW, arrowcode::kUp}},
    {"ArrowDown", {ARROW, arrowcode::kDown}},
    {"ArrowLeft", {ARROW, arrowcode::kLeft}},
    {"ArrowRight", {ARROW, arrowcode::kRight}},
    {"Home", {ARROW, arrowcode::kHome}},
    {"End", {ARROW, arrowcode::kEnd}},
    {"PageUp", {ARROW, arrowcode::kPageUp}},
    {"PageDown", {ARROW, arrowcode::kPageDown}},
    {"Escape", {ESCAPE, 1}},
    {"Enter", {ASCII, '\r'}},
    {"Tab", {ASCII, '\t'}},
    {"Backspace", {ASCII, '\x7f'}},
};

// The length in bytes of the one UTF-8 character name holds, or 0 when it
// holds more or less than one.
std::size_t oneCharacter(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    auto lead = static_cast<unsigned char>(name[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    return name.size() == length ? length : 0;
}

}  // namespace

std::optional<Key> webKey(std::string_view name, bool ctrl) {
    for (const Named& named : kNamedKeys) {
        if (name == named.name) {
            return named.key;
        }
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int number = 0;
        for (char digit : name.substr(1)) {
            if (digit < '0' || digit > '9') {
                return std::nullopt;
            }
            number = number * 10 + (digit - '0');
        }
        if (number >= 1 && number <= 12) {
            return Key{FUNCTION, static_cast<char>(number)};
        }
        return std::nullopt;
    }
    if (oneCharacter(name) == 0) {
        return std::nullopt;  // a key that types nothing: Shift, Insert, "Unidentified"
    }
    char first = name[0];
    if (ctrl) {
        // Ctrl with a letter, one of @ [ \ ] ^ _ or the space bar is a
        // control character, as a terminal sends it; with any other
        // character, that character.
        if (first >= 'a' && first <= 'z') {
            first = static_cast<char>(first - 'a' + 'A');
        }
        if (first == '[') {
            return Key{ESCAPE, 1};  // Ctrl-[ is the Escape key's own byte
        }
        if (first >= '@' && first <= '_') {
            return Key{ASCII, static_cast<char>(first - '@')};
        }
        if (first == ' ') {
            return Key{ASCII, '\0'};
        }
    }
    return Key{ASCII, first};
}
