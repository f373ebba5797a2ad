#pragma once

// The melody as notation on the staff picture: a filled head and an upward stem for every
// chosen column, a beam joining the two eighths of a pair when both are chosen, and a flag on
// an eighth whose partner is empty. Everything is drawn in black, in the staff picture's
// pixels (0, 0 at its top-left corner), through a Painter that each surface implements.

#include "layout.h"
#include "staff.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace design {

struct Point {
    double x = 0;
    double y = 0;
    constexpr bool operator==(const Point &) const = default;
};

// The drawing operations of a picture box with retained drawing.
class Painter {
public:
    virtual ~Painter() = default;
    // Back to the bare staff picture, erasing everything drawn.
    virtual void clear() = 0;
    // The pen width of the lines and outlines drawn from now on.
    virtual void setDrawWidth(int width) = 0;
    // Closed ellipses are filled with this colour from now on.
    virtual void setFillColor(Rgb color) = 0;
    virtual void drawLine(Point from, Point to, Rgb color) = 0;
    // An ellipse given by its centre, its larger half-axis and its aspect ratio (height divided
    // by width): below 1 the radius is the horizontal half-axis, above 1 the vertical one.
    virtual void drawEllipse(Point centre, double radius, double aspect, Rgb color) = 0;
    // Part of that ellipse's outline, from angle `start` to angle `end` in radians, counted
    // counter-clockwise from the 3 o'clock direction as seen on the screen; never filled.
    virtual void drawArc(
        Point centre, double radius, double aspect, double start, double end, Rgb color)
        = 0;
};

// An ellipse's half-axes from its radius and aspect, as Painter takes them: below 1 the radius
// is the horizontal half-axis, above 1 the vertical one.
struct HalfAxes {
    double across = 0;
    double down = 0;
};
constexpr HalfAxes halfAxes(double radius, double aspect)
{
    if (aspect < 1)
        return { radius, radius * aspect };
    return { radius / aspect, radius };
}

// The x of a column's stem, and the y of a head's centre for a choice value 1 … 6.
int StemX(int column);
int HeadY(int choice);

inline constexpr int stemLength = 80;
inline constexpr double headRadius = 13;
inline constexpr double headAspect = 0.7;
inline constexpr int headPen = 4;
inline constexpr int beamPen = 10;
// A lone eighth's flag is drawn a little heavier when it is the first of its pair.
inline constexpr int firstFlagPen = 6;
inline constexpr int secondFlagPen = 5;
inline constexpr double flagRadius = 55;
inline constexpr double flagAspect = 4;
inline constexpr double flagEnd = 282.6 / 180;

// Clears the staff and draws the melody of `choices` on it afresh.
void RedrawScore(const std::array<std::int16_t, melody::ColumnCount> &choices, Painter &painter);

// The note names under the notes, for the exports and the printout that ask for them (the
// window's staff stays as designed): レ ミ ソ ラ ド レ in katakana centred under each chosen
// column's head and ラ under the fixed notes', the two high notes with a bar over them as on
// the note buttons; from left to right. Places and
// sizes are the staff picture's pixels; the front ends draw them in the design's gothic face.
inline constexpr double noteNameSize = 34;
// A text drawn on the score, centred on its point, glyphs `size` pixels high (or from its
// point rightwards, where it says so).
struct ScoreText {
    Point centre;
    std::string_view text;
    bool barOver = false;
    double size = noteNameSize;
    bool fromLeft = false;
};
using NoteName = ScoreText;
std::vector<NoteName> noteNames(const std::array<std::int16_t, melody::ColumnCount> &choices);
// Where the heads of the chosen columns and of the fixed notes stand (their centres' x), and
// their MIDI keys, left to right.
struct ShownNote {
    double x = 0;
    int key = 0;
    int choice = 0; // the column's choice value; that of ラ for a fixed note
};
std::vector<ShownNote> shownNotes(const std::array<std::int16_t, melody::ColumnCount> &choices);
// A picture of the score names whose it is at its top-left, above the highest stem: the
// pupil's line (melody::pupilLine), glyphs this high, in the design's gothic face.
inline constexpr Point captionAt { 30, 8 };
inline constexpr double captionSize = 30;

// The glyphs' height, and the bar's length, pen and height over the glyphs' centre.
inline constexpr double noteNameY = 298;
inline constexpr double noteNameBarLength = 26;
inline constexpr int noteNameBarPen = 3;
inline constexpr double noteNameBarRise = 21;

} // namespace design
