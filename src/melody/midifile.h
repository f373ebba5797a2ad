#pragma once

// A melody as a Standard MIDI File any player plays: format 0, 150 quarters a minute, the four
// bars' 22 events as the four-bar playback sounds them (note on and off pairs on channel 1,
// rests as silence), and the melody code in a text event, so that Tonvelo opens its own files
// exactly. A file with a pupil's name also carries it as its track name (FF 03), which other
// MIDI programs show, and its fields (名前, 組, 番号) in a text event of Tonvelo's own beside the
// code's; a file without one is as it always was. A melody played in another instrument than
// the piano carries its program change at the start of the track, before the first note. Reading
// accepts any well-formed file that carries such a code and refuses every other input without
// reading outside it.

#include "melodycode.h"
#include "pupil.h"
#include "rhythmtemplate.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace melody {

// How the file sounds: in which General MIDI program (0, the piano, writes no program change),
// and, for a sound file of a slow playback, at three quarters of the tempo.
struct Sounding {
    std::uint8_t program = 0;
    bool slow = false;
};

std::vector<std::uint8_t> WriteMidiFile(
    const Choices &choices, const Pupil &pupil = {}, const Sounding &sounding = {});

// Melodies played one after the other as one piece, as the joined playback plays them: each
// one's four bars in turn in the one rhythm, a marker (FF 06) at the start of each naming it,
// the piece's title as the track's name. It carries no melody code: no one of its melodies is
// what it holds, so Tonvelo opens none of them from it.
struct JoinedPart {
    Choices choices {};
    std::string name;
};
std::vector<std::uint8_t> WriteJoinedMidiFile(
    std::span<const JoinedPart> parts, std::string_view title, const Sounding &sounding = {});
inline constexpr std::size_t maxJoinedNameBytes = 300;

enum class MidiFileError {
    TooLarge, // over maxMidiFileBytes: no melody file is anywhere near that
    NotMidi, // no MIDI header
    Damaged, // a MIDI header, then something cut short or malformed
    NoMelody, // a sound MIDI file that holds no Tonvelo melody
};

inline constexpr std::size_t maxMidiFileBytes = 64 * 1024;

// What a melody file holds: the melody, and who made it (nobody, in a file without a name).
struct MelodyFile {
    Choices choices {};
    Pupil pupil;
    // The first program change on channel 1 before any note: 0 where there is none.
    std::uint8_t program = 0;
    bool operator==(const MelodyFile &) const = default;
};

std::variant<MelodyFile, MidiFileError> ReadMidiFile(std::span<const std::uint8_t> bytes);

// The text events' prefixes: before the code, and before the pupil's name, 組 and 番号, which
// stand in that order with a tab between them.
inline constexpr std::string_view midiFileCodePrefix = "Tonvelo melody ";
inline constexpr std::string_view midiFilePupilPrefix = "Tonvelo pupil ";
inline constexpr int ticksPerQuarter = 480;
inline constexpr int microsecondsPerQuarter = 400000; // 150 quarters a minute

// A sound file of `melodies` melodies one after the other runs on for a second after the last
// note, for its release to die away; played slowly, its notes last four thirds as long.
constexpr double soundFileSeconds(std::size_t melodies = 1, bool slow = false)
{
    return melodies == 0
        ? 0
        : (double(melodies - 1) * fourBarMs() + lastNoteEndMs()) / (slow ? 750.0 : 1000.0) + 1;
}

} // namespace melody
