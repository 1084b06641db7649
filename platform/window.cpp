// The key window's front end, the same on every system, over the system's key
// source (platform/keysource.h).
#include "platform/window.h"

#include "platform/keysource.h"

struct window::Impl {
    std::unique_ptr<KeySource> keys = openKeySource();
    bool waitClose = true;
};

window::window(int, int, int, int) : impl_(std::make_unique<Impl>()) {}

window::~window() {
    if (impl_->waitClose) {
        Key key;
        impl_->keys->wait(key);
    }
}

void window::SetWaitClose(bool wait) {
    impl_->waitClose = wait;
}

keytype window::GetKeyPress(char& code) {
    Key key;
    if (impl_->keys->next(key)) {
        code = key.code;
        return key.type;
    }
    code = 0;
    return NO_KEYPRESS;
}
