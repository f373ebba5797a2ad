#pragma once

// Retained drawing as data: what a Painter was asked to draw since it was last cleared, each
// operation with the pen width and fill it was drawn with, so that a surface can paint it again
// at another size or resolution and lose nothing (the picture box's retained drawing).

#include "score.h"

#include <variant>
#include <vector>

namespace design {

struct DrawnLine {
    Point from;
    Point to;
    Rgb color;
    int width = 1;
    bool operator==(const DrawnLine &) const = default;
};

struct DrawnEllipse {
    Point centre;
    double radius = 0;
    double aspect = 1;
    Rgb color;
    int width = 1;
    Rgb fill;
    bool operator==(const DrawnEllipse &) const = default;
};

struct DrawnArc {
    Point centre;
    double radius = 0;
    double aspect = 1;
    double start = 0;
    double end = 0;
    Rgb color;
    int width = 1;
    bool operator==(const DrawnArc &) const = default;
};

using DrawnOperation = std::variant<DrawnLine, DrawnEllipse, DrawnArc>;
using Drawing = std::vector<DrawnOperation>;

// Draws one operation, or all of them in order, on `painter`, over what it already shows.
void replay(const DrawnOperation &operation, Painter &painter);
void replay(const Drawing &drawing, Painter &painter);

// A Painter that keeps what it is asked to draw. A surface built on it paints from
// drawing(), and hears of every change through recorded().
class RecordingPainter : public Painter {
public:
    const Drawing &drawing() const { return m_drawing; }

    void clear() override;
    void setDrawWidth(int width) override { m_width = width; }
    void setFillColor(Rgb color) override { m_fill = color; }
    void drawLine(Point from, Point to, Rgb color) override;
    void drawEllipse(Point centre, double radius, double aspect, Rgb color) override;
    void drawArc(
        Point centre, double radius, double aspect, double start, double end, Rgb color) override;

protected:
    // After each change: `added` is the operation just drawn, null when the drawing was cleared.
    virtual void recorded(const DrawnOperation *added) { (void)added; }

private:
    void add(DrawnOperation operation);

    Drawing m_drawing;
    int m_width = 1;
    Rgb m_fill;
};

} // namespace design
