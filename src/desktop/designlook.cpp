#include "designlook.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void drawFocusRing(QPainter &painter, const QRect &inside, double scale)
{
    const int width = std::max(2, int(std::lround(design::focusRingWidth * scale)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(inside);
    painter.setPen(Qt::NoPen);
    const QColor ring = toColor(design::focusRingColor);
    // Four bands rather than a wide pen: their edges stay on whole pixels at every width.
    const QRect r = inside;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), ring);
    painter.fillRect(QRect(r.left(), r.bottom() + 1 - width, r.width(), width), ring);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), ring);
    painter.fillRect(QRect(r.right() + 1 - width, r.top(), width, r.height()), ring);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(width, width, -width - 1, -width - 1));
    painter.restore();
}
