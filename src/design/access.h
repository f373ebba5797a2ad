#pragma once

// What assistive technology says of each control, in Japanese, the same in every front end: a
// name, a description where one helps, and for the staff the melody written out as text.

#include "melody/melodymodel.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace design {

struct Accessible {
    std::string name;
    std::string description;
};

// For the control of that designer name ("Command4(20)", "Picture1", ...). A note button's
// name says its note and place, 「レ（高）、1小節目 2番目」; whether it is chosen is its checked
// state, not part of the name.
Accessible accessibleFor(std::string_view controlName);

// The note names of the grid's rows, highest first: レ（高） ド（高） ラ ソ ミ レ.
std::string_view noteName(int row);

// The melody as the staff shows it, bar by bar: the fixed notes, the chosen notes, 「休符」 for
// the rests and 「空き」 for an empty column, e.g. 「1小節目：ラ、ミ、空き、ラ、休符。2小節目：…」.
std::string staffText(const std::array<std::int16_t, melody::ColumnCount> &choices);

} // namespace design
