#include "platform/keydecoder.h"

#include <cctype>

namespace {

constexpr char kEsc = '\x1b';

// The outcome of reading one key from the front of the unread bytes.
struct Match {
    enum Status { kNoMatch, kNeedMore, kDone };
    Status status;
    std::size_t length;      // bytes taken, when done
    std::optional<Key> key;  // none for a sequence that is no key press

    static Match noMatch() { return {kNoMatch, 0, std::nullopt}; }
    static Match needMore() { return {kNeedMore, 0, std::nullopt}; }
    static Match done(std::size_t length, std::optional<Key> key) { return {kDone, length, key}; }
};

unsigned char byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

Key ascii(unsigned char c) {
    return {ASCII, static_cast<char>(c)};
}
Key arrow(char code) {
    return {ARROW, code};
}
Key functionKey(int n) {
    return {FUNCTION, static_cast<char>(n)};
}

// The key an arrow or editing key's final byte names, in the forms
// ESC [ final and ESC O final (xterm, VT100, rxvt, the Linux console).
std::optional<Key> cursorKey(unsigned char final) {
    switch (final) {
        case 'A':
        case 'a':  // rxvt sends lower case for modified arrows
            return arrow(arrowcode::kUp);
        case 'B':
        case 'b':
            return arrow(arrowcode::kDown);
        case 'C':
        case 'c':
            return arrow(arrowcode::kRight);
        case 'D':
        case 'd':
            return arrow(arrowcode::kLeft);
        case 'H':
            return arrow(arrowcode::kHome);
        case 'F':
            return arrow(arrowcode::kEnd);
        case 'E':  // keypad 5 with Num Lock off ("begin")
            return ascii('5');
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1);
        default:
            return std::nullopt;
    }
}

// ESC [ n ~ : the VT220 editing and function keys, by their number n.
std::optional<Key> tildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return arrow(arrowcode::kHome);
        case 4:
        case 8:
            return arrow(arrowcode::kEnd);
        case 5:
            return arrow(arrowcode::kPageUp);
        case 6:
            return arrow(arrowcode::kPageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(n - 11);
        case 23:
        case 24:
            return functionKey(n - 12);
        default:  // Insert (2), Delete (3), F13 and up, paste brackets (200, 201)
            return std::nullopt;
    }
}

// The keys of the numeric keypad in application mode: ESC O p .. ESC O y are
// the digits 0 .. 9; the digits with an arrow meaning report it, the others
// (0 and 5) and the operator keys report the character printed on the key.
std::optional<Key> keypadKey(unsigned char final) {
    if (final >= 'p' && final <= 'y') {
        int digit = final - 'p';
        if (digit == 0 || digit == 5) {
            return ascii(static_cast<unsigned char>('0' + digit));
        }
        return arrow(static_cast<char>(digit));
    }
    switch (final) {
        case 'j':
            return ascii('*');
        case 'k':
            return ascii('+');
        case 'l':
            return ascii(',');
        case 'm':
            return ascii('-');
        case 'n':
            return ascii('.');
        case 'o':
            return ascii('/');
        case 'M':
            return ascii('\r');
        case 'X':
            return ascii('=');
        default:
            return std::nullopt;
    }
}

bool isParameterByte(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool isIntermediateByte(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool isFinalByte(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}

// Length of the UTF-8 character a lead byte starts, or 1 for any other byte.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead <= 0xf7) {
        return 4;
    }
    if (lead >= 0xe0) {
        return lead <= 0xef ? 3 : 1;
    }
    if (lead >= 0xc0) {
        return 2;
    }
    return 1;
}

// ESC [ params intermediates final: cursor, editing and function keys in
// their ANSI forms, with any modifier parameter (";5" for Ctrl) ignored.
// A sequence the game has no key for is still read to its final byte, so none
// of its bytes is mistaken for typed characters.
Match matchCsi(std::string_view bytes) {
    if (bytes.size() < 3) {
        return Match::needMore();
    }
    unsigned char third = byteAt(bytes, 2);
    if (third == '[') {  // Linux console F1-F5: ESC [ [ A .. ESC [ [ E
        if (bytes.size() < 4) {
            return Match::needMore();
        }
        unsigned char letter = byteAt(bytes, 3);
        return Match::done(4, letter >= 'A' && letter <= 'E'
                                  ? std::optional<Key>(functionKey(letter - 'A' + 1))
                                  : std::nullopt);
    }
    if (third == 'M') {  // X10 mouse report: three raw bytes follow
        return bytes.size() < 6 ? Match::needMore() : Match::done(6, std::nullopt);
    }

    std::size_t i = 2;
    int number = 0;  // the first parameter
    bool inFirst = true;
    bool isPrivate = third == '<' || third == '=' || third == '>' || third == '?';
    while (i < bytes.size() && isParameterByte(byteAt(bytes, i))) {
        unsigned char c = byteAt(bytes, i);
        if (c == ';') {
            inFirst = false;
        } else if (inFirst && c >= '0' && c <= '9' && number < 1000) {
            number = number * 10 + (c - '0');
        }
        i++;
    }
    // rxvt marks modified editing keys with '$', '^' or '@' in place of '~'.
    bool rxvtModified = i < bytes.size() && byteAt(bytes, i) == '$' && i > 2;
    while (!rxvtModified && i < bytes.size() && isIntermediateByte(byteAt(bytes, i))) {
        i++;
    }
    if (i == bytes.size()) {
        return Match::needMore();
    }
    unsigned char final = byteAt(bytes, i);
    if (!rxvtModified && !isFinalByte(final)) {
        // Cut short by a byte that cannot be in a sequence: ESC [ alone is
        // Alt-[, anything longer is dropped; the byte starts a new key.
        return i == 2 ? Match::done(2, ascii('[')) : Match::done(i, std::nullopt);
    }
    if (isPrivate) {
        return Match::done(i + 1, std::nullopt);  // mouse and other reports
    }
    switch (final) {
        case '~':
        case '$':
        case '^':
        case '@':
            return Match::done(i + 1, tildeKey(number));
        case 'G':  // keypad 5 on the Linux console
            return Match::done(i + 1, ascii('5'));
        case 'Z':  // Shift-Tab; the Shift is dropped
            return Match::done(i + 1, ascii('\t'));
        default:
            return Match::done(i + 1, cursorKey(final));
    }
}

// ESC O final (SS3): cursor keys in application mode, F1-F4 and the keypad
// in application mode. Some terminals put a modifier digit before the final.
Match matchSs3(std::string_view bytes) {
    std::size_t i = 2;
    while (i < bytes.size() && (std::isdigit(byteAt(bytes, i)) || byteAt(bytes, i) == ';')) {
        i++;
    }
    if (i == bytes.size()) {
        return Match::needMore();
    }
    unsigned char final = byteAt(bytes, i);
    if (!isFinalByte(final)) {
        return i == 2 ? Match::done(2, ascii('O')) : Match::done(i, std::nullopt);
    }
    std::optional<Key> key = keypadKey(final);
    return Match::done(i + 1, key ? key : cursorKey(final));
}

Match matchTable(const KeyTable& table, std::string_view bytes) {
    Match best = Match::noMatch();
    for (const auto& [sequence, key] : table) {
        if (sequence.size() > bytes.size()) {
            if (sequence.compare(0, bytes.size(), bytes) == 0) {
                return Match::needMore();
            }
        } else if (sequence.size() > best.length && bytes.substr(0, sequence.size()) == sequence) {
            best = Match::done(sequence.size(), key);
        }
    }
    return best;
}

Match matchKey(const KeyTable& table, std::string_view bytes) {
    unsigned char first = byteAt(bytes, 0);
    if (first != kEsc) {
        std::size_t length = utf8Length(first);
        for (std::size_t i = 1; i < length; i++) {
            if (i == bytes.size()) {
                return Match::needMore();
            }
            if ((byteAt(bytes, i) & 0xc0) != 0x80) {
                return Match::done(i, ascii(first));  // broken UTF-8: the lead alone
            }
        }
        return Match::done(length, ascii(first));
    }

    Match known = matchTable(table, bytes);
    if (known.status == Match::kNeedMore) {
        return known;
    }

    Match common = Match::needMore();
    if (bytes.size() >= 2) {
        unsigned char second = byteAt(bytes, 1);
        if (second == kEsc) {
            // ESC ESC: the first is the Escape key; the second starts anew.
            common = Match::done(1, Key{ESCAPE, 1});
        } else if (second == '[') {
            common = matchCsi(bytes);
        } else if (second == 'O') {
            common = matchSs3(bytes);
        } else {
            // ESC before a key is how terminals send Alt with it; the
            // modifier is dropped, leaving the key.
            Match inner = matchKey(table, bytes.substr(1));
            common =
                inner.status == Match::kDone ? Match::done(inner.length + 1, inner.key) : inner;
        }
    }
    if (common.status == Match::kNeedMore) {
        return common;
    }
    if (known.status == Match::kDone && known.length >= common.length) {
        return known;
    }
    return common;
}

}  // namespace

KeyDecoder::KeyDecoder(KeyTable table) : table_(std::move(table)) {}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
    if (bytes.empty()) {
        return;
    }
    expire(now);  // what waited past the timeout ends before these bytes
    pending_.append(bytes);
    lastByte_ = now;
    decode(false);
}

void KeyDecoder::expire(Clock::time_point now) {
    if (!pending_.empty() && now - lastByte_ >= kEscapeTimeout) {
        decode(true);
    }
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
    if (pending_.empty()) {
        return std::nullopt;
    }
    return lastByte_ + kEscapeTimeout;
}

bool KeyDecoder::next(Key& key) {
    if (keys_.empty()) {
        return false;
    }
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void KeyDecoder::decode(bool timedOut) {
    std::size_t start = 0;
    while (start < pending_.size()) {
        std::string_view rest(pending_.data() + start, pending_.size() - start);
        Match m = matchKey(table_, rest);
        if (m.status == Match::kNeedMore) {
            if (!timedOut && rest.size() <= kLongestSequence) {
                break;
            }
            // The sequence will not be finished: settle it from what came.
            Match known = matchTable(table_, rest);
            if (known.status == Match::kDone) {
                m = known;
            } else if (rest.size() == 1) {
                m = Match::done(1, Key{ESCAPE, 1});  // a lone Escape
            } else if (byteAt(rest, 0) != kEsc) {
                m = Match::done(rest.size(), ascii(byteAt(rest, 0)));  // cut UTF-8
            } else if (rest.size() == 2 || byteAt(rest, 1) >= 0xc0) {
                // Alt with '[' or 'O', or Alt with a cut UTF-8 character.
                m = Match::done(rest.size(), ascii(byteAt(rest, 1)));
            } else {
                m = Match::done(rest.size(), std::nullopt);  // a cut escape sequence
            }
        }
        if (m.key) {
            keys_.push_back(*m.key);
        }
        start += m.length;
    }
    pending_.erase(0, start);
}
