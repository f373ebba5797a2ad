#pragma once

#include "design/layout.h"

#include <QFont>

// The window's two typefaces are asked for by their Windows names. Where those fonts are
// missing the metric-compatible IPA fonts stand in, so that every text fits its place.
void registerDesignFontSubstitutes();

// The layout is in pixels of a 96 dpi screen and so are the design's point sizes: the font is
// sized in the same pixels, so that a desktop set to another dpi still fits the texts.
QFont designFont(design::Face face, double points);
