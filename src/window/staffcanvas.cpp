#include "staffcanvas.h"

#include "scorepainter.h"

#include <QPainter>
#include <qdrawutil.h>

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

template <typename Draw> void StaffCanvas::paint(Draw draw)
{
    QPainter painter(&m_image);
    ScorePainter score(painter);
    score.setDrawWidth(m_drawWidth);
    score.setFillColor(m_fill);
    draw(score);
    update();
}

void StaffCanvas::drawLine(design::Point from, design::Point to, design::Rgb color)
{
    paint([&](ScorePainter &score) { score.drawLine(from, to, color); });
}

void StaffCanvas::drawEllipse(design::Point centre, double radius, double aspect, design::Rgb color)
{
    paint([&](ScorePainter &score) { score.drawEllipse(centre, radius, aspect, color); });
}

void StaffCanvas::drawArc(
    design::Point centre, double radius, double aspect, double start, double end, design::Rgb color)
{
    paint([&](ScorePainter &score) { score.drawArc(centre, radius, aspect, start, end, color); });
}

void StaffCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush white(Qt::white);
    qDrawWinPanel(&painter, rect(), palette(), true, &white);
    painter.drawImage(border, border, m_image);
}
