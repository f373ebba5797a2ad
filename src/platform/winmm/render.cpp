#include "platform/render.h"

namespace platform {

// Windows' outputs are its own synthesizers; there is no built-in one to render with.
std::optional<std::vector<std::uint8_t>> renderMidiFileToWave(std::span<const std::uint8_t>, double)
{
    return std::nullopt;
}

} // namespace platform
