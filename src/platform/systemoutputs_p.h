#pragma once

// The outputs a Linux system has: the system MIDI ports that make sound, in the sequencer's
// order, then the built-in synthesizer. The mapper takes the first, so a synthesizer that is
// connected wins over the built-in one; when it fails to open, the built-in one plays.

#include "outputs.h"

#include "platform/alsa/systemports_p.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Starts the built-in synthesizer with a soundfont; null when it cannot sound here.
using SynthStarter = std::function<std::unique_ptr<MidiOutput>(const std::string &soundfont)>;

// Follows outputChoice(). Tests give stand-ins for the ports and the synthesizer.
std::unique_ptr<OutputProvider> makeSystemOutputs(
    std::unique_ptr<PortSystem> ports, SynthStarter startSynth);

} // namespace platform
