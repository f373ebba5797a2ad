#pragma once

// The note buttons' pictures. Each look of each row has a numbered picture file beside the
// executable, "20.jpg" … "25.jpg" for rows 0 … 5 as they normally look and "30.jpg" … "35.jpg"
// chosen, and a built-in picture of the same look that stands in when a file is missing.

#include "melody/melodymodel.h"
#include "melody/noteselection.h"

#include <array>
#include <string>

namespace design {

constexpr int pictureNumber(int row, melody::Look look)
{
    return (look == melody::Look::Chosen ? 30 : 20) + row;
}

// "22.jpg"
std::string pictureFileName(int row, melody::Look look);
// The built-in picture's name among the artwork: "notename2.png", "chosen2.png".
std::string builtInPictureName(int row, melody::Look look);

inline constexpr std::array<melody::Look, 2> looks { melody::Look::Normal, melody::Look::Chosen };

} // namespace design
