#pragma once

#include "platform/outputs.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A word as a test expects it: the key, whether it sounds or silences, and the tick relative to
// a starting tick.
struct ExpectedWord {
    int key;
    bool sounding;
    std::int64_t atMs;
    bool operator==(const ExpectedWord &) const = default;
};
using Words = std::vector<ExpectedWord>;

// "+69@400" sounds key 69 at 400 ms, "-60@600" silences key 60.
std::string describe(const ExpectedWord &word);
std::string describe(const Words &words);
inline std::ostream &operator<<(std::ostream &out, const ExpectedWord &word)
{
    return out << describe(word);
}

// The recorded words in that form, each tick taken relative to `startTick` modulo 2^32.
Words asExpected(const std::vector<platform::SentWord> &words, platform::DWORD startTick);
// The keys of the sounding words, in order.
std::vector<int> soundedKeys(const std::vector<platform::SentWord> &words);

// The words a playback of the first `events` of the four bars' 22 events must send when its
// notes sound `keys` in order, starting at `at` ms: every note sounds then silences its key,
// every rest only silences key 60. The onsets are written out as the score gives them, at 150
// quarters a minute.
Words expectedPlayback(const std::vector<int> &keys, int events, std::int64_t at = 0);
