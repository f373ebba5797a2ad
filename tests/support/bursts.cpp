#include "bursts.h"

#include <cstdint>

namespace {

// The buttons pressed, chosen as the browser tests choose them: each from the one before by
// the C library's classic generator, so that both sides need no more than these lines.
std::vector<int> buttonsFrom(std::uint32_t seed, int count)
{
    std::vector<int> buttons;
    std::uint32_t x = seed;
    for (int i = 0; i < count; ++i) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        buttons.push_back(int((x >> 16) % 84));
    }
    return buttons;
}

Burst evenly(std::string name, int gapMs, const std::vector<int> &buttons, int fromMs = 0)
{
    Burst burst { std::move(name), {} };
    for (std::size_t i = 0; i < buttons.size(); ++i)
        burst.clicks.push_back({ fromMs + int(i) * gapMs, buttons[i] });
    return burst;
}

} // namespace

std::vector<Burst> bursts()
{
    std::vector<Burst> all {
        evenly("10 ms apart, 200 presses", 10, buttonsFrom(1, 200)),
        evenly("30 ms apart, 120 presses", 30, buttonsFrom(2, 120)),
        evenly("50 ms apart, 60 presses", 50, buttonsFrom(3, 60)),
    };
    // Two rows, alternately, column by column: two hands drumming.
    std::vector<int> twoRows;
    for (int i = 0; i < 84; ++i)
        twoRows.push_back(6 * (i / 2 % 14) + (i % 2 ? 1 : 4));
    all.push_back(evenly("two rows alternating, 20 ms apart", 20, twoRows));
    // A playback, another inside its first note, and presses inside both.
    Burst playing
        = evenly("during two nested playbacks, 40 ms apart", 40, buttonsFrom(5, 100), 100);
    playing.clicks.insert(
        playing.clicks.begin(), { { 0, Burst::playTwoBars }, { 50, Burst::playTwoBars } });
    all.push_back(playing);
    return all;
}
