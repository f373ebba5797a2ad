// How the page's FluidSynth is made, the same for the live synthesizer (synth-processor.js, in
// the audio worklet) and for the sound file's (render-worker.js): with the settings of the
// program's built-in synthesizer ({ gain, chorus }, handed over by the program), the site's
// piano, and without filling the console.
//
// Loaded as a module into the worklet and by importScripts into the worker: what it gives the
// others goes on the global object.

// FluidSynth's log levels: panic 0, error 1, warning 2, info 3, debug 4.
const fluidError = 1;
const fluidWarning = 2;

globalThis.makeSynthesizer = async (JSSynth, sampleRate, soundfont, { gain, chorus }) => {
    // Its warnings are about its own build, not about anything the page does.
    JSSynth.disableLogging(fluidWarning);
    const synth = new JSSynth.Synthesizer();
    synth.init(sampleRate, { initialGain: gain, chorusActive: chorus });
    // The site's soundfont is a piano and nothing else: no drum kit for channel 10 to look for.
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
    return synth;
};
