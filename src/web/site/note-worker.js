// The notes of a sound (the piano's, or another's) for the page to play (notes.js), rendered by
// FluidSynth away from the page's thread and ended once they are made: each key as Note On
// velocity 127 on channel 1 leaves it, held, in a synthesizer of its own, so that a longer
// rendering of a key begins sample for sample as a shorter one does.
//
// Asked { sampleRate, settings, sound: { file, program }, keys, from, to, release, lengths }
// (seconds), it answers for each key { key, left, right } with the held note's frames from `from` to `to`, and with
// `release` also the time constant of FluidSynth's release of that key, measured from its own
// rendering of the note let go after `release` seconds; then { held: true }. Then, for each key
// and each of `lengths`, { key, length, left, right }: FluidSynth's own sound of the note let go
// after `length` seconds, from there on, `releaseFollowed` long (its frames before are the held
// note's, sample for sample); then { done: true }, or { error }. Asked { first: key } meanwhile
// (the key a press sounds, not yet rendered), it renders that key's held note next, and its
// releases before the others'.

importScripts('synth/libfluidsynth-2.4.6.js', 'synth/js-synthesizer.min.js', 'synth-setup.js');

// How long a released note is followed to measure its release: past -60 dB.
const releaseFollowed = 1;
// The stretches whose levels the release is measured from.
const stretchSeconds = 0.01;

async function held(soundfont, sampleRate, settings, key, seconds, letGoAt = Infinity) {
    const synth = await makeSynthesizer(soundfont, sampleRate, settings, program);
    const frames = Math.round(seconds * sampleRate);
    const left = new Float32Array(frames), right = new Float32Array(frames);
    const letGo = Math.min(frames, Math.round(letGoAt * sampleRate));
    synth.midiNoteOn(0, key, 127);
    renderInto(synth, left, right, 0, letGo);
    synth.midiNoteOn(0, key, 0);
    renderInto(synth, left, right, letGo, frames - letGo);
    synth.close();
    return [left, right];
}

// The release's time constant: how the released note's level falls against the held note's, in
// short stretches after it is let go, as a straight line in decibels (least squares, each
// stretch weighed by its level).
function releaseTimeConstant([left, right], [heldLeft, heldRight], letGo, sampleRate) {
    const stretch = Math.round(stretchSeconds * sampleRate);
    let sw = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (let from = letGo; from + stretch <= left.length; from += stretch) {
        let cross = 0, power = 0;
        for (let i = from; i < from + stretch; ++i) {
            cross += left[i] * heldLeft[i] + right[i] * heldRight[i];
            power += heldLeft[i] ** 2 + heldRight[i] ** 2;
        }
        const gain = cross / power;
        if (!(gain > 1e-3)) break;
        const t = (from + stretch / 2 - letGo) / sampleRate, y = Math.log(gain), w = gain * gain;
        sw += w; st += w * t; sy += w * y; stt += w * t * t; sty += w * t * y;
    }
    const slope = (sw * sty - st * sy) / (sw * stt - st * st);
    return -1 / slope;
}

// A note let go after `length` seconds, from there on.
async function released(soundfont, sampleRate, settings, key, length) {
    const letGo = Math.round(length * sampleRate);
    const note = await held(soundfont, sampleRate, settings, key, length + releaseFollowed, length);
    return { letGo, note, after: note.map((samples) => samples.slice(letGo)) };
}

// Asked { prepare: true } by the page, which starts a worker early (startNoteWorker in
// notes.js), FluidSynth and the piano load before the job comes; another sound's soundfont
// loads when its job comes. A failure is told with the job's answer.
let piano = null;
function loadPiano() {
    if (!piano) {
        piano = loadFluidSynth();
        piano.catch(() => {});
    }
    return piano;
}

// The instrument of channel 1, in the soundfont asked for.
let program = 0;

// Between two renderings a { first } that came meanwhile is taken in.
const takeMessages = () => new Promise((done) => setTimeout(done));

// What is still to render, in order: the held notes, then the releases.
let heldToRender = [];
let releasesToRender = [];

// A key's part of `list` goes to its front, in its own order.
function bringForward(list, key) {
    const first = list.filter((item) => item.key === key);
    const rest = list.filter((item) => item.key !== key);
    list.splice(0, list.length, ...first, ...rest);
}

async function renderAll({ sampleRate, settings, sound = {}, keys, from, to, release, lengths = [] }) {
    heldToRender = keys.map((key) => ({ key }));
    releasesToRender = keys.flatMap((key) => lengths.map((length) => ({ key, length })));
    try {
        program = sound.program || 0;
        const soundfont = await (sound.file && sound.file !== pianoFile ? loadFluidSynth(sound.file) : loadPiano());
        while (heldToRender.length) {
            const { key } = heldToRender.shift();
            const note = await held(soundfont, sampleRate, settings, key, to);
            const answer = { key };
            if (release) {
                const measured = await released(soundfont, sampleRate, settings, key, release);
                answer.release = releaseTimeConstant(measured.note, note, measured.letGo, sampleRate);
            }
            const start = Math.round(from * sampleRate);
            [answer.left, answer.right] = start ? note.map((samples) => samples.slice(start)) : note;
            self.postMessage(answer, [answer.left.buffer, answer.right.buffer]);
            await takeMessages();
        }
        self.postMessage({ held: true });
        while (releasesToRender.length) {
            const { key, length } = releasesToRender.shift();
            const [left, right] = (await released(soundfont, sampleRate, settings, key, length)).after;
            self.postMessage({ key, length, left, right }, [left.buffer, right.buffer]);
            await takeMessages();
        }
        self.postMessage({ done: true });
    } catch (error) {
        self.postMessage({ error: String(error && error.stack || error) });
    }
}

self.onmessage = ({ data }) => {
    if (data.prepare) {
        loadPiano();
        return;
    }
    if (data.first === undefined) {
        renderAll(data);
        return;
    }
    // Its releases before the other keys' too: a press's Note Off comes soon after.
    bringForward(heldToRender, data.first);
    bringForward(releasesToRender, data.first);
};
