#pragma once

// The same controls in other places: the window as designed (layout.h), and four
// arrangements for fingers on touch screens, in which a note button is large enough to press
// with a fingertip. Every arrangement holds every control of the design, in the design's order,
// with its look, text, name and keyboard moves; only the rectangles differ, where the score
// stands, and, where a finger's screen would show them too small, the size of the texts. The
// touch arrangements show the score in systems, as printed music does: each system pieces of
// the staff picture (its clef and time signature, then its bars), with the grid of its bars
// under it, every column's buttons under their notes. Either the grid is placed under the
// staff's notes, or the grid goes across the width and the staff is laid out to it: each fixed
// note, rest and column's note over what stands for it in the grid, each bar line between its
// bars' grids, the bare staff lines between them stretched to fill.
//
// The notes are drawn by RedrawScore on the whole staff, as designed; each system shows the part
// of that drawing that falls in its bars (SystemPainter), each note moved to where its piece of
// the staff stands.

#include "fit.h"
#include "layout.h"
#include "score.h"

#include <string_view>
#include <vector>

namespace design {

// Columns `from` up to `to` of the staff picture, shown from column `at` of a system over
// `width` of its columns: its own width, or, for bare staff lines between the notes of a staff
// laid out to its grid, as wide as the grid needs.
struct StaffPiece {
    int from = 0;
    int to = 0;
    int at = 0;
    int width = 0;
    constexpr bool operator==(const StaffPiece &) const = default;
};

struct StaffSystem {
    // The melody's columns it holds: those of its bars.
    int firstColumn = 0;
    int lastColumn = melody::ColumnCount - 1;
    // The staff picture's columns of its bars.
    int barsFrom = 0;
    int barsTo = staffWidth;
    // What it shows of the staff picture, left to right: its bars, in one piece or laid out to
    // its grid, and before them, in a system that does not start with the first bar, the clef
    // and time signature.
    std::vector<StaffPiece> pieces;
    // The staff picture's rows it shows.
    int top = 0;
    int bottom = staffHeight;
    // Its box in the arrangement, the picture box's border included.
    Rect place;

    // Its size in staff pixels, and how many of the arrangement's pixels show one of them.
    int width() const;
    int height() const { return bottom - top; }
    double magnification() const;
    // Whether a point the score draws on the whole staff lies in its bars.
    bool holds(Point staffPoint) const;
    // Where that point is in the system's own staff pixels, moved with the piece that shows it,
    // and on the screen (in the arrangement's pixels).
    Point toSystem(Point staffPoint) const;
    Point onScreen(Point staffPoint) const;
};

// The staff as designed: one system of the whole picture.
StaffSystem wholeStaff(const Rect &place);
// Bars `firstBar` to `lastBar` of the staff picture as a system of their own, the clef and the
// time signature before them where they do not start with the first bar; from just above the
// highest beam to just below the clef. Placed nowhere yet.
StaffSystem systemOf(int firstBar, int lastBar);

enum class ArrangementId { Designed, Landscape, Portrait, Sideways, Phone };

struct Arrangement {
    ArrangementId id = ArrangementId::Designed;
    // For the page and its tests: "designed", "landscape", "portrait", "sideways", "phone".
    std::string_view name;
    // The client area, in the arrangement's pixels: the unit every front end scales.
    int width = 0;
    int height = 0;
    // What a screen shows first where the arrangement scrolls: from the top to the foot of the
    // first system's grid, with the controls above and beside it.
    int firstScreen = 0;
    // Every control of controls(), in its order; Picture1's rectangle holds all the systems.
    std::vector<Control> controls;
    std::vector<StaffSystem> systems;

    const Control &control(std::string_view name) const;
};

const Arrangement &arrangement(ArrangementId id);
// The touch arrangements: one system for a landscape screen; two for a portrait one (bars 1 and
// 2 above bars 3 and 4); two, the first beside the title and the play buttons, for a phone on
// its side; and a bar a system for a phone.
const std::vector<ArrangementId> &touchArrangements();

// The narrowest or lowest note button of the arrangement, in its pixels.
int smallestNoteButton(const Arrangement &arrangement);

// What the pupil chose to see: the arrangement that suits the device (until a choice is made),
// the window as designed, or large buttons.
enum class ArrangementChoice { Fitting, Designed, LargeButtons };

// The note buttons' least size on a touch screen, in CSS pixels (WCAG 2.5.5, Apple's 44 pt).
inline constexpr double touchTarget = 44;
// The least size of a caption or a label in a touch arrangement, in CSS pixels.
inline constexpr double touchText = 12;

// The size of a control's text in the arrangement's pixels, shown at `scale`: the design's,
// and in a touch arrangement, for the buttons' captions and the labels, never under touchText
// on the screen (each plan leaves them the room). The markers keep the design's: their lines
// bring ラ level with its row.
double textPixels(const Arrangement &arrangement, const Control &control, double scale);

struct Shown {
    const Arrangement *arrangement = nullptr;
    double scale = 1;
    // Longer than the screen: the page scrolls down.
    bool scrolls = false;
};

// The arrangement a surface of that size shows, and at what scale. As designed unless the
// choice says otherwise, or unless it is a touch screen where the design would make a note
// button smaller than touchTarget. Of the touch arrangements: among those that fit whole with
// note buttons of touchTarget, the one that shows the score largest; where none does, each
// fitted to the width but never so large that its first screen (firstScreen) would not fit:
// the one that scrolls least with such buttons, and where none has them, the one with the
// largest. Never above the arrangement's own size.
Shown arrangementFor(Size available, bool touch, ArrangementChoice choice);

// One system as a Painter over another: what is drawn on the whole staff's bars that the system
// holds is drawn on `target`, moved into the system's own pixels; the rest is left out.
// Clearing clears the target, which shows the system's own piece of the staff picture.
class SystemPainter final : public Painter {
public:
    SystemPainter(const StaffSystem &system, Painter &target);

    void clear() override;
    void setDrawWidth(int width) override;
    void setFillColor(Rgb color) override;
    void drawLine(Point from, Point to, Rgb color) override;
    void drawEllipse(Point centre, double radius, double aspect, Rgb color) override;
    void drawArc(
        Point centre, double radius, double aspect, double start, double end, Rgb color) override;

private:
    const StaffSystem &m_system;
    Painter &m_target;
};

} // namespace design
