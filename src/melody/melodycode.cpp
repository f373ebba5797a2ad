#include "melodycode.h"

#include "pupil.h"

namespace melody {

namespace {

constexpr std::string_view fragment = "#m=";

// What people write between the groups of a code: spaces, hyphens and dashes, and the long
// vowel mark and middle dot a Japanese keyboard gives in their place.
bool isSeparator(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == '-' || (c >= 0x2010 && c <= 0x2015)
        || c == 0x2212 || c == 0x30FC || c == 0xFF70 || c == 0x30FB || c == 0xFF65;
}

bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

// The text's characters, narrowed, without the spaces and line ends around them.
std::u32string charactersOf(std::string_view text)
{
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();)
        characters.push_back(narrowed(codePointAt(text, at)));
    while (!characters.empty() && isSpace(characters.back()))
        characters.pop_back();
    std::size_t first = 0;
    while (first < characters.size() && isSpace(characters[first]))
        ++first;
    return characters.substr(first);
}

std::u32string fragmentKey()
{
    return std::u32string(fragment.begin(), fragment.end());
}

// The code part: what follows an address's "#m=", or the whole text.
std::u32string codePartOf(std::string_view text)
{
    const std::u32string characters = charactersOf(text);
    const auto at = characters.rfind(fragmentKey());
    return at == std::u32string::npos ? characters : characters.substr(at + fragment.size());
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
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
    Choices choices {};
    std::size_t c = 0;
    for (const char32_t character : codePartOf(text)) {
        if (isSeparator(character))
            continue;
        if (character < '0' || character > char32_t('0' + RowCount) || c == choices.size())
            return std::nullopt;
        choices[c++] = std::int16_t(character - '0');
    }
    if (c != choices.size())
        return std::nullopt;
    return choices;
}

bool looksLikeMelodyCode(std::string_view text)
{
    if (charactersOf(text).find(fragmentKey()) != std::u32string::npos)
        return true;
    bool digits = false;
    for (const char32_t character : codePartOf(text)) {
        if (!isDigit(character) && !isSeparator(character))
            return false;
        digits = digits || isDigit(character);
    }
    return digits;
}

std::string melodyFragment(const Choices &choices)
{
    return std::string(fragment) + melodyCode(choices);
}

std::optional<Choices> parseMelodyFragment(std::string_view text)
{
    if (!text.starts_with(fragment) || text.size() != fragment.size() + std::size_t(ColumnCount))
        return std::nullopt;
    const std::string_view code = text.substr(fragment.size());
    for (const char digit : code)
        if (digit < '0' || digit > '0' + RowCount)
            return std::nullopt;
    return parseMelodyCode(code);
}

} // namespace melody
