/*
 * Holds the one pump that waits use, falling back to the system's without one.
 */
#include "eventpump.h"

namespace sound {

namespace {
EventPump *installedPump = nullptr;
} // namespace

void setEventPump(EventPump *pump)
{
    installedPump = pump;
}

EventPump &eventPump()
{
    return installedPump ? *installedPump : systemEventPump();
}

} // namespace sound
