// What the browser sends to the audio server, recorded from the private PulseAudio server's
// null sink (tests/with-pulse.sh), and the notes' onsets found in it.

import { spawn } from 'node:child_process';
import { engine, fourBarOnsets, wordsAtSynth } from './harness.mjs';

export const recordingRate = 48000;

// Why a recording cannot be made here, or false.
export function cannotRecord() {
    if (!process.env.PULSE_SERVER) return 'no private PulseAudio server (tests/with-pulse.sh)';
    // Headless, Chromium sends its sound nowhere.
    if (engine === 'chromium' && !process.env.DISPLAY) return 'Chromium plays to the audio server only with a display';
    return false;
}

// Records the sink's monitor while `during` runs: mono samples in [-1, 1).
export async function record(during) {
    const parec = spawn('parec', ['-d', 'tonvelo_test.monitor', '--raw', '--format=s16le', `--rate=${recordingRate}`,
        '--channels=1', '--latency-msec=10'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const parts = [];
    parec.stdout.on('data', (part) => parts.push(part));
    const ended = new Promise((done) => parec.on('close', done));
    try {
        await during();
    } finally {
        parec.kill('SIGINT');
        await ended;
    }
    const bytes = Buffer.concat(parts);
    const samples = new Float32Array(bytes.length >> 1);
    for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(2 * i) / 32768;
    return samples;
}

// A piano note's attack, where the recording's change from sample to sample (its high
// frequencies, which an attack brings and a sounding note has little of) jumps: the energy of
// that change in a millisecond's window, every quarter of a millisecond.
const hop = recordingRate / 4000;
const span = recordingRate / 1000;

function attackEnergy(samples) {
    const energy = new Float32Array(Math.floor(samples.length / hop));
    for (let m = 0; m < energy.length; ++m) {
        let sum = 0;
        for (let n = m * hop + 1; n < Math.min(samples.length, m * hop + span); ++n) sum += (samples[n] - samples[n - 1]) ** 2;
        energy[m] = sum;
    }
    return energy;
}

// The onset found in a recording, in ms from its start, between `from` and `from + within` ms:
// where the attack's energy first reaches `share` of the largest it comes to there (and in the
// 20 ms after), so that a loud key and a soft one are found at the same point of their attack.
export function onsetFinder(samples) {
    const energy = attackEnergy(samples);
    const peak = energy.reduce((a, b) => Math.max(a, b), 0);
    const hops = (ms) => Math.round((ms * recordingRate) / 1000 / hop);
    return (from, within, share = 0.3) => {
        const first = Math.max(0, hops(from));
        const last = Math.min(energy.length - 1, hops(from + within));
        let top = 0;
        for (let m = first; m <= Math.min(energy.length - 1, last + hops(20)); ++m) top = Math.max(top, energy[m]);
        if (top < peak * 1e-3) return null;
        for (let m = first; m <= last; ++m)
            if (energy[m] >= share * top) return (m * hop * 1000) / recordingRate;
        return null;
    };
}

// Every column chosen, a different key from its neighbours: each note's attack stands out.
export const melody = '16253416253416';
// The rhythm's events: a note, or a rest (silent, so not heard).
const kinds = 'NNNNRNNNNRNNNNNNNNNNNR';
export const notes = fourBarOnsets.filter((_, i) => kinds[i] === 'N');

// Plays four bars inside the first rest (1200–1600 ms) of another four-bar playback, recording.
// The length is heard through the program's own nesting: a play click made during another
// playback's rest plays all four bars inside that rest's wait, and the outer playback's next
// note sounds as soon as the inner one has ended.
export async function nestedPlayback(page) {
    let words;
    // A click on the window's background: a gesture that starts the audio, and nothing else.
    await page.mouse.click(600, 20);
    await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
    // Some engines' audio settles into its stride over its first second.
    await page.waitForTimeout(2000);
    const samples = await record(async () => {
        await page.waitForTimeout(300);
        await page.click('#Command3');
        // The outer playback's rest began when its fifth word, -60, was placed.
        words = await wordsAtSynth(page, 9, { after: 1000 });
        await page.click('#Command3');
        await page.waitForTimeout(6400 + 1200);
    });
    return { samples, words };
}

// The inner playback's onsets against its first, and its length, in ms; null where a note
// was not found.
export function measure(samples) {
    const find = onsetFinder(samples);
    // The outer playback's first note: the first sound there is.
    const outer = find(0, 3000, 0.02);
    const start = outer === null ? null : find(outer + 1250, 400);
    if (start === null) return null;
    const errors = notes.map((t) => {
        const onset = find(start + t - 25, 50);
        return onset === null ? null : onset - start - t;
    });
    const after = find(start + 6400 - 25, 50);
    return { errors, total: after === null ? null : after - start };
}

// The sound file's samples (a 16-bit stereo WAV, as the page writes it), mono at the
// recording's rate, so that the two are measured alike.
export function fromWave(bytes) {
    const rate = bytes.readUInt32LE(24);
    const frames = (bytes.length - 44) >> 2;
    const out = new Float32Array(Math.floor((frames * recordingRate) / rate));
    const at = (i) => (bytes.readInt16LE(44 + 4 * i) + bytes.readInt16LE(46 + 4 * i)) / 65536;
    for (let n = 0; n < out.length; ++n) {
        const x = (n * rate) / recordingRate, i = Math.floor(x), f = x - i;
        out[n] = i + 1 < frames ? at(i) * (1 - f) + at(i + 1) * f : 0;
    }
    return out;
}

// The onsets of a four-bar playback's notes from its first, in ms, or null where one is not
// found: its first note is the first sound in `samples`.
export function playbackOnsets(samples) {
    const find = onsetFinder(samples);
    const start = find(0, 3000, 0.02);
    if (start === null) return null;
    return notes.map((t, i) => (i === 0 ? start : find(start + t - 25, 50)));
}

// The piano key a note sounds, of `keys`: the one whose first four harmonics hold the most of
// the note's sound over the `ms` after `from` (a Hann window, the spectrum read at each
// harmonic and a percent either side).
export function keyOf(samples, from, ms, keys) {
    const first = Math.round((from * recordingRate) / 1000), length = Math.round((ms * recordingRate) / 1000);
    const magnitude = (hz) => {
        let re = 0, im = 0;
        for (let n = 0; n < length; ++n) {
            const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * n) / length);
            const x = (samples[first + n] || 0) * w, phase = (2 * Math.PI * hz * n) / recordingRate;
            re += x * Math.cos(phase);
            im -= x * Math.sin(phase);
        }
        return Math.hypot(re, im);
    };
    const score = (key) => {
        const f0 = 440 * 2 ** ((key - 69) / 12);
        let sum = 0;
        for (let h = 1; h <= 4; ++h) sum += Math.max(...[0.99, 1, 1.01].map((k) => magnitude(h * f0 * k))) / h;
        return sum;
    };
    return keys.reduce((best, key) => (score(key) > score(best) ? key : best));
}
