#include "classwork.h"

#include "design/texts.h"
#include "melody/melodycode.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace form {

namespace {

// A character as it is compared: full-width forms as ASCII, katakana as hiragana, letters in
// lower case.
char32_t folded(char32_t c)
{
    c = melody::narrowed(c);
    if (c >= 0x30A1 && c <= 0x30F6)
        c -= 0x30A1 - 0x3041;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return c;
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The text as folded characters.
std::u32string foldedText(std::string_view text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();)
        out.push_back(folded(melody::codePointAt(text, at)));
    return out;
}

// The number a 番号 says, where it is one.
std::optional<unsigned long long> numberOf(std::string_view text)
{
    const std::u32string digits = foldedText(text);
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    unsigned long long value = 0;
    for (const char32_t d : digits)
        value = value * 10 + (d - '0');
    return value;
}

// A line with nothing on it but spaces, full-width ones too.
bool isBlank(std::string_view line)
{
    const std::u32string characters = foldedText(line);
    return characters.find_first_not_of(U" \t\r") == std::u32string::npos;
}

// Text and the characters it is made of, the ASCII ones as themselves.
std::string asciiDigits(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text)
        out += char(c);
    return out;
}

// The lines of `text`, at most `most` of them; whether there were more.
std::vector<std::string_view> linesOf(std::string_view text, std::size_t most, bool &cut)
{
    std::vector<std::string_view> lines;
    cut = false;
    while (!text.empty()) {
        if (lines.size() == most) {
            cut = true;
            break;
        }
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// A leading number and the rest after the spaces and marks that part them from it (「21 中村」,
// 「３番　佐藤」, 「4、伊藤」), both trimmed; no number where the text starts otherwise.
std::pair<std::string, std::string> numberAndName(std::string_view text)
{
    std::u32string digits;
    std::size_t at = 0;
    for (std::size_t next = 0;
         at < text.size() && isSpace(folded(melody::codePointAt(text, next)));)
        at = next;
    while (at < text.size()) {
        std::size_t next = at;
        const char32_t c = folded(melody::codePointAt(text, next));
        if (!isDigit(c))
            break;
        digits.push_back(c);
        at = next;
    }
    const std::size_t afterDigits = at;
    while (at < text.size()) {
        std::size_t next = at;
        const char32_t c = folded(melody::codePointAt(text, next));
        // 番 (U+756A), 、 (U+3001), ， (as a comma), . and -
        if (!isSpace(c) && c != 0x756A && c != 0x3001 && c != ',' && c != '.' && c != '-'
            && c != '_')
            break;
        at = next;
    }
    // A number run into the name (「10ban」) is part of the name.
    if (digits.empty() || (at == afterDigits && at < text.size()))
        return { {}, melody::cleaned({ std::string(text), {}, {} }).name };
    return { asciiDigits(digits), melody::cleaned({ std::string(text.substr(at)), {}, {} }).name };
}

bool samePupil(const ClassMelody &a, const ClassMelody &b)
{
    return !a.pupil.name.empty() && compareNaturally(a.pupil.name, b.pupil.name) == 0
        && compareNaturally(a.pupil.group, b.pupil.group) == 0
        && compareNaturally(a.pupil.number, b.pupil.number) == 0;
}

} // namespace

int compareNaturally(std::string_view a, std::string_view b)
{
    const std::u32string x = foldedText(a), y = foldedText(b);
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            // Leading zeros say nothing of the value; the longer run is the larger number.
            std::size_t ei = i, ej = j;
            while (ei < x.size() && isDigit(x[ei]))
                ++ei;
            while (ej < y.size() && isDigit(y[ej]))
                ++ej;
            std::size_t si = i, sj = j;
            while (si + 1 < ei && x[si] == '0')
                ++si;
            while (sj + 1 < ej && y[sj] == '0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (x[si] != y[sj])
                    return x[si] < y[sj] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j])
            return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    return 0;
}

std::string limitMessage(std::string_view format, std::size_t limit)
{
    char text[256];
    std::snprintf(text, sizeof text, std::string(format).c_str(), limit);
    return text;
}

std::string shownText(std::string_view text)
{
    return melody::plainText(text, maxShownBytes);
}

std::string ClassMelody::shownName() const
{
    return pupil.name.empty() ? title : pupil.name;
}

std::string ClassMelody::shownLine() const
{
    const std::string before = groupAndNumber(pupil);
    return before.empty() ? shownName() : before + "　" + shownName();
}

std::string groupAndNumber(const melody::Pupil &pupil)
{
    std::string text = pupil.group;
    if (!pupil.number.empty())
        text
            += (text.empty() ? "" : "　") + pupil.number + std::string(design::pupil::numberSuffix);
    return text;
}

bool inClassOrder(const ClassMelody &a, const ClassMelody &b)
{
    if (a.pupil.group.empty() != b.pupil.group.empty())
        return !a.pupil.group.empty();
    if (const int n = compareNaturally(a.pupil.group, b.pupil.group); n != 0)
        return n < 0;
    const auto na = numberOf(a.pupil.number), nb = numberOf(b.pupil.number);
    if (na.has_value() != nb.has_value())
        return na.has_value();
    if (na && *na != *nb)
        return *na < *nb;
    if (const int n = compareNaturally(a.pupil.number, b.pupil.number); n != 0)
        return n < 0;
    if (const int n = compareNaturally(a.shownName(), b.shownName()); n != 0)
        return n < 0;
    if (a.saved != b.saved)
        return a.saved > b.saved;
    return compareNaturally(a.source, b.source) < 0;
}

melody::Pupil pupilFromTitle(std::string_view title)
{
    auto [number, name] = numberAndName(title);
    return { name, {}, number };
}

void ClassWork::addMelody(ClassMelody melody)
{
    if (melody.pupil.empty() && !melody.identity.empty()) {
        melody.pupil = pupilFromTitle(melody.title);
        melody.pupilFromName = true;
    }
    melody.id = m_nextId++;
    if (!melody.identity.empty())
        m_identities.insert(melody.identity);
    m_melodies.push_back(std::move(melody));
}

void ClassWork::addFailure(std::string name, std::string reason, std::size_t input)
{
    m_failed.push_back({ shownText(name), std::move(reason), input });
}

bool ClassWork::has(const std::string &identity) const
{
    return m_identities.contains(identity);
}

void ClassWork::order()
{
    std::stable_sort(m_melodies.begin(), m_melodies.end(), inClassOrder);
    for (std::size_t i = 0; i < m_melodies.size(); ++i)
        m_melodies[i].samePupil = (i > 0 && samePupil(m_melodies[i - 1], m_melodies[i]))
            || (i + 1 < m_melodies.size() && samePupil(m_melodies[i], m_melodies[i + 1]));
}

void ClassWork::remove(std::size_t index)
{
    if (index >= m_melodies.size())
        return;
    if (const auto at = m_identities.find(m_melodies[index].identity); at != m_identities.end())
        m_identities.erase(at);
    m_melodies.erase(m_melodies.begin() + std::ptrdiff_t(index));
    order();
}

void ClassWork::addCodes(std::string_view text, std::size_t input)
{
    bool cut = false;
    for (const std::string_view line : linesOf(text, maxPastedLines, cut)) {
        if (line.size() > maxPastedLineBytes) {
            addFailure(std::string(line.substr(0, maxShownBytes)),
                std::string(design::overview::lineTooLongMessage), input);
            continue;
        }
        // A line of control characters alone would be listed without a name.
        if (isBlank(shownText(line)))
            continue;
        if (full()) {
            addFailure(std::string(line),
                limitMessage(design::overview::tooManyMelodiesMessage, maxClassMelodies), input);
        } else if (const auto choices = melody::parseMelodyCode(line)) {
            ClassMelody melody;
            melody.choices = *choices;
            melody.title = melody::melodyCode(*choices);
            melody.source = shownText(line);
            melody.input = input;
            addMelody(std::move(melody));
        } else {
            addFailure(std::string(line), std::string(design::notACodeMessage), input);
        }
    }
    if (cut)
        addFailure(limitMessage(design::overview::linesFromFormat, maxPastedLines + 1),
            limitMessage(design::overview::tooManyLinesMessage, maxPastedLines), input);
    order();
}

void ClassWork::clear()
{
    m_melodies.clear();
    m_failed.clear();
    m_identities.clear();
}

std::vector<ListedPupil> ClassWork::missing() const
{
    std::vector<ListedPupil> missing;
    for (const ListedPupil &listed : m_listed) {
        const auto number = numberOf(listed.number);
        const bool there = std::any_of(m_melodies.begin(), m_melodies.end(), [&](const auto &m) {
            if (number)
                return numberOf(m.pupil.number) == number;
            return compareNaturally(m.shownName(), listed.name) == 0;
        });
        if (!there)
            missing.push_back(listed);
    }
    return missing;
}

std::vector<ListedPupil> parseClassList(std::string_view text)
{
    bool cut = false;
    std::vector<ListedPupil> pupils;
    std::vector<std::string_view> lines;
    for (const std::string_view line : linesOf(text, maxPastedLines, cut))
        if (melody::cleaned({ std::string(line), {}, {} }).name.size() > 0)
            lines.push_back(line);
    // Just the number of pupils.
    if (lines.size() == 1) {
        const auto [number, name] = numberAndName(lines.front());
        if (name.empty() && !number.empty()) {
            const auto count
                = std::min<unsigned long long>(numberOf(number).value_or(0), maxListedPupils);
            for (unsigned long long n = 1; n <= count; ++n)
                pupils.push_back({ std::to_string(n), {} });
            return pupils;
        }
    }
    for (const std::string_view line : lines) {
        if (pupils.size() == maxListedPupils)
            break;
        auto [number, name] = numberAndName(line);
        pupils.push_back({ number, name });
    }
    return pupils;
}

} // namespace form
