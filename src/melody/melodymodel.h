#pragma once

// The melody a pupil builds: fourteen free slots (columns) of a fixed four-bar frame, each
// empty or holding one of six notes (rows, highest first). The note grid has one button per
// column and row; button n stands in column n / 6 and row n % 6.

#include <array>
#include <cstdint>

namespace melody {

inline constexpr int ColumnCount = 14;
inline constexpr int RowCount = 6;
inline constexpr int ButtonCount = ColumnCount * RowCount;
inline constexpr int PitchTableSize = RowCount + 1;

struct MelodyModel {
    // 0 for an empty column, else the chosen row + 1.
    std::array<std::int16_t, ColumnCount> ColumnChoice {};
    // 1 for the chosen button of its column.
    std::array<std::int16_t, ButtonCount> ButtonOn {};
    // Semitones above key 60, indexed by choice value; index 0 (key 60) also serves the rests.
    std::array<std::int16_t, PitchTableSize> PitchTable {};
};

// レ ド ラ ソ ミ レ from the top row down (D5 C5 A4 G4 E4 D4), after middle C for an empty column.
inline constexpr std::array<std::int16_t, PitchTableSize> scalePitches { 0, 14, 12, 9, 7, 4, 2 };

constexpr int columnOf(int button)
{
    return button / RowCount;
}
constexpr int rowOf(int button)
{
    return button % RowCount;
}
constexpr int buttonAt(int column, int row)
{
    return RowCount * column + row;
}
constexpr int keyOf(const MelodyModel &model, int choice)
{
    return 60 + model.PitchTable[choice];
}

// Columns 4 and 7 hold quarter notes; the others are eighths, beamed in pairs.
constexpr bool isQuarterColumn(int column)
{
    return column == 4 || column == 7;
}
constexpr bool isFirstOfPair(int column)
{
    return column == 0 || column == 2 || column == 5 || column == 8 || column == 10 || column == 12;
}
constexpr bool isSecondOfPair(int column)
{
    return !isQuarterColumn(column) && !isFirstOfPair(column);
}
// The other eighth of the pair, -1 for a quarter column.
constexpr int pairPartner(int column)
{
    return isQuarterColumn(column) ? -1 : isFirstOfPair(column) ? column + 1 : column - 1;
}

} // namespace melody
