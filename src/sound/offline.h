#pragma once

// Sound for keeping rather than hearing: a melody's MIDI file rendered to a sound file, with
// no audio device, as the built-in synthesizer plays it.

#include <cstdint>
#include <span>
#include <string>

namespace sound {

// False where the built-in synthesizer is not available (Windows) or the file cannot be made.
bool RenderWaveFile(
    std::span<const std::uint8_t> midiFile, const std::string &wavePath, double seconds);

} // namespace sound
