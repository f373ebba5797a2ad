/*
 * Computes the scale that fits the design into an area and applies it to rectangles.
 */
#include "fit.h"

#include <algorithm>
#include <cmath>

namespace design {

double fitScale(Size available, Size frame)
{
    const Rect &client = window().client;
    const double across = (available.width - frame.width) / client.width;
    const double down = (available.height - frame.height) / client.height;
    // A frame larger than the area makes a ratio negative; the clamp lifts it to minimumScale.
    return std::clamp(std::min(across, down), minimumScale, 1.0);
}

Rect scaled(const Rect &rect, double scale)
{
    auto edge = [scale](int at) { return int(std::lround(at * scale)); };
    const int left = edge(rect.left), top = edge(rect.top);
    // Left 3 and width 3 at scale 0.5 give edges 2 and 3, so the width is 1, not 2.
    return { left, top, edge(rect.right()) - left, edge(rect.bottom()) - top };
}

Size scaledClient(double scale)
{
    const Rect size = scaled({ 0, 0, window().client.width, window().client.height }, scale);
    return { double(size.width), double(size.height) };
}

} // namespace design
