// What the page sounds, read at the synthesizer's side: the first press after load and one
// before the notes are rendered, a clean
// console, a four-bar playback's words and times, a press during a playback, reset and exit,
// the audio suspended after 30 s of silence; and the page without Web Audio or WebAssembly.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { describe as named, fourBarOnsets, listenToOutput, onsets, open, outputPeak, sharedSession, staffPixel, startServer, timingTries, unsupported, wordsAtSynth }
    from './harness.mjs';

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

// From now on, for `pressHeard`: each click's moment, each word's placing (the page's clock and
// the audio's then) and the moment the audio last started running.
function watchPresses(page) {
    return page.evaluate(() => {
        const audio = window.tonvelo.audio;
        const seen = (window.pressesSeen = { clicks: [], placed: [], running: 0 });
        document.addEventListener('click', (event) => seen.clicks.push(event.timeStamp), true);
        const play = audio.notes.play.bind(audio.notes);
        audio.notes.play = (word, frame) => {
            seen.placed.push({ now: performance.now(), audio: audio.context.currentTime * 1000 });
            play(word, frame);
        };
        audio.context.addEventListener('statechange', () => {
            if (audio.context.state === 'running') seen.running = performance.now();
        });
    });
}

// A press's note as the page's output played it (listenToOutput, watchPresses), once the audio
// has played on past it: how late it was, and how much of FluidSynth's own note it sounded.
// `late`: from the click, or from when the audio started running if that was later, to the
// note's frame, in ms (the page's own part of a press to its sound); `ms`: the note's frame;
// `whole`: how the output's sound there correlates with the rendered note's first 30 ms.
async function pressHeard(page, key, index) {
    const words = await wordsAtSynth(page, index + 1);
    await page.waitForFunction((ms) => window.tonvelo.audio.context.currentTime * 1000 >= ms, words[index].ms + 250);
    return page.evaluate(({ key, index, ms }) => {
        const { pressesSeen: seen, tonveloListener: listener } = window;
        const audio = window.tonvelo.audio;
        const placed = seen.placed[index];
        const late = ms - placed.audio + placed.now - Math.max(seen.clicks.at(-1), seen.running);
        const heard = new Float32Array(listener.fftSize);
        listener.getFloatTimeDomainData(heard);
        const held = audio.notes.notes.get(key).held;
        const [left, right] = [held.getChannelData(0), held.getChannelData(1)];
        const rendered = left.map((x, i) => (x + right[i]) / 2);
        const onset = (samples) => {
            const peak = samples.reduce((p, x) => Math.max(p, Math.abs(x)), 0);
            return samples.findIndex((x) => Math.abs(x) > 0.02 * peak);
        };
        // The rendered note's first 30 ms against the output, wherever within 50 ms of the
        // output's first sound they match best (an engine's output may click as it starts).
        const rate = audio.context.sampleRate, span = Math.round(0.03 * rate), near = Math.round(0.05 * rate);
        const b = rendered.subarray(onset(rendered), onset(rendered) + span);
        const bb = b.reduce((sum, x) => sum + x * x, 0);
        let whole = -1;
        const from = onset(heard);
        for (let lag = Math.max(0, from - near); lag <= Math.min(heard.length - span, from + near); ++lag) {
            let ab = 0, aa = 0;
            for (let i = 0; i < span; ++i) {
                ab += heard[lag + i] * b[i];
                aa += heard[lag + i] * heard[lag + i];
            }
            if (aa > 0) whole = Math.max(whole, ab / Math.sqrt(aa * bb));
        }
        return { late, ms, whole };
    }, { key, index, ms: words[index].ms });
}

// The tolerances hold on a loaded machine: the page places a press's note a render quantum
// (2.7 ms) ahead of the audio as it sees it; a note waiting for something (a callback, the
// rendering of the notes) is 20 ms late or more. A note whose start is lost correlates with
// the rendered one at 0.5 or less.
function assertHeardWhole({ late, whole }, what) {
    console.log(`${what}: ${late.toFixed(1)} ms after the press, correlation ${whole.toFixed(4)}`);
    assert.ok(late < 15, `${what} sounded ${late.toFixed(1)} ms after the press`);
    assert.ok(whole > 0.95, `${what} began unlike FluidSynth's note (correlation ${whole.toFixed(3)})`);
}

test('the first press after load starts the audio and sounds its note, all of it, at once', async (t) => {
    // Before any press the audio waits for one, where the driver's scripts are not the user.
    const scripted = unsupported('scriptsWithoutGesture');
    if (scripted) t.diagnostic(`not running before the press: not checked, ${scripted}`);
    const lost = unsupported('soundOnResume');
    if (lost) t.diagnostic(`the note heard: not checked, ${lost}`);
    await timingTries(t, 3, session, async (page) => {
        if (!scripted) assert.notEqual(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
        await page.waitForFunction(() => window.tonvelo.audio.ready);
        await listenToOutput(page);
        await watchPresses(page);
        await page.click('#Command4-20');
        const words = await wordsAtSynth(page, 2);
        assert.deepEqual(words.map((w) => named(w.word)), ['+69', '-69']);
        const length = words[1].ms - words[0].ms;
        assert.ok(Math.abs(length - 100) < 3, `the preview lasted ${length} ms`);
        if (!lost) {
            const peak = await outputPeak(page, words[0].ms + 50);
            assert.ok(peak > 0.05, `the page's output sounded no louder than ${peak}`);
            assertHeardWhole(await pressHeard(page, 69, 0), 'the first press');
        }
        assert.equal(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
    });
});

test('a press before the notes are rendered: its key is rendered first, and it waits for that alone', async () => {
    // The soundfont comes late, so that the press comes before any key is rendered.
    const slow = await startServer(undefined, { hold: (url) => (url.endsWith('/synth/piano.sf2') ? 1500 : 0) });
    try {
        const page = await open(session.browser.context, slow.url);
        await page.evaluate(() => {
            const audio = window.tonvelo.audio;
            const seen = (window.firstPress = { arrived: [], placed: null, running: 0 });
            const arrived = audio.notes.arrived;
            audio.notes.arrived = (key) => {
                seen.arrived.push([key, performance.now()]);
                arrived(key);
            };
            const play = audio.notes.play.bind(audio.notes);
            audio.notes.play = (word, frame) => {
                seen.placed ??= performance.now();
                play(word, frame);
            };
            audio.context.addEventListener('statechange', () => {
                if (audio.context.state === 'running') seen.running = performance.now();
            });
        });
        // Low レ, key 62: the last of the keys in the order they are rendered.
        await page.click('#Command4-5');
        const words = await wordsAtSynth(page, 2);
        assert.deepEqual(words.map((w) => named(w.word)), ['+62', '-62']);
        assert.ok(Math.abs(words[1].ms - words[0].ms - 100) < 3, 'the preview kept its length');
        await page.waitForFunction(() => window.tonvelo.audio.ready);
        const { arrived, placed, running } = await page.evaluate(() => window.firstPress);
        assert.deepEqual(arrived.map(([key]) => key).slice(0, 1), [62], `keys rendered in the order ${arrived.map(([k]) => k)}`);
        const due = Math.max(arrived[0][1], running);
        assert.ok(placed - due < 10, `the note was placed ${(placed - due).toFixed(1)} ms after its key came and the audio ran`);
        if (due < arrived.at(-1)[1])
            assert.ok(placed < arrived.at(-1)[1], 'the press waited for every key');
        await page.close();
    } finally {
        await slow.stop();
    }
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
    await page.addInitScript(() => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
    });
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

test('after 30 s of silence the audio is suspended; the next press wakes it and sounds, all of it, at once', (t) => timingTries(t, 2, session, async (page) => {
    await page.waitForFunction(() => window.tonvelo.audio.ready);
    await listenToOutput(page);
    await watchPresses(page);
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
    const lost = unsupported('soundOnResume');
    if (lost) t.diagnostic(`the note heard: not checked, ${lost}`);
    else assertHeardWhole(await pressHeard(page, 74, 2), 'the press after the silence');
    assert.equal(await page.evaluate(() => window.tonvelo.audio.state()), 'running');
}));
