// What the page sounds, read at the synthesizer's side: the first press after load, a clean
// console, a four-bar playback's words and times, a press during a playback, reset and exit,
// the audio suspended after 30 s of silence; and the page without Web Audio or WebAssembly.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { describe as named, fourBarOnsets, onsets, open, sharedSession, staffPixel, timingTries, unsupported, wordsAtSynth } from './harness.mjs';

// The words of four bars with every column empty: ラ, C4 in the columns, rests on C4.
const emptyFourBars = [69, 60, 60, 69, 'r', 69, 60, 60, 69, 'r', 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 69, 'r']
    .flatMap((k) => (k === 'r' ? ['-60'] : [`+${k}`, `-${k}`]));

const session = sharedSession();

// Every word the program hands to the audio, with the page's clock, from now on.
function spyOnWords(page) {
    return page.evaluate(() => {
        const audio = window.tonvelo.audio;
        const send = audio.send.bind(audio);
        window.sentWords = [];
        audio.send = (word) => {
            window.sentWords.push([word, performance.now()]);
            return send(word);
        };
    });
}

test('the first press after load starts the audio and sounds its note, all of it', async (t) => {
    // Before any press the audio waits for one, where the driver's scripts are not the user.
    const scripted = unsupported('scriptsWithoutGesture');
    if (scripted) t.diagnostic(`not running before the press: not checked, ${scripted}`);
    await timingTries(t, 3, session, async (page) => {
        if (!scripted) assert.notEqual(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
        await page.click('#Command4-20');
        const words = await wordsAtSynth(page, 2);
        assert.deepEqual(words.map((w) => named(w.word)), ['+69', '-69']);
        const length = words[1].ms - words[0].ms;
        assert.ok(Math.abs(length - 100) < 3, `the preview lasted ${length} ms`);
        const log = await page.evaluate(() => window.tonvelo.audio.log());
        assert.ok(log.soundingBlocks > 0, 'the synthesizer rendered no sound');
        assert.equal(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
    });
});

test('loading, pressing, playing and writing the sound file log nothing', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.click('#Command4-20');
    await page.click('#Command2');
    await wordsAtSynth(page, 2 + 18, { after: 3300 });
    const download = page.waitForEvent('download');
    await page.evaluate(() => window.tonvelo.input.push({ type: 'menu', action: 'sound' }));
    await download;
    assert.deepEqual(page.problems, []);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a four-bar playback: its words, in time, at the synthesizer', (t) => timingTries(t, 3, session, async (page) => {
    await page.click('#Command3');
    const words = await wordsAtSynth(page, emptyFourBars.length, { after: 6500 });
    assert.deepEqual(words.map((w) => named(w.word)), emptyFourBars);
    const starts = onsets(words);
    starts.forEach((w, i) => {
        const error = w.ms - starts[0].ms - fourBarOnsets[i];
        assert.ok(Math.abs(error) < 6, `onset ${i} off by ${error.toFixed(2)} ms`);
    });
}));

test('a press during a playback changes what is still to come', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.click('#Command3');
    await page.waitForTimeout(1000);
    // Column 4 (bar 3, from 3200 ms), upper レ: key 74.
    await page.click('#Command4-24');
    const words = await wordsAtSynth(page, emptyFourBars.length + 2, { after: 5500 });
    const preview = words.findIndex((w) => named(w.word) === '+74');
    assert.ok(preview >= 0 && words[preview].ms - words[0].ms < 2000, 'no preview during the playback');
    assert.equal(named(words[preview + 1].word), '-74');
    const playback = words.filter((_, i) => i !== preview && i !== preview + 1);
    const expected = [...emptyFourBars];
    expected.splice(18, 2, '+74', '-74'); // column 4: the eleventh event
    assert.deepEqual(playback.map((w) => named(w.word)), expected);
    await page.close();
});

test('reset empties the grid, the score and the melody', async () => {
    const page = await open(session.browser.context, session.server.url);
    for (const id of ['#Command4-0', '#Command4-83']) await page.click(id);
    await page.waitForFunction(() => document.getElementById('Command4-83').getAttribute('aria-pressed') === 'true');
    assert.deepEqual(await staffPixel(page, 286 - 13, 143), [0, 0, 0]);
    await page.click('#Command1');
    await page.waitForFunction(() => location.hash === '#m=00000000000000');
    for (const n of [0, 83]) {
        assert.equal(await page.locator(`#Command4-${n}`).getAttribute('aria-pressed'), 'false');
        assert.equal(await page.$eval(`#Command4-${n}`, (e) => e.style.backgroundColor), 'rgb(255, 255, 255)');
    }
    assert.deepEqual(await staffPixel(page, 286 - 13, 143), [255, 255, 255]);
    await page.click('#Command2');
    const words = await wordsAtSynth(page, 4 + 18, { after: 3300 });
    assert.deepEqual(words.slice(4).map((w) => named(w.word)), emptyFourBars.slice(0, 18));
    await page.close();
});

test('exit silences the page and ends the session; it can start again', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.click('#Command3');
    await wordsAtSynth(page, 3);
    await spyOnWords(page);
    await page.click('#Command5');
    await page.waitForSelector('#ended');
    assert.equal(await page.locator('#ended p').textContent(), '終了しました');
    assert.equal(await page.locator('#startAgain').textContent(), 'もう一度始める');
    assert.equal(await page.evaluate(() => window.tonvelo.audio.closed), true);
    // Every note silenced (All Notes Off on each channel, as at the desktop's exit), and the
    // playback whose wait let the press through never goes on. (Before the click reached the
    // page the playback may have gone on a word or two: a driver can take that long.)
    await page.waitForTimeout(1000);
    const allNotesOff = Array.from({ length: 16 }, (_, channel) => 0xb0 | channel | (123 << 8));
    const sent = await page.evaluate(() => window.sentWords.map(([word]) => word));
    assert.ok(sent.indexOf(allNotesOff[0]) <= 2, `words before the exit: ${sent}`);
    assert.deepEqual(sent.slice(sent.indexOf(allNotesOff[0])), allNotesOff);
    await page.click('#startAgain');
    await page.waitForSelector('#Command4-83');
    await page.close();
});

test('without Web Audio: the start-up message, then a usable, silent page', async () => {
    const page = await session.browser.context.newPage();
    await page.addInitScript(() => { delete window.AudioWorkletNode; });
    await page.goto(session.server.url);
    const message = page.locator('dialog#message');
    await message.waitFor();
    assert.equal(await message.locator('p').textContent(), 'ご使用の環境では、MIDI音源を使用できません。');
    await message.locator('button').click();
    await page.click('#Command4-20');
    await page.waitForFunction(() => document.getElementById('Command4-20').style.backgroundColor === 'rgb(0, 255, 255)');
    await page.close();
});

test('without WebAssembly: a plain message saying which browsers work', async () => {
    const page = await session.browser.context.newPage();
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(session.server.url);
    const message = page.locator('#unsupported');
    await message.waitFor();
    assert.match(await message.textContent(), /Chrome、Edge、Safari/);
    await page.close();
});

test('after 30 s of silence the audio is suspended; the next press wakes it and sounds', (t) => timingTries(t, 2, session, async (page) => {
    await page.click('#Command4-20');
    await wordsAtSynth(page, 2, { after: 300 });
    // 29 s after the preview's last word, on the page's clock (a driver's click can take a while).
    const lastWord = await page.evaluate(() => window.tonvelo.audio.lastWord);
    await page.waitForTimeout(29000 - (await page.evaluate(() => performance.now())) + lastWord);
    const early = await page.evaluate(() => window.tonvelo.audio.state());
    assert.equal(early, 'running', `${early} too early`);
    await page.waitForFunction(() => window.tonvelo.audio.state() === 'suspended', null, { timeout: 5000 });
    await page.click('#Command4-0');
    const words = await wordsAtSynth(page, 4, { after: 400 });
    assert.deepEqual(words.map((w) => named(w.word)), ['+69', '-69', '+74', '-74']);
    const length = words[3].ms - words[2].ms;
    assert.ok(Math.abs(length - 100) < 3, `the preview after waking lasted ${length} ms`);
    assert.equal(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
}));
