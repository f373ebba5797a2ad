#include "staffcanvas.h"

#include "desktop/designlook.h"
#include "desktop/scorepainter.h"

#include <QAccessible>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

StaffCanvas::StaffCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void StaffCanvas::setBackgroundPicture(const QImage &picture)
{
    m_background = picture.convertToFormat(QImage::Format_RGB32);
    // shown compares this image by size alone, so without the reset a new picture of the same size
    // would leave the old background in place.
    m_scaledBackground = QImage();
    clear();
}

void StaffCanvas::replay(QPainter &painter) const
{
    ScorePainter score(painter);
    design::replay(drawing(), score);
}

const QImage &StaffCanvas::image() const
{
    if (!m_imageCurrent) {
        // The two share pixels until the painter starts, which gives m_image its own copy and
        // leaves m_background bare.
        m_image = m_background;
        QPainter painter(&m_image);
        replay(painter);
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
    // Never less than 1: a designed border of 2 at scale 0.2 would otherwise round to 0 and
    // vanish.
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

void StaffCanvas::recorded(const design::DrawnOperation *)
{
    m_imageCurrent = m_shownCurrent = false;
    update();
}

const QImage &StaffCanvas::shown(double ratio)
{
    const QSize pixels(int(std::lround(m_background.width() * m_scale * ratio)),
        int(std::lround(m_background.height() * m_scale * ratio)));
    if (m_shownCurrent && m_shown.size() == pixels && m_shown.devicePixelRatio() == ratio)
        return m_shown;
    if (m_scaledBackground.size() != pixels) {
        if (pixels == m_background.size()) {
            m_scaledBackground = m_background;
        } else {
            // The staff engraved afresh at this size, as sharp as the notes on it.
            m_scaledBackground = QImage(pixels, QImage::Format_RGB32);
            QPainter painter(&m_scaledBackground);
            painter.scale(double(pixels.width()) / m_background.width(),
                double(pixels.height()) / m_background.height());
            ScorePainter(painter).clear();
        }
    }
    // Drawing on a copy keeps the scaled background bare, to be reused when only the notes change.
    m_shown = m_scaledBackground;
    m_shown.setDevicePixelRatio(ratio);
    // The drawing itself at the screen's resolution, not a picture of it stretched.
    QPainter painter(&m_shown);
    // The image's device pixel ratio, set before the painter started, already scales by ratio, so
    // only m_scale is applied here.
    painter.scale(m_scale, m_scale);
    replay(painter);
    m_shownCurrent = true;
    return m_shown;
}

void StaffCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush white(Qt::white);
    const int border = this->border();
    // qDrawWinPanel has a fixed edge of two pixels; other widths need qDrawShadePanel, which takes
    // the width.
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
