#include "classwork.h"

#include "form.h"

#include "design/texts.h"

#include <algorithm>

namespace form {

namespace {

// A character as it is compared: full-width forms as ASCII, katakana as hiragana, letters in
// lower case.
char32_t folded(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFF01 - 0x21;
    else if (c == 0x3000)
        c = ' ';
    else if (c >= 0x30A1 && c <= 0x30F6)
        c -= 0x30A1 - 0x3041;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return c;
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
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

bool isZip(std::span<const std::uint8_t> bytes)
{
    // A local file header, or the end record of an empty ZIP.
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K'
        && ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A melody file in a ZIP, by its name: not a folder, not the system's own files beside them
// (a Mac's __MACOSX folder and "._" files).
bool isMelodyEntry(std::string_view name)
{
    if (name.empty() || name.ends_with('/') || name.starts_with("__MACOSX/"))
        return false;
    const auto slash = name.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (file.starts_with("._"))
        return false;
    const std::string ending = lower(file.substr(file.find_last_of('.') + 1));
    return file.find('.') != std::string_view::npos && (ending == "mid" || ending == "midi");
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

std::string ClassMelody::shownName() const
{
    return pupil.name.empty() ? title : pupil.name;
}

bool inClassOrder(const ClassMelody &a, const ClassMelody &b)
{
    const auto na = numberOf(a.pupil.number), nb = numberOf(b.pupil.number);
    if (na.has_value() != nb.has_value())
        return na.has_value();
    if (na && *na != *nb)
        return *na < *nb;
    if (const int n = compareNaturally(a.pupil.number, b.pupil.number); n != 0)
        return n < 0;
    if (const int n = compareNaturally(a.shownName(), b.shownName()); n != 0)
        return n < 0;
    return compareNaturally(a.source, b.source) < 0;
}

std::size_t readLimit(std::string_view name)
{
    return lower(name).ends_with(".zip") ? maxZipBytes : melody::maxMidiFileBytes;
}

void ClassWork::addMelody(ClassMelody melody)
{
    m_melodies.insert(std::upper_bound(m_melodies.begin(), m_melodies.end(), melody, inClassOrder),
        std::move(melody));
}

void ClassWork::addFailure(std::string name, std::string reason, std::size_t input)
{
    m_failed.push_back({ std::move(name), std::move(reason), input });
}

void ClassWork::add(const FileRead &file, const Unzip &unzip, std::size_t input)
{
    if (!file.bytes || !isZip(*file.bytes)) {
        const auto opened = openMelodyFile(file);
        if (const auto *message = std::get_if<std::string>(&opened)) {
            addFailure(file.name, *message, input);
            return;
        }
        const Opened &melody = std::get<Opened>(opened);
        addMelody({ melody.choices, melody.pupil, melody.title, file.name, input });
        return;
    }
    const auto entries = unzip ? unzip(*file.bytes) : std::nullopt;
    if (!entries) {
        addFailure(file.name, std::string(design::overview::brokenZipMessage), input);
        return;
    }
    std::size_t taken = 0;
    for (const FileRead &entry : *entries) {
        if (!isMelodyEntry(entry.name) || taken == maxZipMelodies)
            continue;
        ++taken;
        // A ZIP inside the ZIP is not opened: a melody file is what is looked for.
        const FileRead named { file.name + "/" + entry.name, entry.bytes };
        if (named.bytes && isZip(*named.bytes))
            addFailure(
                named.name, std::string(design::messageFor(melody::MidiFileError::NotMidi)), input);
        else
            add(named, unzip, input);
    }
    if (taken == 0)
        addFailure(file.name, std::string(design::overview::emptyZipMessage), input);
}

void ClassWork::addCodes(std::string_view text, std::size_t input)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const auto choices = melody::parseMelodyCode(line)) {
            const std::string code = melody::melodyCode(*choices);
            addMelody({ *choices, {}, code, std::string(line), input });
        } else if (!isBlank(line)) {
            addFailure(std::string(line), std::string(design::notACodeMessage), input);
        }
    }
}

void ClassWork::clear()
{
    m_melodies.clear();
    m_failed.clear();
}

} // namespace form
