#pragma once

#include "melodymodel.h"
#include "midifile.h"

#include <cstdint>
#include <functional>

namespace melody {

// A playback started during another's wait plays nested in it, and the outer one goes on only
// when it has ended. A click while this many are under way is ignored: each holds its part of
// the stack, and the pupil would hear them one after the other for minutes.
inline constexpr int MaxNestedPlaybacks = 8;

// The pupil may have the playbacks played slowly, for singing or playing along: every event
// lasts four thirds as long (a quarter 533 ms, an eighth 267 ms), at three quarters of the
// speed. The previews are not playbacks and keep their length.
void SetSlow(bool slow);
bool IsSlow();
// An event's length as the playbacks play it now.
std::int16_t PlayedMilliseconds(std::int16_t milliseconds);
constexpr std::int16_t slowMilliseconds(std::int16_t milliseconds)
{
    return std::int16_t((milliseconds * 4 + 1) / 3);
}

// How the playbacks sound now, for whatever plays or writes a melody as they would (a sound
// file, a saved file): in the instrument of Module1::ChosenProgram, slowly or not.
Sounding PlayedSounding();

// Plays the first `eventCount` events of the rhythm, each through PlayNote or PlayRest. A column
// is read when its event starts, so a choice changed during the playback is heard. Where
// `goOn` is given, it is asked as each event is about to sound, with the event's index (what
// shows the note sounding is told so then), and the playback ends there once it says no.
void PlayEvents(
    const MelodyModel &model, int eventCount, const std::function<bool(int event)> &goOn = {});
void PlayTwoBars(const MelodyModel &model);
void PlayFourBars(const MelodyModel &model);

} // namespace melody
