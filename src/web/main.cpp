// The page's program: built, started up, then run until 終了 ends the session. Everything runs
// on the page's one thread; the waits hand it back to the browser while they sleep.

#include "page.h"
#include "pagepump.h"

#include "design/sounds.h"
#include "design/texts.h"
#include "melody/melodymodel.h"
#include "melody/noteselection.h"
#include "melody/playback.h"
#include "melody/rhythmtemplate.h"

#include <emscripten/val.h>

int main()
{
    // What the page says should the program stop of itself, when nothing can be asked of it.
    emscripten::val stopped = emscripten::val::object();
    stopped.set("text", std::string(design::stoppedText));
    stopped.set("button", std::string(design::openAgainText));
    emscripten::val::module_property("input").set("stoppedTexts", stopped);
    static Page *page = nullptr;
    static PagePump pump([](const emscripten::val &event) { page->handle(event); });
    sound::setEventPump(&pump);
    static Page thePage;
    page = &thePage;
    page->setSessionEnd([] {
        pump.requestEnd();
        emscripten::val::module_property("input").call<void>(
            "endSession", std::string(design::endedText), std::string(design::startAgainText));
    });
    // The keys the melody plays, whose notes the page's synthesizer renders as it opens.
    emscripten::val keys = emscripten::val::array();
    for (const std::int16_t offset : melody::scalePitches)
        keys.call<void>("push", 60 + offset);
    emscripten::val::module_property("audio").set("keys", keys);
    // The lengths its notes have, a preview's and the rhythm's, in ms: FluidSynth's own sound of
    // a note let go after each is rendered too.
    emscripten::val lengths = emscripten::val::array();
    for (const std::int16_t ms : { melody::previewMs, melody::EighthMs, melody::QuarterMs,
             melody::slowMilliseconds(melody::EighthMs),
             melody::slowMilliseconds(melody::QuarterMs) })
        lengths.call<void>("push", ms);
    emscripten::val::module_property("audio").set("lengths", lengths);
    // Where each sound's samples are: the piano's with the synthesizer, the others fetched only
    // when chosen (and kept by the offline copy from then on).
    emscripten::val files = emscripten::val::object();
    for (const design::Sound &sound : design::sounds)
        files.set(std::to_string(sound.program),
            sound.program == 0 ? std::string("synth/piano.sf2")
                               : "sounds/" + std::string(sound.id) + ".sf2");
    emscripten::val::module_property("audio").call<void>("useSounds", files);
    page->Load();
    // The page is usable from here on: for the browser's performance tools.
    emscripten::val::global("performance").call<void>("mark", std::string("tonvelo-ready"));
    pump.run();
    return 0;
}
