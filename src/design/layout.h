#pragma once

// The window as designed, as data: the one table every front end builds itself from, so that
// the desktop window and the web page put the same controls in the same places with the same
// colours, texts and fonts.
//
// Places and sizes are in the design's pixels (15 twips each, the pixels of a 96 dpi screen),
// relative to the window's client area. The note grid's 84 buttons and its 8 markers are laid
// out from the column and row tables below; the score on the staff (score.h) is placed from
// the same column table.

#include "melody/melodymodel.h"
#include "melody/noteselection.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace design {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    constexpr bool operator==(const Rgb &) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    constexpr int right() const { return left + width; } // one past the last column
    constexpr int bottom() const { return top + height; } // one past the last row
    constexpr bool operator==(const Rect &) const = default;
};

inline constexpr Rgb white { 255, 255, 255 };
inline constexpr Rgb black { 0, 0, 0 };
inline constexpr Rgb lightCyan { 0, 255, 255 };
inline constexpr Rgb blue { 0, 0, 255 };

// The note buttons' two backgrounds.
constexpr Rgb noteBackground(melody::Look look)
{
    return look == melody::Look::Chosen ? lightCyan : white;
}

struct Window {
    std::string_view caption;
    // The client area's place on the screen and its size.
    Rect client;
    Rgb background;
};
const Window &window();

enum class Kind { Label, Button, PictureBox, TextBox };
enum class Face { None, Gothic, Mincho };
// What a button or the picture box shows besides its caption.
enum class Picture { None, Play, NoteName, Staff };

// The typefaces, by the names the design asks for.
inline constexpr std::string_view gothicFamily = "ＭＳ Ｐゴシック";
inline constexpr std::string_view minchoFamily = "ＭＳ Ｐ明朝";
std::string_view familyOf(Face face);

// Where a face's font comes from, best first: the design's own (on Windows under either of its
// names), the metric-compatible IPA fonts where they are installed, and last the program's own
// subset of those, holding just the characters it shows (made by tools/fonts, carried by the
// window, served by the page). Every front end asks for them in this order.
struct Typeface {
    std::string_view designed;
    std::vector<std::string_view> standIns;
    // The program's own subset: its family, its file, and the installed font it was cut from.
    std::string_view shipped;
    std::string_view shippedFile;
    std::string_view shippedFrom;
    // The generic family a web page falls back on.
    std::string_view generic;
};
const Typeface &typefaceOf(Face face);
// Every family of the face, in order: designed, stand-ins, shipped.
std::vector<std::string_view> familiesOf(Face face);
// The design's point sizes are of a 96 dpi screen: in its pixels, 14.25 pt is 19 px; shown at
// a scale, the text is that many pixels times the scale (at least one).
int pixelSize(double points, double scale = 1);

struct Control {
    // The designer name: "Command1", or "Command4(20)" for an element of a control array.
    std::string name;
    // For an element of an array: the array's name and the element's index.
    std::string_view array;
    int index = -1;
    Kind kind = Kind::Label;
    Rect rect;
    // Empty where the control has none of its own: a transparent label, a note button that
    // shows the platform's face until start-up whitens it.
    std::optional<Rgb> background;
    // Empty for the platform's default text colour.
    std::optional<Rgb> foreground;
    std::string text;
    Face face = Face::None;
    double points = 0;
    Picture picture = Picture::None;
    // Labels take the size of their text; the rectangle is what the design's fonts give.
    bool sizedToText = false;
    // Where the text may go on to a second line, as a byte offset into it, in an arrangement
    // too narrow for the whole line; 0 where it never does.
    std::size_t lineBreak = 0;
    // The markers are disabled: they take no focus and show their text greyed.
    bool enabled = true;
};

// Every control, in the order the window makes them: where two overlap, the later lies on top.
const std::vector<Control> &controls();
// The control of that designer name; the program has no other, so a wrong name is a fault.
const Control &control(std::string_view name);
// The designer names in keyboard focus order; the focus starts on the first.
const std::vector<std::string> &focusOrder();

// The note grid.
inline constexpr std::array<int, melody::ColumnCount> columnLeft { 256, 304, 632, 680, 920, 1032,
    1080, 1144, 1256, 1304, 1408, 1456, 1520, 1568 };
inline constexpr int gridTop = 696;
inline constexpr int rowPitch = 48;
inline constexpr int noteButtonSide = 49;
Rect noteButtonRect(int button);
std::string noteButtonName(int button);

// Moving the keyboard focus within the grid as a grid: left and right between columns keeping
// the row (the markers between them take no focus), up and down between rows, and to the first
// or last column of the row.
enum class GridMove { Left, Right, Up, Down, First, Last };
// The note button a move leads to from `button`; at an edge, `button` itself.
int gridNeighbour(int button, GridMove move);

// The markers of the fixed notes (Text1) and the rests (Text2) between the grid's columns.
inline constexpr std::array<int, 5> fixedNoteLeft { 168, 368, 544, 744, 1632 };
inline constexpr std::array<int, 3> restLeft { 448, 824, 1720 };
inline constexpr int markerWidth = 73;
inline constexpr int markerHeight = 289;
// Four lines, each ended by CR LF, that bring ラ level with the ラ row of the grid.
// (U+3000 is the ideographic space.)
inline constexpr std::string_view fixedNoteText = " \r\n\u3000 \r\n\u3000\r\nラ\r\n";
inline constexpr std::string_view restText = "\u3000\r\n\u3000\r\n\u3000\r\n●\r\n";

// The keyboard focus is shown as a ring inside the focused control's edge: a solid line of
// this width (times the scale, never thinner than 2) with a one-pixel white line inside it, so
// that it shows on every background, the note names' black included.
inline constexpr Rgb focusRingColor = black;
inline constexpr int focusRingWidth = 3;

// The picture box around the staff: the staff picture inside a border on each side.
inline constexpr int staffBorder = 2;
inline constexpr int staffWidth = 1848;
inline constexpr int staffHeight = 349;

} // namespace design
