#pragma once

// A fuzz target: one input, as libFuzzer hands it (tests/fuzz/CMakeLists.txt builds each with
// libFuzzer or with the replaying driver, replay.cpp). A finding is a crash, a sanitizer's
// report, or an expectation of the target's own that fails: `expect` ends the run at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

inline void expect(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "expected: %s\n", what);
    std::abort();
}
