// A four-bar playback as the engine's audio output plays it: recorded from the audio server,
// its notes' onsets found in the recording and set against the rhythm's design, and its length
// (see nestedPlayback in recording.mjs); and its notes, key and onset, against the sound file
// FluidSynth renders of the same melody offline, as the desktop program does.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { engine, launch, open, startServer, unsupported, wordsAtSynth } from './harness.mjs';
import { cannotRecord, fromWave, keyOf, measure, melody, nestedPlayback, notes, playbackOnsets, record } from './recording.mjs';

// How far a recorded playback is from the design: the worst and the mean onset error, and
// how far its length is from 6400 ms; Infinity where a note was not found.
function distance(result) {
    if (!result || result.errors.includes(null) || result.total === null) return { max: Infinity, mean: Infinity, length: Infinity };
    const errors = result.errors.map(Math.abs);
    return { max: Math.max(...errors), mean: errors.reduce((a, b) => a + b) / errors.length, length: Math.abs(result.total - 6400) };
}

// The tolerances hold on a loaded shared machine: the synthesizer places each note within a
// 64-frame block (1.45 ms), the recording's onsets are found to a quarter of a millisecond, and
// a note sent late by a busy machine is still placed where it was meant. The faults the page
// had moved notes by 10 to 17 ms and the length by up to 78 ms. An engine's own audio output
// can stumble now and then, so up to six playbacks are recorded and the best must be within
// them; a fault of the page's own is in every one. Firefox's stream stumbles in most playbacks
// on a busy machine (the rest of a recording shifted by 4 to 17 ms while its synthesizer took
// every word on time), so there it is measured, not judged.
test(`a four-bar playback as ${engine} plays it: every onset and its length`, { skip: cannotRecord() || unsupported('steadyOutput') }, async () => {
    const browser = await launch({ audible: true });
    const server = await startServer();
    try {
        let best = null;
        for (let attempt = 0; attempt < 6; ++attempt) {
            const page = await open(browser.context, `${server.url}#m=${melody}`);
            const result = measure((await nestedPlayback(page)).samples);
            await page.close();
            const d = distance(result);
            console.log(`${engine}: onset errors ${result?.errors.map((e) => e?.toFixed(2)).join(' ')}; total ${result?.total?.toFixed(2)} ms`);
            const within = d.max < 8 && d.mean < 3 && d.length < 8;
            if (!best || within || d.max < best.d.max) best = { result, d };
            if (within) break;
        }
        const { result, d } = best;
        assert.ok(result, 'no playback found in the recording');
        result.errors.forEach((e, i) => assert.ok(e !== null && Math.abs(e) < 8, `note ${i} (${notes[i]} ms) off by ${e} ms`));
        assert.ok(d.mean < 3, `onsets off by ${d.mean.toFixed(2)} ms on average`);
        assert.ok(d.length < 8, `the playback lasted ${result.total} ms`);
    } finally {
        await browser.close();
        await server.stop();
    }
});

// The same notes at the same times as FluidSynth's own rendering of the melody: each note's key
// (read from the sound, of the keys the melody plays) and its onset from the first, in the
// recording and in the sound file the page writes (render-worker.js, the desktop's export's
// FluidSynth and settings).
test(`a four-bar playback as ${engine} plays it: the notes of FluidSynth's own rendering`, { skip: cannotRecord() }, async (t) => {
    // Where an engine's output stumbles (see above), each note's key is judged and its onset
    // only measured: on a busy machine Firefox sounds a playback's first note up to 9 ms late
    // against the rest in most recordings.
    const unsteady = unsupported('steadyOutput');
    if (unsteady) t.diagnostic(`onsets measured, not judged: ${unsteady}`);
    const browser = await launch({ audible: true });
    const server = await startServer();
    // An engine's output can stumble on a loaded machine (see above): up to three playbacks are
    // recorded, and the first that matches passes.
    const attempt = async () => {
        const page = await open(browser.context, `${server.url}#m=${melody}`);
        await page.mouse.click(600, 20);
        await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
        await page.waitForTimeout(2000);
        let words;
        const recorded = await record(async () => {
            await page.waitForTimeout(300);
            await page.click('#Command3');
            words = await wordsAtSynth(page, 41, { timeout: 20000 });
            await page.waitForTimeout(800);
        });
        await page.click('#Command6');
        await page.waitForSelector('#menu:not([hidden])');
        const [file] = await Promise.all([page.waitForEvent('download'), page.click('#menu-sound')]);
        const rendered = fromWave(await readFile(await file.path()));
        await page.close();

        const played = words.filter((w) => (w.word >> 16) & 0x7f).map((w) => (w.word >> 8) & 0x7f);
        const melodyKeys = [...new Set(played)];
        const heard = playbackOnsets(recorded), offline = playbackOnsets(rendered);
        const keys = (samples, at) => at?.map((onset, i) => (onset === null ? null : keyOf(samples, onset + 20, Math.min(150, (notes[i + 1] ?? 6400) - notes[i] - 30), melodyKeys)));
        const off = heard?.map((t, i) => (t === null || offline?.[i] == null ? null : t - heard[0] - (offline[i] - offline[0])));
        const result = { played, heard, offline, heardKeys: keys(recorded, heard), offlineKeys: keys(rendered, offline), off };
        console.log(`${engine}: keys heard ${result.heardKeys?.join(' ')}; rendered ${result.offlineKeys?.join(' ')}; played ${played.join(' ')}`);
        console.log(`${engine}: onsets against the rendering ${off?.map((e) => e?.toFixed(2) ?? 'none').join(' ')}`);
        return result;
    };
    const matches = (r) => r.heard && r.offline && r.off.every((e) => e !== null && (unsteady || Math.abs(e) < 8))
        && r.heardKeys.every((k, i) => k === r.played[i]);
    try {
        let result;
        for (let tries = 0; tries < 3 && !(result && matches(result)); ++tries) result = await attempt();
        const { played, heard, offline, heardKeys, offlineKeys, off } = result;
        assert.ok(heard && offline, 'no playback found');
        assert.deepEqual(offlineKeys, played, 'the rendering does not play the melody');
        assert.deepEqual(heardKeys, played, 'the page did not sound the melody');
        off.forEach((e, i) => {
            assert.ok(e !== null, `note ${i} not found`);
            if (!unsteady) assert.ok(Math.abs(e) < 8, `note ${i} (${notes[i]} ms) ${e.toFixed(2)} ms from the rendering's`);
        });
    } finally {
        await browser.close();
        await server.stop();
    }
});
