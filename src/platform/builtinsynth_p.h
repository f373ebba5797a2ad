#pragma once

// The built-in software synthesizer: FluidSynth with a General MIDI soundfont, playing through
// the desktop's audio server. It is the output when no system MIDI port can sound.

#include "outputs.h"

#include <memory>
#include <string>

namespace platform {

class BuiltInSynth {
public:
    static constexpr const char *defaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
    static constexpr double sampleRate = 48000;
    static constexpr int periodSize = 256;
    static constexpr int periods = 2;
    // What the output buffering adds between a message and its sound.
    static constexpr double latencyMilliseconds = 1000.0 * periodSize * periods / sampleRate;

    // Null when it cannot sound: no readable soundfont, or no audio output would start.
    static std::unique_ptr<BuiltInSynth> start(const std::string &soundfont = defaultSoundfont);
    // Without an audio output: render() produces the sound instead.
    static std::unique_ptr<BuiltInSynth> startOffline(
        const std::string &soundfont = defaultSoundfont);
    ~BuiltInSynth();

    void play(const ShortMessage &message);
    // Stereo float samples at sampleRate; only for a synthesizer started offline.
    void render(float *left, float *right, int frames);
    // The FluidSynth audio driver in use ("pulseaudio", "alsa", ...), empty when offline.
    const std::string &audioDriver() const;

private:
    struct Engine;
    static std::unique_ptr<Engine> makeEngine(const std::string &soundfont);
    explicit BuiltInSynth(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> m_engine;
};

std::unique_ptr<MidiOutput> makeBuiltInSynthOutput(std::unique_ptr<BuiltInSynth> synth);

} // namespace platform
