#pragma once

#include "design/score.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class ScorePainter;

// The picture box the score is drawn on, inside a sunken border (two pixels as designed, one
// when the window is shown smaller). It keeps what was drawn as the drawing calls themselves
// (retained drawing: covering and uncovering the window loses nothing) over a background
// picture, and plays them back at the scale the window is shown at and the screen's own
// resolution, so that the notes stay sharp at any size; what they give is kept until the
// drawing, the scale or the resolution changes. Drawing coordinates are the staff picture's
// pixels, 0, 0 at the inner top-left corner.
//
// It also carries the melody as text, for assistive technology to read in place of the score.
class StaffCanvas : public QWidget, public design::Painter {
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

    void clear() override;
    void setDrawWidth(int width) override { m_drawWidth = width; }
    void setFillColor(design::Rgb color) override { m_fill = color; }
    void drawLine(design::Point from, design::Point to, design::Rgb color) override;
    void drawEllipse(
        design::Point centre, double radius, double aspect, design::Rgb color) override;
    void drawArc(design::Point centre, double radius, double aspect, double start, double end,
        design::Rgb color) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // One drawing call, with the pen width and fill it was made with.
    using Stroke = std::function<void(ScorePainter &)>;
    void add(const std::function<void(ScorePainter &)> &draw);
    void replay(QPainter &painter) const;
    // The background and the drawing on it at the scale, in the pixels of a device of `ratio`.
    const QImage &shown(double ratio);

    QImage m_background;
    std::vector<Stroke> m_strokes;
    mutable QImage m_image;
    mutable bool m_imageCurrent = false;
    QImage m_scaledBackground; // the background at the scale and resolution last shown
    QImage m_shown;
    bool m_shownCurrent = false;
    int m_drawWidth = 1;
    design::Rgb m_fill;
    double m_scale = 1;
    QString m_melodyText;
};
