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

class QPainter;

namespace engraving {

// At `scale` times its size: the page's presentation shows it larger than the window does.
QImage drawStaff(int scale = 1);
// The same staff on any surface, in its pixels from 0, 0. A vector surface (a PDF, a printer)
// is given the outlines of the curved symbols, as made by staffOutlines(), in place of their
// many-disc strokes.
void paintStaff(QPainter &painter, const QList<QPainterPath> &outlines = {});
// The curved symbols' outlines (slow: made with the artwork), and their file.
QList<QPainterPath> staffOutlines();
QByteArray staffOutlinesFile(const QList<QPainterPath> &outlines);
QList<QPainterPath> readStaffOutlines(const QByteArray &file);

} // namespace engraving
