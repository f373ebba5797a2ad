#pragma once

#include "design/drawing.h"
#include "melody/melodycode.h"

#include <emscripten/val.h>

#include <string>

// A colour of the design as CSS writes it, for the page's styles and the canvas.
std::string cssColor(design::Rgb rgb);

// The design's drawing calls on a canvas, in staff pixels, on a backing store of any
// resolution: clearing paints the staff picture.
class CanvasPainter final : public design::Painter {
public:
    CanvasPainter(emscripten::val canvas, emscripten::val staffPicture);

    // The backing store at `devicePixels` device pixels per staff pixel, cleared.
    void setResolution(double devicePixels);

    void clear() override;
    void setDrawWidth(int width) override;
    void setFillColor(design::Rgb color) override;
    void drawLine(design::Point from, design::Point to, design::Rgb color) override;
    void drawEllipse(
        design::Point centre, double radius, double aspect, design::Rgb color) override;
    void drawArc(design::Point centre, double radius, double aspect, double start, double end,
        design::Rgb color) override;
    // Beside the design's drawing, for the exports and the printout that ask for them.
    void drawNoteNames(const melody::Choices &choices);
    void drawCaption(const std::string &caption);

private:
    // The design's gothic families, in the order the page's style sheet asks for them.
    void setGothic(double size);

    emscripten::val m_canvas;
    emscripten::val m_context;
    emscripten::val m_staffPicture;
};

// Picture1 on the page: the drawing is kept (design::RecordingPainter) and painted on the
// canvas as it is made, and painted again whole when the resolution changes, as the desktop's
// retained drawing survives the window being covered.
class PageStaff final : public design::RecordingPainter {
public:
    PageStaff(emscripten::val canvas, emscripten::val staffPicture);

    void setResolution(double devicePixels);

protected:
    void recorded(const design::DrawnOperation *added) override;

private:
    CanvasPainter m_canvas;
};
