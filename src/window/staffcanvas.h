#pragma once

#include "design/drawing.h"

#include <QImage>
#include <QWidget>

class QPainter;

// The picture box the score is drawn on, inside a sunken border (two pixels as designed, one
// when the window is shown smaller). It keeps what was drawn as the drawing calls themselves
// (design/drawing.h; retained drawing: covering and uncovering the window loses nothing) over a
// background
// picture, and plays them back at the scale the window is shown at and the screen's own
// resolution, so that the notes stay sharp at any size; what they give is kept until the
// drawing, the scale or the resolution changes. Drawing coordinates are the staff picture's
// pixels, 0, 0 at the inner top-left corner.
//
// It also carries the melody as text, for assistive technology to read in place of the score.
class StaffCanvas : public QWidget, public design::RecordingPainter {
    Q_OBJECT

public:
    explicit StaffCanvas(QWidget *parent = nullptr);

    void setBackgroundPicture(const QImage &picture);
    // The score at the staff picture's own size, as drawn so far.
    const QImage &image() const;
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The border's width at that scale.
    int border() const;

    void setMelodyText(const QString &text);
    const QString &melodyText() const { return m_melodyText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void recorded(const design::DrawnOperation *added) override;

private:
    void replay(QPainter &painter) const;
    // The background and the drawing on it at the scale, in the pixels of a device of `ratio`.
    const QImage &shown(double ratio);

    QImage m_background;
    mutable QImage m_image;
    mutable bool m_imageCurrent = false;
    QImage m_scaledBackground; // the background at the scale and resolution last shown
    QImage m_shown;
    bool m_shownCurrent = false;
    double m_scale = 1;
    QString m_melodyText;
};
