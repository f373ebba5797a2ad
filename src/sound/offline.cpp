#include "offline.h"

#include "platform/render.h"

namespace sound {

bool RenderWaveFile(
    std::span<const std::uint8_t> midiFile, const std::string &wavePath, double seconds)
{
    return platform::renderMidiFileToWave(midiFile, wavePath, seconds);
}

} // namespace sound
