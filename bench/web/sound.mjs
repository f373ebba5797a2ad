// The ways the page could make its sound, side by side in one run (bench/web/candidates.mjs), in
// headed Chromium playing to the audio server (run it through bench/web/run.sh, or
// tests/web/run.sh SITE chromium node bench/web/sound.mjs ROUNDS): the processor time of all the
// browser's processes with the audio suspended, running and silent, during a four-bar playback
// and during a burst of 12 presses; the renderer's private memory (headless); a press to its
// sound; the rhythm of a recorded playback. The candidates take turns, ROUNDS times; medians (of an even
// number, the upper).
// Prints figures only.

import { join, resolve } from 'node:path';
import { launch, open, siteDir, startServer } from '../../tests/web/harness.mjs';
import { cannotRecord, measure, melody, nestedPlayback } from '../../tests/web/recording.mjs';
import { buildCandidates } from './candidates.mjs';
import { browserProcess, cpuShare, median, rendererMemory } from './measure.mjs';

const rounds = Number(process.argv[2] || 2);
const presses = 50;
const into = resolve(process.argv[3] || join(siteDir, '../../bench-candidates'));
const candidates = await buildCandidates(siteDir, into);
const sounding = (name) => name !== 'blank' && name !== 'no-sound';

async function pageOf(browser, server, { init }, name) {
    if (name === 'blank') {
        const page = await browser.context.newPage();
        await page.goto(server.url);
        return page;
    }
    if (init) await browser.context.addInitScript(init);
    const page = await open(browser.context, server.url);
    // Without Web Audio the page says so first.
    const message = page.locator('dialog#message[open] button');
    if (await message.count()) await message.click();
    return page;
}

// A click on the window's background: the gesture that lets the audio start, and nothing else.
async function startAudio(page) {
    await page.mouse.click(600, 20);
    await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
    await page.waitForTimeout(1500);
}

// The page's own part of a press to its sound, in ms: from the click's event to its first
// word's frame, where the audio's clock was at the event as the page saw it (`event`: the part
// until the event reached the page's listeners). Where the page places its notes itself
// (`placed`): from the event to the note's frame, where the audio's clock was as the note was
// placed, which leaves out the audio's own steps between the event and the placing (the frames
// of a callback the audio rendered meanwhile, which no page could have placed the note in).
async function pressToSound(page) {
    await page.evaluate(() => {
        window.benchPresses = [];
        const audio = window.tonvelo.audio;
        document.addEventListener('click', (event) => {
            window.benchPresses.push({ event: event.timeStamp, now: performance.now(), audio: audio.context.currentTime * 1000 });
        }, true);
        if (!audio.notes) return;
        const play = audio.notes.play.bind(audio.notes);
        audio.notes.play = (word, frame) => {
            const press = window.benchPresses.at(-1);
            if (press && !press.placed) press.placed = { now: performance.now(), audio: audio.context.currentTime * 1000 };
            play(word, frame);
        };
    });
    // Each press chooses a note (a press on a chosen one would empty it, silently): the grid
    // emptied, then each column's rows in turn.
    await page.click('#Command1');
    await page.waitForTimeout(300);
    const own = [];
    for (let i = 0; i < presses; ++i) {
        const before = (await page.evaluate(() => window.tonvelo.audio.log())).words.length;
        await page.click(`#Command4-${6 * (i % 14) + ((Math.floor(i / 14) + i) % 6)}`);
        const deadline = Date.now() + 3000;
        while ((await page.evaluate(() => window.tonvelo.audio.log())).words.length <= before) {
            if (Date.now() > deadline) throw new Error(`press ${i} sounded nothing`);
            await page.waitForTimeout(10);
        }
        own.push(await page.evaluate((before) => window.tonvelo.audio.log().then((log) => {
            const press = window.benchPresses.at(-1);
            const frame = (log.words[before].frame / log.sampleRate) * 1000;
            return { own: press.now - press.event + frame - press.audio, event: press.now - press.event,
                placed: press.placed && press.placed.now - press.event + frame - press.placed.audio };
        }), before));
        await page.waitForTimeout(150 + Math.random() * 50);
    }
    const totals = own.map((p) => p.own);
    const placed = own.map((p) => p.placed).filter((p) => p !== undefined);
    return { median: median(totals), max: Math.max(...totals), event: median(own.map((p) => p.event)),
        ...(placed.length === presses && { placedMedian: median(placed), placedMax: Math.max(...placed) }) };
}

async function oneRound(name, server) {
    const browser = await launch({ audible: true });
    const pid = browserProcess();
    const page = await pageOf(browser, server, candidates[name], name);
    const r = {};
    if (name !== 'blank') {
        if (sounding(name)) await startAudio(page);
        else await page.waitForTimeout(1500);
        r.silent = await cpuShare(pid, 5000);
        // Silence: the audio suspended, as the page does after a while; a click on the
        // background starts it again.
        if (sounding(name)) await page.evaluate(() => window.tonvelo.audio.context.suspend());
        await page.waitForTimeout(2000);
        r.suspended = await cpuShare(pid, 5000);
        if (sounding(name)) await startAudio(page);
        r.playback = await cpuShare(pid, 6500, () => page.click('#Command3'));
        await page.waitForTimeout(1500);
        r.burst = await cpuShare(pid, 3000, async () => {
            for (let i = 0; i < 12; ++i) {
                await page.click(`#Command4-${6 * i + 1}`);
                await page.waitForTimeout(150);
            }
        });
        await page.waitForTimeout(1500);
        if (sounding(name)) r.press = await pressToSound(page);
    } else {
        await page.waitForTimeout(1500);
        r.silent = r.suspended = await cpuShare(pid, 5000);
    }
    await page.close();
    if (sounding(name) && !cannotRecord()) {
        const recorded = await open(browser.context, `${server.url}#m=${melody}`);
        r.rhythm = measure((await nestedPlayback(recorded)).samples);
        await recorded.close();
    }
    await browser.close();
    // Memory headless, as a pupil's tab is counted: after a press and its sound, once the page
    // has settled.
    const headless = await launch();
    const memoryPage = await pageOf(headless, server, candidates[name], name);
    if (name !== 'blank') {
        await memoryPage.click('#Command4-20');
        if (sounding(name)) {
            await memoryPage.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running',
                null, { timeout: 10000 });
        }
    }
    // Once the offline copy is cached and what the page's start-up dropped is collected.
    await memoryPage.waitForTimeout(12000);
    await (await memoryPage.context().newCDPSession(memoryPage)).send('HeapProfiler.collectGarbage');
    await memoryPage.waitForTimeout(2000);
    r.memory = rendererMemory(browserProcess()).private;
    await headless.close();
    return r;
}

const results = Object.fromEntries(Object.keys(candidates).map((name) => [name, []]));
for (let round = 0; round < rounds; ++round) {
    for (const name of Object.keys(candidates)) {
        const server = await startServer(candidates[name].dir);
        try {
            results[name].push(await oneRound(name, server));
        } finally {
            await server.stop();
        }
        process.stderr.write(`round ${round + 1}: ${name} ${JSON.stringify(results[name].at(-1))}\n`);
    }
}

const figure = (values, digits = 1) => (values.length && values.every((v) => Number.isFinite(v)) ? median(values).toFixed(digits) : '-');
console.log(`The page's sound, candidates side by side in headed Chromium (${rounds} rounds, medians):`);
console.log('% of a core: suspended, running and silent, 4-bar playback, 12 presses; renderer private MB (headless);');
console.log(`press to sound, the page's own part, ms (median, max of ${presses}); recorded playback: mean, max onset error, length, ms`);
console.log('(placed: from the event to the frame by the audio\'s clock as the note was placed, where the page places them)');
console.log('candidate        susp.  silent  play   burst   MB     press med  max  (event)  placed med  max   mean err  max err  length');
for (const [name, runs] of Object.entries(results)) {
    const of = (f) => runs.map(f).filter((v) => v !== undefined);
    const rhythm = of((r) => r.rhythm && !r.rhythm.errors.includes(null) ? r.rhythm : undefined);
    const errors = (r) => r.errors.map(Math.abs);
    console.log([
        name.padEnd(15),
        figure(of((r) => r.suspended)).padStart(6),
        figure(of((r) => r.silent)).padStart(7),
        figure(of((r) => r.playback)).padStart(6),
        figure(of((r) => r.burst)).padStart(6),
        figure(of((r) => r.memory), 0).padStart(6),
        figure(of((r) => r.press?.median)).padStart(10),
        figure(of((r) => r.press?.max)).padStart(6),
        figure(of((r) => r.press?.event)).padStart(6),
        figure(of((r) => r.press?.placedMedian)).padStart(11),
        figure(of((r) => r.press?.placedMax)).padStart(6),
        figure(rhythm.map((r) => errors(r).reduce((a, b) => a + b) / r.errors.length), 2).padStart(10),
        figure(rhythm.map((r) => Math.max(...errors(r))), 2).padStart(8),
        figure(rhythm.map((r) => r.total), 1).padStart(8),
    ].join(' '));
}
