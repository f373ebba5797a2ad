#pragma once

// Shapes of the music symbols, in staff-picture pixels.

#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace engraving {

// A point a pen passes through, and how wide its line is there.
struct InkPoint {
    QPointF at;
    qreal width = 1;
};

// A smooth line through the points (a Catmull-Rom spline), its width changing gradually from
// point to point as a nib's does, so one list of points gives the thick and thin parts of a
// clef or a rest. The points are given in about the pixels the shape is drawn at, which sets
// how densely the line is sampled.
QPainterPath inkStroke(const QList<InkPoint> &points);

// The glyphs fill the given rectangle exactly: the engraving decides their shape, the staff
// decides where they go and how big they are.
QPainterPath trebleClef(const QRectF &box);
QPainterPath quarterRest(const QRectF &box);
QPainterPath timeSignatureFour(const QRectF &box);
// A slightly tilted filled head, as printed, `width` wide and about 0.7 of that high.
QPainterPath noteHead(QPointF centre, qreal width);

// The outline of an ink stroke (a union of many discs) with no more points than its shape
// needs, a hundredth of the size: the staff's font is made of these. Slow to make, so it is made
// with the artwork.
QPainterPath outlineOf(const QPainterPath &ink);

} // namespace engraving
