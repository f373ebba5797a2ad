#pragma once

// System MIDI output ports: the ALSA sequencer's, read with alsa-lib (RtMidi does not tell a
// port's type), and sent to through RtMidi.

#include "platform/outputs.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct SystemPort {
    int client = 0;
    int port = 0;
    std::string clientName;
    std::string portName;
    unsigned capability = 0; // SND_SEQ_PORT_CAP_* bits
    unsigned type = 0; // SND_SEQ_PORT_TYPE_* bits

    // "client:port client-id:port-id", as RtMidi and `aconnect -l` name it.
    std::string name() const;
};

// Whether other programs can send to the port at all.
bool acceptsNotes(const SystemPort &port);

struct PortVerdict {
    bool used = false;
    std::string reason;
};

// Whether the program sends to `port`. A port is used when it makes sound itself: its type
// says it is a synthesizer (a sound card's, a hardware synthesizer's, FluidSynth's), or it is
// TiMidity++, which does not say so. Keyboards, controllers and MIDI interfaces are not used:
// they accept notes without sounding them (or pass them to something unknown), and the
// sequencer's own ports make no sound. `wanted`, when not empty, is part of the name of the one
// port the user asked for, in any case of letters; then only a port that matches is used.
PortVerdict judgePort(const SystemPort &port, const std::string &wanted);

// The system's MIDI ports, or a stand-in in tests.
class PortSystem {
public:
    virtual ~PortSystem() = default;
    // Empty when there is no MIDI system at all.
    virtual std::vector<SystemPort> ports() = 0;
    // Null when the port cannot be opened (it has gone, or refuses).
    virtual std::unique_ptr<MidiOutput> open(const SystemPort &port) = 0;
};

// The ALSA sequencer's ports. Asking the sequencer is bounded in time: a sequencer that does not
// answer within a second counts as none.
std::unique_ptr<PortSystem> makeAlsaPorts();

} // namespace platform
