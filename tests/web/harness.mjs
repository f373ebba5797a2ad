// What the browser tests share: the built site served from a port of its own, and the browser
// engine of this run (engines.mjs: Chromium, Firefox or WebKit, the machine's own) opening it.

import { after, before } from 'node:test';
import { AssertionError } from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../../scripts/serve.mjs';
import { engine, launchEngine, pageWithScripts } from './engines.mjs';

export { engine, finger, tooNarrow, unsupported } from './engines.mjs';

export const siteDir = resolve(process.env.TONVELO_SITE || 'build/web/site');

// The design's client area, the picture files' row numbers, and the rhythm of four bars.
export const client = { width: 1904, height: 1041 };
export const fourBarOnsets = [0, 400, 600, 800, 1200, 1600, 2000, 2200, 2400, 2800, 3200, 3600, 3800,
    4000, 4400, 4600, 4800, 5000, 5200, 5400, 5600, 6000];

// Serves `directory` (the site, or a changed copy of it) on a free port of localhost.
export async function startServer(directory = siteDir, options = {}) {
    const server = await serve(directory, 0, '127.0.0.1', { rewritePage: pageWithScripts, ...options });
    const { port } = server.address();
    return {
        url: `http://localhost:${port}/`,
        port,
        stop: () => new Promise((done) => {
            server.closeAllConnections();
            server.close(done);
        }),
    };
}

// A copy of the site to change (a picture taken away), removed with `remove()`.
export async function siteCopy() {
    const dir = await mkdtemp(join(tmpdir(), 'tonvelo-site-'));
    await cp(siteDir, dir, { recursive: true });
    return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

// The engine's browser with a fresh profile (see launchEngine): `{ context, close() }`.
export function launch(options) {
    return launchEngine(options);
}

// `run(context)` in a browser of its own, closed after: for each test with a server of its own,
// taken away at its end. In WebKitGTK the service workers of servers gone keep a browser's
// later pages from loading at times, so a file's shared browser never sees such a server.
export async function ownBrowser(run) {
    const browser = await launch();
    try {
        return await run(browser.context);
    } finally {
        await browser.close();
    }
}

// The site served and a browser, for all the tests of a file: `session.server`,
// `session.browser` once the file's tests run.
export function sharedSession() {
    const session = {};
    before(async () => {
        session.server = await startServer();
        session.browser = await launch();
    });
    after(async () => {
        await session.browser.close();
        await session.server.stop();
    });
    return session;
}

// Opens the page and waits until the program has built it; page errors are collected, and the
// console's warnings and errors (the page's and its workers').
export async function open(context, url, { viewport } = {}) {
    const page = await context.newPage();
    if (viewport) await page.setViewportSize(viewport);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    page.problems = [];
    page.on('console', (message) => {
        if (message.type() === 'warning' || message.type() === 'error')
            page.problems.push(`${message.type()}: ${message.text()}`);
    });
    // WebKit's driver reads the address asynchronously.
    await page.goto(await url);
    await page.waitForSelector('#Command4-83');
    return page;
}

// An item of the file menu, chosen as a pupil does: the menu opened from its button.
export async function menu(page, item) {
    await page.click('#Command6');
    await page.waitForSelector('#menu:not([hidden])');
    await page.click(`#menu-${item}`);
}

// What an item of the menu downloads: its name and bytes.
export async function download(page, item) {
    const [file] = await Promise.all([page.waitForEvent('download'), menu(page, item)]);
    return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

// The synthesizer's log, once its notes are ready: the words and the frames they sound at.
export async function synthLog(page) {
    await page.waitForFunction(() => window.tonvelo.audio.ready);
    return page.evaluate(() => window.tonvelo.audio.log());
}

// Waits until the synthesizer has taken `count` words, and returns them with times in ms. It
// asks no earlier than `after` ms from now: each question costs the page's thread a moment,
// which would move a note that is due just then.
export async function wordsAtSynth(page, count, { after = 0, timeout = 15000 } = {}) {
    await page.waitForTimeout(after);
    const deadline = Date.now() + timeout;
    for (;;) {
        const log = await synthLog(page);
        if (log.words.length >= count || Date.now() > deadline) {
            return log.words.map((w) => ({ word: w.word, ms: (w.frame / log.sampleRate) * 1000 }));
        }
        await page.waitForTimeout(100);
    }
}

// From now on the loudest sample the page's audio output has played lately, for `outputPeak`:
// what the page sounded, as the browser's audio has it, whatever made it.
export function listenToOutput(page) {
    return page.evaluate(() => {
        const audio = window.tonvelo.audio;
        const listener = audio.context.createAnalyser();
        listener.fftSize = 32768;
        audio.output.connect(listener);
        window.tonveloListener = listener;
    });
}

// The loudest sample of the last 32768 frames (0.7 s) the page's output played by when the
// audio's clock reaches `ms`, in [0, 1].
export async function outputPeak(page, ms) {
    await page.waitForFunction((ms) => window.tonvelo.audio.context.currentTime * 1000 >= ms, ms);
    return page.evaluate(() => {
        const samples = new Float32Array(window.tonveloListener.fftSize);
        window.tonveloListener.getFloatTimeDomainData(samples);
        return samples.reduce((peak, x) => Math.max(peak, Math.abs(x)), 0);
    });
}

// A check of what is heard when, on up to `tries` fresh pages of the session's site, each
// closed after: it passes with the first try whose timing holds. A busy shared machine now and
// then holds a browser's thread or its audio up long enough to move a note; a fault of the
// page's own is in every try. Each failed try is reported.
export async function timingTries(t, tries, session, check) {
    for (let i = 1; ; ++i) {
        const page = await open(session.browser.context, session.server.url);
        try {
            return await check(page);
        } catch (error) {
            if (!(error instanceof AssertionError) || i === tries) throw error;
            t.diagnostic(`try ${i}: ${error.message}`);
        } finally {
            await page.close();
        }
    }
}

// "+69" sounds key 69, "-60" silences key 60.
export function describe(word) {
    return `${(word >> 16) & 0x7f ? '+' : '-'}${(word >> 8) & 0x7f}`;
}

// The onsets of a four-bar playback among its words: each note's sounding word, each rest's word.
export function onsets(words) {
    const result = [];
    const kinds = 'NNNNRNNNNRNNNNNNNNNNNR';
    let i = 0;
    for (const kind of kinds) {
        result.push(words[i]);
        // A note's sounding and silencing word; a rest's one word.
        i += kind === 'N' ? 2 : 1;
    }
    return result;
}

// A canvas pixel of Picture1 at a point of the staff picture, as [r, g, b].
export function staffPixel(page, x, y) {
    return page.evaluate(([x, y]) => {
        const canvas = document.querySelector('#Picture1 canvas');
        const k = canvas.width / 1848;
        const data = canvas.getContext('2d').getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data;
        return [data[0], data[1], data[2]];
    }, [x, y]);
}
