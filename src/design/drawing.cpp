/*
 * Turns drawing calls into stored values and back: the recorder builds one operation from each
 * draw call's arguments and the current pen width and fill, and replay issues the same calls to
 * another painter.
 */
#include "drawing.h"

namespace design {

void replay(const DrawnOperation &operation, Painter &painter)
{
    if (const auto *line = std::get_if<DrawnLine>(&operation)) {
        painter.setDrawWidth(line->width);
        painter.drawLine(line->from, line->to, line->color);
    } else if (const auto *ellipse = std::get_if<DrawnEllipse>(&operation)) {
        painter.setDrawWidth(ellipse->width);
        painter.setFillColor(ellipse->fill);
        painter.drawEllipse(ellipse->centre, ellipse->radius, ellipse->aspect, ellipse->color);
    } else if (const auto *arc = std::get_if<DrawnArc>(&operation)) {
        painter.setDrawWidth(arc->width);
        painter.drawArc(arc->centre, arc->radius, arc->aspect, arc->start, arc->end, arc->color);
    }
}

void replay(const Drawing &drawing, Painter &painter)
{
    // The painter must not be the recorder that owns this drawing, since its appends could
    // reallocate the vector during the loop.
    for (const DrawnOperation &operation : drawing)
        replay(operation, painter);
}

void RecordingPainter::clear()
{
    // Width and fill outlive a clear, so later shapes still take the last ones set.
    m_drawing.clear();
    recorded(nullptr);
}

void RecordingPainter::add(DrawnOperation operation)
{
    m_drawing.push_back(operation);
    // The pointer leads into the vector, so it holds only until the next add or clear.
    recorded(&m_drawing.back());
}

void RecordingPainter::drawLine(Point from, Point to, Rgb color)
{
    add(DrawnLine { from, to, color, m_width });
}

void RecordingPainter::drawEllipse(Point centre, double radius, double aspect, Rgb color)
{
    add(DrawnEllipse { centre, radius, aspect, color, m_width, m_fill });
}

void RecordingPainter::drawArc(
    Point centre, double radius, double aspect, double start, double end, Rgb color)
{
    add(DrawnArc { centre, radius, aspect, start, end, color, m_width });
}

} // namespace design
