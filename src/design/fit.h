#pragma once

// How large the design is shown: scaled uniformly, one factor for both axes so that nothing is
// distorted, to the largest size that fits the room a surface has, and never larger than the
// design itself. Every front end places and sizes each control, font, picture and the score by
// this one factor.

#include "layout.h"

namespace design {

struct Size {
    double width = 0;
    double height = 0;
};

// The scale at which the design's client area, with `frame` added around it (a window's frame
// and title bar; nothing for a web page), fits into `available`: 1 where it fits as designed,
// less where it does not. Never below minimumScale, so that a tiny or unknown area still
// leaves something usable.
double fitScale(Size available, Size frame = {});

inline constexpr double minimumScale = 0.25;

// A control's place at a scale. The edges are scaled and rounded, not the sizes, so that
// controls that touch or overlap by a pixel in the design still touch or overlap, and the
// design's own pixels come back unchanged at scale 1.
Rect scaled(const Rect &rect, double scale);
// The client area's size at a scale, as a front end sizes its window or page.
Size scaledClient(double scale);

} // namespace design
