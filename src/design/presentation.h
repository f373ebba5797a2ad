#pragma once

// The class's presentation (発表) as it fills a screen, the same for every front end: the
// pupil's 組, 番号 and name large across the top, where the melody stands among the others at
// the right of them, the melody's staff as large as the screen lets it be, and the controls
// along the foot. The staff stands in one system of the four bars, in two of two bars (bars 1
// and 2 above 3 and 4) or in four of one, whichever shows it largest: each system pieces of the
// staff picture (arrangement.h), the score drawn on them as on the window's staff, scaled.
// Readable from the back of a classroom: on a 1920 × 1080 or a 1280 × 720 screen the name is at
// least 48 pixels high and the staff's lines are at least 24 pixels apart, note names or not
// (the band of the fingering under them takes room of its own: see the README).
// Everything is in the surface's own pixels (the page's CSS pixels), from its top-left corner.

#include "arrangement.h"
#include "sounds.h"

#include <vector>

namespace design {

struct PresentationLayout {
    // The top line: 組, 番号 and the name at the left, the place among the melodies at the
    // right; each text's glyphs this many pixels high.
    Rect who;
    Rect position;
    double whoSize = 0;
    double positionSize = 0;
    // The staff's systems, each placed as in an arrangement (the picture box's border's room
    // included), all at one magnification.
    std::vector<StaffSystem> systems;
    double magnification = 0;
    // The controls' row (two on a narrow screen) along the foot, their texts' glyphs this high.
    Rect controls;
    double controlSize = 0;
    int controlRows = 1;
};

// With the note names under the notes, the systems reach down to them; with how to play the
// notes, down to the band under them (fingering.h: what stands under the notes).
PresentationLayout presentationLayout(
    Size surface, bool noteNames, Fingering fingering = Fingering::None);

// Where a presentation marks an event of the rhythm while it sounds: across its note's or
// rest's columns, as tall as its system, on the screen. What is marked is shown through the
// colour, as a highlighter marks a printed page: white under it takes the colour, black stays.
Rect soundingBox(const PresentationLayout &layout, int event);
inline constexpr Rgb soundingColor = lightCyan;

} // namespace design
