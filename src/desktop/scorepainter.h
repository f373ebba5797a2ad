#pragma once

#include "design/score.h"

class QPainter;

// The score's drawing operations on any QPainter: the staff canvas's retained image, a picture
// exported at any size, a PDF page or a printer. Lines have round ends, as the platform's wide
// pens draw them. Clearing engraves the bare staff afresh (as vectors where the surface keeps
// them); a surface that keeps its staff as a picture passes its own clearing instead.
class ScorePainter : public design::Painter {
public:
    explicit ScorePainter(QPainter &painter);

    void clear() override;
    void setDrawWidth(int width) override { m_drawWidth = width; }
    void setFillColor(design::Rgb color) override { m_fill = color; }
    void drawLine(design::Point from, design::Point to, design::Rgb color) override;
    void drawEllipse(
        design::Point centre, double radius, double aspect, design::Rgb color) override;
    void drawArc(design::Point centre, double radius, double aspect, double start, double end,
        design::Rgb color) override;

private:
    QPainter &m_painter;
    int m_drawWidth = 1;
    design::Rgb m_fill;
};
