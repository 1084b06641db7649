#include "platform/window.h"

#include <string>

#include "platform/web/page.h"
#include "platform/web/webkeys.h"

// The page records the keys pressed on its terminal while the window is open;
// they wait there, in press order and without limit, until taken.
struct window::Impl {
    bool waitClose = true;

    // Takes the oldest recorded key that is one of the game's keys.
    bool next(Key& key) {
        std::string name;
        bool ctrl = false;
        while (page::present() && page::takeKey(name, ctrl)) {
            if (auto classified = webKey(name, ctrl)) {
                key = *classified;
                return true;
            }
        }
        return false;
    }
};

window::window(int, int, int, int) : impl_(std::make_unique<Impl>()) {
    if (page::present()) {
        page::recordKeys(true);
    }
}

window::~window() {
    if (!page::present()) {
        return;
    }
    Key key;
    while (impl_->waitClose && !impl_->next(key)) {
        page::sleep(20);
    }
    page::recordKeys(false);
}

void window::SetWaitClose(bool wait) {
    impl_->waitClose = wait;
}

keytype window::GetKeyPress(char& code) {
    Key key;
    if (impl_->next(key)) {
        code = key.code;
        return key.type;
    }
    code = 0;
    return NO_KEYPRESS;
}

void Pause(unsigned milliseconds) {
    if (!page::present()) {
        return;  // nothing to wait for in the unit tests
    }
    // Sleeps to an absolute deadline, so a wake-up that comes early sleeps
    // again for the rest. The page runs at least once every pause, even one
    // of 0 ms, so it stays answering however fast the game goes.
    const double end = page::now() + milliseconds;
    do {
        page::sleep(end - page::now());
    } while (page::now() < end);
}
