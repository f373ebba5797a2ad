#pragma once

// Sound made without a device: a Standard MIDI File played by the built-in synthesizer, with
// its soundfont and gain, into the bytes of a WAV file.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// 44.1 kHz, 16-bit stereo, `seconds` long. Empty where there is no built-in synthesizer (on
// Windows), or no soundfont loads, or the rendering fails. A soundfont chosen that cannot be
// read gives way to the default one, as for the live synthesizer, with the same line on stderr.
std::optional<std::vector<std::uint8_t>> renderMidiFileToWave(
    std::span<const std::uint8_t> midiFile, double seconds);

} // namespace platform
