#include "scorepainter.h"

#include "designlook.h"

#include "engraving/staff.h"

#include <QFile>
#include <QPainter>
#include <QtMath>

namespace {

QPointF toPoint(design::Point p)
{
    return QPointF(p.x, p.y);
}

QRectF ellipseBounds(design::Point centre, double radius, double aspect)
{
    const design::HalfAxes axes = design::halfAxes(radius, aspect);
    return QRectF(centre.x - axes.across, centre.y - axes.down, 2 * axes.across, 2 * axes.down);
}

} // namespace

ScorePainter::ScorePainter(QPainter &painter)
    : m_painter(painter)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
}

void ScorePainter::clear()
{
    static const QList<QPainterPath> outlines = [] {
        QFile file(QStringLiteral(":/artwork/staff-outlines.bin"));
        return file.open(QIODevice::ReadOnly) ? engraving::readStaffOutlines(file.readAll())
                                              : QList<QPainterPath>();
    }();
    engraving::paintStaff(m_painter, outlines);
}

void ScorePainter::drawLine(design::Point from, design::Point to, design::Rgb color)
{
    m_painter.setPen(QPen(toColor(color), m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.drawLine(toPoint(from), toPoint(to));
}

void ScorePainter::drawEllipse(
    design::Point centre, double radius, double aspect, design::Rgb color)
{
    m_painter.setPen(QPen(toColor(color), m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.setBrush(toColor(m_fill));
    m_painter.drawEllipse(ellipseBounds(centre, radius, aspect));
}

void ScorePainter::drawArc(
    design::Point centre, double radius, double aspect, double start, double end, design::Rgb color)
{
    double span = end - start;
    if (span < 0)
        span += 2 * M_PI;
    m_painter.setPen(QPen(toColor(color), m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.setBrush(Qt::NoBrush);
    // Qt counts angles counter-clockwise too, in sixteenths of a degree.
    m_painter.drawArc(ellipseBounds(centre, radius, aspect), qRound(qRadiansToDegrees(start) * 16),
        qRound(qRadiansToDegrees(span) * 16));
}
