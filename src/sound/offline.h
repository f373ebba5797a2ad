#pragma once

// Sound for keeping rather than hearing: a melody's MIDI file rendered to a sound file, with
// no audio device, as the built-in synthesizer plays it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sound {

// The WAV file's bytes; empty where the built-in synthesizer is not available (Windows) or the
// sound cannot be made.
std::optional<std::vector<std::uint8_t>> RenderWaveFile(
    std::span<const std::uint8_t> midiFile, double seconds);

} // namespace sound
