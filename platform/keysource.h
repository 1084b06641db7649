// What each system gives the key window (platform/window.h): the keys
// pressed, as they come. The key window's front end (platform/window.cpp) is
// written once over it; each system's folder has its own source.
#ifndef PADDLEBALL_PLATFORM_KEYSOURCE_H
#define PADDLEBALL_PLATFORM_KEYSOURCE_H

#include <memory>

#include "platform/keydecoder.h"

class KeySource {
public:
    virtual ~KeySource() = default;

    // Takes the oldest key pressed and not yet taken, reading what the system
    // has for it without waiting; false when none is waiting.
    virtual bool next(Key& key) = 0;
    // Waits for a key and takes it; false, at once, when none can ever come
    // (no terminal or console to read, or it has gone).
    virtual bool wait(Key& key) = 0;
};

// Opens the system's keyboard for the key window: the terminal, console or
// page the game runs in, switched to key-by-key reading until the source is
// destroyed. Without one, a source that never has a key.
std::unique_ptr<KeySource> openKeySource();

#endif
