#pragma once

#include "design/score.h"

#include <emscripten/val.h>

#include <functional>
#include <string>
#include <vector>

// A colour of the design as CSS writes it, for the page's styles and the canvas.
std::string cssColor(design::Rgb rgb);

// Picture1's drawing on a canvas: the staff picture and the design's drawing calls, in staff
// pixels, on a backing store at the device's resolution. What was drawn since the last clear is
// kept, so that the drawing survives a change of scale, as the desktop's retained drawing
// survives the window being covered.
class CanvasPainter final : public design::Painter {
public:
    CanvasPainter(emscripten::val canvas, emscripten::val staffPicture);

    // The backing store at `devicePixels` device pixels per staff pixel; the drawing is redone.
    void setResolution(double devicePixels);

    void clear() override;
    void setDrawWidth(int width) override;
    void setFillColor(design::Rgb color) override;
    void drawLine(design::Point from, design::Point to, design::Rgb color) override;
    void drawEllipse(
        design::Point centre, double radius, double aspect, design::Rgb color) override;
    void drawArc(design::Point centre, double radius, double aspect, double start, double end,
        design::Rgb color) override;

private:
    void record(std::function<void()> operation);
    void paintPicture();

    emscripten::val m_canvas;
    emscripten::val m_context;
    emscripten::val m_staffPicture;
    std::vector<std::function<void()>> m_drawn;
};
