#include "arrangement.h"

#include "staff.h"

#include "melody/rhythmtemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace design {

namespace {

// Around everything, and between the grid's buttons and markers, in a touch arrangement.
constexpr int margin = 12;
constexpr int gridGap = 3;
// From a staff to its grid, and from a grid to the next system's staff.
constexpr int scoreGap = 8;
constexpr int systemGap = 24;

// Each bar's piece of the staff: the first from just before the clef, the others from after
// the bar line that ends the bar before; the last to the end of the final bar line.
int barStart(int bar)
{
    return bar == 1 ? clefLeft - 11 : barLines[std::size_t(bar - 2)].last + 1;
}
int barEnd(int bar)
{
    return bar == 4 ? barLines.back().last + 3 : barLines[std::size_t(bar - 1)].last + 1;
}
// Where a system's last bar line begins: the final double bar, or the line after its last bar.
int lastLineFrom(int lastBar)
{
    return barLines[std::size_t(lastBar == 4 ? 3 : lastBar - 1)].first - 1;
}
// The clef and the time signature, at the start of every system.
constexpr StaffPiece clefAndTime { clefLeft - 11, timeSignature.last + 7, 0,
    timeSignature.last + 7 - (clefLeft - 11) };

} // namespace

StaffSystem systemOf(int firstBar, int lastBar)
{
    StaffSystem system;
    system.barsFrom = barStart(firstBar);
    system.barsTo = barEnd(lastBar);
    int at = 0;
    if (firstBar > 1) {
        system.pieces.push_back(clefAndTime);
        at = clefAndTime.width;
    }
    system.pieces.push_back(
        { system.barsFrom, system.barsTo, at, system.barsTo - system.barsFrom });
    system.firstColumn = melody::ColumnCount;
    system.lastColumn = -1;
    for (const melody::RhythmEvent &event : melody::RhythmTemplate)
        if (event.kind == melody::RhythmEvent::Kind::Column && event.bar >= firstBar
            && event.bar <= lastBar) {
            system.firstColumn = std::min(system.firstColumn, event.column);
            system.lastColumn = std::max(system.lastColumn, event.column);
        }
    // The staff's rows from just above the highest beam (D5's) to just below the clef.
    system.top = HeadY(1) - stemLength - beamPen / 2 - 6;
    system.bottom = clefTop + clefHeight + 6;
    return system;
}

namespace {

// A system of a plan: its bars, and, for a staff laid out to its grid, its left and right edges
// in the arrangement (a staff whose grid stands under its notes is as wide as its bars at the
// arrangement's magnification, from the margin).
struct SystemPlan {
    int firstBar;
    int lastBar;
    int left = margin;
    int right = 0;
};

// How a touch arrangement is laid out: its width, the controls above and beside the score, its
// systems, and the grid's measures, all in the arrangement's pixels. Each system's grid stands
// under the staff's notes, every system at the magnification that makes the widest as wide as
// the arrangement; or, where the plan gives a magnification, it goes across the system's width
// and the staff is laid out to it.
struct Plan {
    ArrangementId id;
    std::string_view name;
    int width;
    std::vector<std::pair<std::string_view, Rect>> others;
    std::vector<SystemPlan> systems;
    int scoreTop;
    int noteWidth;
    int quarterWidth;
    int markerWidth;
    int rowPitch;
    // Between the grids of two bars: where the staff is laid out to the grid, its bar line
    // stands there, clear of the notes beside it.
    int barGap = 2 * gridGap;
    double laidOut = 0;
};

// One item of a system's grid: a marker, a quarter's column, or a pair of eighths.
struct GridItem {
    std::string_view array;
    int index = 0;
    int width = 0;
    // A marker's fixed note or rest on the staff picture.
    Columns marker;
    int bar = 0;
    bool startsBar = false;
    // From the item before it.
    int gap = 0;
};

std::vector<GridItem> gridItems(const StaffSystem &system, const Plan &plan)
{
    std::vector<GridItem> items;
    int fixed = 0, rest = 0, bar = 0;
    for (const melody::RhythmEvent &event : melody::RhythmTemplate) {
        using Kind = melody::RhythmEvent::Kind;
        const Columns *marker = event.kind == Kind::FixedNote ? &fixedHeads[std::size_t(fixed++)]
            : event.kind == Kind::Rest                        ? &fixedRests[std::size_t(rest++)]
                                                              : nullptr;
        const bool here = marker
            ? system.holds({ marker->centre(), 0 })
            : event.column >= system.firstColumn && event.column <= system.lastColumn;
        if (!here || (!marker && melody::isSecondOfPair(event.column)))
            continue;
        GridItem item;
        if (marker) {
            item.array = event.kind == Kind::FixedNote ? "Text1" : "Text2";
            item.index = event.kind == Kind::FixedNote ? fixed - 1 : rest - 1;
            item.width = plan.markerWidth;
            item.marker = *marker;
        } else {
            // The pair's two buttons share a column of pixels, as designed: the first from its
            // left edge, the second from noteWidth - 1 further.
            item.array = "Command4";
            item.index = event.column;
            item.width = melody::isQuarterColumn(event.column) ? plan.quarterWidth
                                                               : 2 * plan.noteWidth - 1;
        }
        item.bar = event.bar;
        item.startsBar = event.bar != bar && bar != 0;
        item.gap = bar == 0 ? 0 : item.startsBar ? plan.barGap : gridGap;
        bar = event.bar;
        items.push_back(item);
    }
    return items;
}

// The columns of a head and its stem as the score draws them, pens included.
std::pair<double, double> inkOf(int column)
{
    return { StemX(column) - 2 * headRadius - headPen / 2.0, StemX(column) + headPen / 2.0 };
}

// Where each item's left edge may stand for what it stands for on the staff to be above it.
std::vector<std::pair<double, double>> roomsUnder(
    const StaffSystem &system, const std::vector<GridItem> &items, const Plan &plan)
{
    const auto across = [&](double staffX) { return system.onScreen({ staffX, 0 }).x; };
    std::vector<std::pair<double, double>> rooms;
    for (const GridItem &item : items) {
        if (item.array != "Command4") {
            rooms.push_back(
                { across(item.marker.last + 1) - item.width, across(item.marker.first) });
        } else if (melody::isQuarterColumn(item.index)) {
            const auto [from, to] = inkOf(item.index);
            rooms.push_back({ across(to) - item.width, across(from) });
        } else {
            const auto [from1, to1] = inkOf(item.index);
            const auto [from2, to2] = inkOf(item.index + 1);
            const int nw = plan.noteWidth;
            rooms.push_back({ std::max(across(to1) - nw, across(to2) - 2 * nw + 1),
                std::min(across(from1), across(from2) - nw + 1) });
        }
    }
    return rooms;
}

// Less what the items before it take, every item's left edge only has to be no less than the
// one before.
std::vector<int> takenBefore(const std::vector<GridItem> &items)
{
    std::vector<int> taken(items.size(), 0);
    for (std::size_t i = 1; i < items.size(); ++i)
        taken[i] = taken[i - 1] + items[i - 1].width + items[i].gap;
    return taken;
}

// Left edges for the items across the width, kept in their order and apart by their gaps, the
// room left over within lo .. hi shared among the gaps.
std::vector<int> placeAcross(const std::vector<GridItem> &items, int lo, int hi)
{
    const std::vector<int> taken = takenBefore(items);
    std::vector<int> gaps(items.size(), 0);
    for (std::size_t i = 1; i < items.size(); ++i)
        gaps[i] = gaps[i - 1] + items[i].gap;
    const double spare = hi - lo - taken.back() - items.back().width;
    std::vector<int> lefts;
    for (std::size_t i = 0; i < items.size(); ++i)
        lefts.push_back(lo + taken[i] + int(std::lround(spare * gaps[i] / gaps.back())));
    return lefts;
}

// Left edges for the items under their notes, kept in their order and apart by their gaps, all
// within lo .. hi: each as near the middle of where it may stand as the others let it, in the
// least squares, the one with the least room moved least (the adjacent violators pooled, each
// weighed by its room).
std::vector<int> placeUnder(const std::vector<GridItem> &items,
    const std::vector<std::pair<double, double>> &rooms, int lo, int hi)
{
    const std::vector<int> taken = takenBefore(items);
    struct Pool {
        double sum = 0;
        double weight = 0;
        int count = 0;
        double mean() const { return sum / weight; }
    };
    std::vector<Pool> pools;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto [leftmost, rightmost] = rooms[i];
        const double room = std::max(1.0, (rightmost - leftmost) / 2);
        const double weight = 1 / (room * room);
        const double middle = (leftmost + rightmost) / 2 - taken[i];
        pools.push_back({ middle * weight, weight, 1 });
        while (pools.size() > 1 && pools[pools.size() - 2].mean() > pools.back().mean()) {
            Pool &before = pools[pools.size() - 2];
            before.sum += pools.back().sum;
            before.weight += pools.back().weight;
            before.count += pools.back().count;
            pools.pop_back();
        }
    }
    const double least = lo, most = hi - items.back().width - taken.back();
    std::vector<int> lefts;
    for (const Pool &pool : pools)
        for (int k = 0; k < pool.count; ++k) {
            const double left = std::max(least, std::min(most, pool.mean()));
            lefts.push_back(int(std::lround(left)) + taken[lefts.size()]);
        }
    return lefts;
}

// The middle of a note button of an item, across the arrangement.
double buttonMiddle(const GridItem &item, int left, int column, const Plan &plan)
{
    if (melody::isQuarterColumn(column))
        return left + plan.quarterWidth / 2.0;
    return left + (column - item.index) * (plan.noteWidth - 1) + plan.noteWidth / 2.0;
}

// The staff laid out to a grid across the system: the clef and time signature at its start;
// over each item of the grid what the staff shows for it, a fixed note or a rest over its
// marker and each column's notes over its buttons, as the score draws them, only moved; each
// bar line between its bars' grids, the system's last at its end; between them, the bare staff
// lines stretched to fill. A column's piece holds the points its note is drawn from (its head's
// centre, its stem, the start of its flag and its end of a beam); the note itself may reach
// over the bare lines beside it, and a beam joins the stems where their pieces stand.
void layOutToGrid(StaffSystem &system, const std::vector<GridItem> &items,
    const std::vector<int> &lefts, const Plan &plan)
{
    const double inner = system.place.left + staffBorder;
    const double magnification = plan.laidOut;
    const int systemWidth
        = int(std::lround((system.place.width - 2 * staffBorder) / magnification));
    // What the staff shows, each with the point of it (`anchor`) to stand at `at`, in the
    // system's staff pixels.
    struct Shown {
        int from;
        int to;
        double anchor;
        double at;
    };
    std::vector<Shown> shown;
    const auto over = [&](double across) { return (across - inner) / magnification; };
    shown.push_back({ clefAndTime.from, clefAndTime.to, double(clefAndTime.from), 0 });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const GridItem &item = items[i];
        if (item.startsBar) {
            const Columns &line = barLines[std::size_t(item.bar - 2)];
            const double gap = lefts[i - 1] + items[i - 1].width + lefts[i];
            shown.push_back({ line.first - 1, line.last + 2, line.centre(), over(gap / 2) });
        }
        if (item.array != "Command4") {
            shown.push_back({ item.marker.first - 1, item.marker.last + 2, item.marker.centre(),
                over(lefts[i] + item.width / 2.0) });
            continue;
        }
        const int count = melody::isQuarterColumn(item.index) ? 1 : 2;
        for (int column = item.index; column < item.index + count; ++column) {
            const double head = StemX(column) - headRadius;
            shown.push_back({ int(head) - 1, StemX(column) + 4, head,
                over(buttonMiddle(item, lefts[i], column, plan)) });
        }
    }
    // The system's last bar line, at its end: the final double bar, or the line after its bars.
    const int endFrom = lastLineFrom(items.back().bar);
    shown.push_back({ endFrom, system.barsTo, double(endFrom),
        double(systemWidth - (system.barsTo - endFrom)) });

    system.pieces.clear();
    int end = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Shown &s = shown[i];
        const int at = i == 0 ? 0 : int(std::lround(s.at - (s.anchor - s.from)));
        if (i > 0) {
            // The bare staff lines since what was shown before: in the first system the columns
            // between them, in a later one those from the start of its bars.
            const int from
                = i == 1 && system.barsFrom > clefAndTime.to ? system.barsFrom : shown[i - 1].to;
            system.pieces.push_back({ from, s.from, end, at - end });
        }
        system.pieces.push_back({ s.from, s.to, at, s.to - s.from });
        end = at + s.to - s.from;
    }
}

Control &named(std::vector<Control> &controls, std::string_view name)
{
    for (Control &c : controls)
        if (c.name == name)
            return c;
    std::abort();
}

// Places the grid of one system: its note buttons and markers at their left edges, from `top`
// down.
void placeGrid(const std::vector<GridItem> &items, const std::vector<int> &lefts, const Plan &plan,
    int top, std::vector<Control> &controls)
{
    const int buttonHeight = plan.rowPitch + 1;
    const int gridBottom = top + melody::RowCount * plan.rowPitch + 1;
    // The markers' text brings ラ level with the ラ row as designed: as far below the marker's
    // top as the designed ラ row's middle is below the designed grid's top.
    constexpr int laRow = melody::FixedNoteChoice - 1;
    constexpr double designedLa = laRow * rowPitch + noteButtonSide / 2.0;
    const int markerTop
        = int(std::lround(top + laRow * plan.rowPitch + buttonHeight / 2.0 - designedLa));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const GridItem &item = items[i];
        if (item.array != "Command4") {
            named(controls, std::string(item.array) + "(" + std::to_string(item.index) + ")").rect
                = { lefts[i], markerTop, item.width, gridBottom - markerTop };
            continue;
        }
        const bool pair = !melody::isQuarterColumn(item.index);
        for (int k = 0; k < (pair ? 2 : 1); ++k)
            for (int row = 0; row < melody::RowCount; ++row)
                named(controls, noteButtonName(melody::buttonAt(item.index + k, row))).rect
                    = { lefts[i] + k * (plan.noteWidth - 1), top + row * plan.rowPitch,
                          pair ? plan.noteWidth : plan.quarterWidth, buttonHeight };
    }
}

Arrangement build(const Plan &plan)
{
    Arrangement a { plan.id, plan.name, plan.width, 0, 0, controls(), {} };
    for (const auto &[name, rect] : plan.others)
        named(a.controls, name).rect = rect;
    double magnification = plan.laidOut;
    for (const SystemPlan &s : plan.systems)
        a.systems.push_back(systemOf(s.firstBar, s.lastBar));
    if (!plan.laidOut) {
        // Every system at one size: the widest as wide as the screen.
        int widest = 0;
        for (const StaffSystem &system : a.systems)
            widest = std::max(widest, system.width());
        magnification = double(plan.width - 2 * margin - 2 * staffBorder) / widest;
    }
    int top = plan.scoreTop;
    Rect score;
    for (std::size_t i = 0; i < a.systems.size(); ++i) {
        StaffSystem &system = a.systems[i];
        const SystemPlan &place = plan.systems[i];
        const int height = int(std::lround(system.height() * magnification)) + 2 * staffBorder;
        const std::vector<GridItem> items = gridItems(system, plan);
        std::vector<int> lefts;
        if (plan.laidOut) {
            system.place = { place.left, top, place.right - place.left, height };
            // From after the clef and time signature to before the last bar line.
            const int inner = place.left + staffBorder;
            const int last = system.barsTo - lastLineFrom(place.lastBar);
            lefts = placeAcross(items,
                inner + int(std::ceil(clefAndTime.width * magnification)) + gridGap,
                place.right - staffBorder - int(std::ceil(last * magnification)) - gridGap);
            layOutToGrid(system, items, lefts, plan);
        } else {
            system.place = { margin, top,
                int(std::lround(system.width() * magnification)) + 2 * staffBorder, height };
            lefts = placeUnder(items, roomsUnder(system, items, plan), margin, plan.width - margin);
        }
        const int gridTop = system.place.bottom() + scoreGap;
        placeGrid(items, lefts, plan, gridTop, a.controls);
        top = gridTop + melody::RowCount * plan.rowPitch + 1 + systemGap;
        if (i == 0)
            a.firstScreen = top - systemGap + margin;
        score = score.width == 0 ? system.place
                                 : Rect { std::min(score.left, system.place.left), score.top,
                                       std::max(score.right(), system.place.right())
                                           - std::min(score.left, system.place.left),
                                       system.place.bottom() - score.top };
    }
    named(a.controls, "Picture1").rect = score;
    a.height = top - systemGap + margin;
    return a;
}

// Each touch arrangement's plan. The controls other than the score keep the design's order:
// the title, the play buttons with their labels, the file menu, reset and exit; the buttons are
// made larger where the design's would be too small for a fingertip or their captions.
Arrangement landscape()
{
    // The staff laid out to the grid; the grid's rows as tall as a tablet's screen lets them be,
    // and its buttons as wide as a 1024-pixel screen lets them be for a fingertip.
    constexpr int width = 1648;
    return build({ .id = ArrangementId::Landscape,
        .name = "landscape",
        .width = width,
        .others = {
            { "Label1", { margin, 13, 1170, 80 } },
            { "Command6", { 1249, 21, 113, 72 } },
            { "Command1", { 1370, 21, 113, 72 } },
            { "Command5", { 1499, 12, 137, 81 } },
            { "Command2", { 368, 129, 92, 88 } },
            { "Label2", { 472, 185, 148, 33 } },
            { "Command3", { 940, 105, 132, 112 } },
            { "Label3", { 1092, 185, 148, 33 } },
        },
        .systems = { { 1, 4, margin, width - margin } },
        .scoreTop = 229,
        .noteWidth = 72,
        .quarterWidth = 80,
        .markerWidth = 42,
        .rowPitch = 115,
        .barGap = 18,
        .laidOut = 1.15 });
}

Arrangement portrait()
{
    return build({ .id = ArrangementId::Portrait,
        .name = "portrait",
        .width = 1194,
        .others = {
            { "Label1", { margin, 12, 1170, 80 } },
            { "Command2", { margin, 128, 92, 88 } },
            { "Label2", { 116, 183, 148, 33 } },
            { "Command3", { 288, 104, 132, 112 } },
            { "Label3", { 440, 183, 148, 33 } },
            { "Command6", { 795, 144, 113, 72 } },
            { "Command1", { 916, 144, 113, 72 } },
            { "Command5", { 1045, 135, 137, 81 } },
        },
        .systems = { { 1, 2 }, { 3, 4 } },
        .scoreTop = 228,
        // As wide as bar 4's two pairs let them be under their notes.
        .noteWidth = 70,
        .quarterWidth = 94,
        .markerWidth = 40,
        .rowPitch = 72 });
}

Arrangement sideways()
{
    // A phone on its side: the first screen holds the title on two lines, the play buttons and
    // the other buttons, and beside them bars 1 and 2 with their grid; bars 3 and 4 follow
    // across the whole width. Both staffs are laid out to their grids.
    constexpr int width = 1590;
    return build({ .id = ArrangementId::Sideways,
        .name = "sideways",
        .width = width,
        .others = {
            { "Label1", { margin, 12, 700, 192 } },
            { "Command2", { margin, 260, 130, 130 } },
            { "Label2", { 154, 354, 160, 36 } },
            { "Command3", { 340, 244, 166, 146 } },
            { "Label3", { 518, 354, 160, 36 } },
            { "Command6", { margin, 450, 150, 120 } },
            { "Command1", { 174, 450, 150, 120 } },
            { "Command5", { 575, 450, 137, 120 } },
        },
        .systems = { { 1, 2, 724, width - margin }, { 3, 4, margin, width - margin } },
        .scoreTop = 12,
        .noteWidth = 112,
        .quarterWidth = 168,
        .markerWidth = 40,
        .rowPitch = 112,
        .barGap = 14,
        .laidOut = 1 });
}

Arrangement phone()
{
    // The title on two lines: everything is shown more than half as large again as a title on
    // one line would let it be.
    return build({ .id = ArrangementId::Phone,
        .name = "phone",
        .width = 740,
        .others = {
            { "Label1", { margin, 12, 700, 192 } },
            { "Command2", { margin, 240, 92, 88 } },
            { "Label2", { 116, 295, 148, 33 } },
            { "Command3", { 288, 216, 132, 112 } },
            { "Label3", { 440, 295, 148, 33 } },
            { "Command6", { 329, 340, 120, 90 } },
            { "Command1", { 457, 340, 120, 90 } },
            { "Command5", { 591, 340, 137, 90 } },
        },
        .systems = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } },
        .scoreTop = 442,
        .noteWidth = 72,
        .quarterWidth = 90,
        .markerWidth = 40,
        .rowPitch = 72 });
}

Arrangement designed()
{
    Arrangement a { ArrangementId::Designed, "designed", window().client.width,
        window().client.height, window().client.height, controls(), {} };
    a.systems.push_back(wholeStaff(control("Picture1").rect));
    return a;
}

// The least size of the arrangement's note buttons at a scale.
double buttonSize(const Arrangement &a, double scale)
{
    return smallestNoteButton(a) * scale;
}

// How many screen pixels show one of the staff picture's at a scale.
double staffSize(const Arrangement &a, double scale)
{
    return a.systems.front().magnification() * scale;
}

} // namespace

int StaffSystem::width() const
{
    const StaffPiece &last = pieces.back();
    return last.at + last.width;
}

bool StaffSystem::holds(Point staffPoint) const
{
    return staffPoint.x >= barsFrom && staffPoint.x < barsTo;
}

Point StaffSystem::toSystem(Point staffPoint) const
{
    // The last piece that starts at or before the point: the clef and time signature a later
    // system repeats come first and start before its bars.
    const StaffPiece *piece = &pieces.front();
    for (const StaffPiece &p : pieces)
        if (p.from <= staffPoint.x)
            piece = &p;
    const double across = double(piece->width) / (piece->to - piece->from);
    return { piece->at + (staffPoint.x - piece->from) * across, staffPoint.y - top };
}

double StaffSystem::magnification() const
{
    return double(place.width - 2 * staffBorder) / width();
}

Point StaffSystem::onScreen(Point staffPoint) const
{
    const Point at = toSystem(staffPoint);
    const double down = double(place.height - 2 * staffBorder) / height();
    return { place.left + staffBorder + at.x * magnification(),
        place.top + staffBorder + at.y * down };
}

StaffSystem wholeStaff(const Rect &place)
{
    return { 0, melody::ColumnCount - 1, 0, staffWidth, { { 0, staffWidth, 0, staffWidth } }, 0,
        staffHeight, place };
}

const Control &Arrangement::control(std::string_view name) const
{
    for (const Control &c : controls)
        if (c.name == name)
            return c;
    std::abort();
}

const Arrangement &arrangement(ArrangementId id)
{
    static const Arrangement all[] = { designed(), landscape(), portrait(), sideways(), phone() };
    return all[int(id)];
}

const std::vector<ArrangementId> &touchArrangements()
{
    static const std::vector<ArrangementId> ids { ArrangementId::Landscape, ArrangementId::Portrait,
        ArrangementId::Sideways, ArrangementId::Phone };
    return ids;
}

int smallestNoteButton(const Arrangement &a)
{
    int smallest = a.width;
    for (const Control &c : a.controls)
        if (c.array == "Command4")
            smallest = std::min({ smallest, c.rect.width, c.rect.height });
    return smallest;
}

double textPixels(const Arrangement &a, const Control &c, double scale)
{
    const double designed = pixelSize(c.points);
    if (a.id == ArrangementId::Designed || c.kind == Kind::TextBox)
        return designed;
    return std::max(designed, touchText / scale);
}

Shown arrangementFor(Size available, bool touch, ArrangementChoice choice)
{
    const Arrangement &asDesigned = arrangement(ArrangementId::Designed);
    const Shown designedShown { &asDesigned, fitScale(available), false };
    if (choice == ArrangementChoice::Designed
        || (choice == ArrangementChoice::Fitting
            && (!touch || buttonSize(asDesigned, designedShown.scale) >= touchTarget)))
        return designedShown;

    // Whole, with buttons for a fingertip: the score as large as it can be.
    Shown best;
    for (ArrangementId id : touchArrangements()) {
        const Arrangement &a = arrangement(id);
        const double scale
            = std::min({ 1.0, available.width / a.width, available.height / a.height });
        if (buttonSize(a, scale) >= touchTarget
            && (!best.arrangement
                || staffSize(a, scale) > staffSize(*best.arrangement, best.scale)))
            best = { &a, scale, false };
    }
    if (best.arrangement)
        return best;
    // Scrolling down, with its first screen whole.
    Shown largest;
    for (ArrangementId id : touchArrangements()) {
        const Arrangement &a = arrangement(id);
        const double scale
            = std::min({ 1.0, available.width / a.width, available.height / a.firstScreen });
        const Shown shown { &a, scale, a.height * scale > available.height };
        if (buttonSize(a, scale) >= touchTarget
            && (!best.arrangement || a.height * scale < best.arrangement->height * best.scale))
            best = shown;
        if (!largest.arrangement
            || buttonSize(a, scale) > buttonSize(*largest.arrangement, largest.scale))
            largest = shown;
    }
    return best.arrangement ? best : largest;
}

SystemPainter::SystemPainter(const StaffSystem &system, Painter &target)
    : m_system(system)
    , m_target(target)
{
}

void SystemPainter::clear()
{
    m_target.clear();
}

void SystemPainter::setDrawWidth(int width)
{
    m_target.setDrawWidth(width);
}

void SystemPainter::setFillColor(Rgb color)
{
    m_target.setFillColor(color);
}

void SystemPainter::drawLine(Point from, Point to, Rgb color)
{
    if (m_system.holds(from))
        m_target.drawLine(m_system.toSystem(from), m_system.toSystem(to), color);
}

void SystemPainter::drawEllipse(Point centre, double radius, double aspect, Rgb color)
{
    if (m_system.holds(centre))
        m_target.drawEllipse(m_system.toSystem(centre), radius, aspect, color);
}

void SystemPainter::drawArc(
    Point centre, double radius, double aspect, double start, double end, Rgb color)
{
    if (m_system.holds(centre))
        m_target.drawArc(m_system.toSystem(centre), radius, aspect, start, end, color);
}

} // namespace design
