#pragma once

// A row of a GoogleTest table that carries its name: the suite's name generator gives it to the
// test (caseName), and a failing row prints it in place of the row's bytes.
//
//     struct MoveCase : table::NamedCase {
//         int from;
//         int to;
//     };
//     INSTANTIATE_TEST_SUITE_P(Moves, GridMoveTest,
//         ::testing::Values(MoveCase { "right_keeps_the_row", 20, 26 }), table::caseName);

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace table {

struct NamedCase {
    // Not explicit: a row's first value is its name, with no braces of its own. (Braces left out
    // around a base the compiler fills in itself would do the same, but clang warns on them.)
    constexpr NamedCase(const char *rowName)
        : name(rowName)
    {
    }

    std::string_view name;
};

// GoogleTest prints a value through an operator<< that argument-dependent lookup finds, which
// for a row is here, in its base's namespace. (An overload of PrintTo for the base would lose
// to GoogleTest's own PrintTo template, which takes the row's exact type.)
template <std::derived_from<NamedCase> Case>
std::ostream &operator<<(std::ostream &out, const Case &row)
{
    return out << row.name;
}

// The test's name: the row's, with every character a test name cannot hold made '_'.
inline constexpr auto caseName = [](const auto &info) {
    std::string name(info.param.name);
    for (char &c : name) {
        const bool letterOrDigit
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return name;
};

} // namespace table
