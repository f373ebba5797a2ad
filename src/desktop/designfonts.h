#pragma once

#include "design/layout.h"

#include <QFont>

// The window's two typefaces are asked for by their Windows names. Where those fonts are
// missing the metric-compatible IPA fonts stand in, and where those are missing too, the
// window's own subsets of them (the glyphs of every text it shows), so that every text shows
// in Japanese and fits its place. Needs the application object; later calls do nothing.
void registerDesignFontSubstitutes();

// The family the window's own font of that face has, when it was needed and loaded; else empty.
QString shippedFamily(design::Face face);

// The layout is in pixels of a 96 dpi screen and so are the design's point sizes: the font is
// sized in the same pixels, times the scale the window is shown at, so that a desktop set to
// another dpi still fits the texts.
QFont designFont(design::Face face, double points, double scale = 1);
