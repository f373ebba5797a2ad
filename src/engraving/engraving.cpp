#include "engraving.h"

#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace engraving {

namespace {

// Dense enough that the discs below merge into a smooth edge at any width used here.
constexpr qreal samplesPerPixel = 4;

QPointF cubic(QPointF p0, QPointF c1, QPointF c2, QPointF p1, qreal t)
{
    const qreal s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p1;
}

// Moves and scales a shape drawn in any units so its bounding box becomes `box`.
QPainterPath fitted(const QPainterPath &shape, const QRectF &box)
{
    const QRectF from = shape.boundingRect();
    QTransform transform;
    transform.translate(box.left(), box.top());
    transform.scale(box.width() / from.width(), box.height() / from.height());
    transform.translate(-from.left(), -from.top());
    return transform.map(shape);
}

// Douglas-Peucker: the points of `line` that keep it within `tolerance` of where it was.
void keepNeeded(
    const QPolygonF &line, qsizetype first, qsizetype last, qreal tolerance, QList<bool> &keep)
{
    const QLineF chord(line[first], line[last]);
    qreal farthest = 0;
    qsizetype at = -1;
    for (qsizetype i = first + 1; i < last; ++i) {
        const QPointF d = line[i] - chord.p1();
        const qreal length = chord.length();
        const qreal distance = length > 0
            ? std::abs(chord.dx() * d.y() - chord.dy() * d.x()) / length
            : QLineF(chord.p1(), line[i]).length();
        if (distance > farthest) {
            farthest = distance;
            at = i;
        }
    }
    if (at < 0 || farthest <= tolerance)
        return;
    keep[at] = true;
    keepNeeded(line, first, at, tolerance, keep);
    keepNeeded(line, at, last, tolerance, keep);
}

qreal signedArea(const QPolygonF &polygon)
{
    qreal twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

} // namespace

QPainterPath outlineOf(const QPainterPath &ink)
{
    // A twentieth of a staff pixel: invisible on any page.
    constexpr qreal tolerance = 0.05;
    const QList<QPolygonF> polygons = ink.simplified().toSubpathPolygons();
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const QPolygonF &polygon : polygons) {
        if (polygon.size() < 4)
            continue;
        QList<bool> keep(polygon.size(), false);
        keep.front() = keep.back() = true;
        keepNeeded(polygon, 0, polygon.size() - 1, tolerance, keep);
        QPolygonF kept;
        for (qsizetype i = 0; i < polygon.size(); ++i)
            if (keep[i])
                kept << polygon[i];
        // Outlines wind one way and holes (inside an odd number of others) the other, so that
        // the winding rule fills what the shape's own rule did: fonts know no other.
        int around = 0;
        for (const QPolygonF &other : polygons)
            around += &other != &polygon && other.containsPoint(polygon.front(), Qt::OddEvenFill);
        if ((signedArea(kept) > 0) == (around % 2 == 1))
            std::reverse(kept.begin(), kept.end());
        outline.addPolygon(kept);
        outline.closeSubpath();
    }
    return outline;
}

QPainterPath inkStroke(const QList<InkPoint> &points)
{
    QPainterPath ink;
    // Every disc winds the same way, so the winding rule fills their union with no seams.
    ink.setFillRule(Qt::WindingFill);
    const auto point
        = [&](qsizetype i) { return points[std::clamp<qsizetype>(i, 0, points.size() - 1)].at; };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = point(i);
        const QPointF p1 = point(i + 1);
        const QPointF c1 = p0 + (p1 - point(i - 1)) / 6;
        const QPointF c2 = p1 - (point(i + 2) - p0) / 6;
        const qreal w0 = points[i].width;
        const qreal w1 = points[i + 1].width;
        const qreal length
            = QLineF(p0, c1).length() + QLineF(c1, c2).length() + QLineF(c2, p1).length();
        const int samples = std::max(2, int(std::ceil(length * samplesPerPixel)));
        // The disc at t = 1 is the next piece's first, or the closing one below.
        for (int k = 0; k < samples; ++k) {
            const qreal t = qreal(k) / samples;
            const qreal eased = t * t * (3 - 2 * t);
            const qreal radius = (w0 + (w1 - w0) * eased) / 2;
            ink.addEllipse(cubic(p0, c1, c2, p1, t), radius, radius);
        }
    }
    const InkPoint &last = points.back();
    ink.addEllipse(last.at, last.width / 2, last.width / 2);
    return ink;
}

QPainterPath trebleClef(const QRectF &box)
{
    // Drawn as a pen would, in about the pixels of the staff picture: out of the curl round the
    // G line, up through the loop above the staff, then the stem down to the hook and its ball.
    QPainterPath clef = inkStroke({
        { { 80, 198 }, 4.5 },
        { { 75, 186 }, 4 },
        { { 84, 174 }, 3 },
        { { 100, 178 }, 3.5 },
        { { 109, 195 }, 6 },
        { { 100, 214 }, 5 },
        { { 84, 221 }, 3 },
        { { 64, 212 }, 6 },
        { { 57, 192 }, 8.5 },
        { { 62, 170 }, 8 },
        { { 75, 156 }, 6 },
        { { 90, 147 }, 4.5 },
        { { 100, 135 }, 4 },
        { { 103, 120 }, 3.5 },
        { { 99, 106 }, 3 },
        { { 93, 99 }, 2.5 },
    });
    clef.addPath(inkStroke({
        { { 93, 99 }, 2.5 },
        { { 88, 112 }, 3.5 },
        { { 85, 150 }, 4 },
        { { 82, 200 }, 4 },
        { { 79, 232 }, 4 },
        { { 74, 245 }, 3.5 },
        { { 66, 247 }, 3 },
    }));
    clef.addEllipse(QPointF(64, 240), 7, 7);
    return fitted(clef, box);
}

QPainterPath quarterRest(const QRectF &box)
{
    // In 24 × 68 units: two heavy strokes falling to the right, joined by a hairline, and the
    // hook at the foot.
    QPainterPath rest = inkStroke({
        { { 6, 1 }, 2 },
        { { 9, 5 }, 7 },
        { { 15, 14 }, 7.5 },
        { { 19, 22 }, 2 },
    });
    rest.addPath(inkStroke({
        { { 19, 22 }, 2 },
        { { 7, 37 }, 2.2 },
    }));
    rest.addPath(inkStroke({
        { { 7, 37 }, 2 },
        { { 10, 41 }, 7 },
        { { 16, 48 }, 7.5 },
        { { 20, 54 }, 2 },
    }));
    rest.addPath(inkStroke({
        { { 20, 54 }, 2 },
        { { 11, 55 }, 3 },
        { { 6, 60 }, 3.5 },
        { { 9, 65 }, 3 },
        { { 14, 67 }, 1.5 },
    }));
    return fitted(rest, box);
}

QPainterPath timeSignatureFour(const QRectF &box)
{
    // In 31 × 45 units: a heavy stem with a foot, the diagonal falling from its top to the
    // left end of the cross bar, and the open triangle between them.
    const QPolygonF outline { {
        { 17, 0 },
        { 27, 0 },
        { 27, 29 },
        { 31, 29 },
        { 31, 35 },
        { 27, 35 },
        { 27, 41 },
        { 31, 42 },
        { 31, 45 },
        { 13, 45 },
        { 13, 42 },
        { 19, 41 },
        { 19, 35 },
        { 0, 35 },
        { 0, 30 },
        { 17, 0 },
    } };
    const QPolygonF counter { { { 19, 9 }, { 19, 29 }, { 7, 29 }, { 19, 9 } } };
    QPainterPath four;
    four.setFillRule(Qt::OddEvenFill);
    four.addPolygon(outline);
    four.addPolygon(counter);
    return fitted(four, box);
}

QPainterPath noteHead(QPointF centre, qreal width)
{
    // Half-axes a, b of the ellipse that, tilted by `tilt`, spans `width` by 0.7 × `width`:
    // the half-extents satisfy (w/2)² = a²cos² + b²sin² and (h/2)² = a²sin² + b²cos².
    constexpr qreal tilt = 20;
    const qreal cos2 = std::pow(std::cos(qDegreesToRadians(tilt)), 2);
    const qreal sin2 = 1 - cos2;
    const qreal w2 = std::pow(width / 2, 2);
    const qreal h2 = std::pow(0.7 * width / 2, 2);
    const qreal a = std::sqrt((w2 * cos2 - h2 * sin2) / (cos2 * cos2 - sin2 * sin2));
    const qreal b = std::sqrt((h2 * cos2 - w2 * sin2) / (cos2 * cos2 - sin2 * sin2));
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), a, b);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(-tilt);
    return transform.map(head);
}

} // namespace engraving
