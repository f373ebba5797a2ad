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
// The clef and the time signature, at the start of every later system.
constexpr StaffPiece clefAndTime { clefLeft - 11, timeSignature.last + 7, 0 };

StaffSystem systemOf(int firstBar, int lastBar)
{
    StaffSystem system;
    int at = 0;
    if (firstBar > 1) {
        system.pieces.push_back(clefAndTime);
        at = clefAndTime.to - clefAndTime.from;
    }
    system.pieces.push_back({ barStart(firstBar), barEnd(lastBar), at });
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

// How a touch arrangement is laid out: its width, the controls above the score, the bars of
// each system, and the grid's measures, all in the arrangement's pixels. Its grid stands under
// the notes, or, where the staff is too narrow for that, across the width in the same order.
struct Plan {
    ArrangementId id;
    std::string_view name;
    int width;
    std::vector<std::pair<std::string_view, Rect>> above;
    std::vector<std::pair<int, int>> systemBars;
    int scoreTop;
    int noteWidth;
    int quarterWidth;
    int markerWidth;
    int rowPitch;
    bool underTheNotes;
};

// One item of a system's grid: a marker, a quarter's column, or a pair of eighths, and where
// its left edge may stand for what it stands for on the staff to be above it.
struct GridItem {
    std::string_view array;
    int index = 0;
    int width = 0;
    double leftmost = 0;
    double rightmost = 0;
    bool startsBar = false;
};

// The columns of a head and its stem as the score draws them, pens included.
std::pair<double, double> inkOf(int column)
{
    return { StemX(column) - 2 * headRadius - headPen / 2.0, StemX(column) + headPen / 2.0 };
}

std::vector<GridItem> gridItems(const StaffSystem &system, const Plan &plan)
{
    const auto across = [&](double staffX) { return system.onScreen({ staffX, 0 }).x; };
    // Where an item `width` wide may stand to hold the staff's columns from .. to.
    const auto holding = [&](std::string_view array, int index, int width, double from, double to) {
        return GridItem { array, index, width, across(to) - width, across(from) };
    };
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
        if (marker) {
            items.push_back(holding(event.kind == Kind::FixedNote ? "Text1" : "Text2",
                event.kind == Kind::FixedNote ? fixed - 1 : rest - 1, plan.markerWidth,
                marker->first, marker->last + 1));
        } else if (melody::isQuarterColumn(event.column)) {
            const auto [from, to] = inkOf(event.column);
            items.push_back(holding("Command4", event.column, plan.quarterWidth, from, to));
        } else {
            // The pair's two buttons share a column of pixels, as designed: the first from its
            // left edge, the second from noteWidth - 1 further.
            const auto [from1, to1] = inkOf(event.column);
            const auto [from2, to2] = inkOf(event.column + 1);
            const int nw = plan.noteWidth;
            GridItem pair { "Command4", event.column, 2 * nw - 1 };
            pair.leftmost = std::max(across(to1) - nw, across(to2) - 2 * nw + 1);
            pair.rightmost = std::min(across(from1), across(from2) - nw + 1);
            items.push_back(pair);
        }
        items.back().startsBar = event.bar != bar && bar != 0;
        bar = event.bar;
    }
    return items;
}

// Left edges for the items, kept in their order and apart by their gaps, all within lo .. hi.
// Under the notes: each as near the middle of where it may stand as the others let it, in the
// least squares, the one with the least room moved least (the adjacent violators pooled, each
// weighed by its room). Across the width: the room left over shared among the gaps.
std::vector<int> placeInOrder(
    const std::vector<GridItem> &items, bool underTheNotes, int lo, int hi)
{
    const std::size_t n = items.size();
    const auto gapBefore
        = [&](std::size_t i) { return items[i].startsBar ? 2 * gridGap : gridGap; };
    // Less what the items before it take, every item's left edge only has to be no less than
    // the one before.
    std::vector<int> taken(n, 0), gaps(n, 0);
    for (std::size_t i = 1; i < n; ++i) {
        taken[i] = taken[i - 1] + items[i - 1].width + gapBefore(i);
        gaps[i] = gaps[i - 1] + gapBefore(i);
    }
    std::vector<int> lefts;
    if (!underTheNotes) {
        const double spare = hi - lo - taken.back() - items.back().width;
        for (std::size_t i = 0; i < n; ++i)
            lefts.push_back(lo + taken[i] + int(std::lround(spare * gaps[i] / gaps.back())));
        return lefts;
    }
    struct Pool {
        double sum = 0;
        double weight = 0;
        int count = 0;
        double mean() const { return sum / weight; }
    };
    std::vector<Pool> pools;
    for (std::size_t i = 0; i < n; ++i) {
        const double room = std::max(1.0, (items[i].rightmost - items[i].leftmost) / 2);
        const double weight = 1 / (room * room);
        const double middle = (items[i].leftmost + items[i].rightmost) / 2 - taken[i];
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
    for (const Pool &pool : pools)
        for (int k = 0; k < pool.count; ++k) {
            const double left = std::max(least, std::min(most, pool.mean()));
            lefts.push_back(int(std::lround(left)) + taken[lefts.size()]);
        }
    return lefts;
}

Control &named(std::vector<Control> &controls, std::string_view name)
{
    for (Control &c : controls)
        if (c.name == name)
            return c;
    std::abort();
}

// Places the grid of one system under it: its note buttons and markers, from `top` down.
void placeGrid(const StaffSystem &system, const Plan &plan, int top, std::vector<Control> &controls)
{
    const std::vector<GridItem> items = gridItems(system, plan);
    const std::vector<int> lefts
        = placeInOrder(items, plan.underTheNotes, margin, plan.width - margin);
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
    Arrangement a { plan.id, plan.name, plan.width, 0, controls(), {} };
    for (const auto &[name, rect] : plan.above)
        named(a.controls, name).rect = rect;
    int widest = 0;
    for (const auto &[first, last] : plan.systemBars) {
        a.systems.push_back(systemOf(first, last));
        widest = std::max(widest, a.systems.back().width());
    }
    // Every system at one size: the widest as wide as the screen.
    const double magnification = double(plan.width - 2 * margin - 2 * staffBorder) / widest;
    int top = plan.scoreTop;
    Rect score;
    for (StaffSystem &system : a.systems) {
        system.place
            = { margin, top, int(std::lround(system.width() * magnification)) + 2 * staffBorder,
                  int(std::lround(system.height() * magnification)) + 2 * staffBorder };
        const int gridTop = system.place.bottom() + scoreGap;
        placeGrid(system, plan, gridTop, a.controls);
        top = gridTop + melody::RowCount * plan.rowPitch + 1 + systemGap;
        score = score.width == 0 ? system.place
                                 : Rect { score.left, score.top,
                                       std::max(score.right(), system.place.right()) - score.left,
                                       system.place.bottom() - score.top };
    }
    named(a.controls, "Picture1").rect = score;
    a.height = top - systemGap + margin;
    return a;
}

// Each touch arrangement's plan. Above the score the controls keep the design's order: the
// title, the play buttons with their labels, the file menu, reset and exit; the buttons are
// made taller where the design's would be too low for a fingertip.
Arrangement landscape()
{
    return build({ .id = ArrangementId::Landscape,
        .name = "landscape",
        .width = 1620,
        .above = {
            { "Label1", { margin, 13, 1170, 80 } },
            { "Command6", { 1221, 21, 113, 72 } },
            { "Command1", { 1342, 21, 113, 72 } },
            { "Command5", { 1471, 12, 137, 81 } },
            { "Command2", { 368, 129, 92, 88 } },
            { "Label2", { 472, 185, 148, 33 } },
            { "Command3", { 940, 105, 132, 112 } },
            { "Label3", { 1092, 185, 148, 33 } },
        },
        .systemBars = { { 1, 4 } },
        .scoreTop = 229,
        .noteWidth = 72,
        .quarterWidth = 144,
        .markerWidth = 42,
        .rowPitch = 92,
        .underTheNotes = false });
}

Arrangement portrait()
{
    return build({ .id = ArrangementId::Portrait,
        .name = "portrait",
        .width = 1194,
        .above = {
            { "Label1", { margin, 12, 1170, 80 } },
            { "Command2", { margin, 128, 92, 88 } },
            { "Label2", { 116, 183, 148, 33 } },
            { "Command3", { 288, 104, 132, 112 } },
            { "Label3", { 440, 183, 148, 33 } },
            { "Command6", { 795, 144, 113, 72 } },
            { "Command1", { 916, 144, 113, 72 } },
            { "Command5", { 1045, 135, 137, 81 } },
        },
        .systemBars = { { 1, 2 }, { 3, 4 } },
        .scoreTop = 228,
        // As wide as bar 4's two pairs let them be under their notes.
        .noteWidth = 70,
        .quarterWidth = 94,
        .markerWidth = 40,
        .rowPitch = 72,
        .underTheNotes = true });
}

Arrangement phone()
{
    // The title on two lines: everything is shown more than half as large again as a title on
    // one line would let it be.
    return build({ .id = ArrangementId::Phone,
        .name = "phone",
        .width = 740,
        .above = {
            { "Label1", { margin, 12, 700, 192 } },
            { "Command2", { margin, 240, 92, 88 } },
            { "Label2", { 116, 295, 148, 33 } },
            { "Command3", { 288, 216, 132, 112 } },
            { "Label3", { 440, 295, 148, 33 } },
            { "Command6", { 345, 340, 113, 90 } },
            { "Command1", { 466, 340, 113, 90 } },
            { "Command5", { 591, 340, 137, 90 } },
        },
        .systemBars = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } },
        .scoreTop = 442,
        .noteWidth = 72,
        .quarterWidth = 90,
        .markerWidth = 40,
        .rowPitch = 72,
        .underTheNotes = true });
}

Arrangement designed()
{
    Arrangement a { ArrangementId::Designed, "designed", window().client.width,
        window().client.height, controls(), {} };
    a.systems.push_back(wholeStaff(control("Picture1").rect));
    return a;
}

// The least size of the arrangement's note buttons at a scale.
double buttonSize(const Arrangement &a, double scale)
{
    return smallestNoteButton(a) * scale;
}

} // namespace

int StaffSystem::width() const
{
    const StaffPiece &bars = pieces.back();
    return bars.at + bars.to - bars.from;
}

bool StaffSystem::holds(Point staffPoint) const
{
    const StaffPiece &bars = pieces.back();
    return staffPoint.x >= bars.from && staffPoint.x < bars.to;
}

Point StaffSystem::toSystem(Point staffPoint) const
{
    const StaffPiece &bars = pieces.back();
    return { staffPoint.x - bars.from + bars.at, staffPoint.y - top };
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
    return { 0, melody::ColumnCount - 1, { { 0, staffWidth, 0 } }, 0, staffHeight, place };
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
    static const Arrangement all[] = { designed(), landscape(), portrait(), phone() };
    return all[int(id)];
}

const std::vector<ArrangementId> &touchArrangements()
{
    static const std::vector<ArrangementId> ids { ArrangementId::Landscape, ArrangementId::Portrait,
        ArrangementId::Phone };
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

Shown arrangementFor(Size available, bool touch, ArrangementChoice choice)
{
    const Arrangement &asDesigned = arrangement(ArrangementId::Designed);
    const Shown designedShown { &asDesigned, fitScale(available), false };
    if (choice == ArrangementChoice::Designed
        || (choice == ArrangementChoice::Fitting
            && (!touch || buttonSize(asDesigned, designedShown.scale) >= touchTarget)))
        return designedShown;

    Shown best;
    for (ArrangementId id : touchArrangements()) {
        const Arrangement &a = arrangement(id);
        const double scale
            = std::min({ 1.0, available.width / a.width, available.height / a.height });
        if (buttonSize(a, scale) >= touchTarget
            && (!best.arrangement
                || buttonSize(a, scale) > buttonSize(*best.arrangement, best.scale)))
            best = { &a, scale, false };
    }
    if (best.arrangement)
        return best;
    Shown largest;
    for (ArrangementId id : touchArrangements()) {
        const Arrangement &a = arrangement(id);
        const double scale = std::min(1.0, available.width / a.width);
        const bool large = buttonSize(a, scale) >= touchTarget;
        if (large
            && (!best.arrangement || a.height * scale < best.arrangement->height * best.scale))
            best = { &a, scale, true };
        if (!largest.arrangement
            || buttonSize(a, scale) > buttonSize(*largest.arrangement, largest.scale))
            largest = { &a, scale, true };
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
