#include "pupil.h"

namespace melody {

std::size_t utf8CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6               ? 2
        : (lead >> 4) == 0xE               ? 3
        : (lead >> 3) == 0x1E              ? 4
                                           : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    // Overlong forms and surrogates are no UTF-8.
    const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0);
    if ((length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && second < 0xA0)
        || (length == 3 && lead == 0xED && second >= 0xA0)
        || (length == 4 && (lead > 0xF4 || (lead == 0xF0 && second < 0x90)))
        || (length == 4 && lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

namespace {

// Marks that turn or embed the direction of the text around them: an unclosed one in a name
// would reverse what is shown after it.
bool isDirectionMark(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

std::string cleanedField(std::string_view text)
{
    std::string kept = plainText(text, maxPupilFieldBytes);
    // Spaces, and the ideographic space a Japanese keyboard types, around the text.
    constexpr std::string_view ideographicSpace = "\u3000";
    for (;;) {
        if (kept.starts_with(' '))
            kept.erase(0, 1);
        else if (kept.starts_with(ideographicSpace))
            kept.erase(0, ideographicSpace.size());
        else if (kept.ends_with(' '))
            kept.pop_back();
        else if (kept.ends_with(ideographicSpace))
            kept.resize(kept.size() - ideographicSpace.size());
        else
            return kept;
    }
}

} // namespace

char32_t decodeUtf8(std::string_view text, std::size_t &at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8CharacterAt(text, at);
    if (length <= 1) {
        ++at;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return c;
}

std::string plainText(std::string_view text, std::size_t maxBytes)
{
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        std::size_t next = at;
        const char32_t c = decodeUtf8(text, next);
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || isDirectionMark(c);
        if (!control) {
            if (kept.size() + length > maxBytes)
                break;
            kept.append(text.substr(at, length));
        }
        at += length;
    }
    return kept;
}

bool isUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterAt(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

Pupil cleaned(const Pupil &pupil)
{
    return { cleanedField(pupil.name), cleanedField(pupil.group), cleanedField(pupil.number) };
}

std::string pupilLine(const Pupil &pupil)
{
    std::string line = pupil.group;
    if (!pupil.number.empty())
        line += (line.empty() ? "" : " ") + pupil.number + "番";
    if (!pupil.name.empty())
        line += (line.empty() ? "" : " ") + pupil.name;
    return line;
}

} // namespace melody
