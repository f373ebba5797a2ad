// The arrangements of the design's controls: each holds the design's controls in its order
// with their looks, and only their rectangles differ; the touch arrangements keep their
// promises at the sizes of the pupils' tablets and phones (note buttons for a fingertip,
// nothing wider than the screen, every column's buttons under its notes, ラ level with the ラ
// row, a bar with its buttons and the play buttons on a phone's first screen, captions large
// enough to read); which arrangement a screen gets; and the score drawn system by system, on a
// staff laid out to its grid each note drawn as designed.

#include "namedcase.h"

#include "design/arrangement.h"
#include "design/drawing.h"
#include "design/layout.h"
#include "design/score.h"
#include "design/staff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

using namespace design;

namespace {

const std::vector<ArrangementId> allArrangements { ArrangementId::Designed,
    ArrangementId::Landscape, ArrangementId::Portrait, ArrangementId::Sideways,
    ArrangementId::Phone };

std::string nameOf(const ::testing::TestParamInfo<ArrangementId> &info)
{
    return std::string(arrangement(info.param).name);
}

// Everything a control is but its rectangle.
std::string lookOf(const Control &c)
{
    char colours[64];
    const auto rgb = [](const std::optional<Rgb> &colour) {
        return colour ? (colour->red << 16) | (colour->green << 8) | colour->blue : -1;
    };
    std::snprintf(
        colours, sizeof colours, "%d %d %g", rgb(c.background), rgb(c.foreground), c.points);
    return c.name + " " + std::string(c.array) + " " + std::to_string(c.index) + " "
        + std::to_string(int(c.kind)) + " " + colours + " " + c.text + " "
        + std::to_string(int(c.face)) + " " + std::to_string(int(c.picture)) + " "
        + std::to_string(c.sizedToText) + std::to_string(c.enabled) + " "
        + std::to_string(c.lineBreak);
}

bool overlap(const Rect &a, const Rect &b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

class EveryArrangement : public ::testing::TestWithParam<ArrangementId> { };

TEST_P(EveryArrangement, TheDesignsControlsInItsOrderWithOnlyTheirRectanglesChanged)
{
    const Arrangement &a = arrangement(GetParam());
    ASSERT_EQ(a.controls.size(), controls().size());
    for (std::size_t i = 0; i < controls().size(); ++i)
        EXPECT_EQ(lookOf(a.controls[i]), lookOf(controls()[i])) << "control " << i;
}

TEST_P(EveryArrangement, EveryControlInsideTheClientAndClearOfTheOthers)
{
    const Arrangement &a = arrangement(GetParam());
    std::vector<Rect> boxes;
    for (const Control &c : a.controls) {
        EXPECT_GE(c.rect.left, 0) << c.name;
        EXPECT_GE(c.rect.top, 0) << c.name;
        EXPECT_LE(c.rect.right(), a.width) << c.name;
        EXPECT_LE(c.rect.bottom(), a.height) << c.name;
    }
    // Picture1 holds its systems, and in an arrangement of several the grids between them: the
    // systems are what must stand clear.
    for (const StaffSystem &system : a.systems) {
        const Rect &box = a.control("Picture1").rect;
        EXPECT_TRUE(system.place.left >= box.left && system.place.right() <= box.right()
            && system.place.top >= box.top && system.place.bottom() <= box.bottom());
        for (const Control &c : a.controls)
            EXPECT_TRUE(c.name == "Picture1" || !overlap(system.place, c.rect)) << c.name;
    }
    for (std::size_t i = 0; i < a.controls.size(); ++i)
        for (std::size_t j = i + 1; j < a.controls.size(); ++j) {
            const Control &c = a.controls[i], &d = a.controls[j];
            if (c.name == "Picture1" || d.name == "Picture1" || !overlap(c.rect, d.rect))
                continue;
            // As designed, the two buttons of a pair share a column of pixels and neighbouring
            // rows a row; nothing else overlaps.
            const bool notes = c.array == "Command4" && d.array == "Command4";
            const int across
                = std::min(c.rect.right(), d.rect.right()) - std::max(c.rect.left, d.rect.left);
            const int down
                = std::min(c.rect.bottom(), d.rect.bottom()) - std::max(c.rect.top, d.rect.top);
            EXPECT_TRUE(notes && (across == 1 || down == 1)) << c.name << " and " << d.name;
        }
}

// Within each system the grid reads as the arrow keys move in it: the columns left to right in
// their order, the rows top to bottom, under that system's staff.
TEST_P(EveryArrangement, GridReadsAsTheKeysMove)
{
    const Arrangement &a = arrangement(GetParam());
    for (const StaffSystem &system : a.systems)
        for (int column = system.firstColumn; column <= system.lastColumn; ++column)
            for (int row = 0; row < melody::RowCount; ++row) {
                const Rect &button = a.control(noteButtonName(melody::buttonAt(column, row))).rect;
                EXPECT_GE(button.top, system.place.bottom()) << button.left;
                if (column > system.firstColumn) {
                    const int left = melody::buttonAt(column - 1, row);
                    EXPECT_GT(button.left, a.control(noteButtonName(left)).rect.left) << left;
                }
                if (row > 0) {
                    const int above = melody::buttonAt(column, row - 1);
                    EXPECT_GT(button.top, a.control(noteButtonName(above)).rect.top) << above;
                }
            }
}

// The markers' text puts ラ on its fourth line, which the design brings level with the ラ row:
// as designed, 120.5 pixels below the marker's top is the middle of row 2 (696 + 96 + 24.5).
TEST_P(EveryArrangement, MarkersLevelWithTheLaRow)
{
    const Arrangement &a = arrangement(GetParam());
    for (const Control &marker : a.controls) {
        if (marker.kind != Kind::TextBox)
            continue;
        // The ラ button of the column next to the marker, in its system's grid.
        const Control *la = nullptr;
        for (const Control &c : a.controls)
            if (c.array == "Command4" && melody::rowOf(c.index) == 2
                && c.rect.top > marker.rect.top - 300 && c.rect.top < marker.rect.bottom()
                && (!la
                    || std::abs(c.rect.left - marker.rect.left)
                        < std::abs(la->rect.left - marker.rect.left)))
                la = &c;
        ASSERT_NE(la, nullptr) << marker.name;
        EXPECT_NEAR(marker.rect.top + 120.5, la->rect.top + la->rect.height / 2.0, 0.5)
            << marker.name;
        // And down to the grid's foot.
        const Control &lowest
            = a.control(noteButtonName(melody::buttonAt(melody::columnOf(la->index), 5)));
        EXPECT_EQ(marker.rect.bottom(), lowest.rect.bottom()) << marker.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, EveryArrangement, ::testing::ValuesIn(allArrangements), nameOf);

TEST(Designed, StaysExactlyAsDesigned)
{
    const Arrangement &a = arrangement(ArrangementId::Designed);
    EXPECT_EQ(a.width, 1904);
    EXPECT_EQ(a.height, 1041);
    for (std::size_t i = 0; i < controls().size(); ++i)
        EXPECT_EQ(a.controls[i].rect, controls()[i].rect) << controls()[i].name;
    ASSERT_EQ(a.systems.size(), 1u);
    EXPECT_EQ(a.systems[0].pieces, (std::vector<StaffPiece> { { 0, 1848, 0, 1848 } }));
    EXPECT_EQ(a.systems[0].place, (Rect { 16, 312, 1852, 353 }));
    EXPECT_EQ(a.systems[0].top, 0);
    EXPECT_EQ(a.systems[0].bottom, 349);
    // The staff's point 286, 183 (column 0's A4 stem) is where the design's picture box shows
    // it: inside its 2-pixel border.
    EXPECT_EQ(a.systems[0].onScreen({ 286, 183 }), (Point { 304, 497 }));
}

// The score in systems, as printed music has it: the clef and time signature at the start of
// each, its bars after them, the final bar line at the end of the last. Where the grid stands
// under the notes, each system shows its bars in one piece; where the staff is laid out to the
// grid, in pieces along the staff picture.
struct SystemsCase : table::NamedCase {
    ArrangementId id;
    std::vector<std::pair<int, int>> columns;
    // Empty for a staff laid out to its grid.
    std::vector<std::vector<StaffPiece>> pieces;
};

class SystemsTest : public ::testing::TestWithParam<SystemsCase> { };

TEST_P(SystemsTest, BarsClefAndTimeSignature)
{
    const Arrangement &a = arrangement(GetParam().id);
    ASSERT_EQ(a.systems.size(), GetParam().columns.size());
    for (std::size_t i = 0; i < a.systems.size(); ++i) {
        const StaffSystem &system = a.systems[i];
        EXPECT_EQ(std::pair(system.firstColumn, system.lastColumn), GetParam().columns[i]);
        if (!GetParam().pieces.empty()) {
            EXPECT_EQ(system.pieces, GetParam().pieces[i]) << "system " << i;
        }
        // From above the highest stem (D5's, 67) to below the clef (251): no note cut off.
        EXPECT_LT(system.top, HeadY(1) - stemLength - beamPen / 2);
        EXPECT_GT(system.bottom, clefTop + clefHeight);
        // Shown at one magnification, no wider than the arrangement, one under the other.
        EXPECT_NEAR(system.magnification(), a.systems[0].magnification(), 0.01);
        EXPECT_NEAR(
            double(system.place.height - 4) / system.height(), system.magnification(), 0.01);
        EXPECT_LE(system.place.right(), a.width);
        if (i > 0) {
            EXPECT_GT(system.place.top, a.systems[i - 1].place.bottom());
        }
    }
}

// The clef and time signature (44 to 166, past the time signature's 159), then the bars.
std::vector<StaffPiece> after(int from, int to)
{
    return { { 44, 166, 0, 122 }, { from, to, 122, to - from } };
}

INSTANTIATE_TEST_SUITE_P(Arrangements, SystemsTest,
    ::testing::Values(
        // One line, from just before the clef to just after the final bar line (1818).
        SystemsCase { "landscape", ArrangementId::Landscape, { { 0, 13 } }, {} },
        // Bars 1 and 2 up to the bar line at 870..872, then bars 3 and 4 after it.
        SystemsCase { "portrait", ArrangementId::Portrait, { { 0, 3 }, { 4, 13 } },
            { { { 44, 873, 0, 829 } }, after(873, 1821) } },
        SystemsCase { "sideways", ArrangementId::Sideways, { { 0, 3 }, { 4, 13 } }, {} },
        SystemsCase { "phone", ArrangementId::Phone, { { 0, 1 }, { 2, 3 }, { 4, 9 }, { 10, 13 } },
            { { { 44, 506, 0, 462 } }, after(506, 873), after(873, 1363), after(1363, 1821) } }),
    table::caseName);

// Whether a column of the staff picture shows anything but the bare staff lines: the clef, the
// time signature, a fixed note, a rest or a bar line.
bool engraved(int column)
{
    const auto in = [column](const Columns &c) { return column >= c.first && column <= c.last; };
    return in({ clefLeft, clefLeft + clefWidth - 1 }) || in(timeSignature)
        || std::any_of(fixedHeads.begin(), fixedHeads.end(), in)
        || std::any_of(fixedRests.begin(), fixedRests.end(), in)
        || std::any_of(barLines.begin(), barLines.end(), in);
}

class LaidOutArrangement : public ::testing::TestWithParam<ArrangementId> { };

// Laid out to its grid, a system shows its bars piece by piece along the staff picture, side by
// side: what is engraved on the staff shown at its own width, only the bare staff lines between
// stretched; the clef and time signature first, the last bar line at the end.
TEST_P(LaidOutArrangement, TheStaffInPiecesOnlyItsBareLinesStretched)
{
    for (const StaffSystem &system : arrangement(GetParam()).systems) {
        ASSERT_FALSE(system.pieces.empty());
        EXPECT_EQ(system.pieces.front(), (StaffPiece { 44, 166, 0, 122 }));
        int at = 0;
        int from = system.barsFrom == 44 ? 44 : -1;
        for (const StaffPiece &piece : system.pieces) {
            EXPECT_EQ(piece.at, at) << piece.from;
            EXPECT_GT(piece.width, 0) << piece.from;
            EXPECT_LT(piece.from, piece.to);
            at += piece.width;
            // After a later system's clef, its bars from their start.
            if (from == -1) {
                from = system.barsFrom;
                continue;
            }
            EXPECT_EQ(piece.from, from);
            from = piece.to;
            if (piece.width == piece.to - piece.from)
                continue;
            for (int column = piece.from; column < piece.to; ++column)
                EXPECT_FALSE(engraved(column)) << "column " << column << " stretched";
        }
        EXPECT_EQ(from, system.barsTo);
        EXPECT_EQ(at, system.width());
        EXPECT_EQ(system.pieces.back().to, system.barsTo);
    }
}

// Each note is drawn as the design draws it, only moved with its column: its stem, head and flag
// where its piece of the staff stands, and a pair's beam from one moved stem to the other.
TEST_P(LaidOutArrangement, EveryNoteDrawnAsDesignedOnlyMoved)
{
    // Beams sloping either way, a flag on a first and on a second eighth.
    std::array<std::int16_t, melody::ColumnCount> choices {};
    choices.fill(1);
    choices[1] = 6;
    choices[3] = 0;
    choices[8] = 0;
    choices[12] = 5;
    RecordingPainter whole;
    RedrawScore(choices, whole);
    for (const StaffSystem &system : arrangement(GetParam()).systems) {
        RecordingPainter shown;
        SystemPainter painter(system, shown);
        replay(whole.drawing(), painter);
        // Where the column's stem is now.
        const auto stem = [&](double staffX) {
            for (int column = system.firstColumn; column <= system.lastColumn; ++column)
                if (std::abs(staffX - StemX(column)) < 24)
                    return system.toSystem({ double(StemX(column)), 0 }).x - StemX(column);
            ADD_FAILURE() << staffX << " by no column of the system";
            return 0.0;
        };
        std::size_t i = 0;
        for (const DrawnOperation &operation : whole.drawing()) {
            if (!std::visit(
                    [&](const auto &op) {
                if constexpr (std::is_same_v<std::decay_t<decltype(op)>, DrawnLine>)
                    return system.holds(op.from);
                else
                    return system.holds(op.centre);
                    },
                    operation))
                continue;
            ASSERT_LT(i, shown.drawing().size());
            const DrawnOperation &moved = shown.drawing()[i++];
            const double dy = -system.top;
            if (const auto *line = std::get_if<DrawnLine>(&operation)) {
                const auto &m = std::get<DrawnLine>(moved);
                EXPECT_DOUBLE_EQ(m.from.x, line->from.x + stem(line->from.x));
                EXPECT_DOUBLE_EQ(m.to.x, line->to.x + stem(line->to.x));
                EXPECT_DOUBLE_EQ(m.from.y, line->from.y + dy);
                EXPECT_EQ(m.width, line->width);
            } else if (const auto *head = std::get_if<DrawnEllipse>(&operation)) {
                const auto &m = std::get<DrawnEllipse>(moved);
                EXPECT_DOUBLE_EQ(m.centre.x, head->centre.x + stem(head->centre.x));
                EXPECT_EQ(m.radius, head->radius);
                EXPECT_EQ(m.aspect, head->aspect);
            } else {
                const auto &flag = std::get<DrawnArc>(operation);
                const auto &m = std::get<DrawnArc>(moved);
                EXPECT_DOUBLE_EQ(m.centre.x, flag.centre.x + stem(flag.centre.x));
                EXPECT_EQ(m.radius, flag.radius);
            }
        }
        EXPECT_EQ(i, shown.drawing().size());
    }
}

INSTANTIATE_TEST_SUITE_P(Arrangements, LaidOutArrangement,
    ::testing::Values(ArrangementId::Landscape, ArrangementId::Sideways), nameOf);

// Where a column's head and stem are drawn (pens included), on the screen of the arrangement.
std::pair<double, double> inkOnScreen(const Arrangement &a, int column)
{
    for (const StaffSystem &system : a.systems)
        if (column >= system.firstColumn && column <= system.lastColumn)
            return { system.onScreen({ StemX(column) - 28.0, 0 }).x,
                system.onScreen({ StemX(column) + 2.0, 0 }).x };
    ADD_FAILURE() << "column " << column << " in no system";
    return {};
}

class SystemsArrangement : public ::testing::TestWithParam<ArrangementId> { };

// Each column's buttons stand under its head and stem, and each marker under the fixed note or
// rest it stands for, all below their own system's staff.
TEST_P(SystemsArrangement, EveryColumnUnderItsNotes)
{
    const Arrangement &a = arrangement(GetParam());
    for (int column = 0; column < melody::ColumnCount; ++column) {
        const auto [from, to] = inkOnScreen(a, column);
        for (int row = 0; row < melody::RowCount; ++row) {
            const Rect &button = a.control(noteButtonName(melody::buttonAt(column, row))).rect;
            EXPECT_LE(button.left, from) << "column " << column;
            EXPECT_GE(button.right(), to) << "column " << column;
        }
    }
    const auto under = [&](const std::string &name, const Columns &drawn) {
        const Rect &marker = a.control(name).rect;
        for (const StaffSystem &system : a.systems)
            if (system.holds({ drawn.centre(), 0 })) {
                EXPECT_LE(marker.left, system.onScreen({ double(drawn.first), 0 }).x) << name;
                EXPECT_GE(marker.right(), system.onScreen({ drawn.last + 1.0, 0 }).x) << name;
                EXPECT_GT(marker.top, system.place.bottom()) << name;
            }
    };
    for (std::size_t i = 0; i < fixedHeads.size(); ++i)
        under("Text1(" + std::to_string(i) + ")", fixedHeads[i]);
    for (std::size_t i = 0; i < fixedRests.size(); ++i)
        under("Text2(" + std::to_string(i) + ")", fixedRests[i]);
}

INSTANTIATE_TEST_SUITE_P(Arrangements, SystemsArrangement,
    ::testing::Values(ArrangementId::Landscape, ArrangementId::Portrait, ArrangementId::Sideways,
        ArrangementId::Phone),
    nameOf);

// The screens of the school's devices, held either way: which arrangement each gets on a
// touch screen, at what scale, and the least size of a note button there in CSS pixels.
struct ScreenCase : table::NamedCase {
    Size viewport;
    const char *arrangement;
    double smallestButton;
};

class ScreenTest : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(ScreenTest, NoteButtonsForAFingertipAndNothingWiderThanTheScreen)
{
    const ScreenCase &screen = GetParam();
    const Shown shown = arrangementFor(screen.viewport, true, ArrangementChoice::Fitting);
    const Arrangement &a = *shown.arrangement;
    EXPECT_EQ(a.name, screen.arrangement);
    for (const Control &c : a.controls) {
        // Every button, not only the notes'.
        if (c.kind != Kind::Button)
            continue;
        EXPECT_GE(std::min(c.rect.width, c.rect.height) * shown.scale, screen.smallestButton)
            << c.name;
    }
    EXPECT_LE(a.width * shown.scale, screen.viewport.width + 1e-9);
    // Tablets show it whole; a phone scrolls, its first screen whole.
    EXPECT_EQ(shown.scrolls, a.height * shown.scale > screen.viewport.height);
    EXPECT_EQ(shown.scrolls, a.id == ArrangementId::Phone || a.id == ArrangementId::Sideways);
    EXPECT_LE(a.firstScreen * shown.scale, screen.viewport.height + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
    ::testing::Values(ScreenCase { "ipad_air_landscape", { 1180, 820 }, "landscape", 44 },
        ScreenCase { "ipad_landscape", { 1024, 768 }, "landscape", 44 },
        ScreenCase { "chromebook", { 1366, 768 }, "landscape", 44 },
        ScreenCase { "ipad_air_portrait", { 820, 1180 }, "portrait", 44 },
        ScreenCase { "ipad_portrait", { 768, 1024 }, "portrait", 44 },
        ScreenCase { "ipad_pro_portrait", { 1024, 1366 }, "portrait", 44 },
        ScreenCase { "phone_on_its_side", { 844, 390 }, "sideways", 44 },
        ScreenCase { "small_phone_on_its_side", { 640, 360 }, "sideways", 44 },
        ScreenCase { "smallest_phone_on_its_side", { 568, 320 }, "sideways", 38 },
        ScreenCase { "phone", { 390, 844 }, "phone", 32 },
        ScreenCase { "small_phone", { 360, 640 }, "phone", 32 },
        ScreenCase { "smallest_phone", { 320, 568 }, "phone", 31 }),
    table::caseName);

// What a screen shows first where the arrangement scrolls: the title, the play buttons and the
// other buttons, and the first system with its grid; nothing of a later system.
TEST_P(EveryArrangement, FirstScreenHoldsAllButTheLaterSystems)
{
    const Arrangement &a = arrangement(GetParam());
    const int later = a.systems.size() > 1 ? a.systems[1].place.top : a.height;
    EXPECT_LE(a.firstScreen, later);
    EXPECT_GE(a.firstScreen, a.systems.front().place.bottom());
    for (const Control &c : a.controls) {
        if (c.name == "Picture1")
            continue;
        const bool inLaterSystem = c.rect.top >= later;
        EXPECT_TRUE(inLaterSystem || c.rect.bottom() <= a.firstScreen) << c.name;
        EXPECT_TRUE(c.array == "Command4" || c.kind == Kind::TextBox || !inLaterSystem) << c.name;
    }
}

// The captions and labels of a touch arrangement at 12 CSS pixels or more on every screen from
// 320 x 568 up, either way round, each within its control: a character of the design's faces is
// at most as wide as it is high, and a label grows as its text does.
TEST(Screens, CaptionsLargeEnoughToReadAndWithinTheirControls)
{
    const auto characters = [](const std::string &text) {
        return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; });
    };
    for (double shortSide : { 320.0, 360.0, 390.0, 414.0, 480.0, 600.0, 768.0, 820.0, 1024.0 })
        for (double longSide = 568; longSide <= 1400; longSide += 14)
            for (const Size viewport :
                { Size { shortSide, longSide }, Size { longSide, shortSide } }) {
                const Shown shown = arrangementFor(viewport, true, ArrangementChoice::Fitting);
                const Arrangement &a = *shown.arrangement;
                if (a.id == ArrangementId::Designed)
                    continue;
                for (const Control &c : a.controls) {
                    if (c.kind == Kind::TextBox || c.text.empty())
                        continue;
                    const double size = textPixels(a, c, shown.scale);
                    const std::string at = c.name + " at " + std::to_string(int(viewport.width))
                        + " x " + std::to_string(int(viewport.height));
                    EXPECT_GE(size * shown.scale, touchText - 1e-9) << at;
                    if (c.kind == Kind::Button) {
                        EXPECT_LE(characters(c.text) * size + 2 * 2, c.rect.width) << at;
                        EXPECT_LE(1.2 * size + 2 * 2, c.rect.height) << at;
                    } else {
                        // The title on two lines where its arrangement is too narrow for one.
                        const Control &designed = control(c.name);
                        const double grown = size / pixelSize(designed.points);
                        const int lines = c.rect.width < designed.rect.width ? 2 : 1;
                        EXPECT_LE(designed.rect.width * grown / lines, c.rect.width + 0.5) << at;
                        EXPECT_LE(designed.rect.height * grown * lines, c.rect.height + 0.5) << at;
                    }
                }
            }
}

TEST(Screens, NothingWiderThanTheScreenFrom320Up)
{
    for (double width = 320; width <= 1400; width += 2)
        for (double height : { 480.0, 568.0, 640.0, 768.0, 844.0, 1024.0, 1366.0 })
            for (ArrangementChoice choice :
                { ArrangementChoice::Fitting, ArrangementChoice::LargeButtons }) {
                const Shown shown = arrangementFor({ width, height }, true, choice);
                if (shown.arrangement->id == ArrangementId::Designed)
                    continue;
                EXPECT_LE(shown.arrangement->width * shown.scale, width + 1e-9)
                    << width << " x " << height;
                EXPECT_LE(shown.scale, 1.0);
            }
}

struct ChoiceCase : table::NamedCase {
    Size viewport;
    bool touch;
    ArrangementChoice choice;
    const char *arrangement;
    bool scrolls;
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(ChoiceTest, TheArrangementShown)
{
    const Shown shown = arrangementFor(GetParam().viewport, GetParam().touch, GetParam().choice);
    EXPECT_EQ(shown.arrangement->name, GetParam().arrangement);
    EXPECT_EQ(shown.scrolls, GetParam().scrolls);
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceTest,
    ::testing::Values(
        // Without touch, or where the design's note buttons are 44 px, the design.
        ChoiceCase { "mouse_on_a_laptop", { 1366, 768 }, false, ArrangementChoice::Fitting,
            "designed", false },
        ChoiceCase { "mouse_on_a_phone_sized_window", { 390, 844 }, false,
            ArrangementChoice::Fitting, "designed", false },
        ChoiceCase { "touch_screen_large_enough", { 1920, 1080 }, true, ArrangementChoice::Fitting,
            "designed", false },
        // 44 / 49 of the design's size: 1710 x 935 shows it with 44-pixel buttons.
        ChoiceCase { "touch_screen_just_large_enough", { 1710, 935 }, true,
            ArrangementChoice::Fitting, "designed", false },
        ChoiceCase { "touch_screen_just_too_small", { 1700, 935 }, true, ArrangementChoice::Fitting,
            "landscape", false },
        // What the pupil chose holds, on any screen.
        ChoiceCase { "as_designed_on_a_tablet", { 1180, 820 }, true, ArrangementChoice::Designed,
            "designed", false },
        ChoiceCase { "large_buttons_with_a_mouse", { 1366, 768 }, false,
            ArrangementChoice::LargeButtons, "landscape", false },
        ChoiceCase { "large_buttons_on_a_large_screen", { 1920, 1080 }, true,
            ArrangementChoice::LargeButtons, "landscape", false },
        // A phone held sideways: two systems, the first beside the title and the play buttons,
        // scrolling.
        ChoiceCase {
            "phone_on_its_side", { 844, 390 }, true, ArrangementChoice::Fitting, "sideways", true },
        // A touch screen wider than tall on which a tablet's arrangements would be too small:
        // the one that scrolls least with buttons for a fingertip.
        ChoiceCase { "small_touch_laptop", { 1024, 600 }, true, ArrangementChoice::Fitting,
            "portrait", true }),
    table::caseName);

// Writes down the calls that reach the surface of a system.
class CallLog final : public Painter {
public:
    std::vector<std::string> calls;

    void clear() override { calls.push_back("clear"); }
    void setDrawWidth(int width) override { calls.push_back("width " + std::to_string(width)); }
    void setFillColor(Rgb) override { calls.push_back("fill"); }
    void drawLine(Point from, Point to, Rgb) override
    {
        calls.push_back("line " + at(from) + " " + at(to));
    }
    void drawEllipse(Point centre, double, double, Rgb) override
    {
        calls.push_back("ellipse " + at(centre));
    }
    void drawArc(Point centre, double, double, double, double, Rgb) override
    {
        calls.push_back("arc " + at(centre));
    }

private:
    static std::string at(Point p)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
        return text;
    }
};

TEST(SystemPainter, EachSystemDrawsItsBarsNotesMovedIntoIt)
{
    const Arrangement &phone = arrangement(ArrangementId::Phone);
    // Column 4 (bar 3) on A4, column 13 (bar 4) alone on D4, nothing else.
    std::array<std::int16_t, melody::ColumnCount> choices {};
    choices[4] = 3;
    choices[13] = 6;
    std::vector<std::vector<std::string>> drawn;
    for (const StaffSystem &system : phone.systems) {
        CallLog log;
        SystemPainter painter(system, log);
        RedrawScore(choices, painter);
        drawn.push_back(log.calls);
    }
    // Every system takes every pen, and only its own bars' notes.
    const std::vector<std::string> nothing { "clear", "width 4", "fill", "width 5" };
    EXPECT_EQ(drawn[0], nothing);
    EXPECT_EQ(drawn[1], nothing);
    // Bar 3 starts at column 873 of the staff and is shown from column 122 of its system, after
    // the clef and time signature; the system starts at the staff's row 56. Column 4's stem at
    // 950, 183 is there at 199, 127.
    EXPECT_EQ(drawn[2],
        (std::vector<std::string> {
            "clear", "width 4", "fill", "line 199,127 199,47", "ellipse 186,127", "width 5" }));
    // Bar 4 from 1363: column 13's stem at 1598, 228 and its flag, the lighter pen's.
    EXPECT_EQ(drawn[3],
        (std::vector<std::string> { "clear", "width 4", "fill", "line 357,172 357,92",
            "ellipse 344,172", "width 5", "arc 359,152" }));
}

TEST(SystemPainter, TheSystemsTogetherDrawTheWholeMelodyOnce)
{
    const std::array<std::int16_t, melody::ColumnCount> full { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4,
        1, 6 };
    RecordingPainter whole;
    RedrawScore(full, whole);
    for (ArrangementId id : touchArrangements()) {
        std::size_t shown = 0;
        for (const StaffSystem &system : arrangement(id).systems) {
            RecordingPainter part;
            SystemPainter painter(system, part);
            replay(whole.drawing(), painter);
            shown += part.drawing().size();
        }
        EXPECT_EQ(shown, whole.drawing().size()) << arrangement(id).name;
    }
}

} // namespace
