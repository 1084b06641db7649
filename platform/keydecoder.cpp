#include "platform/keydecoder.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kEsc = '\x1b';

// The outcome of reading one key from the front of the unread bytes.
struct Match {
    enum Status { kNoMatch, kNeedMore, kDone };
    Status status;
    std::size_t length;      // bytes taken, when done
    std::optional<Key> key;  // none for a sequence that is no key press
    // The bytes taken are one whole escape sequence: a string of the
    // terminal's table, or a CSI or SS3 form read to its final byte.
    bool whole;

    static Match noMatch() { return {kNoMatch, 0, std::nullopt, false}; }
    static Match needMore() { return {kNeedMore, 0, std::nullopt, false}; }
    static Match done(std::size_t length, std::optional<Key> key) {
        return {kDone, length, key, false};
    }
    static Match sequence(std::size_t length, std::optional<Key> key) {
        return {kDone, length, key, true};
    }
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
        return Match::sequence(4, letter >= 'A' && letter <= 'E'
                                      ? std::optional<Key>(functionKey(letter - 'A' + 1))
                                      : std::nullopt);
    }
    // ESC [ M is read as an ordinary sequence, not as the start of an X10
    // mouse report (three raw bytes after it): the game never turns mouse
    // reporting on, and SCO-style terminals send ESC [ M for F1.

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
        return Match::sequence(i + 1, std::nullopt);  // reports, never keys
    }
    switch (final) {
        case '~':
        case '$':
        case '^':
        case '@':
            return Match::sequence(i + 1, tildeKey(number));
        case 'G':  // keypad 5 on the Linux console
            return Match::sequence(i + 1, ascii('5'));
        case 'Z':  // Shift-Tab; the Shift is dropped
            return Match::sequence(i + 1, ascii('\t'));
        default:
            return Match::sequence(i + 1, cursorKey(final));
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
    return Match::sequence(i + 1, key ? key : cursorKey(final));
}

// The longest of the terminal's strings at the front of the bytes. While more
// bytes may come, a longer string they could still complete is waited for;
// once none will, the longest string already complete is taken.
Match matchTable(const KeyTable& table, std::string_view bytes, bool moreMayCome = true) {
    Match best = Match::noMatch();
    for (const auto& [sequence, key] : table) {
        if (sequence.size() > bytes.size()) {
            if (moreMayCome && sequence.compare(0, bytes.size(), bytes) == 0) {
                return Match::needMore();
            }
        } else if (sequence.size() > best.length && bytes.substr(0, sequence.size()) == sequence) {
            best = Match::sequence(sequence.size(), key);
        }
    }
    return best;
}

// The terminal's own string, unless a common form reads more of the bytes or
// still waits for more.
Match longer(const Match& known, const Match& common) {
    if (common.status == Match::kNeedMore) {
        return common;
    }
    if (known.status == Match::kDone && known.length >= common.length) {
        return known;
    }
    return common;
}

// An escape sequence at the front of the bytes (which start with ESC): one
// of the terminal's strings, or a CSI or SS3 form, whichever reads more. A
// CSI or SS3 form cut short by a stray byte counts only where wholeOnly is
// false; after an ESC that starts neither form, the rest is read by
// otherwise.
template <typename Otherwise>
Match matchEscape(const KeyTable& table, std::string_view bytes, bool wholeOnly,
                  Otherwise otherwise) {
    Match known = matchTable(table, bytes);
    if (known.status == Match::kNeedMore) {
        return known;
    }
    Match common = Match::needMore();
    if (bytes.size() >= 2) {
        const unsigned char second = byteAt(bytes, 1);
        if (second == '[') {
            common = matchCsi(bytes);
        } else if (second == 'O') {
            common = matchSs3(bytes);
        } else {
            common = otherwise(second);
        }
        if (wholeOnly && common.status == Match::kDone && !common.whole) {
            common = Match::noMatch();  // cut short: ESC [ or ESC O and a stray byte
        }
    }
    return longer(known, common);
}

// A whole escape sequence at the front of the bytes.
Match matchSequence(const KeyTable& table, std::string_view bytes) {
    return matchEscape(table, bytes, true, [](unsigned char) { return Match::noMatch(); });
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
    return matchEscape(table, bytes, false, [&](unsigned char second) {
        if (second == kEsc) {
            // ESC before a whole escape sequence is Alt with that key (rxvt
            // sends Alt-Up as ESC ESC [ A); the Alt is dropped, so Alt never
            // gives an Escape key. ESC before anything else is the Escape
            // key, and the second ESC starts anew.
            Match inner = matchSequence(table, bytes.substr(1));
            if (inner.status == Match::kNeedMore) {
                return inner;
            }
            return inner.status == Match::kDone ? Match::done(inner.length + 1, inner.key)
                                                : Match::done(1, Key{ESCAPE, 1});
        }
        // ESC before a key is how terminals send Alt with it; the modifier
        // is dropped, leaving the key.
        Match inner = matchKey(table, bytes.substr(1));
        return inner.status == Match::kDone ? Match::done(inner.length + 1, inner.key) : inner;
    });
}

// Settles the unfinished sequence at the front of the bytes: at the escape
// timeout, from what came; or, when it has grown longer than any key
// sequence, by dropping as many bytes as the longest one and one more, so
// that the outcome does not depend on how the bytes were split into reads.
Match settle(const KeyTable& table, std::string_view rest, bool timedOut) {
    Match known = matchTable(table, rest, false);
    if (known.status == Match::kDone) {
        return known;
    }
    if (!timedOut) {
        return Match::done(KeyDecoder::kLongestSequence + 1, std::nullopt);
    }
    if (byteAt(rest, 0) != kEsc) {
        return Match::done(rest.size(), ascii(byteAt(rest, 0)));  // cut UTF-8
    }
    if (rest.size() == 1) {
        return Match::done(1, Key{ESCAPE, 1});  // a lone Escape
    }
    if (byteAt(rest, 1) == kEsc) {
        // Alt with one of the terminal's strings that a longer one begins;
        // else the Escape key, and what follows it is settled anew.
        Match alt = matchTable(table, rest.substr(1), false);
        return alt.status == Match::kDone ? Match::done(alt.length + 1, alt.key)
                                          : Match::done(1, Key{ESCAPE, 1});
    }
    if (rest.size() == 2 || byteAt(rest, 1) >= 0xc0) {
        // Alt with '[' or 'O', or Alt with a cut UTF-8 character.
        return Match::done(rest.size(), ascii(byteAt(rest, 1)));
    }
    return Match::done(rest.size(), std::nullopt);  // a cut escape sequence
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
        // No key is looked for past the longest sequence, however many bytes
        // came in one read: a sequence is settled at the same byte whether it
        // arrived at once or a byte at a time.
        std::string_view rest(pending_.data() + start,
                              std::min(pending_.size() - start, kLongestSequence + 1));
        Match m = matchKey(table_, rest);
        if (m.status == Match::kNeedMore) {
            if (!timedOut && rest.size() <= kLongestSequence) {
                break;
            }
            m = settle(table_, rest, timedOut);
        }
        if (m.key) {
            keys_.push_back(*m.key);
        }
        start += m.length;
    }
    pending_.erase(0, start);
}
