#pragma once

// The built-in synthesizer as a MIDI output, playing through the desktop's audio server.
//
// A word is stamped with the moment it was sent and handed to the stream's thread, which
// applies it at the frame that moment stands for (frameclock_p.h): every note sounds the same
// time after its word. Sending never waits for the synthesizer, the server or the stream's
// thread. When everything has died away and a tail has passed, the stream is corked and the
// process rests; the next word uncorks it, in time for its own note. Silent for 30 s, the
// program gives the stream and its connection back to the audio server, which then does
// nothing for it; the next word makes them again, its note a few milliseconds late.

#include "platform/outputs.h"

#include <memory>
#include <string>

namespace platform {

// What the built-in synthesizer would play with: `wanted` when it is a soundfont, else the
// default, with a line on stderr when `wanted` was given. Empty when neither is one.
std::string chooseSoundfont(const std::string &wanted);
// When `failed` (a soundfont by its header) cannot be read after all: says so on stderr, and
// gives the default soundfont; empty when the default is what failed.
std::string fallbackSoundfont(const std::string &failed);

// Null when it could never sound here: no usable audio client library. The soundfont, which
// must be one (chooseSoundfont), is read on the stream's thread, and the server is reached in
// the background; until then, and whenever the server is away, notes go nowhere.
std::unique_ptr<MidiOutput> startLiveSynth(const std::string &soundfont);

// What the built-in synthesizer adds between a word and its sound, apart from the audio
// server's own buffer.
double liveSynthDelayMilliseconds();
// The audio server's buffer it asks for, the server's own part included.
double liveSynthLatencyMilliseconds();

} // namespace platform
