/*
 * Hands the render straight to the platform layer and returns its result unchanged.
 */
#include "offline.h"

#include "platform/render.h"

namespace sound {

std::optional<std::vector<std::uint8_t>> RenderWaveFile(
    std::span<const std::uint8_t> midiFile, double seconds)
{
    return platform::renderMidiFileToWave(midiFile, seconds);
}

} // namespace sound
