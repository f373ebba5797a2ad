#include "staffcanvas.h"

#include "designlook.h"

#include <QAccessible>
#include <QPainter>
#include <QtMath>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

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
    setFocusPolicy(Qt::StrongFocus);
}

void StaffCanvas::setBackgroundPicture(const QImage &picture)
{
    m_background = picture.convertToFormat(QImage::Format_RGB32);
    m_scaledBackground = QImage();
    clear();
}

const QImage &StaffCanvas::image() const
{
    if (!m_imageCurrent) {
        m_image = m_background;
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Stroke &stroke : m_strokes)
            stroke(painter);
        m_imageCurrent = true;
    }
    return m_image;
}

void StaffCanvas::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_shownCurrent = false;
    update();
}

int StaffCanvas::border() const
{
    return std::max(1, int(std::lround(design::staffBorder * m_scale)));
}

void StaffCanvas::setMelodyText(const QString &text)
{
    if (text == m_melodyText)
        return;
    const QString before = m_melodyText;
    m_melodyText = text;
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
}

void StaffCanvas::clear()
{
    m_strokes.clear();
    m_imageCurrent = m_shownCurrent = false;
    update();
}

void StaffCanvas::add(Stroke stroke)
{
    m_strokes.push_back(std::move(stroke));
    m_imageCurrent = m_shownCurrent = false;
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
    add([pen = pen(color), from = toPoint(from), to = toPoint(to)](QPainter &painter) {
        painter.setPen(pen);
        painter.drawLine(from, to);
    });
}

void StaffCanvas::drawEllipse(design::Point centre, double radius, double aspect, design::Rgb color)
{
    add([pen = pen(color), brush = m_fill.isValid() ? QBrush(m_fill) : QBrush(),
            bounds = ellipseBounds(centre, radius, aspect)](QPainter &painter) {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(bounds);
    });
}

void StaffCanvas::drawArc(
    design::Point centre, double radius, double aspect, double start, double end, design::Rgb color)
{
    double span = end - start;
    if (span < 0)
        span += 2 * M_PI;
    // Qt counts angles counter-clockwise too, in sixteenths of a degree.
    add([pen = pen(color), bounds = ellipseBounds(centre, radius, aspect),
            from = qRound(qRadiansToDegrees(start) * 16),
            length = qRound(qRadiansToDegrees(span) * 16)](QPainter &painter) {
        painter.setPen(pen);
        painter.drawArc(bounds, from, length);
    });
}

const QImage &StaffCanvas::shown(double ratio)
{
    const QSize pixels(int(std::lround(m_background.width() * m_scale * ratio)),
        int(std::lround(m_background.height() * m_scale * ratio)));
    if (m_shownCurrent && m_shown.size() == pixels && m_shown.devicePixelRatio() == ratio)
        return m_shown;
    if (m_scaledBackground.size() != pixels)
        m_scaledBackground = pixels == m_background.size()
            ? m_background
            : m_background.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_shown = m_scaledBackground;
    m_shown.setDevicePixelRatio(ratio);
    // The drawing itself at the screen's resolution, not a picture of it stretched.
    QPainter painter(&m_shown);
    painter.scale(m_scale, m_scale);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Stroke &stroke : m_strokes)
        stroke(painter);
    m_shownCurrent = true;
    return m_shown;
}

void StaffCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush white(Qt::white);
    const int border = this->border();
    if (border == 2)
        qDrawWinPanel(&painter, rect(), palette(), true, &white);
    else
        qDrawShadePanel(&painter, rect(), palette(), true, border, &white);
    const QRect inside = rect().adjusted(border, border, -border, -border);
    painter.save();
    painter.setClipRect(inside);
    // At the resolution painted at, the screen's or that of a picture the canvas is rendered
    // into: the painter's own scale before any of ours.
    painter.drawImage(QPointF(border, border), shown(painter.deviceTransform().m11()));
    painter.restore();
    if (hasFocus())
        drawFocusRing(painter, inside, m_scale);
}
