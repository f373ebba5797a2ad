#include "sounds.h"

namespace design {

std::optional<std::size_t> soundWithId(std::string_view id)
{
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> soundWithProgram(std::uint8_t program)
{
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].program == program)
            return i;
    return std::nullopt;
}

} // namespace design
