#pragma once

// The staff picture, drawn from geometry alone: the lines and bars, the clef, the time
// signature and the fixed part of the melody. The window draws the pupil's notes onto it at the
// places its layout gives (heads centred on the staff's lines and spaces, stems 80 pixels
// long), so the engraving uses the same measures. The artwork generator writes it into the
// committed pictures; the window paints it again on a printer or into a PDF. Nothing reads a
// clock or a random source: the same build draws the same pixels every time.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRawFont>

class QPainter;

namespace engraving {

// At `scale` times its size: the page's presentation shows it larger than the window does.
QImage drawStaff(int scale = 1);

// A vector surface (a PDF, a printer) gets the curved symbols as the glyphs of the staff's own
// font (made at build time from staffSymbolsSvg() by tools/fonts/staff.py), so that a document
// holds their outlines once: the n-th symbol is the character firstSymbolCharacter + n, whose
// glyph stands where the symbol stands on the staff when it is drawn at the staff's origin at
// symbolsPixelSize (16 font units a staff pixel, 16384 an em); no glyph advances.
inline constexpr int symbolsPixelSize = 1024;
inline constexpr char16_t firstSymbolCharacter = 0xE000;
// The same staff on any surface, in its pixels from 0, 0. Without `symbols` (the staff's font,
// at symbolsPixelSize) or on a raster surface, the curved symbols are drawn as their many-disc
// strokes.
void paintStaff(QPainter &painter, const QRawFont *symbols = nullptr);
// The curved symbols' outlines (slow: made with the artwork), and the SVG file the staff's font
// is made from: one path for each symbol, in order, in staff pixels.
QList<QPainterPath> staffOutlines();
QByteArray staffSymbolsSvg(const QList<QPainterPath> &outlines);

} // namespace engraving
