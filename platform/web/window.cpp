#include "platform/window.h"

#include <string>

#include "platform/keysource.h"
#include "platform/web/page.h"
#include "platform/web/webkeys.h"

namespace {

// The page records the keys pressed on its terminal while the source is open;
// they wait there, in press order and without limit, until taken.
class PageKeys : public KeySource {
public:
    PageKeys() {
        if (page::present()) {
            page::recordKeys(true);
        }
    }
    ~PageKeys() override {
        if (page::present()) {
            page::recordKeys(false);
        }
    }

    // Takes the oldest recorded key that is one of the game's keys.
    bool next(Key& key) override {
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

    bool wait(Key& key) override {
        while (page::present()) {
            if (next(key)) {
                return true;
            }
            page::sleep(20);
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<KeySource> openKeySource() {
    return std::make_unique<PageKeys>();
}

void Pause(unsigned milliseconds) {
    if (!page::present()) {
        return;  // no page to let run: only the unit tests run so, and never pause
    }
    // Sleeps to an absolute deadline, so a wake-up that comes early sleeps
    // again for the rest. The page runs at least once every pause, even one
    // of 0 ms, so it stays answering however fast the game goes.
    //
    // A browser's timer fires a millisecond or two late, so the timer is set
    // that much early and the rest of the pause is spent letting the page run
    // task by task, each yield taking a few microseconds.
    constexpr double kTimerLateness = 2;
    const double end = page::now() + milliseconds;
    do {
        double left = end - page::now();
        page::sleep(left > kTimerLateness ? left - kTimerLateness : 0);
    } while (page::now() < end);
}
