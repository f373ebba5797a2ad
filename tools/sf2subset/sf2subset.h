#pragma once

// Cuts a SoundFont 2 file down to what a program plays: one preset, and of it only the zones,
// instruments and samples that sound a range of keys. The page ships the General MIDI piano so
// cut (keys 60 to 74 of a whole GM soundfont: about a hundredth of its size); what it plays
// sounds exactly as from the whole file.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace soundfont {

struct Selection {
    int bank = 0;
    int program = 0;
    int lowKey = 0;
    int highKey = 127;
    // Above 0, a sample no zone loops ends where it has fallen this many decibels below its
    // peak and never rises above that again, faded out over its last 10 ms there: a struck
    // instrument's long tail, far below its note, is left out. Both halves of a stereo pair end
    // together.
    double quietBelow = 0;
};

// The new file, or what is wrong with the input.
std::variant<std::vector<std::uint8_t>, std::string> subset(
    std::span<const std::uint8_t> file, const Selection &selection);

} // namespace soundfont
