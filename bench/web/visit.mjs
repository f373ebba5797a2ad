// What a pupil's first visit costs the school's network, and how soon the page's first press
// sounds, in one browser engine (TONVELO_ENGINE: chromium, firefox or webkit): the requests the
// server answered and the bytes it sent, on a first visit (the page and its offline copy) and on
// the visit after it (from the offline copy); then a press as soon as the page is usable, on a
// first visit and from the offline copy, and when its note sounds. Prints figures only.
//   tests/web/run.sh SITE ENGINE node bench/web/visit.mjs [ROUNDS]   (bench/web/run.sh runs it)

import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { engine, launch, siteDir, startServer } from '../../tests/web/harness.mjs';
import { median } from './measure.mjs';

const rounds = Number(process.argv[2] || 3);

function siteFiles(dir) {
    let files = 0, bytes = 0;
    for (const entry of readdirSync(dir)) {
        const path = join(dir, entry);
        if (statSync(path).isDirectory()) {
            const inside = siteFiles(path);
            files += inside.files;
            bytes += inside.bytes;
        } else if (!entry.endsWith('.txt')) {
            ++files;
            bytes += statSync(path).size;
        }
    }
    return { files, bytes };
}

// What the server answered while `during` ran.
async function answered(server, during) {
    const from = server.answers.length;
    await during();
    const answers = server.answers.slice(from);
    const sent = answers.filter((a) => a.status === 200);
    const paths = new Map();
    for (const { url } of sent) paths.set(url, (paths.get(url) || 0) + 1);
    return {
        requests: answers.length,
        sent: sent.length,
        confirmed: answers.filter((a) => a.status === 304).length,
        bytes: answers.reduce((sum, a) => sum + a.bytes, 0),
        twice: [...paths.values()].filter((n) => n > 1).length,
    };
}

const ready = (page) => page.waitForFunction(() => performance.getEntriesByName('tonvelo-ready').length > 0, null, { timeout: 30000 });

// A press as soon as the page is usable, and not before 450 ms after the navigation began (as a
// pupil quick off the mark presses): when it came (ms after the navigation began) and how
// long after it its note sounds, the page's own part (from the click to the note's frame, by
// the audio's clock as the note was placed); and of that, how long after the audio ran (the
// browser starts it only at the press, its first gesture).
async function pressAtLoad(page) {
    await page.evaluate(() => {
        window.benchPress = { placed: null, running: 0 };
        document.addEventListener('click', (event) => { window.benchPress.click = event.timeStamp; }, true);
        const audio = window.tonvelo.audio;
        audio.context?.addEventListener('statechange', () => {
            if (audio.context.state === 'running') window.benchPress.running ||= performance.now();
        });
        const watch = () => {
            if (!audio.notes) return setTimeout(watch, 1);
            const play = audio.notes.play.bind(audio.notes);
            audio.notes.play = (word, frame) => {
                window.benchPress.placed ??= { now: performance.now(), audio: audio.context.currentTime * 1000, frame: frame / audio.context.sampleRate * 1000 };
                play(word, frame);
            };
        };
        watch();
    });
    await page.waitForFunction(() => performance.now() >= 450);
    await page.click('#Command4-20');
    await page.waitForFunction(() => window.benchPress.placed !== null, null, { timeout: 30000 });
    const { click, placed, running } = await page.evaluate(() => window.benchPress);
    const sounds = placed.now + placed.frame - placed.audio;
    return { at: click, late: sounds - click, afterRunning: sounds - Math.max(click, running) };
}

const site = siteFiles(siteDir);
console.log(`Tonvelo in ${engine} on localhost: the site ${(site.bytes / 1e6).toFixed(2)} MB in ${site.files} files`);
const visits = [], presses = { first: [], offline: [] };
for (let round = 0; round < rounds; ++round) {
    const answers = [];
    const server = await startServer(siteDir, { sent: (answer) => answers.push(answer) });
    server.answers = answers;
    const browser = await launch({ audible: true });
    try {
        const page = await browser.context.newPage();
        const first = await answered(server, async () => {
            await page.goto(server.url);
            await ready(page);
            await page.waitForFunction(() => navigator.serviceWorker?.controller !== null, null, { timeout: 30000 });
            // Until the offline copy holds every file.
            await page.waitForFunction(async () => {
                const names = await caches.keys();
                return names.length > 0 && (await (await caches.open(names[0])).keys()).length > 0;
            }, null, { timeout: 30000 });
            await page.waitForTimeout(1000);
        });
        const again = await answered(server, async () => {
            await page.reload();
            await ready(page);
            await page.waitForTimeout(1000);
        });
        visits.push({ first, again });
        await page.close();

        // A press as the page becomes usable, on a first visit (a fresh browser) and from the
        // offline copy (this one's, warm).
        const offline = await browser.context.newPage();
        await offline.goto(server.url);
        await ready(offline);
        presses.offline.push(await pressAtLoad(offline));
        await offline.close();
    } finally {
        await browser.close();
    }
    const fresh = await launch({ audible: true });
    try {
        const page = await fresh.context.newPage();
        await page.goto(server.url);
        await ready(page);
        presses.first.push(await pressAtLoad(page));
    } finally {
        await fresh.close();
        await server.stop();
    }
    process.stderr.write(`round ${round + 1}: ${JSON.stringify({ visit: visits.at(-1), press: presses.first.at(-1), offline: presses.offline.at(-1) })}\n`);
}

const range = (values, digits = 0) => {
    const least = Math.min(...values), most = Math.max(...values);
    return least.toFixed(digits) === most.toFixed(digits) ? least.toFixed(digits) : `${least.toFixed(digits)}-${most.toFixed(digits)}`;
};
for (const [what, key] of [['first visit', 'first'], ['the visit after it', 'again']]) {
    const of = (field) => visits.map((v) => v[key][field]);
    console.log(`${what}: ${range(of('requests'))} requests (${range(of('sent'))} sent, ${range(of('confirmed'))} confirmed unchanged), `
        + `${range(of('bytes').map((b) => b / 1e6), 2)} MB; files sent twice: ${range(of('twice'))}`);
}
for (const [what, key] of [['first visit', 'first'], ['from the offline copy', 'offline']]) {
    const list = presses[key];
    console.log(`a press at load, ${what}: pressed at ${range(list.map((p) => p.at))} ms, `
        + `its note ${median(list.map((p) => p.late)).toFixed(1)} ms after it (median of ${list.length}; ${range(list.map((p) => p.late), 1)}), `
        + `${median(list.map((p) => p.afterRunning)).toFixed(1)} ms after the audio ran (${range(list.map((p) => p.afterRunning), 1)})`);
}
