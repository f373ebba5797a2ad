// The synthesizer's side of the page's sound, in the AudioWorklet: FluidSynth (js-synthesizer,
// loaded into this scope before this file, with synth-console.js and synth-setup.js) renders
// the piano, and each word arriving from the page takes effect at the frame it was sent for. FluidSynth renders in blocks of 64 frames and
// a word acts from the start of a block, so the output is rendered block by block and a word
// applied before the block nearest its frame.

const block = 64;
const logLength = 20000;
// With no voice left, the reverb's tail has died away after this long: from then on nothing
// is rendered (silence costs nothing) until the next word.
const tailSeconds = 3;

class TonveloSynth extends AudioWorkletProcessor {
    constructor() {
        super();
        this.synth = null;
        this.queue = [];
        this.words = [];
        this.soundingBlocks = 0;
        this.quietFrames = 0;
        // The first frame not rendered yet: where a word arriving now can take effect at the
        // earliest, told back to the page for every word and question (timeline.js).
        this.unrendered = currentFrame;
        this.port.onmessage = (event) => this.message(event.data);
        pageConsole.connect(this.port);
    }

    message(data) {
        switch (data.type) {
        case 'soundfont':
            this.load(data);
            break;
        case 'word':
            this.insert(data);
            this.port.postMessage({ type: 'took', sent: data.sent, frame: this.unrendered, target: data.frame });
            break;
        case 'ping':
            this.port.postMessage({ type: 'took', sent: data.sent, frame: this.unrendered, target: this.unrendered });
            break;
        case 'silence':
            this.queue = [];
            if (this.synth) this.synth.midiAllSoundsOff();
            break;
        case 'log':
            this.port.postMessage({ type: 'log', id: data.id, sampleRate, frame: currentFrame,
                words: this.words, soundingBlocks: this.soundingBlocks });
            break;
        }
    }

    async load({ id, data, settings }) {
        try {
            const JSSynth = AudioWorkletGlobalScope.JSSynth;
            await JSSynth.Synthesizer.waitForWasmInitialized();
            const synth = await makeSynthesizer(JSSynth, sampleRate, data, settings);
            this.synth = synth;
            this.port.postMessage({ type: 'ready', id });
        } catch (error) {
            this.port.postMessage({ type: 'failed', id, message: String(error && error.stack || error) });
        }
    }

    // In frame order; a word sent for no particular frame (-1) goes after those before it.
    insert(word) {
        let at = this.queue.length;
        while (at > 0 && word.frame >= 0 && this.queue[at - 1].frame > word.frame) --at;
        this.queue.splice(at, 0, word);
    }

    apply(word) {
        const status = word & 0xf0;
        const channel = word & 0x0f;
        const data1 = (word >> 8) & 0x7f;
        const data2 = (word >> 16) & 0x7f;
        switch (status) {
        case 0x90: // velocity 0 ends the note, as FluidSynth takes it
            this.synth.midiNoteOn(channel, data1, data2);
            break;
        case 0x80:
            this.synth.midiNoteOff(channel, data1);
            break;
        case 0xb0:
            this.synth.midiControl(channel, data1, data2);
            break;
        case 0xc0:
            this.synth.midiProgramChange(channel, data1);
            break;
        case 0xe0:
            this.synth.midiPitchBend(channel, data1 | (data2 << 7));
            break;
        }
    }

    process(inputs, outputs) {
        const [left, right] = outputs[0];
        this.unrendered = currentFrame + left.length;
        if (!this.synth) return true;
        for (let at = 0; at < left.length; at += block) {
            const start = currentFrame + at;
            while (this.queue.length && this.queue[0].frame < start + block / 2) {
                const { word, frame } = this.queue.shift();
                this.apply(word);
                if (this.words.length === logLength) this.words.shift();
                this.words.push({ word, frame: start, target: frame });
            }
            this.quietFrames = this.synth.isPlaying() ? 0 : this.quietFrames + block;
            if (this.quietFrames > tailSeconds * sampleRate) continue;
            const end = Math.min(at + block, left.length);
            this.synth.render([left.subarray(at, end), right.subarray(at, end)]);
            if (Math.abs(left[at]) > 1e-4 || Math.abs(left[end - 1]) > 1e-4) ++this.soundingBlocks;
        }
        return true;
    }
}

registerProcessor('tonvelo-synth', TonveloSynth);
