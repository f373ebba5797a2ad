// In a web page the one output is the page's own synthesizer: FluidSynth's piano, rendered ahead
// and played by the browser's audio nodes, reached through the page's audio glue
// (src/web/site/audio.js), which the page hands to the module as Module.audio. Where the browser
// has no Web Audio, or outside a page (the tests under node), there is no output. The
// millisecond counter is the page's monotonic clock, and every word goes out stamped with it:
// the audio places the words by those stamps, the very counts the waits measure, not by the
// moment the page's thread got round to sending them.

#include "platform/system_p.h"

#include "platform/synthsettings.h"

#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(int, webAudioCanSound, (), {
    return Module.audio && Module.audio.canSound() ? 1 : 0;
});
EM_JS(void, webAudioConfigure, (double gain, int chorus), {
    if (Module.audio) Module.audio.configure({ gain, chorus: chorus != 0 });
});
EM_JS(int, webAudioOpen, (), {
    return Module.audio && Module.audio.open() ? 1 : 0;
});
EM_JS(int, webAudioSend, (unsigned word, double time), {
    return Module.audio.send(word >>> 0, time) ? 1 : 0;
});
EM_JS(void, webAudioClose, (), {
    Module.audio.close();
});
// The page's counter (page.js) where there is a page: its clock, moved by its sleeps so that a
// wait ends on its count (a late wake-up left out), and ahead of it during a phrase.
EM_JS(double, pageClock, (), {
    return Module.clock ? Module.clock.now() : performance.now();
});
// clang-format on

class PageSynthOutput final : public MidiOutput {
public:
    // Closing the output silences the page's synthesizer and gives the audio back.
    ~PageSynthOutput() override { webAudioClose(); }
    bool send(const ShortMessage &message) override
    {
        return webAudioSend(message.word(), double(systemTickCount())) != 0;
    }
};

class PageOutputs final : public OutputProvider {
public:
    // The page's synthesizers, live and rendering a sound file, sound as the desktop's.
    PageOutputs() { webAudioConfigure(synthGain, synthChorus); }

    unsigned count() override { return webAudioCanSound() ? 1 : 0; }
    std::unique_ptr<MidiOutput> open(unsigned) override
    {
        if (!webAudioOpen())
            return nullptr;
        return std::make_unique<PageSynthOutput>();
    }
};

} // namespace

std::unique_ptr<OutputProvider> makeSystemOutputs()
{
    return std::make_unique<PageOutputs>();
}

DWORD systemTickCount()
{
    // Milliseconds since the page opened, monotonic; finer than a millisecond where the page is
    // cross-origin isolated (in every engine: its service worker makes it so), so that the
    // counter steps on the millisecond itself.
    return static_cast<DWORD>(static_cast<std::uint64_t>(pageClock()));
}

// A page cannot sleep for less than its event loop's turn.
void systemSleepUntilShortlyBeforeTick(DWORD) { }

} // namespace platform
