#include "picturebutton.h"

#include "desktop/designlook.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>

namespace {
constexpr int edge = 2; // the raised edge's width
} // namespace

PictureButton::PictureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The cached copy must go: shownPicture compares only size and resolution, so a new picture of
    // the same size would still show the old one.
    m_shown = QPixmap();
    update();
}

void PictureButton::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void PictureButton::setScale(double scale)
{
    m_scale = scale;
    update();
}

void PictureButton::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    if (QAccessible::isActive()) {
        // The event says which state changed, not its new value, so m_chosen has to be up to date
        // before it is sent.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QColor PictureButton::faceColor() const
{
    return m_background.isValid() ? m_background : palette().color(QPalette::Button);
}

QSize PictureButton::sizeHint() const
{
    return m_picture.isNull() ? QSize(75, 25) : m_picture.deviceIndependentSize().toSize();
}

const QPixmap &PictureButton::shownPicture(double ratio)
{
    if (m_scale == 1 && ratio == m_picture.devicePixelRatio())
        return m_picture;
    // A 65 by 41 picture at scale 0.5 and ratio 1 becomes 33 by 21 pixels, as lround takes halves
    // away from zero.
    const QSizeF full = m_picture.deviceIndependentSize();
    const QSize pixels(int(std::lround(full.width() * m_scale * ratio)),
        int(std::lround(full.height() * m_scale * ratio)));
    if (m_shown.size() != pixels || m_shown.devicePixelRatio() != ratio) {
        m_shown = m_picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_shown.setDevicePixelRatio(ratio);
    }
    return m_shown;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool sunken = isDown();
    const QBrush face(faceColor());
    qDrawWinButton(&painter, rect(), palette(), sunken, &face);

    // A pressed button's content moves down and right by a pixel, as its edge sinks.
    const QRect inside = rect().adjusted(edge, edge, -edge, -edge);
    const QPoint shift = sunken ? QPoint(1, 1) : QPoint();
    // Clipping to the inside keeps a picture larger than the button from painting over the raised
    // edge.
    painter.setClipRect(inside);
    if (!m_picture.isNull()) {
        // At the resolution painted at: the painter's own scale.
        const QPixmap &picture = shownPicture(painter.deviceTransform().m11());
        const QSizeF size = picture.deviceIndependentSize();
        const QPointF topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
        // On whole pixels, as the platform centres a picture: between them it would blur.
        painter.drawPixmap(
            QPointF(std::trunc(topLeft.x()), std::trunc(topLeft.y())) + shift, picture);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().translated(shift), Qt::AlignCenter, text());
    }
    if (hasFocus())
        drawFocusRing(painter, inside, m_scale);
}

// Like the platform's push buttons, Return and Enter press the focused button as Space does.
void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Repeats from a held key do not click again here; they go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::keyReleaseEvent(QKeyEvent *event)
{
    // The press already made the whole click, so the release has nothing left to do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QAbstractButton::keyReleaseEvent(event);
}
