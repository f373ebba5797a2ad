#include "picturebutton.h"

#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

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
    update();
}

void PictureButton::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

QColor PictureButton::faceColor() const
{
    return m_background.isValid() ? m_background : palette().color(QPalette::Button);
}

QSize PictureButton::sizeHint() const
{
    return m_picture.isNull() ? QSize(75, 25) : m_picture.deviceIndependentSize().toSize();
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
    painter.setClipRect(inside);
    if (!m_picture.isNull()) {
        const QSize size = m_picture.deviceIndependentSize().toSize();
        const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
        painter.drawPixmap(topLeft + shift, m_picture);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().translated(shift), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            rect().adjusted(edge + 2, edge + 2, -edge - 3, -edge - 3).translated(shift));
    }
}

// Like the platform's push buttons, Return and Enter press the focused button as Space does.
void PictureButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QAbstractButton::keyReleaseEvent(event);
}
