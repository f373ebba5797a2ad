#pragma once

#include <QFont>

// The window's two typefaces, asked for by their Windows names. Where those fonts are missing
// the metric-compatible IPA fonts stand in, so that every text fits its place.
enum class DesignFont { Gothic, Mincho };

inline constexpr const char *gothicFamily = "ＭＳ Ｐゴシック";
inline constexpr const char *minchoFamily = "ＭＳ Ｐ明朝";

void registerDesignFontSubstitutes();

// The layout is in pixels of a 96 dpi screen and so are the design's point sizes: the font is
// sized in the same pixels, so that a desktop set to another dpi still fits the texts.
QFont designFont(DesignFont face, double points);
