#include "eventpump.h"

#include <emscripten.h>

namespace sound {

namespace {

// Without a page to pump (the tests under node) the wait only sleeps; emscripten_sleep hands
// the thread back to the JavaScript event loop meanwhile (the program is built with ASYNCIFY).
// The page installs a pump of its own (src/web) that also runs the queued input.
class SleepingPump final : public EventPump {
public:
    void runPending() override { }
    void waitForEvents(int milliseconds) override { emscripten_sleep(unsigned(milliseconds)); }
};

} // namespace

EventPump &systemEventPump()
{
    static SleepingPump pump;
    return pump;
}

} // namespace sound
