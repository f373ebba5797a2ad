#include "canvaspainter.h"

#include "pagecontrols.h"

#include <algorithm>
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

CanvasPainter::CanvasPainter(val canvas, val staffPicture, design::StaffSystem system)
    : m_canvas(std::move(canvas))
    , m_context(m_canvas.call<val>("getContext", std::string("2d")))
    , m_staffPicture(std::move(staffPicture))
    , m_system(std::move(system))
{
}

void CanvasPainter::setResolution(double devicePixels)
{
    const int width = int(std::lround(m_system.width() * devicePixels));
    const int height = int(std::lround(m_system.height() * devicePixels));
    // Resizing the backing store resets the context: the drawing is redone at the new size.
    m_canvas.set("width", width);
    m_canvas.set("height", height);
    m_context.call<void>("setTransform", double(width) / m_system.width(), 0, 0,
        double(height) / m_system.height(), 0, 0);
    // Round ends, as the desktop's wide pens draw them.
    m_context.set("lineCap", std::string("round"));
    m_context.set("lineJoin", std::string("round"));
    m_context.set("imageSmoothingQuality", std::string("high"));
    clear();
}

void CanvasPainter::clear()
{
    // Emptied first: where two pieces meet between device pixels, each draws part of the seam's
    // pixel, and drawn again over itself the seam would darken with every clearing.
    m_context.call<void>("clearRect", 0, 0, m_system.width(), m_system.height());
    // A picture taller than the staff (the exports' band of the fingering) is white below it.
    const int rows = std::min(m_system.bottom, design::staffHeight) - m_system.top;
    if (rows < m_system.height()) {
        m_context.set("fillStyle", std::string("#ffffff"));
        m_context.call<void>("fillRect", 0, rows, m_system.width(), m_system.height() - rows);
    }
    for (const design::StaffPiece &piece : m_system.pieces)
        m_context.call<void>("drawImage", m_staffPicture, piece.from, m_system.top,
            piece.to - piece.from, rows, piece.at, 0, piece.width, rows);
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
    drawTexts(design::noteNames(choices));
}

void CanvasPainter::drawTexts(const std::vector<design::ScoreText> &texts)
{
    m_context.call<void>("save");
    m_context.set("fillStyle", std::string("#000000"));
    m_context.set("strokeStyle", std::string("#000000"));
    m_context.set("textBaseline", std::string("middle"));
    m_context.set("lineWidth", design::noteNameBarPen);
    m_context.set("lineCap", std::string("butt"));
    for (const design::ScoreText &name : texts) {
        setGothic(name.size);
        m_context.set("textAlign", std::string(name.fromLeft ? "left" : "center"));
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

PageStaff::PageStaff(val box, val staffPicture)
    : m_box(std::move(box))
    , m_staffPicture(std::move(staffPicture))
{
}

void PageStaff::arrange(const std::vector<design::StaffSystem> &systems, const design::Rect &box)
{
    const val document = val::global("document");
    m_box.call<void>("replaceChildren");
    m_systems.clear();
    for (const design::StaffSystem &system : systems) {
        // Each system in the picture box's look (tonvelo.css), its canvas inside the border.
        val shown = makeElement(document, "div", "system");
        placeElement(shown,
            { system.place.left - box.left, system.place.top - box.top, system.place.width,
                system.place.height });
        setStyle(shown, "backgroundColor", cssColor(*design::control("Picture1").background));
        val canvas = makeElement(document, "canvas");
        setStyle(canvas, "width", px(system.place.width - 2 * design::staffBorder));
        setStyle(canvas, "height", px(system.place.height - 2 * design::staffBorder));
        shown.call<void>("appendChild", canvas);
        m_box.call<void>("appendChild", shown);
        m_systems.emplace_back(canvas, m_staffPicture, system);
    }
    setResolution(m_resolution);
}

void PageStaff::setResolution(double devicePixels)
{
    m_resolution = devicePixels;
    for (CanvasPainter &canvas : m_systems) {
        canvas.setResolution(devicePixels * canvas.system().magnification());
        design::SystemPainter system(canvas.system(), canvas);
        design::replay(drawing(), system);
    }
}

void PageStaff::recorded(const design::DrawnOperation *added)
{
    for (CanvasPainter &canvas : m_systems) {
        design::SystemPainter system(canvas.system(), canvas);
        if (added)
            design::replay(*added, system);
        else
            system.clear();
    }
}
