#pragma once

#include "melodymodel.h"

namespace melody {

// Plays the first `eventCount` events of the rhythm, each through PlayNote or PlayRest. A column
// is read when its event starts, so a choice changed during the playback is heard.
void PlayEvents(const MelodyModel &model, int eventCount);
void PlayTwoBars(const MelodyModel &model);
void PlayFourBars(const MelodyModel &model);

} // namespace melody
