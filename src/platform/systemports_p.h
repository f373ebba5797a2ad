#pragma once

// System MIDI output ports (the ALSA sequencer on Linux), through RtMidi.

#include "outputs.h"

#include <string>
#include <vector>

namespace platform {

// The ports that can make sound, hardware ports and software synthesizers, in the system's
// order; the sequencer's own clients ("Midi Through" among them) and this program's ports are
// left out. Empty when there is no MIDI system at all.
std::vector<std::string> soundingSystemPorts();
// Whether a port, by the name RtMidi gives it, is one of those.
bool isSoundingPort(const std::string &name);

// Null when the port has gone.
std::unique_ptr<MidiOutput> openSystemPort(const std::string &name);

} // namespace platform
