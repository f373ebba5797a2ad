#pragma once

// What stands behind the midiOut* calls.
//
// An OutputProvider lists the outputs that can sound and opens one of them; the midiOut* calls
// keep the opened outputs in a handle table. The program normally runs on the system provider
// (system MIDI ports first, the built-in synthesizer otherwise); tests put a recording provider
// in its place, and may replace the millisecond counter too.

#include "midiout.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A MIDI 1.0 short message taken apart.
struct ShortMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t length = 0; // bytes on the wire, 1 to 3

    // Packed again as a short message word.
    DWORD word() const { return status | (DWORD(data1) << 8) | (DWORD(data2) << 16); }
    std::uint8_t kind() const { return status & 0xF0; }
    std::uint8_t channel() const { return status & 0x0F; }
    bool startsNote() const { return kind() == 0x90 && data2 > 0; }
    // A Note On with velocity 0 ends the note just as a Note Off does.
    bool endsNote() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
};

// Empty for words that are no short message: a data byte where the status belongs (running
// status is not supported), a data byte with its top bit set, or a system-exclusive start.
std::optional<ShortMessage> decodeShortMessage(DWORD word);

// One place messages can go.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // False when the message did not reach the output (it has gone away, for example).
    virtual bool send(const ShortMessage &message) = 0;
    // Silences every note still sounding. By default an All Notes Off on every channel.
    virtual void reset();
};

class OutputProvider {
public:
    virtual ~OutputProvider() = default;
    // The outputs that can sound now.
    virtual unsigned count() = 0;
    // `id` is below count(), or MIDI_MAPPER for the provider's own choice. Null when it fails.
    virtual std::unique_ptr<MidiOutput> open(unsigned id) = 0;
    // For a person: what the mapper would choose from and why, one output a line.
    virtual std::string describe() { return {}; }
};

// Null puts the system provider back.
void setOutputProvider(std::unique_ptr<OutputProvider> provider);
std::unique_ptr<OutputProvider> makeSystemOutputs();
// The installed provider's describe().
std::string describeOutputs();

// What the user asked for, which the system provider follows: a MIDI port by part of its name,
// another soundfont for the built-in synthesizer. Empty fields leave the choice to the
// provider. Set before the first device check.
struct OutputChoice {
    std::string midiPort;
    std::string soundfont;
};
void setOutputChoice(OutputChoice choice);
const OutputChoice &outputChoice();

// An empty function puts the monotonic clock back.
void setTickSource(std::function<DWORD()> source);

// Every word a recording output accepted, with the counter reading and the clock time of the
// moment it was sent.
struct SentWord {
    DWORD tick = 0;
    DWORD word = 0;
    std::chrono::steady_clock::time_point time;
};

struct MidiLog {
    std::vector<SentWord> words;
    int opens = 0;
    int resets = 0;
    int closes = 0;
};

// Installs a recording provider with `devices` outputs (0 stands for a machine with no MIDI
// output at all) and returns the log they write to.
std::shared_ptr<MidiLog> useRecordingOutputs(unsigned devices = 1);

} // namespace platform
