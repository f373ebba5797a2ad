/*
 * Turns a melody's column choices into a string of digits and back. The fragment functions build
 * on the bare ones, so the digits themselves are checked in parseMelodyCode alone.
 */
#include "melodycode.h"

namespace melody {

namespace {

constexpr std::string_view fragment = "#m=";

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    // Text of nothing but spaces has to leave here: substr from npos would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

std::string melodyCode(const Choices &choices)
{
    std::string code;
    for (const std::int16_t choice : choices)
        code += char('0' + choice);
    return code;
}

std::optional<Choices> parseMelodyCode(std::string_view text)
{
    text = trimmed(text);
    if (const auto at = text.rfind(fragment); at != std::string_view::npos)
        text = text.substr(at + fragment.size());
    if (text.size() != std::size_t(ColumnCount))
        return std::nullopt;
    Choices choices {};
    for (std::size_t c = 0; c < choices.size(); ++c) {
        // With six rows the digits run from '0' to '6', so '7' is refused.
        if (text[c] < '0' || text[c] > '0' + RowCount)
            return std::nullopt;
        choices[c] = std::int16_t(text[c] - '0');
    }
    return choices;
}

std::string melodyFragment(const Choices &choices)
{
    return std::string(fragment) + melodyCode(choices);
}

std::optional<Choices> parseMelodyFragment(std::string_view text)
{
    // The exact length, 3 + 14 = 17, keeps out the surrounding spaces that parseMelodyCode would
    // forgive.
    if (!text.starts_with(fragment) || text.size() != fragment.size() + std::size_t(ColumnCount))
        return std::nullopt;
    return parseMelodyCode(text.substr(fragment.size()));
}

} // namespace melody
