#pragma once

// A melody written as 14 digits, one per column in order, each the column's choice 0 … 6
// ("00000000000000" is the empty melody): short enough to copy into a message, and the part of
// a page address after "#m=".

#include "melodymodel.h"

#include <optional>
#include <string>
#include <string_view>

namespace melody {

using Choices = std::array<std::int16_t, ColumnCount>;

std::string melodyCode(const Choices &choices);

// The code as people write it, or an address whose fragment is "#m=" and the code: spaces and
// line ends around it are ignored, and so are spaces and hyphens inside it (「1111 2222 3333 44」
// as on a blackboard, 「1111-2222-3333-44」), with the full-width digits, spaces and signs a
// Japanese keyboard types. Empty for anything else.
std::optional<Choices> parseMelodyCode(std::string_view text);
// Whether `text` is written as a code is, digits and what may stand between them, or is an
// address with "#m=", even where it holds no melody: a code too short, say.
bool looksLikeMelodyCode(std::string_view text);

// The fragment of a page address that carries the melody: "#m=" and the code.
std::string melodyFragment(const Choices &choices);
// The melody of a fragment that is exactly "#m=" and the code; empty for any other fragment, so
// that a page opened with one of its own starts empty.
std::optional<Choices> parseMelodyFragment(std::string_view fragment);

} // namespace melody
