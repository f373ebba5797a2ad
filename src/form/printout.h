#pragma once

// The printed pages, as data the front ends draw: a pupil's melody on a page of its own, or a
// class's melodies one or several to a page, each with the pupil's name, 組 and 番号, the date,
// the page's number, the melody code, the staff (with the note names under the notes where
// asked) and a box for the teacher's comment; and after the class, a page of the files that
// could not be read. Everything is placed in millimetres on the printable part of an A4 page
// in landscape (the paper within margins of 15 mm), from its top-left corner; a front end
// scales the page to its surface as a whole.

#include "classwork.h"

#include "design/sounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace form {

inline constexpr double printedWidth = 267;
inline constexpr double printedHeight = 180;

struct Area {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Area &) const = default;
};

enum class Align { Left, Centre, Right };

// One line of text within its area, the glyphs `size` mm high, centred down the area.
struct PrintedText {
    Area area;
    std::string text;
    double size = 4;
    Align align = Align::Left;
};

// The staff picture scaled into its area (whose proportions are the staff's, with the band of
// the fingering under it where that is shown: design::scorePictureHeight), the melody on it.
struct PrintedScore {
    Area area;
    melody::Choices choices {};
    bool noteNames = false;
    design::Fingering fingering = design::Fingering::None;
};

struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<PrintedScore> scores;
    // Frames drawn with a thin line: the teacher's comment boxes.
    std::vector<Area> frames;
};

// What a page says of one melody.
struct PrintedMelody {
    melody::Choices choices {};
    melody::Pupil pupil;
    // The name printed where the pupil has none: the file's.
    std::string title;
};

// A melody on a page of its own, as the pupil prints or exports it.
PrintedPage pageOf(const Melody &melody);

// The class's melodies, `perPage` to a page (one: a page each, as a pupil's own), in the
// class's order, each 組 from a new page named in its heading; then the pages of the pupils on
// the class list who are missing and of the failed inputs, if any; every page numbered of
// them all.
std::vector<PrintedPage> classPages(const ClassWork &work, int perPage, std::string_view date,
    bool noteNames, design::Fingering fingering = design::Fingering::None);
inline constexpr int maxPerPage = 8;

// Melodies joined into one piece, as one score: the piece's title and the date across the top,
// then each melody's four bars a system across the page, named above it (`names`, in order),
// with the note names and how to play the notes under them where asked.
std::vector<PrintedPage> joinedPages(const std::vector<melody::Choices> &melodies,
    const std::vector<std::string> &names, std::string_view date, bool noteNames,
    design::Fingering fingering = design::Fingering::None);

// The joined piece as the front ends write and print it: its title, which its files take; its
// MIDI file, in the instrument the playbacks sound; the MIDI its sound file is rendered from,
// slowed as well where the playbacks are, how long that sound lasts and the instrument whose
// samples it needs; and its score.
struct JoinedPiece {
    std::string title;
    std::vector<std::uint8_t> midi;
    std::vector<std::uint8_t> sound;
    double seconds = 0;
    std::uint8_t program = 0;
    std::vector<PrintedPage> pages;
};

// The local date of `time` (seconds since 1970), as the pages give it: 「2026年12月24日」.
std::string printedDate(std::int64_t time);
// When a file was saved, as the overview and the pages tell a pupil's two files apart; empty
// where that is not known.
std::string savedText(std::int64_t time);
// A pupil on the class list as the lists give it: 「3番　佐藤」.
std::string listedLine(const ListedPupil &pupil);

} // namespace form
