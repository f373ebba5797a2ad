// A sound's notes as FluidSynth plays them (the piano's, or another sound's), sounded by the
// browser's own audio nodes: nothing of the page's runs on the audio thread, and nothing at all
// once the notes have died away.
//
// A worker renders each key the melody plays once, held, with the program's settings and the
// sound's soundfont (note-worker.js), then FluidSynth's own sound of each key let go after each of
// the lengths the program's notes have, and is ended. A note plays the held rendering from its
// frame. Its Note Off, where the note has one of those lengths, goes on from there with
// FluidSynth's own release, which follows sample for sample; otherwise the note's level falls
// there with FluidSynth's release of that key (measured from its own released note). Either
// way it sounds until it has died away and its nodes are gone. A key struck again lets its
// earlier note go, as on one FluidSynth channel. A note held longer than its rendering (a
// playback started during a preview) gets the rest of its held sound rendered while it sounds,
// and that is dropped once no note plays it.

// How long a key's held rendering lasts: the longest note of a playback with a press during
// it, and its release.
const heldSeconds = 1.8;
// A note still held this long gets the rest of its held sound, up to `longSeconds`, by when a
// piano note held on has died down to about -55 dB.
const extendAfter = 0.6;
const longSeconds = 8;
// Where the rendering that a key's release is measured from lets the key go.
const measuredLetGo = 0.2;
// A released note has fallen by 60 dB after this many of its release's time constants.
const releaseLength = 7;
// At the exit, whatever still sounds is faded out this fast: silent at once, without a click.
const silenceTimeConstant = 0.003;

// A note worker started ahead of its job, so that FluidSynth and the piano load while the page
// and its program do: the first render takes it.
let early = null;
export function startNoteWorker() {
    if (early) return;
    const worker = new Worker('note-worker.js');
    // Kept for its job: told to the page then, not as an uncaught error of the page's (a
    // reload cutting its loading short is none).
    worker.onerror = (event) => {
        event.preventDefault();
        worker.failed = event.message || 'the note worker did not load';
    };
    worker.postMessage({ prepare: true });
    early = worker;
}
function noteWorker() {
    const worker = early || new Worker('note-worker.js');
    early = null;
    return worker;
}

export class PianoNotes {
    // `sound`: { file, program }, the soundfont and its instrument; the site's piano by default.
    // `arrived(key)`: a key's held rendering has come, and its notes can sound.
    constructor(context, output, settings, sound = { file: 'synth/piano.sf2', program: 0 }, arrived = () => {}) {
        this.context = context;
        this.output = output;
        this.settings = settings;
        this.sound = sound;
        this.arrived = arrived;
        // The keys being rendered, until they all are; and the worker rendering them.
        this.coming = new Set();
        this.loader = null;
        // key -> { key, held: AudioBuffer, release: seconds, releases: frames held -> AudioBuffer,
        // longer: a Promise of the rest, users }
        this.notes = new Map();
        // channel * 128 + key -> the voice its next Note Off lets go
        this.held = new Map();
        // Every voice still sounding.
        this.voices = new Set();
    }

    // The held rendering of every key in `keys` and its release, by when the promise is
    // kept; then FluidSynth's own release after each of `lengths` (seconds), as it comes. Each
    // key can sound as soon as its own rendering has come (canPlay).
    load(keys, lengths = []) {
        this.coming = new Set(keys);
        return new Promise((resolve, reject) => {
            const take = (note) => {
                if (note.length === undefined) {
                    this.notes.set(note.key, { key: note.key, held: this.buffer(note), release: note.release, releases: new Map(),
                        longer: null, users: 0 });
                    this.coming.delete(note.key);
                    this.arrived(note.key);
                } else {
                    this.notes.get(note.key).releases.set(Math.round(note.length * this.context.sampleRate), this.buffer(note));
                }
            };
            const rendered = this.render(keys, 0, heldSeconds, measuredLetGo, take, {
                lengths, held: resolve, started: (worker) => { this.loader = worker; } });
            rendered.then(resolve, reject).finally(() => { this.loader = null; });
        });
    }

    // Whether `word` can be played now: anything but a Note On of a key still being rendered.
    canPlay(word) {
        return (word & 0xf0) !== 0x90 || !((word >> 16) & 0x7f) || !this.coming.has((word >> 8) & 0x7f);
    }

    // A press waits for its key: that key is rendered next.
    prefer(word) {
        this.loader?.postMessage({ first: (word >> 8) & 0x7f });
    }

    render(keys, from, to, release, take, { lengths = [], held = () => {}, started = () => {} } = {}) {
        return new Promise((resolve, reject) => {
            const worker = noteWorker();
            started(worker);
            const end = (error) => {
                worker.terminate();
                if (error) reject(error);
                else resolve();
            };
            if (worker.failed) {
                end(new Error(worker.failed));
                return;
            }
            worker.onmessage = ({ data }) => {
                if (data.error) end(new Error(data.error));
                else if (data.done) end();
                else if (data.held) held();
                else take(data);
            };
            // Handled here: a worker whose loading the page's leaving cut short (a reload) would
            // otherwise report it to the page as its own uncaught error.
            worker.onerror = (event) => {
                event.preventDefault();
                end(new Error(event.message));
            };
            worker.postMessage({ sampleRate: this.context.sampleRate, settings: this.settings, sound: this.sound, keys, from, to, release, lengths });
        });
    }

    buffer({ left, right }) {
        const buffer = new AudioBuffer({ length: left.length, numberOfChannels: 2, sampleRate: this.context.sampleRate });
        buffer.copyToChannel(left, 0);
        buffer.copyToChannel(right, 1);
        return buffer;
    }

    // One of the program's words at its frame: a Note On (velocity 0 ends the note), or the
    // exit's All Notes Off. (A program change is the audio's: it chooses whose notes play.)
    play(word, frame) {
        const status = word & 0xf0;
        const channel = word & 0x0f;
        const data1 = (word >> 8) & 0x7f;
        const data2 = (word >> 16) & 0x7f;
        const time = frame / this.context.sampleRate;
        if (status === 0x90 && data2 > 0) this.noteOn(channel, data1, time);
        else if (status === 0x90 || status === 0x80) this.noteOff(channel * 128 + data1, time);
        else if (status === 0xb0 && data1 === 123)
            for (const id of [...this.held.keys()]) if (id >> 7 === channel) this.noteOff(id, time);
    }

    get sounding() {
        return this.voices.size;
    }

    noteOn(channel, key, time) {
        const note = this.notes.get(key);
        // Only the melody's keys are rendered, and the program plays no others.
        if (!note) return;
        const id = channel * 128 + key;
        this.noteOff(id, time);
        const gain = this.context.createGain();
        gain.connect(this.output);
        const source = this.context.createBufferSource();
        source.buffer = note.held;
        source.connect(gain);
        source.start(time);
        const voice = { id, note, gain, sources: [source], start: time, letGo: Infinity, longer: false };
        source.onended = () => this.ended(voice);
        this.voices.add(voice);
        this.held.set(id, voice);
        // Held until its rendering ends, it fades out as that ends, unless the rest comes first.
        this.fade(voice, time + heldSeconds - releaseLength * note.release);
        const wait = (time + extendAfter - this.context.currentTime) * 1000;
        voice.extension = setTimeout(() => this.extend(voice), wait);
    }

    noteOff(id, time) {
        const voice = this.held.get(id);
        if (!voice) return;
        this.held.delete(id);
        clearTimeout(voice.extension);
        if (time >= voice.letGo) return;
        const rate = this.context.sampleRate;
        const length = Math.round((time - voice.start) * rate);
        // A frame either way is the rounding of the note's two frames from their stamps.
        const frames = [length, length - 1, length + 1].find((n) => voice.note.releases.has(n));
        if (frames === undefined || voice.sources.length > 1) this.fade(voice, time);
        else this.letGo(voice, voice.start + frames / rate, voice.note.releases.get(frames));
    }

    // The voice goes on with FluidSynth's own release from `time`, where its held rendering
    // ends.
    letGo(voice, time, release) {
        voice.gain.gain.cancelScheduledValues(time);
        const source = this.context.createBufferSource();
        source.buffer = release;
        source.connect(voice.gain);
        source.start(time);
        const [held] = voice.sources;
        held.onended = null;
        held.stop(time);
        source.onended = () => this.ended(voice);
        voice.sources.push(source);
        voice.letGo = time;
    }

    // The voice lets go at `time`, instead of when it was going to.
    fade(voice, time) {
        const level = voice.gain.gain;
        if (Number.isFinite(voice.letGo)) level.cancelScheduledValues(Math.min(time, voice.letGo));
        level.setTargetAtTime(0, time, voice.note.release);
        voice.letGo = time;
        const silent = time + releaseLength * voice.note.release;
        for (const source of voice.sources) source.stop(silent);
    }

    // The rest of a note still held: rendered once for its key while notes need it.
    async extend(voice) {
        const note = voice.note;
        if (!note.longer) {
            note.longer = new Promise((resolve) => {
                let rest = null;
                this.render([note.key], heldSeconds, longSeconds, 0, (answer) => { rest = this.buffer(answer); })
                    .then(() => resolve(rest), () => resolve(null));
            });
        }
        ++note.users;
        voice.longer = true;
        const rest = await note.longer;
        // Let go meanwhile, or too late to follow on: it fades out as its rendering ends.
        if (!rest || this.held.get(voice.id) !== voice || voice.letGo < this.context.currentTime + 0.05) return;
        const source = this.context.createBufferSource();
        source.buffer = rest;
        source.connect(voice.gain);
        source.start(voice.start + heldSeconds);
        voice.sources[0].onended = null;
        source.onended = () => this.ended(voice);
        voice.sources.push(source);
        this.fade(voice, voice.start + longSeconds - releaseLength * note.release);
    }

    ended(voice) {
        voice.gain.disconnect();
        this.voices.delete(voice);
        clearTimeout(voice.extension);
        if (this.held.get(voice.id) === voice) this.held.delete(voice.id);
        if (voice.longer && --voice.note.users === 0) voice.note.longer = null;
    }

    // The exit: every note silenced at once.
    silence() {
        const now = this.context.currentTime;
        for (const voice of this.voices) {
            voice.gain.gain.cancelScheduledValues(now);
            voice.gain.gain.setTargetAtTime(0, now, silenceTimeConstant);
            for (const source of voice.sources) source.stop(now + 10 * silenceTimeConstant);
        }
        this.held.clear();
    }
}
