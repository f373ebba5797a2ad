#pragma once

namespace platform {

// alsa-lib prints its errors to stderr, from inside RtMidi and FluidSynth too. A machine
// without a sound card is a normal case here, so they are dropped.
void silenceAlsa();

} // namespace platform
