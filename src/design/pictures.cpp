/*
 * Turns a row and look into picture names: chosen row 2 gives "32.jpg" and "chosen2.png".
 */
#include "pictures.h"

namespace design {

std::string pictureFileName(int row, melody::Look look)
{
    return std::to_string(pictureNumber(row, look)) + ".jpg";
}

std::string builtInPictureName(int row, melody::Look look)
{
    return (look == melody::Look::Chosen ? "chosen" : "notename") + std::to_string(row) + ".png";
}

} // namespace design
