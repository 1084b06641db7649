// Keys in test expectations: short ways to write them, a decoder's keys
// taken as a list, and a readable form in failure messages.
#ifndef PADDLEBALL_TESTS_KEY_HELPERS_H
#define PADDLEBALL_TESTS_KEY_HELPERS_H

#include <ostream>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/keys.h"

// Shows keys as {class, code} in failure messages.
inline void PrintTo(const Key& key, std::ostream* os) {
    *os << "{" << key.type << ", " << static_cast<int>(static_cast<unsigned char>(key.code)) << "}";
}

namespace testkeys {

constexpr Key ascii(char c) {
    return {ASCII, c};
}
constexpr Key arrow(char code) {
    return {ARROW, code};
}
constexpr Key fn(char n) {
    return {FUNCTION, n};
}
constexpr Key kEscape{ESCAPE, 1};

// Every key the decoder has ready, oldest first.
inline std::vector<Key> drain(KeyDecoder& decoder) {
    std::vector<Key> keys;
    Key key;
    while (decoder.next(key)) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace testkeys

#endif
