// The sounds other than the piano on the page: chosen in the menu's dialog and kept for the next
// visit, each one's samples fetched only when it is chosen and then kept for offline use, its
// notes played in the melody's rhythm, its sound file in its instrument; and ゆっくり.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { download, menu, onsets, open, ownBrowser, sharedSession, siteCopy, siteDir, startServer, synthLog, timingTries, wordsAtSynth } from './harness.mjs';

const session = sharedSession();

const playing = (page) => page.evaluate(() => window.tonvelo.audio.notes?.sound.program ?? -1);

// The loudest sample of a 16-bit WAV file's data.
function peakOf(wav) {
    let peak = 0;
    for (let at = 44; at + 1 < wav.length; at += 2) peak = Math.max(peak, Math.abs(wav.readInt16LE(at)));
    return peak / 32768;
}

test('each sound is at most 400 KB, with the licence of its soundfont beside it', async () => {
    for (const id of ['koto', 'shamisen', 'shakuhachi', 'recorder', 'keyboardHarmonica', 'xylophone']) {
        const bytes = await readFile(join(siteDir, 'sounds', `${id}.sf2`));
        assert.ok(bytes.length <= 400 * 1024, `${id}: ${bytes.length} bytes`);
        assert.equal(bytes.subarray(8, 12).toString(), 'sfbk', id);
    }
    assert.match(await readFile(join(siteDir, 'sounds', 'LICENSE.FluidR3_GM.txt'), 'utf8'), /MIT/);
    // Not in the copy a first visit caches.
    assert.doesNotMatch(await readFile(join(siteDir, 'sw.js'), 'utf8'), /const files = \[[^\]]*sounds\//);
});

test('another sound: fetched only when chosen, kept for the next visit and for offline use', () => ownBrowser(async (context) => {
    const requested = [];
    const local = await startServer(undefined, { hold: (url) => { requested.push(url); return 0; } });
    try {
        const page = await open(context, local.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 })
            .catch(() => {});
        await page.mouse.click(600, 20);
        await synthLog(page);
        // The first visit: the piano's notes, and nothing of the other sounds.
        assert.equal(await playing(page), 0);
        const piano = (await download(page, 'sound')).bytes;
        assert.deepEqual(requested.filter((url) => url.includes('sounds/')), []);

        // 箏 chosen in the dialog: its samples come, its notes are rendered, it plays.
        await menu(page, 'instrument');
        await page.waitForSelector('#soundDialog');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'ピアノ');
        await page.click('#sound-1');
        await page.waitForFunction(() => window.tonvelo.audio.notes?.sound.program === 107, null, { timeout: 30000 });
        assert.deepEqual(requested.filter((url) => url.includes('sounds/')), ['/sounds/koto.sf2']);
        await page.click('#Command4-0');
        const words = await wordsAtSynth(page, 2, { after: 300 });
        assert.deepEqual(words.map((w) => w.word & 0xffff), [0x4a90, 0x4a90]);
        // Its sound file is the koto's: as long as the piano's, and another sound.
        const koto = (await download(page, 'sound')).bytes;
        assert.equal(koto.length, piano.length);
        assert.ok(peakOf(koto) > 0.05 && peakOf(piano) > 0.05, `peaks ${peakOf(koto)}, ${peakOf(piano)}`);
        assert.notDeepEqual(koto, piano);

        // The next visit, with the server gone: the koto, from the offline copy.
        await local.stop();
        await page.reload();
        await page.waitForSelector('#Command4-83');
        await page.mouse.click(600, 20);
        await page.waitForFunction(() => window.tonvelo.audio.ready, null, { timeout: 30000 });
        assert.equal(await playing(page), 107);
        assert.deepEqual(page.errors, []);
        assert.deepEqual(page.problems, []);
        await page.close();
    } finally {
        await local.stop().catch(() => {});
    }
}));

test('a sound kept stays kept through a new version of the site, and opens offline', () => ownBrowser(async (context) => {
    const copy = await siteCopy();
    const local = await startServer(copy.dir);
    try {
        const page = await open(context, local.url);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        await page.mouse.click(600, 20);
        await synthLog(page);
        // No cache of the sounds before one is chosen.
        assert.equal((await page.evaluate(() => caches.keys())).length, 1);
        await menu(page, 'instrument');
        await page.click('#sound-4');
        await page.waitForFunction(() => window.tonvelo.audio.notes?.sound.program === 74, null, { timeout: 30000 });

        // A new version with the same recorder: the next visit brings it in, keeping the sound.
        const worker = join(copy.dir, 'sw.js');
        await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const version = '[0-9a-f]+'/, "const version = 'new'"));
        await page.reload();
        await page.waitForSelector('#Command4-83');
        for (let tries = 0; (await page.evaluate(() => caches.keys())).sort().join() !== 'tonvelo-/-new,tonvelo-/-sounds'; ++tries) {
            assert.ok(tries < 100, `the caches are ${await page.evaluate(() => caches.keys())}`);
            await page.waitForTimeout(100);
        }
        await local.stop();
        await page.reload();
        await page.waitForSelector('#Command4-83');
        await page.mouse.click(600, 20);
        await page.waitForFunction(() => window.tonvelo.audio.ready, null, { timeout: 30000 });
        assert.equal(await playing(page), 74);
        assert.deepEqual(page.errors, []);
        await page.close();
    } finally {
        await local.stop().catch(() => {});
        await copy.remove();
    }
}));

// Timed at the synthesizer on up to three fresh pages, as the four-bar playback's own test is.
test('ゆっくり: the four bars at three quarters of the speed, a note press still 100 ms', (t) => timingTries(t, 3, session, async (page) => {
    await page.mouse.click(600, 20);
    await synthLog(page);
    await menu(page, 'slow');
    assert.equal(await page.evaluate(() => document.getElementById('menu-slow').getAttribute('aria-checked')), 'true');
    await page.click('#Command4-0');
    const pressed = await wordsAtSynth(page, 2, { after: 300 });
    assert.ok(Math.abs(pressed[1].ms - pressed[0].ms - 100) < 6, `${pressed[1].ms - pressed[0].ms} ms`);
    await page.click('#Command3');
    const words = await wordsAtSynth(page, 2 + 41, { after: 9000, timeout: 30000 });
    const heard = onsets(words.slice(2));
    // Each event four thirds as long as the design's: a quarter 533 ms, an eighth 267.
    const lengths = [533, 267, 267, 533, 533, 533, 267, 267, 533, 533, 533, 267, 267, 533, 267, 267, 267, 267, 267,
        267, 533, 533];
    let at = 0;
    for (let i = 0; i < lengths.length; ++i) {
        const ms = heard[i].ms - heard[0].ms;
        assert.ok(Math.abs(ms - at) < 6, `event ${i}: at ${ms.toFixed(1)} ms, not ${at}`);
        at += lengths[i];
    }
    assert.deepEqual(page.errors, []);
}));
