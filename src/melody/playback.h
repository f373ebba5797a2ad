#pragma once

#include "melodymodel.h"

#include <functional>

namespace melody {

// A playback started during another's wait plays nested in it, and the outer one goes on only
// when it has ended. A click while this many are under way is ignored: each holds its part of
// the stack, and the pupil would hear them one after the other for minutes.
inline constexpr int MaxNestedPlaybacks = 8;

// Plays the first `eventCount` events of the rhythm, each through PlayNote or PlayRest. A column
// is read when its event starts, so a choice changed during the playback is heard. Where
// `goOn` is given, it is asked as each event is about to sound, with the event's index (what
// shows the note sounding is told so then), and the playback ends there once it says no.
void PlayEvents(
    const MelodyModel &model, int eventCount, const std::function<bool(int event)> &goOn = {});
void PlayTwoBars(const MelodyModel &model);
void PlayFourBars(const MelodyModel &model);

} // namespace melody
