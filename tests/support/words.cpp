/*
 * Brings recorded MIDI words and a fixed four-bar rhythm into one list form, so that a test can
 * compare what was sent with what was due. asExpected() decodes the recording, expectedPlayback()
 * builds the other side from the beat table, and describe() prints either for a failure message.
 */
#include "words.h"

namespace {

// The four bars as the score writes them, at 150 quarters a minute: each event's onset and
// length in milliseconds, the rests marked.
struct Beat {
    int atMs;
    int ms;
    bool rest;
};
constexpr Beat fourBarBeats[22] = { { 0, 400, false }, { 400, 200, false }, { 600, 200, false },
    { 800, 400, false }, { 1200, 400, true }, { 1600, 400, false }, { 2000, 200, false },
    { 2200, 200, false }, { 2400, 400, false }, { 2800, 400, true }, { 3200, 400, false },
    { 3600, 200, false }, { 3800, 200, false }, { 4000, 400, false }, { 4400, 200, false },
    { 4600, 200, false }, { 4800, 200, false }, { 5000, 200, false }, { 5200, 200, false },
    { 5400, 200, false }, { 5600, 400, false }, { 6000, 400, true } };

} // namespace

Words asExpected(const std::vector<platform::SentWord> &words, platform::DWORD startTick)
{
    Words result;
    for (const auto &sent : words) {
        // The key is the second byte and the velocity the third: 0x7F4590 gives key 69 at velocity
        // 127.
        const int key = (sent.word >> 8) & 0x7F;
        const bool sounding = ((sent.word >> 16) & 0x7F) != 0;
        // Subtracted as 32 bits before widening, so a wrapped counter still works: tick 0x90 after
        // a start of 0xFFFFFF00 is 400 ms.
        result.push_back({ key, sounding, std::int64_t(platform::DWORD(sent.tick - startTick)) });
    }
    return result;
}

std::vector<int> soundedKeys(const std::vector<platform::SentWord> &words)
{
    std::vector<int> keys;
    for (const auto &w : asExpected(words, 0))
        if (w.sounding)
            keys.push_back(w.key);
    return keys;
}

std::string describe(const ExpectedWord &word)
{
    return (word.sounding ? "+" : "-") + std::to_string(word.key) + "@" + std::to_string(word.atMs);
}

std::string describe(const Words &words)
{
    std::string text;
    for (const auto &w : words)
        text += (text.empty() ? "" : " ") + describe(w);
    return text;
}

// `events` must not exceed 22, and `keys` needs an entry for each event that is not a rest: 19 for
// all 22.
Words expectedPlayback(const std::vector<int> &keys, int events, std::int64_t at)
{
    Words words;
    auto key = keys.begin();
    for (int i = 0; i < events; ++i) {
        const Beat &beat = fourBarBeats[i];
        if (beat.rest) {
            // A rest sends its one word at its onset; its length shows only in the next event's
            // time.
            words.push_back({ 60, false, at + beat.atMs });
        } else {
            words.push_back({ *key, true, at + beat.atMs });
            // The iterator advances only here, so both words of a note carry the same key.
            words.push_back({ *key++, false, at + beat.atMs + beat.ms });
        }
    }
    return words;
}
