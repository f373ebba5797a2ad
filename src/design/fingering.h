#pragma once

// How to play each note on the instrument of the sound chosen, for the exports and the printout
// that ask for it: a band under the notes (under their names, where those are shown too) with a
// diagram under every note, the fixed ラ included, and the instrument's name at its left.
//
// - The soprano recorder: its holes from the top, the thumb's at the back drawn first and to the
//   left, filled where they are closed; the lowest two are double holes. These six notes are
//   fingered alike in the Baroque and the German systems.
// - A keyboard (the keyboard harmonica, and the piano's and the xylophone's, which are laid
//   out alike): the keys from C4 to E5 with the note's key marked; the diagrams of neighbouring
//   notes take turns in two rows, so that each can be wide enough to read.
// - The koto: the string's number in kanji (一 … 十, 斗 為 巾), in a tuning in which the six
//   notes lie on the strings 五 to 十, written out under the band.
//
// Everything is drawn in the staff picture's pixels, below the staff picture where the band
// needs more room (scorePictureHeight): the diagrams through a Painter, the texts by the
// front ends in the design's gothic face, as the note names are.

#include "score.h"
#include "sounds.h"

#include "melody/melodycode.h"

#include <array>
#include <string_view>
#include <vector>

namespace design {

// The recorder's holes, the thumb's first: true where the finger closes it.
using RecorderHoles = std::array<bool, 8>;
// For the MIDI keys of the scale (62, 64, 67, 69, 72, 74); every hole open for any other.
RecorderHoles recorderHoles(int key);

// The koto's thirteen strings, 一 to 巾, as MIDI keys: 平調子 on レ with its 四 and 九 a whole
// tone higher (ド) and its 六 and 斗 a semitone higher (ミ), so that the scale's six notes lie on
// 五 to 十 in order.
inline constexpr std::array<int, 13> kotoTuning { 62, 55, 57, 60, 62, 64, 67, 69, 72, 74, 76, 79,
    81 };
inline constexpr std::array<std::string_view, 13> kotoStrings { "一", "二", "三", "四", "五", "六",
    "七", "八", "九", "十", "斗", "為", "巾" };
// The string a note of the scale is played on, counted from 0 (一); -1 for a key the tuning
// lacks.
int kotoString(int key);
// The tuning written out for the reader: 「調弦　一レ　二ソ …」.
std::string_view kotoTuningText();

// The keys a keyboard diagram shows, and their white keys' count.
inline constexpr int keyboardLowKey = 60;
inline constexpr int keyboardHighKey = 76;

// The notes the band stands under, left to right: where (the head's centre) and which key.
struct FingeredNote {
    double x = 0;
    int key = 0;
    // The row of a keyboard's diagram: 0 or 1.
    int row = 0;
};
std::vector<FingeredNote> fingeredNotes(const melody::Choices &choices, Fingering fingering);

// What of the band is shown: all of it, under a picture of the whole staff (the exports, the
// printouts); or only what stands under the notes, in systems that cut the staff into pieces at
// its bars (the presentation's), where the texts across the staff's left, the instrument's name
// and the koto's tuning, would be cut with it.
enum class Band { Whole, UnderNotes };

// The band's top: below the lowest head, or below the note names; and its bottom.
double fingeringTop(bool noteNames);
double fingeringBottom(bool noteNames, Fingering fingering, Band band = Band::Whole);
// The staff picture's height with the band under it, as the exports and the printout draw the
// score: the staff picture's own where nothing is shown below it.
double scorePictureHeight(bool noteNames, Fingering fingering, Band band = Band::Whole);

// The band's diagrams, drawn over what `painter` shows (after RedrawScore).
void drawFingering(
    const melody::Choices &choices, Fingering fingering, bool noteNames, Painter &painter);
// The band's texts: the instrument's name at its left, the koto's strings under the notes and
// its tuning below them; only the strings where the band is shown under the notes alone.
std::vector<ScoreText> fingeringTexts(
    const melody::Choices &choices, Fingering fingering, bool noteNames, Band band = Band::Whole);

// The shapes' measures.
inline constexpr double holeRadius = 8;
inline constexpr double holePitch = 19;
inline constexpr double whiteKeyWidth = 9;
inline constexpr double whiteKeyHeight = 40;
inline constexpr double blackKeyWidth = 6;
inline constexpr double blackKeyHeight = 24;
inline constexpr double keyMarkRadius = 4;
inline constexpr double keyboardRowPitch = 50;
inline constexpr double kotoStringSize = 36;
inline constexpr double fingeringLabelSize = 26;
inline constexpr double kotoTuningSize = 24;

} // namespace design
