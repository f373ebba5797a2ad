// A four-bar playback as the engine's audio output plays it: recorded from the audio server,
// its notes' onsets found in the recording and set against the rhythm's design, and its length
// (see nestedPlayback in recording.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, launch, open, startServer, unsupported } from './harness.mjs';
import { cannotRecord, measure, melody, nestedPlayback, notes } from './recording.mjs';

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
