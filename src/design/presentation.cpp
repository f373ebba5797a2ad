#include "presentation.h"

#include "fingering.h"
#include "score.h"
#include "staff.h"

#include "melody/rhythmtemplate.h"

#include <algorithm>
#include <cmath>

namespace design {

namespace {

// The ways the four bars stand in systems, by each system's first and last bar.
const std::vector<std::vector<std::pair<int, int>>> &plans()
{
    static const std::vector<std::vector<std::pair<int, int>>> all {
        { { 1, 4 } },
        { { 1, 2 }, { 3, 4 } },
        { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } },
    };
    return all;
}

// The staff picture's rows a system shows: down to the note names' glyphs where they are shown,
// or to the band of the fingering's end.
void reachDown(StaffSystem &system, bool noteNames, Fingering fingering)
{
    if (fingering != Fingering::None)
        system.bottom = int(std::ceil(fingeringBottom(noteNames, fingering, Band::UnderNotes)));
    else if (noteNames)
        system.bottom = int(std::ceil(noteNameY + noteNameSize / 2)) + 3;
}

// An event's note or rest, in the staff picture's columns.
Columns columnsOf(int event)
{
    int fixed = 0, rest = 0;
    for (int i = 0; i < event; ++i) {
        fixed
            += melody::RhythmTemplate[std::size_t(i)].kind == melody::RhythmEvent::Kind::FixedNote;
        rest += melody::RhythmTemplate[std::size_t(i)].kind == melody::RhythmEvent::Kind::Rest;
    }
    const melody::RhythmEvent &e = melody::RhythmTemplate[std::size_t(event)];
    constexpr int around = 6;
    switch (e.kind) {
    case melody::RhythmEvent::Kind::FixedNote:
        return { fixedHeads[std::size_t(fixed)].first - around,
            fixedHeads[std::size_t(fixed)].last + around };
    case melody::RhythmEvent::Kind::Rest:
        return { fixedRests[std::size_t(rest)].first - around,
            fixedRests[std::size_t(rest)].last + around };
    case melody::RhythmEvent::Kind::Column:
        break;
    }
    // The head left of the stem: an eighth's neighbour stands 48 columns on.
    constexpr int beside = 3;
    return { StemX(e.column) - int(2 * headRadius) - beside, StemX(e.column) + beside };
}

} // namespace

PresentationLayout presentationLayout(Size surface, bool noteNames, Fingering fingering)
{
    PresentationLayout layout;
    // The name's height sets the rest: a fifteenth of the screen's height, less on a narrow one.
    const double unit = std::min(surface.height / 15, surface.width / 24);
    const int width = int(surface.width), height = int(surface.height);
    const int margin = std::max(2, int(std::lround(unit / 4)));
    const int lineHeight = int(std::lround(unit * 1.25));
    layout.whoSize = unit;
    layout.positionSize = unit * 2 / 3;
    const int inside = width - 2 * margin;
    layout.who = { margin, margin, inside * 3 / 4, lineHeight };
    layout.position = { layout.who.right(), margin, inside - layout.who.width, lineHeight };

    // Buttons a fingertip can press, in two rows where one would not hold them.
    layout.controlRows = width < 960 ? 2 : 1;
    const int rowHeight = std::max(44, int(std::lround(unit * 0.9)));
    const int controlsHeight = layout.controlRows * rowHeight + (layout.controlRows - 1) * margin;
    layout.controls = { margin, height - margin - controlsHeight, inside, controlsHeight };
    layout.controlSize = rowHeight * 0.42;

    const int gap = std::max(1, margin / 2);
    const Rect room { margin, layout.who.bottom() + gap, inside,
        layout.controls.top - gap - (layout.who.bottom() + gap) };
    for (const auto &plan : plans()) {
        std::vector<StaffSystem> systems;
        int widest = 0, rows = 0;
        for (const auto &[first, last] : plan) {
            systems.push_back(systemOf(first, last));
            reachDown(systems.back(), noteNames, fingering);
            widest = std::max(widest, systems.back().width());
            rows += systems.back().height();
        }
        const int count = int(systems.size());
        const double across = double(room.width - 2 * staffBorder) / widest;
        const double down
            = double(room.height - (count - 1) * gap - 2 * count * staffBorder) / rows;
        const double magnification = std::min(across, down);
        if (magnification <= layout.magnification)
            continue;
        layout.magnification = magnification;
        // Left-aligned as a score's systems are, the whole centred on the screen.
        const int blockWidth = int(std::lround(widest * magnification)) + 2 * staffBorder;
        int blockHeight = (count - 1) * gap;
        for (const StaffSystem &system : systems)
            blockHeight += int(std::lround(system.height() * magnification)) + 2 * staffBorder;
        const int left = room.left + (room.width - blockWidth) / 2;
        int top = room.top + (room.height - blockHeight) / 2;
        for (StaffSystem &system : systems) {
            system.place
                = { left, top, int(std::lround(system.width() * magnification)) + 2 * staffBorder,
                      int(std::lround(system.height() * magnification)) + 2 * staffBorder };
            top = system.place.bottom() + gap;
        }
        layout.systems = std::move(systems);
    }
    return layout;
}

Rect soundingBox(const PresentationLayout &layout, int event)
{
    const Columns columns = columnsOf(event);
    for (const StaffSystem &system : layout.systems) {
        if (!system.holds({ columns.centre(), 0 }))
            continue;
        const Point from = system.onScreen({ double(columns.first), double(system.top) });
        const Point to = system.onScreen({ double(columns.last + 1), double(system.bottom) });
        const int left = int(std::floor(from.x)), top = int(std::floor(from.y));
        return { left, top, int(std::ceil(to.x)) - left, int(std::ceil(to.y)) - top };
    }
    return {};
}

} // namespace design
