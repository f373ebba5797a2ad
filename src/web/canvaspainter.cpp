#include "canvaspainter.h"

#include "pagecontrols.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

using emscripten::val;

// Two hex digits for each part, padded with a zero: 255, 128, 0 becomes "#ff8000".
std::string cssColor(design::Rgb rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return text;
}

CanvasPainter::CanvasPainter(
    val canvas, val staffPicture, design::StaffSystem system, double pictureScale)
    : m_canvas(std::move(canvas))
    , m_context(m_canvas.call<val>("getContext", std::string("2d")))
    , m_staffPicture(std::move(staffPicture))
    , m_system(std::move(system))
    , m_pictureScale(pictureScale)
{
}

void CanvasPainter::setResolution(double devicePixels)
{
    const int width = int(std::lround(m_system.width() * devicePixels));
    const int height = int(std::lround(m_system.height() * devicePixels));
    // Resizing the backing store resets the context: the drawing is redone at the new size.
    m_canvas.set("width", width);
    m_canvas.set("height", height);
    // The scale comes from the rounded size, not from devicePixels, so that the staff fills the
    // store to its edge: a width of 301 at 1.5 gives 452 pixels and a horizontal scale of 452 /
    // 301.
    m_context.call<void>("setTransform", double(width) / m_system.width(), 0, 0,
        double(height) / m_system.height(), 0, 0);
    // Round ends, as the desktop's wide pens draw them.
    m_context.set("lineCap", std::string("round"));
    m_context.set("lineJoin", std::string("round"));
    m_context.set("imageSmoothingQuality", std::string("high"));
    // Last, because clear works in staff pixels and needs the new transform.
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
    const double k = m_pictureScale;
    for (const design::StaffPiece &piece : m_system.pieces)
        m_context.call<void>("drawImage", m_staffPicture, piece.from * k, m_system.top * k,
            (piece.to - piece.from) * k, rows * k, piece.at, 0, piece.width, rows);
}

// In staff pixels: the transform thickens the line along with everything else.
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
    // Without a new path, the stroke would draw the earlier lines again in this colour.
    m_context.call<void>("beginPath");
    m_context.call<void>("moveTo", from.x, from.y);
    m_context.call<void>("lineTo", to.x, to.y);
    m_context.call<void>("stroke");
}

// The inside takes the colour last given to setFillColor and the outline takes `color`. The
// outline is stroked second, so that the inner half of its width lies over the fill.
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

// An open, unfilled arc. From 0 to π/2 the canvas is given 0 and -π/2, a quarter that runs from
// the rightmost point up to the top.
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
    // The generic family stays unquoted: in quotes CSS would look for a font of that name.
    families += ", \"" + std::string(face.shipped) + "\", " + std::string(face.generic);
    m_context.set("font", std::to_string(int(size)) + "px " + families);
}

void CanvasPainter::drawCaption(const std::string &caption)
{
    // The save and restore keep the text's colour, font and baseline out of later drawing. With
    // the top baseline, captionAt is the upper edge of the letters.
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

void CanvasPainter::drawFingering(
    const melody::Choices &choices, design::Fingering fingering, bool noteNames, design::Band band)
{
    if (fingering == design::Fingering::None)
        return;
    design::drawFingering(choices, fingering, noteNames, *this);
    drawTexts(design::fingeringTexts(choices, fingering, noteNames, band));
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

void drawSystem(val canvas, val staffPicture, double pictureScale,
    const design::StaffSystem &system, double devicePixels, const melody::Choices &choices,
    bool noteNames, design::Fingering fingering)
{
    const int width
        = int(std::lround((system.place.width - 2 * design::staffBorder) * devicePixels));
    const int height
        = int(std::lround((system.place.height - 2 * design::staffBorder) * devicePixels));
    canvas.set("width", width);
    canvas.set("height", height);
    val context = canvas.call<val>("getContext", std::string("2d"));
    context.set("fillStyle", std::string("#ffffff"));
    context.call<void>("fillRect", 0, 0, width, height);
    const double across = double(width) / system.width(), down = double(height) / system.height();
    // Two pieces meet at a device pixel's edge, half a staff pixel into the later one: the
    // picture's smoothing takes in a pixel or so beyond a piece's end (the bar line before a
    // system's bars), and the earlier piece shows only the staff's lines there.
    const auto edge = [across](double x) { return std::ceil(x * across) / across; };
    for (std::size_t i = 0; i < system.pieces.size(); ++i) {
        const design::StaffPiece &piece = system.pieces[i];
        context.call<void>("save");
        context.call<void>("setTransform", across, 0, 0, down, 0, 0);
        const double left = edge(piece.at + (i > 0 ? 0.5 : 0));
        const double right
            = edge(piece.at + piece.width + (i + 1 < system.pieces.size() ? 0.5 : 0));
        context.call<void>("beginPath");
        context.call<void>("rect", left, 0, right - left, system.height());
        context.call<void>("clip");
        context.call<void>("translate", piece.at, -system.top);
        context.call<void>("scale", double(piece.width) / (piece.to - piece.from), 1);
        context.call<void>("translate", -piece.from, 0);
        context.set("lineCap", std::string("round"));
        context.set("lineJoin", std::string("round"));
        context.set("imageSmoothingQuality", std::string("high"));
        CanvasPainter painter(canvas, staffPicture, design::wholeStaff({}), pictureScale);
        design::RedrawScore(choices, painter);
        if (noteNames)
            painter.drawNoteNames(choices);
        // Under the system's bars only: a keyboard's diagram under the first ラ reaches back
        // into the clef's piece before the bars of a later system.
        context.call<void>("beginPath");
        context.call<void>(
            "rect", system.barsFrom, 0, system.barsTo - system.barsFrom, 2 * design::staffHeight);
        context.call<void>("clip");
        painter.drawFingering(choices, fingering, noteNames, design::Band::UnderNotes);
        context.call<void>("restore");
    }
}

PageStaff::PageStaff(val box, val staffPicture)
    : m_box(std::move(box))
    , m_staffPicture(std::move(staffPicture))
{
}

// Discards the old elements and painters and builds new ones. What was drawn survives in the
// recording, not on the canvases.
void PageStaff::arrange(const std::vector<design::StaffSystem> &systems, const design::Rect &box)
{
    const val document = val::global("document");
    m_box.call<void>("replaceChildren");
    m_systems.clear();
    for (const design::StaffSystem &system : systems) {
        // Each system in the picture box's look (tonvelo.css), its canvas inside the border.
        val shown = makeElement(document, "div", "system");
        // The place is made relative to the picture box: a system at 120 in a box at 100 gets a
        // left of 20.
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
    // The new canvases are blank until this replays the drawing on them, at the resolution last
    // set, or 1 before any was.
    setResolution(m_resolution);
}

void PageStaff::setResolution(double devicePixels)
{
    m_resolution = devicePixels;
    for (CanvasPainter &canvas : m_systems) {
        // The painter wants device pixels per staff pixel: 2 per arrangement pixel at a
        // magnification of 1.5 makes 3.
        canvas.setResolution(devicePixels * canvas.system().magnification());
        design::SystemPainter system(canvas.system(), canvas);
        design::replay(drawing(), system);
    }
}

// A null operation means that the drawing was cleared. With no systems yet, nothing is painted
// here and the next arrange catches up.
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
