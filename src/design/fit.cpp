#include "fit.h"

#include "layout.h"

#include <algorithm>

namespace design {

double fitScale(Size available, Size frame)
{
    const Rect &client = window().client;
    const double across = (available.width - frame.width) / client.width;
    const double down = (available.height - frame.height) / client.height;
    return std::clamp(std::min(across, down), minimumScale, 1.0);
}

} // namespace design
