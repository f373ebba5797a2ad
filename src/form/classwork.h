#pragma once

// A class's melodies together, for the teacher: what arrives from the pupils (melody files, a
// folder of them, a ZIP as a learning platform downloads it, page links or codes pasted one to
// a line) read into one list in the class's order, 番号 first and then the name, as people
// count (「1ばん, 2ばん, 10ばん」), with every input that could not be read kept by its name and
// the reason. Both front ends and the command line read a class this way; what they only do is
// read the files' bytes and unpack a ZIP with their own library.

#include "formview.h"

#include "melody/midifile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace form {

// Compares as people order names and numbers: runs of digits by their value (「2」 before
// 「10」, 「07」 as 「7」), full-width letters and digits as their ASCII selves, katakana as
// hiragana, ASCII letters without case. Below 0 when `a` goes first, 0 when the two are alike.
int compareNaturally(std::string_view a, std::string_view b);

struct ClassMelody {
    melody::Choices choices {};
    melody::Pupil pupil;
    // The file's name without folders and extension, or the code pasted: what stands for the
    // pupil's name in a file without one.
    std::string title;
    // The input as it was given (the file's name, a ZIP's name and its entry's), and the
    // caller's own mark of the input it came from.
    std::string source;
    std::size_t input = 0;

    // The pupil's name, or the title in its place.
    std::string shownName() const;
};

struct FailedInput {
    std::string name;
    std::string reason;
    std::size_t input = 0;
};

// Unpacks a ZIP's bytes into its files (each named by its path inside the ZIP, as text), or
// says it cannot (nothing where the ZIP is damaged). A file far too large to be a melody may
// be handed on with bytes that only stand for its size, as a front end reads a file.
using Unzip = std::function<std::optional<std::vector<FileRead>>(std::span<const std::uint8_t>)>;

// The most a front end reads of an input of that name: a ZIP of a whole class is read whole,
// any other file only as far as a melody file can go.
std::size_t readLimit(std::string_view name);
inline constexpr std::size_t maxZipBytes = 64 * 1024 * 1024;
// A ZIP holds at most this many files the class's list takes.
inline constexpr std::size_t maxZipMelodies = 2000;

class ClassWork {
public:
    // A file as read: a melody file, or a ZIP of them (known by its bytes), unpacked by `unzip`.
    void add(const FileRead &file, const Unzip &unzip, std::size_t input = 0);
    // Page links or codes, one to a line (empty lines are passed over); full-width digits as a
    // Japanese keyboard types them are read as digits.
    void addCodes(std::string_view text, std::size_t input = 0);
    // An input that gave nothing to read, with the reason (an empty folder, for example).
    void addFailure(std::string name, std::string reason, std::size_t input = 0);
    void clear();

    // In the class's order.
    const std::vector<ClassMelody> &melodies() const { return m_melodies; }
    // In the order they were given.
    const std::vector<FailedInput> &failed() const { return m_failed; }
    bool empty() const { return m_melodies.empty() && m_failed.empty(); }

private:
    void addMelody(ClassMelody melody);

    std::vector<ClassMelody> m_melodies;
    std::vector<FailedInput> m_failed;
};

// Whether `a` goes before `b` in the class's order: by 番号 (those without one last), then by
// the name shown, then by where they came from.
bool inClassOrder(const ClassMelody &a, const ClassMelody &b);

} // namespace form
