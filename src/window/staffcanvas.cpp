#include "staffcanvas.h"

#include <QPainter>
#include <QtMath>
#include <qdrawutil.h>

namespace {

QColor toColor(design::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QPointF toPoint(design::Point p)
{
    return QPointF(p.x, p.y);
}

QRectF ellipseBounds(design::Point centre, double radius, double aspect)
{
    const double halfWidth = aspect < 1 ? radius : radius / aspect;
    const double halfHeight = aspect < 1 ? radius * aspect : radius;
    return QRectF(centre.x - halfWidth, centre.y - halfHeight, 2 * halfWidth, 2 * halfHeight);
}

} // namespace

StaffCanvas::StaffCanvas(QWidget *parent)
    : QWidget(parent)
{
    // It takes the focus first, without showing a focus mark.
    setFocusPolicy(Qt::StrongFocus);
}

void StaffCanvas::setBackgroundPicture(const QImage &picture)
{
    m_background = picture.convertToFormat(QImage::Format_RGB32);
    clear();
}

void StaffCanvas::clear()
{
    m_image = m_background;
    update();
}

void StaffCanvas::setFillColor(design::Rgb color)
{
    m_fill = toColor(color);
}

QPen StaffCanvas::pen(design::Rgb color) const
{
    // Round ends, as the platform's wide pens draw them.
    return QPen(toColor(color), m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void StaffCanvas::drawLine(design::Point from, design::Point to, design::Rgb color)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(color));
    painter.drawLine(toPoint(from), toPoint(to));
    update();
}

void StaffCanvas::drawEllipse(design::Point centre, double radius, double aspect, design::Rgb color)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(color));
    painter.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush());
    painter.drawEllipse(ellipseBounds(centre, radius, aspect));
    update();
}

void StaffCanvas::drawArc(
    design::Point centre, double radius, double aspect, double start, double end, design::Rgb color)
{
    double span = end - start;
    if (span < 0)
        span += 2 * M_PI;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(color));
    // Qt counts angles counter-clockwise too, in sixteenths of a degree.
    painter.drawArc(ellipseBounds(centre, radius, aspect), qRound(qRadiansToDegrees(start) * 16),
        qRound(qRadiansToDegrees(span) * 16));
    update();
}

void StaffCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush white(Qt::white);
    qDrawWinPanel(&painter, rect(), palette(), true, &white);
    painter.drawImage(border, border, m_image);
}
