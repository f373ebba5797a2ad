#pragma once

// How the built-in synthesizer sounds wherever it runs: FluidSynth on the desktop (live and
// rendering a sound file) and FluidSynth in the web page (whose JavaScript gets these values
// from here, through the page's output).

namespace platform {

// FluidSynth's default 0.2 is quiet next to other programs; two notes at most overlap here.
inline constexpr double synthGain = 0.5;
// The pianos of TimGM6mb and FluidR3 send nothing to the chorus: it would only cost time.
inline constexpr bool synthChorus = false;

} // namespace platform
