#pragma once

#include "design/score.h"

#include <QImage>
#include <QWidget>

// The picture box the score is drawn on. It keeps what was drawn in an image of its own
// (retained drawing: covering and uncovering the window loses nothing) over a background
// picture, inside a sunken two-pixel border. Drawing coordinates are the image's pixels, 0, 0
// at the inner top-left corner.
class StaffCanvas : public QWidget, public design::Painter {
    Q_OBJECT

public:
    static constexpr int border = design::staffBorder;

    explicit StaffCanvas(QWidget *parent = nullptr);

    void setBackgroundPicture(const QImage &picture);
    const QImage &image() const { return m_image; }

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
    // Runs one drawing operation on the retained image.
    template <typename Draw> void paint(Draw draw);

    QImage m_background;
    QImage m_image;
    int m_drawWidth = 1;
    design::Rgb m_fill;
};
