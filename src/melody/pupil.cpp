#include "pupil.h"

namespace melody {

// `at` must lie inside the text, since the byte there is read before any check of the size.
std::size_t utf8CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the length: 0xE3 >> 4 is 0xE, so three bytes. A continuation
    // byte such as 0x81 matches none and gives 0.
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
    // The last test refuses what lies above U+10FFFF: 0xF4 0x90 would begin U+110000.
    if ((length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && second < 0xA0)
        || (length == 3 && lead == 0xED && second >= 0xA0)
        || (length == 4 && (lead > 0xF4 || (lead == 0xF0 && second < 0x90)))
        || (length == 4 && lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

char32_t codePointAt(std::string_view text, std::size_t &at)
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

char32_t narrowed(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - (0xFF01 - 0x21);
    return c == 0x3000 ? U' ' : c;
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
        const char32_t c = codePointAt(text, next);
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

namespace {

constexpr std::string_view gradeWord = "年";
constexpr std::string_view classWord = "組";
constexpr std::string_view numberWord = "番";

// Full-width digits as ASCII ones; the rest as it is.
std::string narrowDigits(std::string_view text)
{
    std::string narrow;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const char32_t c = narrowed(codePointAt(text, at));
        if (c >= '0' && c <= '9')
            narrow += char(c);
        else
            narrow.append(text.substr(from, at - from));
    }
    return narrow;
}

bool isNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

Pupil cleaned(const Pupil &pupil)
{
    std::string number = narrowDigits(cleanedField(pupil.number));
    if (number.size() > numberWord.size() && number.ends_with(numberWord)
        && isNumber(std::string_view(number).substr(0, number.size() - numberWord.size())))
        number.resize(number.size() - numberWord.size());
    return { cleanedField(pupil.name), cleanedField(pupil.group), number };
}

std::string groupOf(std::string_view grade, std::string_view schoolClass)
{
    const auto field = [](std::string_view text, std::string_view word) {
        const std::string narrow = narrowDigits(cleanedField(text));
        return isNumber(narrow) ? narrow + std::string(word) : cleanedField(text);
    };
    return field(grade, gradeWord) + field(schoolClass, classWord);
}

std::pair<std::string, std::string> gradeAndClassOf(std::string_view group)
{
    const auto word = group.find(gradeWord);
    if (word == std::string_view::npos || !isNumber(narrowDigits(group.substr(0, word))))
        return { {}, std::string(group) };
    const std::size_t end = word + gradeWord.size();
    return { std::string(group.substr(0, end)), std::string(group.substr(end)) };
}

std::vector<std::string> offeredGrades()
{
    std::vector<std::string> grades;
    for (int grade = 1; grade <= 6; ++grade)
        grades.push_back(std::to_string(grade) + std::string(gradeWord));
    return grades;
}

std::vector<std::string> offeredClasses()
{
    std::vector<std::string> classes;
    for (int schoolClass = 1; schoolClass <= 10; ++schoolClass)
        classes.push_back(std::to_string(schoolClass) + std::string(classWord));
    return classes;
}

std::string pupilLine(const Pupil &pupil)
{
    std::string line = pupil.group;
    if (!pupil.number.empty())
        line += (line.empty() ? "" : " ") + pupil.number + std::string(numberWord);
    if (!pupil.name.empty())
        line += (line.empty() ? "" : " ") + pupil.name;
    return line;
}

} // namespace melody
