// The page's rhythm and load time in one browser engine (TONVELO_ENGINE: chromium, firefox or
// webkit): four-bar playbacks recorded from the audio server, each note's onset against the
// design and the playback's length (tests/web/recording.mjs), and navigation to a usable page,
// first visit and from the offline copy. Prints figures only.
//   bench/web/run.sh [PLAYBACKS] [SITE]        (all three engines, each in what it needs)

import { engine, launch, open, siteDir, startServer } from '../../tests/web/harness.mjs';
import { cannotRecord, measure, melody, nestedPlayback } from '../../tests/web/recording.mjs';

const playbacks = Number(process.argv[2] || 5);
const site = process.argv[3] || siteDir;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;

const server = await startServer(site);
const browser = await launch({ audible: true });
console.log(`Tonvelo in ${engine} on localhost (${site})`);

// Navigation: from the request to the program's page built and started up.
async function usableAfter(page) {
    await page.waitForFunction(() => performance.getEntriesByName('tonvelo-ready').length > 0, null, { timeout: 30000 });
    return page.evaluate(() => performance.getEntriesByName('tonvelo-ready')[0].startTime);
}
const first = await browser.context.newPage();
await first.goto(server.url);
const firstVisit = await usableAfter(first);
await first.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
const cached = [];
for (let i = 0; i < 5; ++i) {
    await first.reload();
    cached.push(await usableAfter(first));
}
const isolated = await first.evaluate(() => crossOriginIsolated);
await first.close();
console.log(`navigation to a usable page: first visit ${firstVisit.toFixed(0)} ms, from the offline copy ${median(cached).toFixed(0)} ms (median of 5; ${range(cached)}); cross-origin isolated from the offline copy: ${isolated}`);

const reason = cannotRecord();
if (reason) {
    console.log(`no recording: ${reason}`);
} else {
    console.log('\nfour-bar playback as recorded from the audio server, ms against the design (19 notes):');
    console.log('run   mean err   max err      total');
    const all = [];
    for (let run = 1; run <= playbacks; ++run) {
        const page = await open(browser.context, `${server.url}#m=${melody}`);
        const result = measure((await nestedPlayback(page)).samples);
        await page.close();
        if (!result || result.errors.includes(null) || result.total === null) {
            console.log(`${String(run).padEnd(4)} a note was not found in the recording`);
            continue;
        }
        const errors = result.errors.map(Math.abs);
        const r = { mean: errors.reduce((a, b) => a + b) / errors.length, max: Math.max(...errors), total: result.total };
        all.push(r);
        console.log(`${String(run).padEnd(4)} ${r.mean.toFixed(2).padStart(9)} ${r.max.toFixed(2).padStart(9)} ${r.total.toFixed(2).padStart(10)}`);
    }
    if (all.length) {
        const mean = all.reduce((a, r) => a + r.mean, 0) / all.length;
        const totals = all.map((r) => r.total);
        console.log(`all  ${mean.toFixed(2).padStart(9)} ${Math.max(...all.map((r) => r.max)).toFixed(2).padStart(9)}   ${Math.min(...totals).toFixed(2)}-${Math.max(...totals).toFixed(2)}   (mean of means, worst max, totals' range)`);
    }
}

await browser.close();
await server.stop();
