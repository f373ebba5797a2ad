/*
 * Holds the design as tables and answers questions about them. Small builders in the unnamed
 * namespace each make one Control, and makeControls joins their results in stacking order. The
 * tables are function-local statics, built on first use and unchanged afterwards, so references
 * and string views into them stay good while the program runs. The note grid is worked out from
 * button numbers: the melody functions split a number into column and row, from which its
 * rectangle and its neighbours follow.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace design {

namespace {

// Leaves the background unset and marks the rectangle's size as nominal through sizedToText.
Control label(const char *name, Rect rect, std::string_view text, Face face, double points,
    std::optional<Rgb> foreground)
{
    Control c;
    c.name = name;
    c.kind = Kind::Label;
    c.rect = rect;
    c.foreground = foreground;
    c.text = text;
    c.face = face;
    c.points = points;
    c.sizedToText = true;
    return c;
}

Control button(const char *name, Rect rect, Rgb background)
{
    Control c;
    c.name = name;
    c.kind = Kind::Button;
    c.rect = rect;
    c.background = background;
    return c;
}

// Takes the control by value and returns the changed copy, so a call can wrap button() inside the
// list in makeControls.
Control captioned(Control c, std::string_view text, double points)
{
    c.text = text;
    c.face = Face::Gothic;
    c.points = points;
    return c;
}

Control playButton(const char *name, Rect rect)
{
    Control c = button(name, rect, Rgb { 255, 128, 255 });
    c.picture = Picture::Play;
    return c;
}

// Array "Text1" and index 0 give the name "Text1(0)". The array name is kept as a view, so pass a
// literal or something else that outlives the control.
Control marker(std::string_view array, int index, int left, std::string_view text)
{
    Control c;
    c.name = std::string(array) + "(" + std::to_string(index) + ")";
    c.array = array;
    c.index = index;
    c.kind = Kind::TextBox;
    // Six rows 48 apart and 49 high span 5 * 48 + 49 = 289 pixels, the marker's height, so it ends
    // level with the last row.
    c.rect = { left, gridTop, markerWidth, markerHeight };
    c.background = Rgb { 128, 255, 255 };
    c.text = text;
    c.face = Face::Gothic;
    c.points = 24;
    c.enabled = false;
    return c;
}

Control noteButton(int n)
{
    Control c;
    // focusOrder uses the same function, which keeps its names findable through control().
    c.name = noteButtonName(n);
    c.array = "Command4";
    c.index = n;
    c.kind = Kind::Button;
    c.rect = noteButtonRect(n);
    c.picture = Picture::NoteName;
    return c;
}

std::vector<Control> makeControls()
{
    // The title's break is counted in bytes, not characters: nine characters of three bytes each
    // make 27 in UTF-8.
    Control title = label(
        "Label1", { 24, 16, 1170, 80 }, "日本の音階を使って旋律を作ろう。", Face::Gothic, 60, blue);
    // After its first phrase, 「日本の音階を使って」.
    title.lineBreak = std::string_view("日本の音階を使って").size();
    std::vector<Control> all {
        title,
        captioned(button("Command1", { 1608, 48, 113, 49 }, lightCyan), "初期画面", 14.25),
        captioned(button("Command5", { 1752, 16, 137, 81 }, Rgb { 255, 192, 255 }), "終了", 20.25),
        // The file menu's button, in the free space of the top row, in the look of Command1.
        captioned(button("Command6", { 1480, 48, 113, 49 }, lightCyan), "ファイル", 14.25),
        playButton("Command2", { 432, 184, 92, 88 }),
        label("Label2", { 536, 240, 148, 33 }, "２小節再生", Face::Mincho, 24, std::nullopt),
        playButton("Command3", { 1104, 160, 132, 112 }),
        label("Label3", { 1256, 240, 148, 33 }, "４小節再生", Face::Mincho, 24, std::nullopt),
    };
    Control staff;
    staff.name = "Picture1";
    staff.kind = Kind::PictureBox;
    // The border counts on both sides: 1848 + 2 * 2 = 1852 wide and 349 + 2 * 2 = 353 high.
    staff.rect = { 16, 312, staffWidth + 2 * staffBorder, staffHeight + 2 * staffBorder };
    staff.background = white;
    staff.picture = Picture::Staff;
    all.push_back(staff);
    for (int i = 0; i < int(fixedNoteLeft.size()); ++i)
        all.push_back(marker("Text1", i, fixedNoteLeft[std::size_t(i)], fixedNoteText));
    for (int i = 0; i < int(restLeft.size()); ++i)
        all.push_back(marker("Text2", i, restLeft[std::size_t(i)], restText));
    // Made in index order: where neighbours overlap by their shared pixel, the later one lies
    // on top.
    for (int n = 0; n < melody::ButtonCount; ++n)
        all.push_back(noteButton(n));
    return all;
}

} // namespace

const Window &window()
{
    static const Window w { "Tonvelo\u3000by Vaskeri", { 8, 31, 1904, 1041 }, { 192, 255, 255 } };
    return w;
}

// None gives an empty view here, whereas typefaceOf answers it with the gothic face.
std::string_view familyOf(Face face)
{
    switch (face) {
    case Face::Gothic:
        return gothicFamily;
    case Face::Mincho:
        return minchoFamily;
    case Face::None:
        break;
    }
    return {};
}

const Typeface &typefaceOf(Face face)
{
    static const Typeface gothic { gothicFamily, { "MS PGothic", "IPAPGothic", "IPA Pゴシック" },
        "Tonvelo Gothic", "TonveloGothic.ttf", "IPAPGothic", "sans-serif" };
    static const Typeface mincho { minchoFamily, { "MS PMincho", "IPAPMincho", "IPA P明朝" },
        "Tonvelo Mincho", "TonveloMincho.ttf", "IPAPMincho", "serif" };
    return face == Face::Mincho ? mincho : gothic;
}

std::vector<std::string_view> familiesOf(Face face)
{
    const Typeface &t = typefaceOf(face);
    std::vector<std::string_view> families { t.designed };
    families.insert(families.end(), t.standIns.begin(), t.standIns.end());
    families.push_back(t.shipped);
    return families;
}

int pixelSize(double points, double scale)
{
    // At scale 1, 14.25 * 96 / 72 is 19; at scale 0.5 the 9.5 rounds away from zero to 10.
    return std::max(1, int(std::lround(points * 96 / 72 * scale)));
}

const std::vector<Control> &controls()
{
    static const std::vector<Control> all = makeControls();
    return all;
}

// Searches the table from the front and ends the program when nothing matches, so check a name of
// uncertain origin beforehand.
const Control &control(std::string_view name)
{
    for (const Control &c : controls())
        if (c.name == name)
            return c;
    std::abort();
}

// Labels and the disabled markers are left out. Command5 and Command6 come after the whole grid,
// although they stand in the top row.
const std::vector<std::string> &focusOrder()
{
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names { "Picture1", "Command1", "Command2", "Command3" };
        for (int n = 0; n < melody::ButtonCount; ++n)
            names.push_back(noteButtonName(n));
        names.push_back("Command5");
        names.push_back("Command6");
        return names;
    }();
    return order;
}

Rect noteButtonRect(int button)
{
    const int column = melody::columnOf(button);
    const int width = melody::isQuarterColumn(column) ? 2 * noteButtonSide : noteButtonSide;
    // Row 0 covers 696 to 744 and row 1 starts at 696 + 48 = 744, so the two share one line of
    // pixels.
    return { columnLeft[std::size_t(column)], gridTop + rowPitch * melody::rowOf(button), width,
        noteButtonSide };
}

// Changes the column or the row and clamps it, so that an edge leads back to the same button:
// Right from column 13 gives min(14, 13) = 13.
int gridNeighbour(int button, GridMove move)
{
    const int column = melody::columnOf(button), row = melody::rowOf(button);
    constexpr int lastColumn = melody::ColumnCount - 1, lastRow = melody::RowCount - 1;
    switch (move) {
    case GridMove::Left:
        return melody::buttonAt(std::max(column - 1, 0), row);
    case GridMove::Right:
        return melody::buttonAt(std::min(column + 1, lastColumn), row);
    case GridMove::Up:
        return melody::buttonAt(column, std::max(row - 1, 0));
    case GridMove::Down:
        return melody::buttonAt(column, std::min(row + 1, lastRow));
    case GridMove::First:
        return melody::buttonAt(0, row);
    // Answered by the return after the switch.
    case GridMove::Last:
        break;
    }
    return melody::buttonAt(lastColumn, row);
}

std::string noteButtonName(int button)
{
    return "Command4(" + std::to_string(button) + ")";
}

} // namespace design
