#pragma once

#include <chrono>

// Milliseconds of the system's monotonic clock, the same in every process on the machine.
inline double monotonicMs()
{
    return std::chrono::duration<double, std::milli>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
