// The page's sound: FluidSynth (js-synthesizer's build of it) in an AudioWorklet, playing the
// piano of the site's soundfont. The program's MIDI words come here one by one, as the desktop's
// go to its synthesizer, each stamped with the program's millisecond counter as it was sent;
// the audio timeline (timeline.js) places each at its frame, so that the rhythm the program's
// waits keep is the rhythm heard, whatever the size of the audio callbacks.
//
// Browsers start audio only from a user gesture: the context is made and the synthesizer
// loaded at start-up, suspended; the first press or click resumes it, and what the program sent
// meanwhile sounds as soon as it runs, with its spacing kept. After 30 s of silence the context
// is suspended again, and the next gesture resumes it before its note.

import { AudioTimeline } from './timeline.js';

const silenceBeforeSuspend = 30000;
// Quiet long enough to place the next phrase afresh.
const quietToRealign = 500;
// Questions asked of the audio as it (re)starts, a few milliseconds apart, before a word is
// placed: enough for the phase of its callbacks to show (see timeline.js).
const pings = 8;
const synthFiles = ['synth-console.js', 'synth/libfluidsynth-2.4.6.js', 'synth/js-synthesizer.worklet.min.js',
    'synth-setup.js', 'synth-processor.js'];

export class PageAudio {
    constructor() {
        this.context = null;
        this.node = null;
        this.ready = false;
        this.closed = false;
        this.pending = [];
        this.timeline = null;
        this.pinging = 0;
        this.sounding = 0;
        this.lastWord = -Infinity;
        this.idleTimer = 0;
        this.requests = new Map();
        this.nextRequest = 1;
    }

    // Whether this browser can sound at all: Web Audio with AudioWorklet, which browsers give
    // only to secure pages (https, or localhost).
    canSound() {
        return typeof AudioContext === 'function' && typeof AudioWorkletNode === 'function'
            && window.isSecureContext;
    }

    // The synthesizer's gain and chorus, as the program's built-in synthesizer has them
    // (src/platform/synthsettings.h), before anything is opened or rendered.
    configure(settings) {
        this.settings = settings;
    }

    open() {
        if (!this.starting) {
            this.starting = this.start().catch((error) => {
                console.error('the synthesizer did not start:', error);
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
        context.addEventListener('statechange', () => this.flush());
        for (const file of synthFiles) await context.audioWorklet.addModule(file);
        const node = new AudioWorkletNode(context, 'tonvelo-synth',
            { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        node.port.onmessage = (event) => this.message(event.data);
        node.connect(context.destination);
        this.timeline = new AudioTimeline(context.sampleRate);
        this.node = node;
        const response = await fetch('synth/piano.sf2');
        if (!response.ok) throw new Error(`piano.sf2: ${response.status}`);
        const soundfont = await response.arrayBuffer();
        const loaded = await this.request({ type: 'soundfont', data: soundfont, settings: this.settings },
            [soundfont]);
        if (loaded.type !== 'ready') throw new Error(loaded.message);
        this.ready = true;
        this.flush();
    }

    // From an input event's listener, while the browser counts it as a user gesture.
    gesture() {
        if (this.context && !this.closed && this.context.state !== 'running')
            this.context.resume().catch(() => {});
    }

    // `time`: the program's millisecond counter as it sent the word, on performance.now()'s
    // timeline.
    send(word, time = performance.now()) {
        if (this.closed) return false;
        const now = performance.now();
        if (this.sounding === 0 && now - this.lastWord > quietToRealign && this.pending.length === 0)
            this.timeline?.release();
        this.lastWord = now;
        this.follow(word);
        this.pending.push({ word, time });
        this.flush();
        this.armSuspend();
        return true;
    }

    // 終了: every note silenced, and the audio given back.
    close() {
        this.closed = true;
        this.pending = [];
        clearTimeout(this.idleTimer);
        if (!this.node) return;
        this.node.port.postMessage({ type: 'silence' });
        const context = this.context;
        setTimeout(() => context.close().catch(() => {}), 100);
    }

    // The words the synthesizer sounded, each with the frame it took effect at.
    log() {
        return this.node ? this.request({ type: 'log' }) : Promise.resolve(null);
    }

    state() {
        return this.context ? this.context.state : 'none';
    }

    // How many notes the words leave sounding, to know when it is silent.
    follow(word) {
        const status = word & 0xf0;
        const velocity = (word >> 16) & 0x7f;
        if (status === 0x90 && velocity > 0) ++this.sounding;
        else if ((status === 0x80 || status === 0x90) && this.sounding > 0) --this.sounding;
    }

    flush() {
        if (!this.ready || this.closed || this.context.state !== 'running') {
            this.timeline?.forget();
            return;
        }
        if (!this.timeline.known) {
            this.ping();
            return;
        }
        for (const { word, time } of this.pending) {
            const sent = performance.now();
            this.node.port.postMessage({ type: 'word', word, frame: this.timeline.place(time, sent), sent });
        }
        this.pending = [];
    }

    // Words held while the audio started or woke sound from the moment it runs, spaced as
    // they were sent: once the audio has answered these.
    ping() {
        if (this.pinging) return;
        this.pinging = pings;
        const next = () => {
            if (this.closed || this.context.state !== 'running') {
                this.pinging = 0;
                return;
            }
            this.node.port.postMessage({ type: 'ping', sent: performance.now() });
            if (--this.pinging > 0) setTimeout(next, 2 + Math.random() * 4);
        };
        next();
    }

    armSuspend() {
        clearTimeout(this.idleTimer);
        this.idleTimer = setTimeout(() => {
            if (this.sounding === 0 && this.context && this.context.state === 'running')
                this.context.suspend().catch(() => {});
            else this.armSuspend();
        }, silenceBeforeSuspend);
    }

    request(message, transfer = []) {
        const id = this.nextRequest++;
        return new Promise((resolve) => {
            this.requests.set(id, resolve);
            this.node.port.postMessage({ ...message, id }, transfer);
        });
    }

    message(data) {
        if (data.type === 'console') {
            console[data.level](`synthesizer: ${data.text}`);
            return;
        }
        if (data.type === 'took') {
            this.timeline.observe(data.sent, data.frame, data.target);
            if (this.pending.length && this.timeline.known) this.flush();
            return;
        }
        const resolve = this.requests.get(data.id);
        if (resolve) {
            this.requests.delete(data.id);
            resolve(data);
        }
    }
}
