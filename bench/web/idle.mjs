// What the page's audio costs while it waits, in one browser engine (TONVELO_ENGINE: chromium,
// firefox or webkit): the processor time of all the browser's processes and of the audio
// server, with the page's audio suspended, running and silent, and during a four-bar playback;
// against, in the same run, a page with an empty audio context running (the engine's floor),
// the same with the page's inaudible constant in it, and a blank page. The candidates take
// turns, ROUNDS times, each in a fresh browser. Prints figures only.
//   tests/web/run.sh SITE ENGINE node bench/web/idle.mjs [ROUNDS]   (bench/web/run.sh runs it)

import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { engine, launch, siteDir, startServer } from '../../tests/web/harness.mjs';
import { browserProcess, cpuShare, median } from './measure.mjs';

const rounds = Number(process.argv[2] || 3);
const seconds = 6;
const processName = { chromium: 'chrom', firefox: 'firefox', webkit: 'WebKitWebDriver' }[engine];

// The audio server's processor time so far, in seconds (the private one of tests/with-pulse.sh).
function serverSeconds() {
    const pid = process.env.TONVELO_TEST_PULSE_PID;
    if (!pid) return NaN;
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
}

async function measured(pid, during) {
    const server = serverSeconds();
    const t0 = performance.now();
    const browser = await cpuShare(pid, seconds * 1000, during);
    return { browser, server: (100 * (serverSeconds() - server)) / ((performance.now() - t0) / 1000) };
}

// Pages of their own: an audio context made as the page makes its own (at load, waiting for a
// gesture) and started by a click, with nothing in it, or with the page's constant far below
// the output's last bit.
const folder = await mkdtemp(join(tmpdir(), 'tonvelo-idle-'));
const contextPage = (constant) => `<!doctype html><title>context</title><body style="height:100vh">
<script>
window.context = new AudioContext({ latencyHint: 'interactive' });
document.addEventListener('click', () => {
    context.resume();
    ${constant ? "if (!window.floor) { window.floor = new ConstantSourceNode(context, { offset: 1e-6 }); floor.connect(context.destination); floor.start(); }" : ''}
});
</script>`;
await writeFile(join(folder, 'empty.html'), contextPage(false));
await writeFile(join(folder, 'constant.html'), contextPage(true));
await writeFile(join(folder, 'blank.html'), '<!doctype html><title>blank</title>');
const pages = await startServer(folder);
const site = await startServer(siteDir);

async function candidate(name) {
    const browser = await launch({ audible: true });
    try {
        const pid = browserProcess(processName);
        if (name.startsWith('page')) {
            const page = await browser.context.newPage();
            // The page without its constant: what keeps WebKit's stream running, taken out.
            if (name === 'page-without-constant') {
                await page.addInitScript(() => {
                    window.ConstantSourceNode = class { connect() {} start() {} };
                });
            }
            await page.goto(site.url);
            await page.waitForSelector('#Command4-83');
            await page.mouse.click(600, 20);
            await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
            await page.waitForTimeout(2000);
            const silent = await measured(pid);
            await page.evaluate(() => window.tonvelo.audio.context.suspend());
            await page.waitForTimeout(1000);
            const suspended = await measured(pid);
            await page.mouse.click(600, 20);
            await page.waitForFunction(() => window.tonvelo.audio.state() === 'running');
            await page.waitForTimeout(1000);
            const playing = await measured(pid, () => page.click('#Command3'));
            return { suspended, silent, playing };
        }
        const page = await browser.context.newPage();
        await page.goto(`${pages.url}${name}.html`);
        await page.mouse.click(200, 200);
        if (name !== 'blank') await page.waitForFunction(() => window.context?.state === 'running');
        await page.waitForTimeout(2000);
        return { running: await measured(pid) };
    } finally {
        await browser.close();
    }
}

const names = ['page', 'page-without-constant', 'empty', 'constant', 'blank'];
const results = Object.fromEntries(names.map((n) => [n, []]));
for (let round = 0; round < rounds; ++round) {
    for (const name of names) {
        results[name].push(await candidate(name));
        process.stderr.write(`round ${round + 1}: ${name} ${JSON.stringify(results[name].at(-1))}\n`);
    }
}
await site.stop();
await pages.stop();
await rm(folder, { recursive: true, force: true });

const figure = (values) => `${median(values).toFixed(1)} (${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)})`;
console.log(`${engine}: % of a core, the browser's processes / the audio server, median (range) of ${rounds}:`);
const label = {
    page: 'the page', 'page-without-constant': 'the page without its constant', empty: 'an empty audio context, running', constant: 'the same with the page\'s -120 dB constant',
    blank: 'a blank page',
};
for (const name of names) {
    for (const state of Object.keys(results[name][0])) {
        const of = (who) => results[name].map((r) => r[state][who]);
        console.log(`  ${(`${label[name]}, ${state}`).padEnd(56)} ${figure(of('browser')).padEnd(18)} ${figure(of('server'))}`);
    }
}
