#pragma once

// Who made a melody: the name a pupil gives once (名前, and where the teacher asks for them 組
// and 番号), kept with every melody file the pupil saves, so that a class's files say whose
// they are wherever they are opened.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melody {

struct Pupil {
    std::string name;
    // 組: the class, as the pupil writes it (「3年1組」, 「1-2」).
    std::string group;
    // 番号: the attendance number, in ASCII digits however typed (「7」 for 「７」).
    std::string number;

    bool empty() const { return name.empty() && group.empty() && number.empty(); }
    bool operator==(const Pupil &) const = default;
};

// Each field as a file keeps it: plain text (see plainText), spaces around it trimmed, at most
// maxPupilFieldBytes; the number's full-width digits as ASCII ones, without a 「番」 after them.
Pupil cleaned(const Pupil &pupil);
inline constexpr std::size_t maxPupilFieldBytes = 120;

// The pupil as one line, as other programs show a file's track name: 「3年1組 7番 山田たろう」;
// empty for nobody.
std::string pupilLine(const Pupil &pupil);

// Text from outside as it can be shown: valid UTF-8 only, without control characters (C0, DEL
// and C1) or the marks that turn the direction of the text, at most `maxBytes` (cut between
// characters).
std::string plainText(std::string_view text, std::size_t maxBytes);

// 組 as the dialogs offer it, a grade and a class: 「3年」 and 「2組」 make 「3年2組」. A number
// alone takes its word (「3」 as the grade is 「3年」, 「２」 as the class 「2組」); anything else
// is kept as written (「1-2」, 「さくら」).
std::string groupOf(std::string_view grade, std::string_view schoolClass);
// The other way, for the dialogs: 「3年2組」 is 「3年」 and 「2組」; a 組 written otherwise is
// all class.
std::pair<std::string, std::string> gradeAndClassOf(std::string_view group);
// What the dialogs offer: 「1年」 … 「6年」, 「1組」 … 「10組」.
std::vector<std::string> offeredGrades();
std::vector<std::string> offeredClasses();

// Whether `text` is UTF-8 throughout.
bool isUtf8(std::string_view text);
// The length of the UTF-8 character that starts at `at`; 0 where none does.
std::size_t utf8CharacterAt(std::string_view text, std::size_t at);
// The code point of the UTF-8 character at `at`, `at` moved past it; a byte that starts none is
// taken as itself.
char32_t codePointAt(std::string_view text, std::size_t &at);
// Full-width letters, digits and signs, as a Japanese keyboard types them, as ASCII, and the
// ideographic space as a space; any other character as it is.
char32_t narrowed(char32_t c);

} // namespace melody
