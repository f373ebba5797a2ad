#pragma once

#include <QImage>
#include <QWidget>

// The picture box the score is drawn on. It keeps what was drawn in an image of its own
// (retained drawing: covering and uncovering the window loses nothing) over a background
// picture, inside a sunken two-pixel border. Drawing coordinates are the image's pixels, 0, 0
// at the inner top-left corner.
class StaffCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int border = 2;

    explicit StaffCanvas(QWidget *parent = nullptr);

    void setBackgroundPicture(const QImage &picture);
    // Back to the bare background picture, erasing everything drawn.
    void clear();
    const QImage &image() const { return m_image; }

    // The pen width of the lines and outlines drawn from now on.
    void setDrawWidth(int width) { m_drawWidth = width; }
    int drawWidth() const { return m_drawWidth; }
    // Closed ellipses are filled with this colour; an invalid colour leaves them hollow.
    void setFillColor(const QColor &color) { m_fill = color; }
    QColor fillColor() const { return m_fill; }

    void drawLine(QPointF from, QPointF to, const QColor &color);
    // An ellipse given by its centre, its larger half-axis and its aspect ratio (height divided
    // by width): below 1 the radius is the horizontal half-axis, above 1 the vertical one.
    void drawEllipse(QPointF centre, double radius, double aspect, const QColor &color);
    // Part of that ellipse's outline, from angle `start` to angle `end` in radians, counted
    // counter-clockwise from the 3 o'clock direction as seen on the screen; never filled.
    void drawArc(QPointF centre, double radius, double aspect, double start, double end,
        const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPen pen(const QColor &color) const;
    static QRectF ellipseBounds(QPointF centre, double radius, double aspect);

    QImage m_background;
    QImage m_image;
    int m_drawWidth = 1;
    QColor m_fill;
};
