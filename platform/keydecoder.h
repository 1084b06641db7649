// Turns the bytes a terminal sends into key presses.
//
// Terminals send most keys as one byte, but cursor, editing and function keys
// as escape sequences, and the Escape key itself as the lone byte that starts
// them. A sequence may arrive split across reads, so the decoder keeps an
// unfinished one until its next bytes come or until it has been silent for the
// escape timeout; only then is a lone ESC taken as the Escape key.
//
// The decoder never reads the clock itself: every call is given the time, so
// tests can drive the timeout without sleeping.
#ifndef PADDLEBALL_PLATFORM_KEYDECODER_H
#define PADDLEBALL_PLATFORM_KEYDECODER_H

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"

// Byte sequences a particular terminal is known to send (from terminfo), tried
// before the common forms every terminal family uses.
using KeyTable = std::vector<std::pair<std::string, Key>>;

class KeyDecoder {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEscapeTimeout{50};
    // An unfinished sequence longer than this is no key any terminal sends; it
    // is dropped instead of being buffered without end.
    static constexpr std::size_t kLongestSequence = 32;

    explicit KeyDecoder(KeyTable table = {});

    // Adds bytes read from the terminal at time now and decodes every key
    // they complete.
    void feed(std::string_view bytes, Clock::time_point now);

    // Settles an unfinished sequence once it has been silent for the escape
    // timeout.
    void expire(Clock::time_point now);

    // When expire() will next have work to do, if an unfinished sequence waits.
    std::optional<Clock::time_point> deadline() const;

    // Takes the oldest decoded key; false when none waits.
    bool next(Key& key);

    // Bytes held back as the start of an unfinished sequence.
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    void decode(bool timedOut);

    KeyTable table_;
    std::string pending_;
    Clock::time_point lastByte_{};
    std::deque<Key> keys_;
};

#endif
