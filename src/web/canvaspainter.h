#pragma once

#include "design/arrangement.h"
#include "design/drawing.h"
#include "design/fingering.h"
#include "melody/melodycode.h"

#include <emscripten/val.h>

#include <string>
#include <vector>

// A colour of the design as CSS writes it, for the page's styles and the canvas.
std::string cssColor(design::Rgb rgb);

// A box of the design's or the printout's (left, top, width, height) as the shell's script
// lays things out.
template <class Box> emscripten::val boxOf(const Box &b)
{
    emscripten::val box = emscripten::val::object();
    box.set("left", b.left);
    box.set("top", b.top);
    box.set("width", b.width);
    box.set("height", b.height);
    return box;
}

// The design's drawing calls on a canvas, in the staff pixels of a system (the whole staff
// unless told otherwise), on a backing store of any resolution: clearing paints the system's
// pieces of the staff picture.
class CanvasPainter final : public design::Painter {
public:
    // `pictureScale`: the staff picture's pixels to one of the staff's (a larger picture than
    // the staff's own, for a large canvas).
    CanvasPainter(emscripten::val canvas, emscripten::val staffPicture,
        design::StaffSystem system = design::wholeStaff({}), double pictureScale = 1);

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
    // Beside the design's drawing, for the exports, the printout and the presentation that ask
    // for them: the note names, and how to play the notes under them, or under their names
    // (design/fingering.h: all of the band, or what of it stands under the notes).
    void drawNoteNames(const melody::Choices &choices);
    void drawFingering(const melody::Choices &choices, design::Fingering fingering, bool noteNames,
        design::Band band = design::Band::Whole);
    void drawCaption(const std::string &caption);

    const design::StaffSystem &system() const { return m_system; }

private:
    void drawTexts(const std::vector<design::ScoreText> &texts);
    // The design's gothic families, in the order the page's style sheet asks for them.
    void setGothic(double size);

    emscripten::val m_canvas;
    emscripten::val m_context;
    emscripten::val m_staffPicture;
    design::StaffSystem m_system;
    double m_pictureScale = 1;
};

// A system of the staff on a canvas of its own, `devicePixels` of its backing store to one of
// the system's place's pixels: each of its pieces shows the whole staff's drawing where it falls
// (`staffPicture`, `pictureScale` of its pixels to one of the staff's, the melody, the note
// names and what of the fingering stands under the notes where asked), as the window's
// presentation draws its systems.
void drawSystem(emscripten::val canvas, emscripten::val staffPicture, double pictureScale,
    const design::StaffSystem &system, double devicePixels, const melody::Choices &choices,
    bool noteNames, design::Fingering fingering);

// Picture1 on the page: the drawing is kept (design::RecordingPainter) and painted, as it is
// made, on a canvas for each system of the arrangement shown (design::SystemPainter), and
// painted again whole when the systems or the resolution change, as the desktop's retained
// drawing survives the window being covered.
class PageStaff final : public design::RecordingPainter {
public:
    PageStaff(emscripten::val box, emscripten::val staffPicture);

    // A box and a canvas in Picture1's for each system, placed as the arrangement has them
    // within the picture box at `box`, all in the arrangement's pixels.
    void arrange(const std::vector<design::StaffSystem> &systems, const design::Rect &box);
    // `devicePixels` device pixels per pixel of the arrangement.
    void setResolution(double devicePixels);

protected:
    void recorded(const design::DrawnOperation *added) override;

private:
    emscripten::val m_box;
    emscripten::val m_staffPicture;
    std::vector<CanvasPainter> m_systems;
    double m_resolution = 1;
};
