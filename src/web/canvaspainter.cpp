#include "canvaspainter.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

using emscripten::val;

std::string cssColor(design::Rgb rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return text;
}

CanvasPainter::CanvasPainter(val canvas, val staffPicture)
    : m_canvas(std::move(canvas))
    , m_context(m_canvas.call<val>("getContext", std::string("2d")))
    , m_staffPicture(std::move(staffPicture))
{
}

void CanvasPainter::setResolution(double devicePixels)
{
    const int width = int(std::lround(design::staffWidth * devicePixels));
    const int height = int(std::lround(design::staffHeight * devicePixels));
    // Resizing the backing store resets the context: the drawing is redone at the new size.
    m_canvas.set("width", width);
    m_canvas.set("height", height);
    m_context.call<void>("setTransform", double(width) / design::staffWidth, 0, 0,
        double(height) / design::staffHeight, 0, 0);
    // Round ends, as the desktop's wide pens draw them.
    m_context.set("lineCap", std::string("round"));
    m_context.set("lineJoin", std::string("round"));
    m_context.set("imageSmoothingQuality", std::string("high"));
    clear();
}

void CanvasPainter::clear()
{
    m_context.call<void>(
        "drawImage", m_staffPicture, 0, 0, design::staffWidth, design::staffHeight);
}

void CanvasPainter::setDrawWidth(int width)
{
    m_context.set("lineWidth", width);
}

void CanvasPainter::setFillColor(design::Rgb color)
{
    m_context.set("fillStyle", cssColor(color));
}

void CanvasPainter::drawLine(design::Point from, design::Point to, design::Rgb color)
{
    m_context.set("strokeStyle", cssColor(color));
    m_context.call<void>("beginPath");
    m_context.call<void>("moveTo", from.x, from.y);
    m_context.call<void>("lineTo", to.x, to.y);
    m_context.call<void>("stroke");
}

void CanvasPainter::drawEllipse(
    design::Point centre, double radius, double aspect, design::Rgb color)
{
    const design::HalfAxes axes = design::halfAxes(radius, aspect);
    m_context.set("strokeStyle", cssColor(color));
    m_context.call<void>("beginPath");
    m_context.call<void>(
        "ellipse", centre.x, centre.y, axes.across, axes.down, 0, 0, 2 * std::numbers::pi);
    m_context.call<void>("fill");
    m_context.call<void>("stroke");
}

void CanvasPainter::drawArc(
    design::Point centre, double radius, double aspect, double start, double end, design::Rgb color)
{
    const design::HalfAxes axes = design::halfAxes(radius, aspect);
    m_context.set("strokeStyle", cssColor(color));
    m_context.call<void>("beginPath");
    // The canvas counts its angles clockwise, as y grows downwards: counter-clockwise on the
    // screen is the negative angle, drawn anticlockwise.
    m_context.call<void>(
        "ellipse", centre.x, centre.y, axes.across, axes.down, 0, -start, -end, true);
    m_context.call<void>("stroke");
}

void CanvasPainter::setGothic(double size)
{
    const design::Typeface &face = design::typefaceOf(design::Face::Gothic);
    std::string families = "\"" + std::string(face.designed) + "\"";
    for (std::string_view standIn : face.standIns)
        families += ", \"" + std::string(standIn) + "\"";
    families += ", \"" + std::string(face.shipped) + "\", " + std::string(face.generic);
    m_context.set("font", std::to_string(int(size)) + "px " + families);
}

void CanvasPainter::drawCaption(const std::string &caption)
{
    m_context.call<void>("save");
    m_context.set("fillStyle", std::string("#000000"));
    setGothic(design::captionSize);
    m_context.set("textBaseline", std::string("top"));
    m_context.call<void>("fillText", caption, design::captionAt.x, design::captionAt.y);
    m_context.call<void>("restore");
}

void CanvasPainter::drawNoteNames(const melody::Choices &choices)
{
    m_context.call<void>("save");
    m_context.set("fillStyle", std::string("#000000"));
    m_context.set("strokeStyle", std::string("#000000"));
    setGothic(design::noteNameSize);
    m_context.set("textAlign", std::string("center"));
    m_context.set("textBaseline", std::string("middle"));
    m_context.set("lineWidth", design::noteNameBarPen);
    m_context.set("lineCap", std::string("butt"));
    for (const design::NoteName &name : design::noteNames(choices)) {
        m_context.call<void>("fillText", std::string(name.text), name.centre.x, name.centre.y);
        if (name.barOver) {
            const double y = name.centre.y - design::noteNameBarRise;
            m_context.call<void>("beginPath");
            m_context.call<void>("moveTo", name.centre.x - design::noteNameBarLength / 2, y);
            m_context.call<void>("lineTo", name.centre.x + design::noteNameBarLength / 2, y);
            m_context.call<void>("stroke");
        }
    }
    m_context.call<void>("restore");
}

PageStaff::PageStaff(val canvas, val staffPicture)
    : m_canvas(std::move(canvas), std::move(staffPicture))
{
}

void PageStaff::setResolution(double devicePixels)
{
    m_canvas.setResolution(devicePixels);
    design::replay(drawing(), m_canvas);
}

void PageStaff::recorded(const design::DrawnOperation *added)
{
    if (added)
        design::replay(*added, m_canvas);
    else
        m_canvas.clear();
}
