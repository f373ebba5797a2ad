#pragma once

// Sound output: the program's one MIDI output and the note, rest and wait routines.
//
// A note lasts exactly as long as its caller spends in WaitMilliseconds, and the window stays
// live meanwhile because the wait runs pending events (see eventpump.h). A click handled inside
// a wait may itself play notes: waits nest, and each call silences its own key when its own
// wait ends. When the program ends during a wait, the notes sounding are silenced as their
// waits return, and nothing sounds after that.

#include "platform/midiout.h"

#include <cstdint>
#include <string>

namespace Module1 {

using platform::DWORD;

// 0 until start-up opens the output, and for good when there is no output.
extern platform::HMIDIOUT hMidiOut;

// The output's life: the device check and the open at start-up, the close at exit. Only the
// count's low 16 bits, as a signed number, are asked about, and only whether they are 0.
bool OutputDeviceExists();
// Opens the output the system chooses (the mapper) into hMidiOut; its result is not examined.
void OpenOutput();
// Silences what still sounds, closes hMidiOut and sets it back to 0.
void CloseOutput();

// What the user asked for, before the device check: a MIDI port by part of its name, another
// soundfont for the built-in synthesizer; empty for the system's own choice.
void ChooseOutput(const std::string &midiPort, const std::string &soundfont);
// The outputs the device check chooses from, and why, for a person to read.
std::string DescribeOutputs();

// Note On, channel 1, key 60 + offset: velocity 127 sounds it, velocity 0 silences it.
constexpr DWORD soundingWord(std::int16_t offset)
{
    return static_cast<DWORD>(8338576 + 256 * offset);
}
constexpr DWORD silencingWord(std::int16_t offset)
{
    return static_cast<DWORD>(15504 + 256 * offset);
}

// The instrument channel 1 plays: a General MIDI program, counted from 0. Until another is
// chosen the output plays its own default (the piano, program 0) and no program change is ever
// sent; choosing one that differs from what the output plays sends one program change, at once
// where the output is open, else right after it opens, and so always before the next note.
// Every note of every playback then sounds in it; files and sound files written from a melody
// take ChosenProgram() from here too (melody::PlayedSounding).
void ChooseProgram(std::uint8_t program);
std::uint8_t ChosenProgram();
constexpr DWORD programChangeWord(std::uint8_t program)
{
    return static_cast<DWORD>(0xC0 | (program & 0x7F) << 8);
}

void PlayNote(std::int16_t offset, std::int16_t duration);
void PlayRest(std::int16_t offset, std::int16_t duration);
// Returns once GetTickCount() has advanced by `duration`, running pending events meanwhile.
void WaitMilliseconds(std::int32_t duration);

} // namespace Module1
