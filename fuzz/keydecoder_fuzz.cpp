// Fuzzes the key decoder from outside: bytes fed in random pieces at random
// times through an injected clock, the game polling in between, and the keys
// checked against what a sound decoder guarantees. A broken guarantee prints
// what happened and aborts, which libFuzzer reports as a finding and saves.
//
// Built twice: with the common forms only (no terminal table), and with the
// terminfo key table of one of several terminals, picked by the input.
//
// An input is read as:
//   byte 0   the terminal whose key table is used (with terminfo tables)
//   byte 1   bit 7: start with one of the known key strings (bits 0-5 pick
//            it), bit 6: with ESC before it, as terminals send Alt with it
//   then events of one header byte each:
//     bits 4-6  the time since the event before, from kGaps
//     bit 7     set: the game polls (expire); clear: the next (bits 0-3)
//               bytes arrive (feed)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/posix/terminfo.h"
#include "tests/key_helpers.h"
#include "tests/key_terminals.h"

namespace {

using namespace std::chrono_literals;
using testkeys::arrow;
using testkeys::ascii;
using testkeys::fn;
using Clock = KeyDecoder::Clock;
constexpr Clock::duration kTimeout = KeyDecoder::kEscapeTimeout;

// Around the escape timeout, either side of it, and well past it.
constexpr std::chrono::milliseconds kGaps[] = {0ms, 1ms, 5ms, 20ms, 49ms, 50ms, 51ms, 300ms};

// Without a terminal table, these forms are the known key strings: the ones
// that xterm, VT100/VT220, rxvt and the Linux console send for the keys the
// game reports.
const KeyTable kCommonForms = {
    {"\x1b[A", arrow(arrowcode::kUp)},
    {"\x1b[B", arrow(arrowcode::kDown)},
    {"\x1b[C", arrow(arrowcode::kRight)},
    {"\x1b[D", arrow(arrowcode::kLeft)},
    {"\x1bOA", arrow(arrowcode::kUp)},
    {"\x1bOB", arrow(arrowcode::kDown)},
    {"\x1b[1;5A", arrow(arrowcode::kUp)},
    {"\x1b[1;2B", arrow(arrowcode::kDown)},
    {"\x1b[a", arrow(arrowcode::kUp)},
    {"\x1bOb", arrow(arrowcode::kDown)},
    {"\x1b[H", arrow(arrowcode::kHome)},
    {"\x1b[F", arrow(arrowcode::kEnd)},
    {"\x1b[1~", arrow(arrowcode::kHome)},
    {"\x1b[4~", arrow(arrowcode::kEnd)},
    {"\x1b[5~", arrow(arrowcode::kPageUp)},
    {"\x1b[6~", arrow(arrowcode::kPageDown)},
    {"\x1b[5^", arrow(arrowcode::kPageUp)},
    {"\x1b[6$", arrow(arrowcode::kPageDown)},
    {"\x1bOP", fn(1)},
    {"\x1bOS", fn(4)},
    {"\x1b[11~", fn(1)},
    {"\x1b[15~", fn(5)},
    {"\x1b[24~", fn(12)},
    {"\x1b[[A", fn(1)},
    {"\x1b[[E", fn(5)},
    {"\x1bOx", arrow(arrowcode::kUp)},
    {"\x1bOr", arrow(arrowcode::kDown)},
    {"\x1bOu", ascii('5')},
    {"\x1b[G", ascii('5')},
    {"\x1b[Z", ascii('\t')},
    {"\x1bOM", ascii('\r')},
};

struct Config {
    const char* terminal;  // null for the common forms only
    KeyTable table;        // the decoder's table
    const KeyTable* known;
};

std::vector<Config> loadConfigs() {
    std::vector<Config> configs;
#if PADDLEBALL_FUZZ_TERMINFO
    for (const char* name : kKeyTerminals) {
        terminal::Capabilities caps = terminal::loadCapabilities(name);
        if (caps.keys.empty()) {
            std::fprintf(stderr, "no terminfo key strings for %s (Debian: ncurses-term)\n", name);
            std::exit(1);
        }
        configs.push_back({name, caps.keys, nullptr});
    }
    for (Config& config : configs) {
        config.known = &config.table;
    }
#else
    configs.push_back({nullptr, {}, &kCommonForms});
#endif
    return configs;
}

const std::vector<Config>& configs() {
    static const std::vector<Config> all = loadConfigs();
    return all;
}

struct Event {
    Clock::duration gap;
    bool poll;
    std::string bytes;
};

struct Input {
    const Config* config;
    std::string known;  // a known key string at the start, or none
    Key knownKey;
    bool alt;  // with ESC before it
    std::vector<Event> events;
};

Input parse(const std::uint8_t* data, std::size_t size) {
    const std::vector<Config>& all = configs();
    Input in{&all[size > 0 ? data[0] % all.size() : 0], "", {}, false, {}};
    if (size > 1 && (data[1] & 0x80) && !in.config->known->empty()) {
        const auto& [sequence, key] =
            (*in.config->known)[(data[1] & 0x3f) % in.config->known->size()];
        // A string listed twice is the key of its first entry.
        for (const auto& [other, otherKey] : *in.config->known) {
            if (other == sequence) {
                in.knownKey = otherKey;
                break;
            }
        }
        in.known = sequence;
        in.alt = (data[1] & 0x40) != 0;
    }
    std::string lead = (in.alt ? "\x1b" : "") + in.known;
    bool leadPlaced = lead.empty();
    for (std::size_t i = 2; i < size;) {
        std::uint8_t header = data[i++];
        Event event{kGaps[(header >> 4) & 7], (header & 0x80) != 0, ""};
        if (!event.poll) {
            std::size_t length = std::min<std::size_t>(header & 0x0f, size - i);
            event.bytes.assign(reinterpret_cast<const char*>(data + i), length);
            i += length;
            if (!leadPlaced) {
                event.bytes.insert(0, lead);
                leadPlaced = true;
            }
        }
        in.events.push_back(event);
    }
    if (!leadPlaced) {
        in.events.push_back({0ms, false, lead});
    }
    return in;
}

std::string showBytes(std::string_view bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            shown += "\\E";
        } else if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    return shown;
}

std::string showKeys(const std::vector<Key>& keys) {
    std::string shown;
    for (Key key : keys) {
        char one[24];
        std::snprintf(one, sizeof one, "{%d,%d}", key.type, static_cast<unsigned char>(key.code));
        shown += one;
    }
    return shown.empty() ? "(none)" : shown;
}

[[noreturn]] void fail(const Input& in, const char* what, const std::vector<Key>& got,
                       const std::vector<Key>& expected = {}) {
    std::fprintf(stderr, "\nkey decoder: %s\n", what);
    std::fprintf(stderr, "  table: %s\n", in.config->terminal ? in.config->terminal : "(none)");
    for (const Event& event : in.events) {
        long ms = std::chrono::duration_cast<std::chrono::milliseconds>(event.gap).count();
        if (event.poll) {
            std::fprintf(stderr, "  +%ld ms  expire\n", ms);
        } else {
            std::fprintf(stderr, "  +%ld ms  feed \"%s\"\n", ms, showBytes(event.bytes).c_str());
        }
    }
    std::fprintf(stderr, "  keys:     %s\n", showKeys(got).c_str());
    if (!expected.empty()) {
        std::fprintf(stderr, "  expected: %s\n", showKeys(expected).c_str());
    }
    std::abort();
}

// A key the game's key classes can carry.
bool isGameKey(Key key) {
    switch (key.type) {
        case ASCII:
            return key.code != '\x1b';  // ESC is the Escape key or a sequence
        case ARROW:
            return key.code >= 1 && key.code <= 9 && key.code != 5;
        case FUNCTION:
            return key.code >= 1 && key.code <= 12;
        case ESCAPE:
            return key.code == 1;
        default:
            return false;
    }
}

void drain(KeyDecoder& decoder, std::vector<Key>& keys) {
    Key key;
    while (decoder.next(key)) {
        keys.push_back(key);
    }
}

// The keys of bytes that all arrive at once, followed by silence.
std::vector<Key> decodeAlone(const KeyTable& table, std::string_view bytes) {
    KeyDecoder decoder(table);
    Clock::time_point t0{};
    decoder.feed(bytes, t0);
    decoder.expire(t0 + kTimeout);
    std::vector<Key> keys;
    drain(decoder, keys);
    return keys;
}

// Text without ESC: one key per character, its first byte as the code. A
// UTF-8 lead byte takes as many of the continuation bytes its character needs
// as follow it; every other byte is a character of its own.
std::vector<Key> textKeys(std::string_view text) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i++]);
        int continuation = lead >= 0xf0 && lead <= 0xf7 ? 3
                           : lead >= 0xe0               ? (lead <= 0xef ? 2 : 0)
                           : lead >= 0xc0               ? 1
                                                        : 0;
        while (continuation > 0 && i < text.size() &&
               (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) {
            i++;
            continuation--;
        }
        keys.push_back(ascii(static_cast<char>(lead)));
    }
    return keys;
}

bool startsWith(const std::vector<Key>& keys, const std::vector<Key>& start) {
    return keys.size() >= start.size() && std::equal(start.begin(), start.end(), keys.begin());
}

void check(const Input& in) {
    const KeyTable& table = in.config->table;
    KeyDecoder decoder(table);
    Clock::time_point now{}, lastByte{};
    std::vector<std::string> bursts;  // bytes with no silence of the timeout inside
    std::string burst;
    std::vector<Key> keys;
    std::size_t bytesFed = 0;

    auto afterCall = [&](std::size_t keysBefore) {
        for (std::size_t i = keysBefore; i < keys.size(); i++) {
            if (!isGameKey(keys[i])) {
                fail(in, "a key the game does not know", keys);
            }
        }
        if (keys.size() > bytesFed) {
            fail(in, "more keys than bytes: a key out of nothing", keys);
        }
        if (decoder.pendingBytes() > KeyDecoder::kLongestSequence) {
            fail(in, "more bytes held back than the longest sequence", keys);
        }
        if (decoder.pendingBytes() == 0 && decoder.deadline()) {
            fail(in, "a deadline with nothing waiting", keys);
        }
    };

    for (const Event& event : in.events) {
        now += event.gap;
        if (!burst.empty() && now - lastByte >= kTimeout) {
            bursts.push_back(burst);
            burst.clear();
        }
        std::size_t keysBefore = keys.size();
        if (event.poll) {
            std::size_t pendingBefore = decoder.pendingBytes();
            auto deadline = decoder.deadline();
            decoder.expire(now);
            drain(decoder, keys);
            if (deadline && now < *deadline) {
                if (keys.size() != keysBefore || decoder.pendingBytes() != pendingBefore) {
                    fail(in, "decided before the escape timeout", keys);
                }
            } else if (decoder.pendingBytes() != 0 || decoder.deadline()) {
                fail(in, "bytes left waiting after the escape timeout", keys);
            }
        } else {
            decoder.feed(event.bytes, now);
            drain(decoder, keys);
            if (!event.bytes.empty()) {
                lastByte = now;
                burst += event.bytes;
                bytesFed += event.bytes.size();
                if (decoder.pendingBytes() != 0 && decoder.deadline() != now + kTimeout) {
                    fail(in, "the deadline is not the timeout after the latest byte", keys);
                }
            } else if (keys.size() != keysBefore) {
                fail(in, "keys from feeding no bytes", keys);
            }
        }
        afterCall(keysBefore);
    }
    std::size_t keysBefore = keys.size();
    decoder.expire(std::max(now, lastByte + kTimeout));
    drain(decoder, keys);
    afterCall(keysBefore);
    if (decoder.pendingBytes() != 0 || decoder.deadline()) {
        fail(in, "bytes left waiting after the escape timeout", keys);
    }
    if (!burst.empty()) {
        bursts.push_back(burst);
    }

    std::vector<Key> expected;
    for (std::size_t b = 0; b < bursts.size(); b++) {
        std::vector<Key> alone = decodeAlone(table, bursts[b]);
        std::string_view text(bursts[b]);
        text = text.substr(0, text.find('\x1b'));
        if (!startsWith(alone, textKeys(text))) {
            fail(in, "text is not one key per character", alone, textKeys(text));
        }
        if (b == 0 && !in.known.empty()) {
            // Unless a longer string of the table begins with the same bytes
            // and the bytes after them, when the table itself reads them
            // otherwise.
            std::string_view afterAlt = std::string_view(bursts[0]).substr(in.alt ? 1 : 0);
            bool longerString = false;
            for (const auto& [sequence, key] : table) {
                longerString = longerString || (sequence.size() > in.known.size() &&
                                                afterAlt.substr(0, sequence.size()) == sequence);
            }
            if (!longerString && (alone.empty() || !(alone[0] == in.knownKey))) {
                fail(in, "a known key string does not give its key", alone, {in.knownKey});
            }
        }
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    if (keys != expected) {
        fail(in, "the keys depend on how the bytes were split", keys, expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(parse(data, size));
    return 0;
}
