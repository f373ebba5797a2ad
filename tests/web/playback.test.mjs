// A four-bar playback as the engine's audio output plays it: recorded from the audio server,
// its notes' onsets found in the recording and set against the rhythm's design, and its length
// (see nestedPlayback in recording.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, launch, open, startServer } from './harness.mjs';
import { cannotRecord, measure, melody, nestedPlayback, notes } from './recording.mjs';

test(`a four-bar playback as ${engine} plays it: every onset and its length`, { skip: cannotRecord() }, async () => {
    const browser = await launch({ audible: true });
    const server = await startServer();
    try {
        const page = await open(browser.context, `${server.url}#m=${melody}`);
        const { samples } = await nestedPlayback(page);
        const result = measure(samples);
        assert.ok(result, 'no playback found in the recording');
        const { errors, total } = result;
        console.log(`${engine}: onset errors ${errors.map((e) => e?.toFixed(2)).join(' ')}; total ${total?.toFixed(2)} ms`);
        // A loaded shared machine moves a note by a few milliseconds at times; the faults seen
        // before the words were placed by the counter moved notes by 10 to 17 ms and the
        // length by 78 ms.
        errors.forEach((e, i) => assert.ok(e !== null && Math.abs(e) < 8, `note ${i} (${notes[i]} ms) off by ${e} ms`));
        const mean = errors.reduce((a, e) => a + Math.abs(e), 0) / errors.length;
        assert.ok(mean < 3, `onsets off by ${mean.toFixed(2)} ms on average`);
        assert.ok(total !== null && Math.abs(total - 6400) < 8, `the playback lasted ${total} ms`);
    } finally {
        await browser.close();
        await server.stop();
    }
});
