// The page's sound: the piano of the site's soundfont as FluidSynth plays it, or the sound the
// pupil chose instead (a program change on channel 1), sounded by the browser's own audio nodes
// (notes.js). The program's MIDI words come here one by one, as the
// desktop's go to its synthesizer, each stamped with the program's millisecond counter as it was
// sent; the audio timeline (timeline.js) places each at its frame, so that the rhythm the
// program's waits keep is the rhythm heard, whatever the size of the audio callbacks.
//
// Browsers start audio only from a user gesture: the context is made and the notes rendered at
// start-up, suspended; the first press or click resumes it, and what the program sent meanwhile
// sounds as soon as it runs, with its spacing kept. After 30 s of silence the context is
// suspended again, and the next gesture resumes it before its note.
//
// A sound other than the piano has a soundfont of its own, fetched only when it is chosen (the
// offline copy keeps it from then on), and its notes rendered as the piano's were; until they
// are, the notes go on in the sound before, in their rhythm. The sound before is kept to go
// back to; its notes still sounding ring out as they would.

import { PianoNotes, startNoteWorker } from './notes.js';
import { AudioTimeline } from './timeline.js';

const silenceBeforeSuspend = 30000;
const logLength = 20000;
// -120 dB.
const keepRunning = 1e-6;

export class PageAudio {
    // `clock`: the program's counter (page.js), which runs ahead during a phrase as the
    // timeline asks, and says when the program is idle.
    constructor(clock) {
        this.clock = clock;
        this.context = null;
        this.output = null;
        this.notes = null;
        this.timeline = null;
        this.floor = null;
        this.ready = false;
        this.closed = false;
        this.pending = [];
        this.inPhrase = false;
        this.lastWord = -Infinity;
        this.idleTimer = 0;
        this.words = [];
        // The keys the melody plays and the lengths of its notes (ms), handed over by the
        // program before it opens the output.
        this.keys = [];
        this.lengths = [];
        // General MIDI program -> the file of its soundfont, handed over by the program; the
        // notes of the sounds rendered (the current one and the one before), and the program
        // asked for last.
        this.files = { 0: 'synth/piano.sf2' };
        this.sounds = new Map();
        this.program = 0;
        if (clock) clock.onIdle = () => this.idle();
        // The notes' renderer loads while the program does.
        if (this.canSound()) startNoteWorker();
    }

    // Whether this browser can sound at all.
    canSound() {
        return typeof AudioContext === 'function';
    }

    // The synthesizer's gain and chorus, as the program's built-in synthesizer has them
    // (src/platform/synthsettings.h), before anything is opened or rendered.
    configure(settings) {
        this.settings = settings;
    }

    useSounds(files) {
        this.files = { ...this.files, ...files };
    }

    soundFile(program) {
        return this.files[program] || this.files[0];
    }

    open() {
        if (!this.starting) {
            // A start cut short by the page's leaving is no failure.
            let leaving = false;
            addEventListener('pagehide', () => { leaving = true; }, { once: true });
            this.starting = this.start().catch((error) => {
                if (!leaving) console.error('the synthesizer did not start:', error);
            });
        }
        return true;
    }

    async start() {
        // On an iPad, Web Audio otherwise follows the ringer switch: a muted iPad would play
        // nothing (Safari 17 and later have the setting).
        if (navigator.audioSession) navigator.audioSession.type = 'playback';
        const context = new AudioContext({ latencyHint: 'interactive' });
        this.context = context;
        this.output = context.createGain();
        this.output.connect(context.destination);
        this.timeline = new AudioTimeline(context);
        context.addEventListener('statechange', () => this.changed());
        // A sound chosen as the output opens (the one kept from the last visit) is the first
        // rendered: its program change comes right after the open. A word waits only for its
        // own key's rendering.
        await null;
        const first = this.program;
        await this.render(first, (notes) => { this.notes = notes; });
        this.ready = true;
        if (this.program !== first) this.choose(this.program);
        this.flush();
    }

    // `made(notes)`: as soon as the notes are made, before any of their keys has come.
    async render(program, made = () => {}) {
        const notes = new PianoNotes(this.context, this.output, this.settings, { file: this.soundFile(program), program },
            () => this.flush());
        made(notes);
        await notes.load(this.keys, this.lengths.map((ms) => ms / 1000));
        this.sounds.set(program, notes);
        return notes;
    }

    // A program change: the notes from now on in that sound, once its notes are rendered.
    choose(program) {
        if (this.sounds.has(program)) {
            this.notes = this.sounds.get(program);
            return;
        }
        this.render(program).then((notes) => {
            if (this.closed) return notes.silence();
            if (this.program === program) this.notes = notes;
            // Two sounds' notes are held at most: the one playing and the one before.
            for (const [kept, held] of this.sounds)
                if (this.sounds.size > 2 && held !== this.notes && kept !== program) this.sounds.delete(kept);
        }, (error) => {
            // Offline before it ever came: the notes stay in the sound they are in.
            this.sounds.delete(program);
            console.warn(`the sound of program ${program} did not come:`, error.message);
        });
    }

    changed() {
        if (this.context.state === 'running' && !this.floor) {
            // WebKit lets its output stream run dry while nothing sounds, and when a note comes
            // it fills the stream again at once, its clock jumping ahead by about 50 ms: the
            // note's frame, placed by the clock before the jump, is then already past. A
            // constant far below the output's last bit keeps the stream running; it runs only
            // with the context, and is started once that runs (Chromium warns of a start before).
            this.floor = new ConstantSourceNode(this.context, { offset: keepRunning });
            this.floor.connect(this.context.destination);
            this.floor.start();
        }
        if (this.context.state === 'running') this.timeline.watch();
        else this.timeline.forget();
        this.flush();
    }

    // From an input event's listener, while the browser counts it as a user gesture.
    gesture() {
        if (this.context && !this.closed && this.context.state !== 'running')
            this.context.resume().catch(() => {});
    }

    // `stamp`: the program's millisecond counter as it sent the word.
    send(word, stamp = performance.now()) {
        if (this.closed) return false;
        if ((word & 0xf0) === 0xc0) {
            this.program = (word >> 8) & 0x7f;
            if (this.ready) this.choose(this.program);
            return true;
        }
        this.lastWord = performance.now();
        // The first word since the program was idle: the counter goes ahead for the rest.
        if (!this.inPhrase && this.clock && this.timeline) this.clock.lead(this.timeline.lead);
        this.inPhrase = true;
        this.pending.push({ word, stamp });
        // Its key rendered next, while the audio may still be starting.
        if (this.notes && !this.notes.canPlay(word)) this.notes.prefer(word);
        this.flush();
        this.armSuspend();
        return true;
    }

    idle() {
        this.inPhrase = false;
        // What waits for the audio to run is placed together, its spacing kept, when it runs.
        if (!this.pending.length) this.timeline?.release();
    }

    // 終了: every note silenced, and the audio given back.
    close() {
        this.closed = true;
        this.pending = [];
        clearTimeout(this.idleTimer);
        if (!this.context) return;
        for (const notes of new Set([this.notes, ...this.sounds.values()])) notes?.silence();
        const context = this.context;
        setTimeout(() => context.close().catch(() => {}), 100);
    }

    // The words sounded, each with the frame it sounds at and, where it came after that, the
    // frame its phrase meant it for.
    log() {
        return Promise.resolve(this.context ? { sampleRate: this.context.sampleRate, words: this.words } : null);
    }

    state() {
        return this.context ? this.context.state : 'none';
    }

    // The words sent so far, in order, as far as their keys have been rendered: a Note On of a
    // key still to come waits with what follows it, and that key is rendered next.
    flush() {
        if (!this.notes || this.closed || this.context.state !== 'running') return;
        let placed = 0;
        for (const { word, stamp } of this.pending) {
            if (!this.notes.canPlay(word)) {
                this.notes.prefer(word);
                break;
            }
            const { frame, target, further } = this.timeline.place(stamp);
            this.notes.play(word, frame);
            // A note of the sound before is let go by its word as if it were this sound's, and
            // by a new note of its key, as on one channel.
            const ending = (word & 0xf0) === 0x90 ? word & 0xffff : word;
            for (const notes of this.sounds.values()) if (notes !== this.notes) notes.play(ending, frame);
            if (further) this.clock?.lead(further);
            if (this.words.length === logLength) this.words.shift();
            this.words.push({ word, frame, target });
            ++placed;
        }
        this.pending.splice(0, placed);
        if (!this.inPhrase && !this.pending.length) this.timeline.release();
    }

    armSuspend() {
        clearTimeout(this.idleTimer);
        this.idleTimer = setTimeout(() => {
            const sounding = [this.notes, ...this.sounds.values()].some((notes) => notes?.sounding > 0);
            if (!sounding && this.context.state === 'running') this.context.suspend().catch(() => {});
            else this.armSuspend();
        }, silenceBeforeSuspend);
    }
}
