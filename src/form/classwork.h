#pragma once

// A class's melodies together, for the teacher: one list in the class's order (組, then 番号,
// then the name, as people count: 「3年1組」 before 「3年2組」, 「2」 before 「10」), a pupil
// who handed in twice shown twice and marked, the newer first; every input that gave no melody
// kept by its name with the reason; and, where the teacher gave the class list, who is missing.
// How the inputs are read into it (files, folders, ZIPs) is classreader.h's.

#include "formview.h"

#include "melody/pupil.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace form {

// Compares as people order names and numbers: runs of digits by their value (「2」 before
// 「10」, 「07」 as 「7」), full-width letters and digits as their ASCII selves, katakana as
// hiragana, ASCII letters without case. Below 0 when `a` goes first, 0 when the two are alike.
int compareNaturally(std::string_view a, std::string_view b);

// Text from outside (a file's name, a line pasted) as the lists show it: plain text only (no
// control characters, no marks that turn the text's direction), at most this long.
inline constexpr std::size_t maxShownBytes = 300;
std::string shownText(std::string_view text);
// A message that says the limit reached: its format with the limit for its %zu.
std::string limitMessage(std::string_view format, std::size_t limit);

struct ClassMelody {
    melody::Choices choices {};
    // Whose it is: the file's own, or where the file names nobody, its name's (「21 中村」).
    melody::Pupil pupil;
    // The file's name without folders and extension, or the code pasted: what stands for the
    // pupil's name where neither gives one.
    std::string title;
    // The input as it was given (a folder's name and the path within it, a ZIP's name and its
    // entry's), when it was saved (seconds since 1970; 0 where nobody knows), and the caller's
    // own mark of the input it came from.
    std::string source;
    std::int64_t saved = 0;
    std::size_t input = 0;
    // The same for every way to one file (see ClassFiles::Item): a file is read once. Empty
    // for a code.
    std::string identity;
    // The front end's path to the file it was read from; empty for a ZIP's entry or a code.
    std::string path;
    // Whether the pupil is the file name's: the file itself names nobody.
    bool pupilFromName = false;
    // The instrument the file was saved in (melody::MelodyFile's program); 0 for none.
    std::uint8_t program = 0;
    // Another row is the same pupil's: 組, 番号 and name alike.
    bool samePupil = false;
    // Stays with the melody while rows come and go.
    std::uint64_t id = 0;

    // The pupil's name, or the title in its place.
    std::string shownName() const;
    // 組, 番号 and that name on one line: 「3年1組　7番　山田たろう」.
    std::string shownLine() const;
};

// 組 and 番号 as the lists and pages give them: 「3年1組　7番」; either alone where the other is
// not given.
std::string groupAndNumber(const melody::Pupil &pupil);

struct FailedInput {
    std::string name;
    std::string reason;
    std::size_t input = 0;
};

// A pupil on the class list the teacher gave: 番号, name, or both.
struct ListedPupil {
    std::string number;
    std::string name;
    bool operator==(const ListedPupil &) const = default;
};

// Lines pasted at once: more are not read, and a line far longer than a link is no code.
inline constexpr std::size_t maxPastedLines = 10000;
inline constexpr std::size_t maxPastedLineBytes = 2000;
// The most melodies the list holds: a whole school year's.
inline constexpr std::size_t maxClassMelodies = 10000;
// The largest class list the teacher can give.
inline constexpr std::size_t maxListedPupils = 1000;

class ClassWork {
public:
    // A melody read, at the end of the list until order() puts it in its place.
    void addMelody(ClassMelody melody);
    // An input that gave nothing to read, with the reason.
    void addFailure(std::string name, std::string reason, std::size_t input = 0);
    // Page links or codes, one to a line (lines that show nothing, empty or of control
    // characters only, are passed over); full-width digits as a Japanese keyboard types them
    // are read as digits. In the class's order at once.
    void addCodes(std::string_view text, std::size_t input = 0);
    // Puts the list in the class's order, and marks the pupils who are there more than once.
    void order();
    // Whether a file of this identity is in the list already, and whether the list is full.
    bool has(const std::string &identity) const;
    bool full() const { return m_melodies.size() >= maxClassMelodies; }
    void remove(std::size_t index);
    void clear();

    // The class list: the pupils who should have handed in (empty where none was given).
    void setClassList(std::vector<ListedPupil> pupils) { m_listed = std::move(pupils); }
    const std::vector<ListedPupil> &classList() const { return m_listed; }
    // Those on the class list without a melody in the list, in its order.
    std::vector<ListedPupil> missing() const;

    // In the class's order (after order()).
    const std::vector<ClassMelody> &melodies() const { return m_melodies; }
    // In the order they were given.
    const std::vector<FailedInput> &failed() const { return m_failed; }
    bool empty() const { return m_melodies.empty() && m_failed.empty() && m_listed.empty(); }

private:
    std::vector<ClassMelody> m_melodies;
    std::vector<FailedInput> m_failed;
    std::vector<ListedPupil> m_listed;
    std::multiset<std::string> m_identities;
    std::uint64_t m_nextId = 1;
};

// Whether `a` goes before `b` in the class's order: by 組, then by 番号 (those without either
// after those with), then by the name shown, then the newer first, then by where they came from.
bool inClassOrder(const ClassMelody &a, const ClassMelody &b);

// The 番号 and name a file's name gives: 「21 中村」 and 「２２　西村」 are 21番 中村 and 22番
// 西村; a name without a number at its start gives only the name.
melody::Pupil pupilFromTitle(std::string_view title);

// The class list as the teacher pastes it, a pupil a line (「1 青木」, 「2　伊藤」, 「3」,
// 「佐藤」), or just the number of pupils (「35」: numbers 1 to 35); at most maxListedPupils.
std::vector<ListedPupil> parseClassList(std::string_view text);

} // namespace form
