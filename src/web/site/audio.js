// The page's sound: FluidSynth (js-synthesizer's build of it) in an AudioWorklet, playing the
// piano of the site's soundfont. The program's MIDI words come here one by one, as the desktop's
// go to its synthesizer, each stamped with the moment it was sent; the worklet sounds it at
// that moment plus a fixed lead, so that the rhythm the program's waits keep is the rhythm
// heard, whatever the size of the audio callbacks.
//
// Browsers start audio only from a user gesture: the context is made and the synthesizer
// loaded at start-up, suspended; the first press or click resumes it, and what the program sent
// meanwhile sounds as soon as it runs, with its spacing kept. After 30 s of silence the context
// is suspended again, and the next gesture resumes it before its note.

const silenceBeforeSuspend = 30000;
// Words held while the audio was not running stop being shifted after this much quiet.
const quietToRealign = 500;
const synthFiles = ['synth/libfluidsynth-2.4.6.js', 'synth/js-synthesizer.worklet.min.js', 'synth-processor.js'];

export class PageAudio {
    constructor() {
        this.context = null;
        this.node = null;
        this.ready = false;
        this.closed = false;
        this.pending = [];
        this.shift = 0;
        this.extraLead = 0;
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

    open() {
        if (!this.starting) {
            this.starting = this.start().catch((error) => {
                console.error('the synthesizer did not start:', error);
            });
        }
        return true;
    }

    async start() {
        const context = new AudioContext({ latencyHint: 'interactive' });
        this.context = context;
        context.addEventListener('statechange', () => this.flush());
        for (const file of synthFiles) await context.audioWorklet.addModule(file);
        const node = new AudioWorkletNode(context, 'tonvelo-synth',
            { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        node.port.onmessage = (event) => this.message(event.data);
        node.connect(context.destination);
        this.node = node;
        const response = await fetch('synth/piano.sf2');
        if (!response.ok) throw new Error(`piano.sf2: ${response.status}`);
        const soundfont = await response.arrayBuffer();
        await this.request({ type: 'soundfont', data: soundfont }, [soundfont]);
        this.ready = true;
        this.flush();
    }

    // From an input event's listener, while the browser counts it as a user gesture.
    gesture() {
        if (this.context && !this.closed && this.context.state !== 'running')
            this.context.resume().catch(() => {});
    }

    send(word) {
        if (this.closed) return false;
        const now = performance.now();
        if (this.sounding === 0 && now - this.lastWord > quietToRealign && this.pending.length === 0)
            this.shift = 0;
        this.lastWord = now;
        this.follow(word);
        this.pending.push({ word, time: now });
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
        if (!this.ready || this.closed || this.context.state !== 'running') return;
        const now = performance.now();
        for (const { word, time } of this.pending) {
            // Held while the audio started or woke: the first sounds now, the rest keep their
            // spacing after it.
            if (time + this.shift < now - 1) this.shift = now - time;
            this.node.port.postMessage({ type: 'word', word, frame: this.frameAt(time + this.shift) });
        }
        this.pending = [];
    }

    // The audio frame at which a word sent at `time` (performance.now()) sounds: the moment
    // the speakers play `time`, plus the lead. Where the browser cannot say, -1: at once.
    frameAt(time) {
        const context = this.context;
        const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
        if (!stamp || !stamp.performanceTime) return -1;
        const contextTime = stamp.contextTime + (time - stamp.performanceTime) / 1000;
        return Math.round((contextTime + this.lead()) * context.sampleRate);
    }

    // Audio is rendered ahead of the speakers by the output latency and up to a callback's
    // buffer, in bursts of a callback's size: the lead covers both, and a render quantum more
    // for the message to arrive. Where that was not enough the worklet says so.
    lead() {
        const context = this.context;
        const callback = context.baseLatency || 0.01;
        return (context.outputLatency || 0) + 2 * callback + 256 / context.sampleRate + this.extraLead;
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
        if (data.type === 'late') {
            this.extraLead = Math.min(0.1, this.extraLead + data.seconds + 0.001);
            return;
        }
        const resolve = this.requests.get(data.id);
        if (resolve) {
            this.requests.delete(data.id);
            resolve(data);
        }
    }
}
