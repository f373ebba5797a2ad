// A tap choosing a note and a second tap emptying it; the melody in the address and a fragment
// that is not one, at the start and while the page is open; ready for an iPad; a missing
// picture, and one asked for while another still loads; the page offline after a first visit,
// each file downloaded once by that visit, a new version replacing it only when it came whole,
// and two copies of the site on one server.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe as named, launch, listenToOutput, open, outputPeak, ownBrowser, sharedSession, siteCopy, staffPixel, startServer, unsupported, wordsAtSynth }
    from './harness.mjs';

const session = sharedSession();

const background = (page, id) => page.$eval(`#${id}`, (e) => e.style.backgroundColor);

test('a tap chooses a note, and a second tap empties its column', async () => {
    const touch = await launch({ touch: true });
    // A touch screen large enough for the design as it is.
    const page = await open(touch.context, session.server.url, { viewport: { width: 1920, height: 1080 } });
    // Column 3, ラ: the head centred at (677, 183) of the staff, the stem up from (690, 183).
    const head = [690 - 13, 183], stem = [690, 183 - 40];
    assert.deepEqual(await staffPixel(page, ...head), [255, 255, 255]);
    await page.tap('#Command4-20');
    await page.waitForFunction(() => document.getElementById('Command4-20').getAttribute('aria-pressed') === 'true');
    assert.equal(await background(page, 'Command4-20'), 'rgb(0, 255, 255)');
    assert.match(await page.$eval('#Command4-20 img', (i) => i.src), /\/32\.jpg$/);
    assert.deepEqual(await staffPixel(page, ...head), [0, 0, 0]);
    assert.deepEqual(await staffPixel(page, ...stem), [0, 0, 0]);
    await page.tap('#Command4-20');
    await page.waitForFunction(() => document.getElementById('Command4-20').getAttribute('aria-pressed') === 'false');
    assert.equal(await background(page, 'Command4-20'), 'rgb(255, 255, 255)');
    assert.match(await page.$eval('#Command4-20 img', (i) => i.src), /\/22\.jpg$/);
    assert.deepEqual(await staffPixel(page, ...head), [255, 255, 255]);
    assert.deepEqual(await staffPixel(page, ...stem), [255, 255, 255]);
    // One preview, for the choosing tap only.
    const words = await wordsAtSynth(page, 2, { after: 300 });
    assert.deepEqual(words.map((w) => named(w.word)), ['+69', '-69']);
    await touch.close();
});

test('the melody in the address: written on every change, opened silently, bad ones ignored', async () => {
    const page = await open(session.browser.context, session.server.url);
    assert.equal(await page.evaluate(() => location.hash), '');
    const historyLength = await page.evaluate(() => history.length);
    for (const n of [0, 14, 29, 83]) await page.click(`#Command4-${n}`);
    await page.waitForFunction(() => location.hash === '#m=10306000000006');
    await page.click('#Command4-14'); // column 2 emptied again
    await page.waitForFunction(() => location.hash === '#m=10006000000006');
    assert.equal(await page.evaluate(() => history.length), historyLength, 'the melody filled the history');
    const address = page.url();
    await page.close();

    const opened = await open(session.browser.context, address);
    for (const n of [0, 29, 83]) {
        assert.equal(await opened.locator(`#Command4-${n}`).getAttribute('aria-pressed'), 'true', `button ${n}`);
        assert.equal(await background(opened, `Command4-${n}`), 'rgb(0, 255, 255)');
    }
    assert.equal(await opened.locator('#Command4-14').getAttribute('aria-pressed'), 'false');
    // Column 0's D5 and column 13's D4 on the staff.
    assert.deepEqual(await staffPixel(opened, 286 - 13, 147), [0, 0, 0]);
    assert.deepEqual(await staffPixel(opened, 1598 - 13, 228), [0, 0, 0]);
    assert.match(await opened.locator('#Picture1').getAttribute('aria-description'), /1小節目：ラ、レ（高）、空き、ラ、休符。/);
    await opened.waitForTimeout(300);
    assert.equal(await opened.evaluate(() => window.tonvelo.audio.lastWord), -Infinity, 'it sounded before a press');
    await opened.close();

    for (const fragment of ['#m=1003000000000', '#m=10030000000007', '#m=1003000000000a', '#x=10030000000006', '#hello']) {
        const bad = await open(session.browser.context, session.server.url + fragment);
        const chosen = await bad.evaluate(() => [...document.querySelectorAll('[aria-pressed=true]')].length);
        assert.equal(chosen, 0, `${fragment} chose notes`);
        assert.equal(await bad.evaluate(() => location.hash), fragment);
        assert.deepEqual(bad.errors, []);
        await bad.close();
    }
});

test('the page follows its address: a melody pasted into it opens as a step, anything else is put back', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.click('#Command4-0');
    await page.waitForFunction(() => location.hash === '#m=10000000000000');
    // A link pasted into the tab, the back button: the melody of the address, silently.
    await page.evaluate(() => { location.hash = '#m=00000300000006'; });
    await page.waitForFunction(() => document.getElementById('Command4-32').getAttribute('aria-pressed') === 'true');
    assert.equal(await page.locator('#Command4-0').getAttribute('aria-pressed'), 'false');
    assert.equal(await page.locator('#Command4-83').getAttribute('aria-pressed'), 'true');
    // Something that is no melody: the address shows the melody on the screen again.
    await page.evaluate(() => { location.hash = '#hello'; });
    await page.waitForFunction(() => location.hash === '#m=00000300000006');
    // The address's melody was a step: Ctrl+Z takes it back.
    await page.evaluate(() => document.activeElement.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true })));
    await page.waitForFunction(() => location.hash === '#m=10000000000000');
    assert.equal(await page.locator('#Command4-0').getAttribute('aria-pressed'), 'true');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('ready for an iPad: its sound past the ringer switch, its icon and name on the home screen', async () => {
    const page = await session.browser.context.newPage();
    // Safari's setting, where the engine here has none.
    await page.addInitScript(() => {
        if (!navigator.audioSession) Object.defineProperty(navigator, 'audioSession', { value: { type: 'auto' } });
    });
    await page.goto(session.server.url);
    await page.waitForSelector('#Command4-83');
    assert.equal(await page.evaluate(() => navigator.audioSession.type), 'playback');
    const home = await page.evaluate(async () => {
        const meta = (name) => document.querySelector(`meta[name="${name}"]`)?.content;
        const icon = await fetch(document.querySelector('link[rel="apple-touch-icon"]').href);
        const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
        return {
            capable: meta('apple-mobile-web-app-capable'), title: meta('apple-mobile-web-app-title'),
            icon: [icon.status, icon.headers.get('content-type')],
            display: manifest.display, orientation: manifest.orientation,
        };
    });
    // The installed app opens as the device is held: the page chooses what fits.
    assert.deepEqual(home, { capable: 'yes', title: 'Tonvelo', icon: [200, 'image/png'], display: 'standalone', orientation: 'any' });
    await page.close();
});

test('a missing or broken picture: the built-in picture of the same look stands in', () => ownBrowser(async (context) => {
    const copy = await siteCopy();
    await rm(join(copy.dir, '32.jpg'));
    await writeFile(join(copy.dir, '23.jpg'), 'not a picture');
    const changed = await startServer(copy.dir);
    try {
        const page = await open(context, changed.url);
        await page.click('#Command4-20');
        await page.waitForFunction(() => /chosen2\.png$/.test(document.querySelector('#Command4-20 img').src));
        assert.ok(await page.$eval('#Command4-20 img', (i) => i.complete && i.naturalWidth === 65));
        await page.click('#Command4-27'); // column 4's ソ, then back: its normal picture is 23.jpg
        await page.click('#Command4-27');
        await page.waitForFunction(() => /notename3\.png$/.test(document.querySelector('#Command4-27 img').src));
        // The other pictures are the site's.
        await page.click('#Command4-19');
        await page.waitForFunction(() => /\/31\.jpg$/.test(document.querySelector('#Command4-19 img').src));
        await page.close();
    } finally {
        await changed.stop();
        await copy.remove();
    }
}));

test('a picture asked for while another still loads: that load ends, then the latest shows', () => ownBrowser(async (context) => {
    // The built-in pictures come slowly, and the melody in the address asks for the site's as
    // soon as the page is built (column 0's ラ chosen, 30.jpg; the rest the normal 2n.jpg).
    const slow = await startServer(undefined, { hold: (url) => (/notename\d\.png$/.test(url) ? 500 : 0) });
    try {
        const page = await context.newPage();
        await page.addInitScript(() => {
            window.cutLoads = [];
            const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
            Object.defineProperty(HTMLImageElement.prototype, 'src', { ...src, set(url) {
                if (this.getAttribute('src') && !this.complete) window.cutLoads.push(this.getAttribute('src'));
                src.set.call(this, url);
            } });
        });
        await page.goto(`${slow.url}#m=10000000000000`);
        await page.waitForFunction(() => {
            const pictures = [...document.querySelectorAll('[id^="Command4-"] img')];
            return pictures.length === 84 && pictures.every((img) => /\/[23]\d\.jpg$/.test(img.src) && img.complete);
        });
        const chosen = await page.$$eval('[id^="Command4-"] img', (list) => list.filter((img) => /\/3\d\.jpg$/.test(img.src)).map((img) => img.parentElement.id));
        assert.deepEqual(chosen, ['Command4-0']);
        assert.deepEqual(await page.evaluate(() => window.cutLoads), []);
        await page.close();
    } finally {
        await slow.stop();
    }
}));

const cacheNames = (page) => page.evaluate(() => caches.keys());

test('offline after a first visit: opens and sounds with the server gone', () => ownBrowser(async (context) => {
    const local = await startServer();
    const page = await open(context, local.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 })
        .catch(() => {});
    await local.stop();
    await page.reload();
    await page.waitForSelector('#Command4-83');
    // The notes rendered from the offline copy, and the audio running a while (WebKitGTK's
    // output loses what comes soon after the audio starts: see soundOnResume in engines.mjs).
    await page.mouse.click(600, 20);
    await page.waitForFunction(() => window.tonvelo.audio.ready && window.tonvelo.audio.state() === 'running');
    await page.waitForTimeout(1500);
    await listenToOutput(page);
    await page.click('#Command4-0');
    const words = await wordsAtSynth(page, 2, { after: 300 });
    assert.deepEqual(words.map((w) => named(w.word)), ['+74', '-74']);
    assert.ok(await outputPeak(page, words[0].ms + 50) > 0.05, 'the page sounded nothing');
    await page.close();
}));

test('a first visit downloads each file once, and the offline copy is of the files as the server has them', (t) => ownBrowser(async (context) => {
    const copy = await siteCopy();
    const picture = join(copy.dir, 'artwork', 'play.png');
    const changed = Buffer.concat([await readFile(picture), Buffer.from('changed')]);
    const answers = [];
    let changes = 0;
    const local = await startServer(copy.dir, {
        sent: (answer) => answers.push(answer),
        // A file the page has loaded changes on the server before the offline copy is made.
        hold: (url) => {
            if (url.endsWith('/sw.js') && changes++ === 0) writeFileSync(picture, changed);
            return 0;
        },
    });
    try {
        const page = await open(context, local.url);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
        const path = (url) => new URL(url, local.url).pathname;
        const downloads = new Map();
        for (const { url, status } of answers)
            if (status === 200) downloads.set(path(url), (downloads.get(path(url)) || 0) + 1);
        const reason = unsupported('httpCache');
        if (reason) {
            t.diagnostic(`each file once: not judged (${reason})`);
        } else {
            assert.ok(answers.some(({ status }) => status === 304), 'nothing was confirmed rather than sent again');
            const twice = [...downloads].filter(([file, count]) => count > 1 && file !== '/artwork/play.png');
            assert.deepEqual(twice, [], 'downloaded more than once');
            assert.equal(downloads.get('/artwork/play.png'), 2, 'the changed file was not sent again');
        }
        const kept = await page.evaluate(async () => (await (await caches.match('artwork/play.png')).arrayBuffer()).byteLength);
        assert.equal(kept, changed.length, 'the offline copy keeps the file as it was');
        await page.close();
    } finally {
        await local.stop();
        await copy.remove();
    }
}));

test('a new version of the site replaces the cached one on the next visit', () => ownBrowser(async (context) => {
    const copy = await siteCopy();
    const local = await startServer(copy.dir);
    try {
        const page = await open(context, local.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        const [first] = await cacheNames(page);

        // A new build: another page, so another version of the offline copy.
        const index = join(copy.dir, 'index.html'), worker = join(copy.dir, 'sw.js');
        await writeFile(index, (await readFile(index, 'utf8')).replace('<head>', '<head>\n<meta name="build" content="new">'));
        await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const version = '[0-9a-f]+'/, "const version = 'new'"));

        // The next visit still shows the cached version, and brings the new one in meanwhile.
        await page.reload();
        await page.waitForSelector('#Command4-83');
        assert.equal(await page.$('meta[name=build]'), null);
        for (let tries = 0; (await cacheNames(page)).join() !== 'tonvelo-/-new'; ++tries) {
            assert.ok(tries < 100, `the caches are ${await cacheNames(page)}, from ${first}`);
            await page.waitForTimeout(100);
        }
        // The visit after it shows the new version.
        await page.reload();
        await page.waitForSelector('#Command4-83');
        assert.notEqual(await page.$('meta[name=build]'), null);
        await page.close();
    } finally {
        await local.stop();
        await copy.remove();
    }
}));

test('a new version that does not arrive whole leaves the old copy working offline', () => ownBrowser(async (context) => {
    const copy = await siteCopy();
    const local = await startServer(copy.dir);
    try {
        const page = await open(context, local.url);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        const [first] = await cacheNames(page);

        // A deploy cut short: a new version, its program missing.
        const worker = join(copy.dir, 'sw.js');
        await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const version = '[0-9a-f]+'/, "const version = 'cut'"));
        await rm(join(copy.dir, 'tonvelo.wasm'));
        await page.reload();
        await page.waitForSelector('#Command4-83');
        await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {}));
        await page.waitForTimeout(1000);
        assert.deepEqual(await cacheNames(page), [first]);

        // Offline, the old copy opens and works.
        await local.stop();
        await page.reload();
        await page.waitForSelector('#Command4-83');
        await page.click('#Command4-20');
        await page.waitForFunction(() => document.getElementById('Command4-20').getAttribute('aria-pressed') === 'true');
        assert.deepEqual(page.errors, []);
        await page.close();
    } finally {
        await local.stop().catch(() => {});
        await copy.remove();
    }
}));

test('two copies of the site on one server keep each its own offline copy', () => ownBrowser(async (context) => {
    const a = await siteCopy(), b = await siteCopy();
    const both = await mkdtemp(join(tmpdir(), 'tonvelo-two-'));
    await rename(a.dir, join(both, 'a'));
    await rename(b.dir, join(both, 'b'));
    const local = await startServer(both);
    try {
        let names = [];
        for (const place of ['a', 'b']) {
            const page = await open(context, `${local.url}${place}/`);
            await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
            names = await cacheNames(page);
            await page.close();
        }
        assert.equal(names.filter((n) => n.startsWith('tonvelo-/a/-')).length, 1, names.join());
        assert.equal(names.filter((n) => n.startsWith('tonvelo-/b/-')).length, 1, names.join());
        await local.stop();
        for (const place of ['a', 'b']) {
            const offline = await open(context, `${local.url}${place}/`);
            assert.deepEqual(offline.errors, [], place);
            await offline.close();
        }
    } finally {
        await local.stop().catch(() => {});
        await rm(both, { recursive: true, force: true });
    }
}));
