// The melody's sound file, away from the page's thread: FluidSynth (js-synthesizer) with the
// soundfont of the file's instrument (the site's piano, or another sound's) and the live
// synthesizer's settings plays the melody's MIDI file, whose program change chooses the
// instrument, rendered faster than it sounds and written out as 44.1 kHz 16-bit stereo WAV.

importScripts('synth/libfluidsynth-2.4.6.js', 'synth/js-synthesizer.min.js', 'synth-setup.js');

const rate = 44100;

// RIFF header, then the samples interleaved.
function wave(left, right) {
    const frames = left.length;
    const buffer = new ArrayBuffer(44 + frames * 4);
    const view = new DataView(buffer);
    const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF');
    view.setUint32(4, 36 + frames * 4, true);
    text(8, 'WAVE');
    text(12, 'fmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true); // PCM
    view.setUint16(22, 2, true);
    view.setUint32(24, rate, true);
    view.setUint32(28, rate * 4, true);
    view.setUint16(32, 4, true);
    view.setUint16(34, 16, true);
    text(36, 'data');
    view.setUint32(40, frames * 4, true);
    const sample = (v) => Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
    for (let i = 0; i < frames; ++i) {
        view.setInt16(44 + 4 * i, sample(left[i]), true);
        view.setInt16(46 + 4 * i, sample(right[i]), true);
    }
    return buffer;
}

self.onmessage = async ({ data: { midi, seconds, settings, soundfont } }) => {
    try {
        const synth = await makeSynthesizer(await loadFluidSynth(soundfont), rate, settings);
        await synth.addSMFDataToPlayer(midi.buffer.slice(midi.byteOffset, midi.byteOffset + midi.byteLength));
        await synth.playPlayer();
        const frames = Math.round(seconds * rate);
        const left = new Float32Array(frames), right = new Float32Array(frames);
        renderInto(synth, left, right, 0, frames);
        const wav = wave(left, right);
        self.postMessage({ wav }, [wav]);
    } catch (error) {
        self.postMessage({ error: String(error) });
    }
};
