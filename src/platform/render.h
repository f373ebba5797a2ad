#pragma once

// Sound made without a device: a Standard MIDI File played by the built-in synthesizer, with
// its soundfont and gain, into a WAV file.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// 44.1 kHz, 16-bit stereo, `seconds` long. False where there is no built-in synthesizer (on
// Windows), or the soundfont, the file or the rendering fails.
bool renderMidiFileToWave(
    std::span<const std::uint8_t> midiFile, const std::string &wavePath, double seconds);

} // namespace platform
