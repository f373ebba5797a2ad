#include "eventpump.h"

#include <chrono>
#include <thread>

namespace sound {

namespace {

// Without a window there is nothing to run; the wait only sleeps.
class SleepingPump final : public EventPump {
public:
    void runPending() override { }
    void waitForEvents(int milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace

EventPump &systemEventPump()
{
    static SleepingPump pump;
    return pump;
}

} // namespace sound
