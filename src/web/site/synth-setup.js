// How the page's FluidSynth is made, the same for the notes the page plays (note-worker.js) and
// for the sound file (render-worker.js): js-synthesizer's build of it in a worker, with the
// settings of the program's built-in synthesizer ({ gain, chorus }, handed over by the program),
// the site's piano or the soundfont of another sound, and without filling the console.
//
// Loaded by importScripts into the workers, after FluidSynth and js-synthesizer.

// FluidSynth's log levels: panic 0, error 1, warning 2, info 3, debug 4.
const fluidError = 1;
const fluidWarning = 2;

// FluidSynth ready to run, and a soundfont of the site's (the piano's, or another sound's, which
// the offline copy keeps once it has come): once a worker.
const pianoFile = 'synth/piano.sf2';
let fluidSynthStarted = null;
async function loadFluidSynth(file = pianoFile) {
    if (!fluidSynthStarted) {
        JSSynth.Synthesizer.initializeWithFluidSynthModule(Module);
        fluidSynthStarted = JSSynth.Synthesizer.waitForWasmInitialized();
    }
    await fluidSynthStarted;
    const response = await fetch(file);
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    return response.arrayBuffer();
}

// A synthesizer of its own, fresh: two made alike render the same notes alike, sample for sample.
// Channel 1 plays `program`, the one preset of a sound's soundfont.
async function makeSynthesizer(soundfont, sampleRate, { gain, chorus }, program = 0) {
    // Its warnings are about its own build, not about anything the page does.
    JSSynth.disableLogging(fluidWarning);
    const synth = new JSSynth.Synthesizer();
    synth.init(sampleRate, { initialGain: gain, chorusActive: chorus });
    // The site's soundfonts are one instrument each: no drum kit for channel 10 to look for.
    // The program never plays there.
    synth.setChannelType(9, false);
    // Loading calls FluidSynth's file functions, stubs in WebAssembly that say so as errors; a
    // real failure to load rejects, and is reported from there.
    JSSynth.disableLogging(fluidError);
    try {
        await synth.loadSFont(soundfont);
    } finally {
        JSSynth.restoreLogging();
        JSSynth.disableLogging(fluidWarning);
    }
    if (program) synth.midiProgramChange(0, program);
    return synth;
}

// Renders `frames` more frames of `synth` into `left` and `right` from `at`, in FluidSynth's own
// blocks of 64 frames: an event between two calls takes effect at the frame it was given at.
function renderInto(synth, left, right, at, frames) {
    const block = 64;
    for (let from = at; from < at + frames; from += block) {
        const to = Math.min(from + block, at + frames);
        synth.render([left.subarray(from, to), right.subarray(from, to)]);
    }
}
