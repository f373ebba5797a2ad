#include "platform/render.h"

namespace platform {

// Windows' outputs are its own synthesizers; there is no built-in one to render with.
bool renderMidiFileToWave(std::span<const std::uint8_t>, const std::string &, double)
{
    return false;
}

} // namespace platform
