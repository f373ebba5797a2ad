#pragma once

// The built-in software synthesizer: FluidSynth with a General MIDI soundfont, rendering into
// buffers of the caller's. The live output (livesynth_p.h) plays them through the audio
// server; tests render them offline.
//
// Every message is applied at a frame of its own, also inside a rendered block, so that notes
// keep the spacing of their words to the frame. FluidSynth itself starts a voice only at the
// start of one of its 64-frame blocks; so each MIDI channel plays on several of FluidSynth's
// channels ("lanes"), each lane rendered apart and delayed by 0 to 63 frames before the mix,
// and a note goes to a lane whose delay puts the start of its block on the note's own frame.
// A lane takes a new delay only once everything on it has died away.

#include "platform/outputs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class BuiltInSynth {
public:
    static constexpr const char *defaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
    static constexpr int sampleRate = 48000;
    // How far ahead of its frame a note must be known to start exactly there: up to one of
    // FluidSynth's blocks, as a lane's delay is.
    static constexpr int lookahead = 64;

    // Whether `path` names a readable SoundFont file (its header is checked, not its samples).
    static bool isSoundfont(const std::string &path);
    // Reads the soundfont's instruments, and the samples of the piano alone: another
    // instrument's samples are read when it is first chosen. Null when it does not load.
    static std::unique_ptr<BuiltInSynth> load(const std::string &soundfont);
    ~BuiltInSynth();
    BuiltInSynth(const BuiltInSynth &) = delete;
    BuiltInSynth &operator=(const BuiltInSynth &) = delete;

    // Applies `message` at output frame `frame`, counted from the first frame rendered. Messages
    // are given in the order they were sent; one whose frame is already rendered, or is less
    // than `lookahead` ahead, is applied as soon as it can be.
    void play(const ShortMessage &message, std::int64_t frame);
    // Applies `message` now, without rendering: for a synthesizer whose output is not heard.
    void playNow(const ShortMessage &message) { play(message, renderedFrames()); }
    // The next `frames` stereo frames, interleaved left and right.
    void render(float *samples, int frames);
    std::int64_t renderedFrames() const;
    // True once every note has died away and nothing waits to be applied. (Reverberation may
    // still be heard for a while.)
    bool quiet() const;

private:
    struct Engine;
    explicit BuiltInSynth(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> m_engine;
};

} // namespace platform
