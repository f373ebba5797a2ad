#include "score.h"

#include <algorithm>

namespace design {

namespace {

// What each column's stem adds to the left edge of its note buttons. Bar 2's pair (columns 2
// and 3) stands close to the fixed ラ after it, so its notes keep nearer their buttons' edge;
// everywhere else the notes sit under the middle of the buttons.
constexpr std::array<int, melody::ColumnCount> stemOffset { 30, 30, 10, 10, 30, 30, 30, 30, 30, 30,
    30, 30, 30, 30 };

void drawFlag(Painter &painter, int column, int choice)
{
    painter.drawArc({ double(StemX(column) + 2), double(HeadY(choice) - 20) }, flagRadius,
        flagAspect, 0, flagEnd, black);
}

} // namespace

int StemX(int column)
{
    return columnLeft[std::size_t(column)] + stemOffset[std::size_t(column)];
}

int HeadY(int choice)
{
    // Even steps of 10 would miss the staff's lines and spaces; these bring each head onto its
    // own: D5 C5 A4 G4 E4 D4.
    constexpr std::array<int, melody::PitchTableSize> correction { 0, -15, -12, 1, 1, 16, 16 };
    return 10 * choice + 152 + correction[std::size_t(choice)];
}

void RedrawScore(const std::array<std::int16_t, melody::ColumnCount> &choices, Painter &painter)
{
    painter.clear();
    painter.setDrawWidth(headPen);
    painter.setFillColor(black);
    for (int i = 0; i < melody::ColumnCount; ++i) {
        const int v = choices[std::size_t(i)];
        if (v == 0)
            continue;
        const double x = StemX(i), y = HeadY(v);
        painter.drawLine({ x, y }, { x, y - stemLength }, black);
        painter.drawEllipse({ x - headRadius, y }, headRadius, headAspect, black);
    }
    for (int i = 0; i < melody::ColumnCount; ++i) {
        const int v = choices[std::size_t(i)];
        if (melody::isFirstOfPair(i) && v > 0) {
            if (const int w = choices[std::size_t(i + 1)]; w > 0) {
                painter.setDrawWidth(beamPen);
                painter.drawLine({ double(StemX(i) + 2), double(HeadY(v) - stemLength) },
                    { double(StemX(i + 1) - 4), double(HeadY(w) - stemLength) }, black);
            } else {
                painter.setDrawWidth(firstFlagPen);
                drawFlag(painter, i, v);
            }
        }
        if (melody::isSecondOfPair(i) && choices[std::size_t(i - 1)] == 0 && v > 0) {
            painter.setDrawWidth(secondFlagPen);
            drawFlag(painter, i, v);
        }
    }
}

std::vector<ShownNote> shownNotes(const std::array<std::int16_t, melody::ColumnCount> &choices)
{
    std::vector<ShownNote> shown;
    for (int i = 0; i < melody::ColumnCount; ++i) {
        const int v = choices[std::size_t(i)];
        if (v > 0)
            shown.push_back(
                { StemX(i) - headRadius, 60 + melody::scalePitches[std::size_t(v)], v });
    }
    constexpr int la = 3;
    for (const Columns &head : fixedHeads)
        shown.push_back({ head.centre(), 60 + melody::scalePitches[la], la });
    std::sort(shown.begin(), shown.end(),
        [](const ShownNote &a, const ShownNote &b) { return a.x < b.x; });
    return shown;
}

std::vector<NoteName> noteNames(const std::array<std::int16_t, melody::ColumnCount> &choices)
{
    // By choice value, the top row first, as the note buttons name them.
    constexpr std::string_view names[] = { "", "レ", "ド", "ラ", "ソ", "ミ", "レ" };
    std::vector<NoteName> shown;
    for (const ShownNote &note : shownNotes(choices))
        shown.push_back({ { note.x, noteNameY }, names[note.choice], note.choice <= 2 });
    return shown;
}

} // namespace design
