#pragma once

// Where things stand on the staff picture, in its pixels (0, 0 at its top-left corner): the bar
// lines, the fixed notes and rests of the melody, the clef and the time signature. The
// engraving draws the picture to these measures; the arrangements cut it into systems at its
// bar lines and put each fixed-note and rest marker under what it stands for.

#include <array>

namespace design {

// A run of pixel columns, both ends included.
struct Columns {
    int first = 0;
    int last = 0;
    constexpr double centre() const { return (first + last + 1) / 2.0; }
};

// The bar lines after bars 1, 2 and 3, then the thin and the thick line of the final bar.
inline constexpr std::array<Columns, 5> barLines { { { 502, 505 }, { 870, 872 }, { 1360, 1362 },
    { 1797, 1799 }, { 1809, 1818 } } };

// The fixed notes' heads (A4 quarters) and the quarter rests, in the melody's order.
inline constexpr std::array<Columns, 5> fixedHeads { { { 189, 213 }, { 362, 386 }, { 541, 565 },
    { 730, 754 }, { 1661, 1684 } } };
inline constexpr std::array<Columns, 3> fixedRests { { { 431, 455 }, { 798, 822 },
    { 1736, 1759 } } };

// The treble clef's box, and the time signature's columns.
inline constexpr int clefLeft = 55;
inline constexpr int clefTop = 99;
inline constexpr int clefWidth = 58;
inline constexpr int clefHeight = 153;
inline constexpr Columns timeSignature { 128, 159 };

} // namespace design
