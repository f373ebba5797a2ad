#pragma once

// What each system's back ends provide to the calls in midiout.cpp.

#include "outputs.h"

namespace platform {

// The system's own millisecond counter.
DWORD systemTickCount();
// See sleepUntilShortlyBeforeTick.
void systemSleepUntilShortlyBeforeTick(DWORD tick);

} // namespace platform
