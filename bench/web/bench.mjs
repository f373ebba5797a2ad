// The web page's figures, in headless Chromium on localhost: a four-bar playback's event times
// at the synthesizer against the ideal schedule; navigation to a usable page, first visit and
// from the offline copy; the site's size; the processor time of the browser's processes, idle
// with the audio suspended and during a playback; the page's memory. Prints figures only.
//   node bench/web/bench.mjs [PLAYBACKS]        (after scripts/web --build)

import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fourBarOnsets, onsets, siteDir, startServer } from '../../tests/web/harness.mjs';

const playbacks = Number(process.argv[2] || 5);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

function siteBytes(dir) {
    let total = 0;
    for (const entry of readdirSync(dir)) {
        const path = join(dir, entry);
        total += statSync(path).isDirectory() ? siteBytes(path) : statSync(path).size;
    }
    return total;
}

// The processor time so far of a process and all its descendants, in seconds.
function treeSeconds(pid) {
    const children = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const parent = Number(fields[1]);
            const ticks = Number(fields[11]) + Number(fields[12]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push({ pid: Number(entry), ticks });
        } catch { /* gone meanwhile */ }
    }
    let ticks = 0;
    const visit = (p) => {
        for (const child of children.get(p) || []) {
            ticks += child.ticks;
            visit(child.pid);
        }
    };
    visit(pid);
    try {
        const own = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const fields = own.slice(own.lastIndexOf(')') + 2).split(' ');
        ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* */ }
    return ticks / ticksPerSecond;
}

// The memory of the page's renderer process (the renderer that has worked the most), in MB:
// resident, and proportional (shared pages counted by their share).
function pageMegabytes() {
    let busiest = null;
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            if (!readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('--type=renderer')) continue;
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const ticks = Number(fields[11]) + Number(fields[12]);
            if (!busiest || ticks > busiest.ticks) busiest = { pid: entry, ticks };
        } catch { /* gone meanwhile */ }
    }
    const rollup = readFileSync(`/proc/${busiest.pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(rollup)[1]) / 1024;
    return { rss: field('Rss'), pss: field('Pss') };
}

async function cpuShare(pid, milliseconds, during = () => {}) {
    const start = treeSeconds(pid);
    const t0 = performance.now();
    await Promise.all([during(), new Promise((done) => setTimeout(done, milliseconds))]);
    const seconds = (performance.now() - t0) / 1000;
    return (100 * (treeSeconds(pid) - start)) / seconds;
}

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--mute-audio'];
if (process.getuid() === 0) args.push('--no-sandbox');
const server = await startServer(siteDir, { isolated: true });
const browser = await chromium.launch({ executablePath: chromiumPath, args });
// The browser's own process: this one's child.
const pid = Number(readdirSync('/proc').find((entry) => {
    try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === process.pid
            && readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('chrom');
    } catch {
        return false;
    }
}));
const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });

// Navigation: from the request to the program's page built and started up.
const usableAfter = (page) => page.evaluate(() => new Promise((done) => {
    const mark = () => performance.getEntriesByName('tonvelo-ready')[0];
    const wait = () => (mark() ? done(mark().startTime) : setTimeout(wait, 5));
    wait();
}));
const page = await context.newPage();
await page.goto(server.url);
const firstVisit = await usableAfter(page);
await page.evaluate(() => navigator.serviceWorker.ready);
await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
const cached = [];
for (let i = 0; i < 5; ++i) {
    await page.reload();
    cached.push(await usableAfter(page));
}
cached.sort((a, b) => a - b);

console.log('Tonvelo in headless Chromium on localhost');
console.log(`site: ${(siteBytes(siteDir) / 1e6).toFixed(2)} MB in ${siteDir}`);
console.log(`navigation to a usable page: first visit ${firstVisit.toFixed(0)} ms, from the offline copy ${cached[2].toFixed(0)} ms (median of 5; ${cached[0].toFixed(0)}-${cached[4].toFixed(0)})`);

// Playbacks, each started by a click; the words' frames at the synthesizer give the onsets,
// the click handler's end the total.
await page.click('#Command4-83'); // the gesture that starts the audio
await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
await page.waitForTimeout(600);
console.log(`\nfour-bar playback at the synthesizer (sample rate ${await page.evaluate(() => window.tonvelo.audio.context.sampleRate)} Hz), ms:`);
console.log('run   mean err   max err     total   cpu % of a core   late words');
const all = [];
for (let run = 1; run <= playbacks; ++run) {
    const before = (await page.evaluate(() => window.tonvelo.audio.log())).words.length;
    await page.waitForTimeout(Math.random() * 50);
    // The first word's moment on the page, for the total.
    await page.evaluate(() => {
        const audio = window.tonvelo.audio;
        const send = audio.send.bind(audio);
        window.firstSent = null;
        audio.send = (word, stamp) => {
            window.firstSent ??= performance.now();
            return send(word, stamp);
        };
    });
    const cpu = await cpuShare(pid, 6500, () => page.click('#Command3'));
    await page.waitForTimeout(200);
    const log = await page.evaluate(() => window.tonvelo.audio.log());
    const words = log.words.slice(before).map((w) => ({ ms: (w.frame / log.sampleRate) * 1000, target: w.target }));
    const starts = onsets(words);
    const errors = starts.map((w, i) => Math.abs(w.ms - starts[0].ms - fourBarOnsets[i]));
    const span = await page.evaluate(() => performance.getEntriesByName('Command3').at(-1));
    // The handler's end, at the synthesizer: placed as the words are, by its distance from the
    // first word's moment on the page.
    const firstSent = await page.evaluate(() => window.firstSent);
    const total = span.startTime + span.duration - firstSent;
    // Words that came after their frame had been rendered (none, when the lead is enough).
    const late = words.filter((w) => w.target >= 0 && w.ms - (w.target / log.sampleRate) * 1000 > 1.5).length;
    const r = { mean: errors.reduce((a, b) => a + b) / errors.length, max: Math.max(...errors), total, cpu, late };
    all.push(r);
    console.log(`${String(run).padEnd(4)} ${r.mean.toFixed(3).padStart(9)} ${r.max.toFixed(3).padStart(9)} ${r.total.toFixed(2).padStart(9)} ${r.cpu.toFixed(2).padStart(9)} ${String(r.late).padStart(12)}`);
    await page.waitForTimeout(700);
}
const mean = (k) => all.reduce((a, r) => a + r[k], 0) / all.length;
console.log(`all  ${mean('mean').toFixed(3).padStart(9)} ${Math.max(...all.map((r) => r.max)).toFixed(3).padStart(9)} ${mean('total').toFixed(2).padStart(9)} ${mean('cpu').toFixed(2).padStart(9)}   (worst for max)`);

// A press to its sound: from the click's event to the moment the speakers play the frame the
// synthesizer sounded its note at.
await page.evaluate(() => {
    window.clicks = [];
    document.addEventListener('click', (event) => window.clicks.push(event.timeStamp), true);
});
const latencies = [];
for (let i = 0; i < 5; ++i) {
    const before = (await page.evaluate(() => window.tonvelo.audio.log())).words.length;
    await page.click(`#Command4-${6 * (i + 1) + 2}`);
    await page.waitForTimeout(900);
    latencies.push(await page.evaluate((before) => window.tonvelo.audio.log().then((log) => {
        const context = window.tonvelo.audio.context;
        const stamp = context.getOutputTimestamp();
        const heard = stamp.performanceTime + (log.words[before].frame / log.sampleRate - stamp.contextTime) * 1000;
        return heard - window.clicks.at(-1);
    }), before));
}
latencies.sort((a, b) => a - b);
console.log(`\na press to its sound at the speakers: median ${latencies[2].toFixed(1)} ms (${latencies[0].toFixed(1)}-${latencies[4].toFixed(1)}), the browser's output latency ${(await page.evaluate(() => window.tonvelo.audio.context.outputLatency * 1000)).toFixed(1)} ms of it`);

// Idle: 30 s of silence suspend the audio; then ten seconds of nothing.
await page.waitForFunction(() => window.tonvelo.audio.state() === 'suspended', null, { timeout: 40000 });
const idle = await cpuShare(pid, 10000);
const session = await context.newCDPSession(page);
await session.send('Performance.enable');
const { metrics } = await session.send('Performance.getMetrics');
const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value / 1e6;
const memory = pageMegabytes();
// What the page itself holds, as the browser counts it: its JavaScript, DOM and WebAssembly
// memory, the worklet's included.
const own = await page.evaluate(async () => (await performance.measureUserAgentSpecificMemory()).bytes / 1e6)
    .catch(() => NaN);
console.log(`\nbrowser processes, idle with the audio suspended: ${idle.toFixed(2)} % of a core`);
console.log(`page memory: its own ${own.toFixed(1)} MB (JavaScript heap ${heap.toFixed(1)} MB); its renderer process ${memory.pss.toFixed(1)} MB proportional, ${memory.rss.toFixed(1)} MB resident`);

await browser.close();
await server.stop();
