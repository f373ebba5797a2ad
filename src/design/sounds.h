#pragma once

// The sounds a pupil can choose the melody to be played in: the instruments of the lessons on
// the Japanese scale, each as the General MIDI program closest to it by ear. The piano is the
// output's own default on channel 1: chosen, it sends nothing and the files stay as they were;
// another sound is one program change before the next note (sound/module1.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace design {

// How a note is shown to be played on the sound's instrument, under the notes (fingering.h).
enum class Fingering { None, Recorder, Keyboard, Koto };

struct Sound {
    // A name without spaces: the page's file of its samples, and what the device keeps.
    std::string_view id;
    std::string_view name;
    // General MIDI, counted from 0.
    std::uint8_t program = 0;
    Fingering fingering = Fingering::None;
};

// The keyboard harmonica is GM's Harmonica: a single free reed, blown, held steady, as a
// keyboard harmonica sounds; the Accordion's two reeds a note beat against each other, and the
// Reed Organ is softer and duller than a blown reed (see the README).
inline constexpr std::array<Sound, 7> sounds { {
    { "piano", "ピアノ", 0, Fingering::Keyboard },
    { "koto", "箏", 107, Fingering::Koto },
    { "shamisen", "三味線", 106, Fingering::None },
    { "shakuhachi", "尺八", 77, Fingering::None },
    { "recorder", "リコーダー", 74, Fingering::Recorder },
    { "keyboardHarmonica", "鍵盤ハーモニカ", 22, Fingering::Keyboard },
    { "xylophone", "木琴", 13, Fingering::Keyboard },
} };

// The default: the output's own instrument.
inline constexpr std::size_t pianoSound = 0;

// The sound of that id or that program, if one of them has it.
std::optional<std::size_t> soundWithId(std::string_view id);
std::optional<std::size_t> soundWithProgram(std::uint8_t program);

} // namespace design
