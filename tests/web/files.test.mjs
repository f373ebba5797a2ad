// The page's file menu: opened from the ファイル button and the background, each action as a
// pupil uses it (downloads, the file picker, a dropped file, the clipboard, a code typed in),
// bad files told about with nothing changed, undo and redo, the file's name in the title, and
// the melodies kept for the next visits: at every change, whatever the storage holds, and a
// full storage said once.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { download, launch, menu, open, ownBrowser, sharedSession, siteCopy, staffPixel, startServer, synthLog, unsupported, wordsAtSynth } from './harness.mjs';

const session = sharedSession();

const pressed = (page, n) => page.locator(`#Command4-${n}`).getAttribute('aria-pressed');

async function choose(page, buttons) {
    for (const n of buttons) await page.click(`#Command4-${n}`);
    await page.waitForFunction((n) => document.getElementById(`Command4-${n}`).getAttribute('aria-pressed') === 'true', buttons.at(-1));
}

// A shortcut as the page hears it, with Ctrl (and Shift): the drivers' key combinations differ.
function shortcut(page, key, shift = false) {
    return page.evaluate(([key, shift]) => document.activeElement.dispatchEvent(
        new KeyboardEvent('keydown', { key, ctrlKey: true, shiftKey: shift, bubbles: true, cancelable: true })), [key, shift]);
}

// Digits as a Japanese keyboard types them by default: full-width.
const wide = (digits) => digits.replace(/\d/g, (d) => String.fromCharCode(0xff10 + Number(d)));

// Column 0 on row 0 (D5), column 4 on row 5 (D4), column 13 on row 2 (A4).
const melody = [0, 29, 80];
const code = '10006000000003';

test('the menu opens under its button, and goes with Escape', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.click('#Command6');
    const menu = page.locator('#menu');
    await menu.waitFor({ state: 'visible' });
    // Of the arrangements' items, the one that changes the arrangement shown.
    const items = await page.$$eval('#menu button:not([hidden])', (b) => b.map((e) => e.firstChild.textContent));
    assert.deepEqual(items, ['開く…', '保存', '音を書き出す（WAV）', '楽譜を画像に書き出す（PNG）',
        '楽譜を2倍の画像に書き出す（PNG）', '印刷…', '元に戻す', 'やり直す', '旋律コードをコピー',
        '旋律コードを貼り付け', '旋律コードを入力…', '旋律のリンクをコピー', '前回の旋律を開く', '以前の旋律…',
        '名前…', '共用のコンピューター', '書き出しと印刷に音名を付ける', '書き出しと印刷に運指を付ける', '音色…',
        'ゆっくり再生', 'クラスの旋律を見る…', '表示：大きいボタン']);
    const button = await page.locator('#Command6').boundingBox();
    const box = await menu.boundingBox();
    assert.ok(Math.abs(box.x - button.x) < 1 && Math.abs(box.y - (button.y + button.height)) < 1, `menu at ${box.x},${box.y}`);
    // The keyboard moves within it; Escape closes it and gives the focus back.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'menu-open');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'menu-save');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Command6');
    assert.deepEqual(page.errors, []);
});

test('the menu at a right-click on the background, gone at a click elsewhere', { skip: unsupported('clickAfterRightClick') }, async () => {
    const page = await open(session.browser.context, session.server.url);
    const menu = page.locator('#menu');
    // A right-click on the window's background, not on a control.
    await page.mouse.click(900 * (1366 / 1904), 140 * (1366 / 1904), { button: 'right' });
    await menu.waitFor({ state: 'visible' });
    await page.mouse.click(10, 700);
    await menu.waitFor({ state: 'hidden' });
    assert.deepEqual(page.errors, []);
});

test('saved, then opened again from the file picker, silently', async () => {
    const page = await open(session.browser.context, session.server.url);
    await choose(page, melody);
    const saved = await download(page, 'save');
    assert.equal(saved.name, '旋律.mid');
    assert.equal(saved.bytes.subarray(0, 4).toString(), 'MThd');
    assert.ok(saved.bytes.includes(Buffer.from(`Tonvelo melody ${code}`)));

    await page.click('#Command1');
    await page.waitForFunction(() => location.hash === '#m=00000000000000');
    // The three previews all taken first: Firefox's audio takes its time as it starts.
    const words = (await wordsAtSynth(page, 6)).length;
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), menu(page, 'open')]);
    await chooser.setFiles({ name: 'hanako.mid', mimeType: 'audio/midi', buffer: saved.bytes });
    await page.waitForFunction((c) => location.hash === `#m=${c}`, code);
    for (const n of melody) assert.equal(await pressed(page, n), 'true', `button ${n}`);
    assert.deepEqual(await staffPixel(page, 286 - 13, 147), [0, 0, 0]);
    await page.waitForTimeout(300);
    assert.equal((await synthLog(page)).words.length, words, 'opening sounded');
    // The files made from it now carry its name, and so does the page's title, marked while
    // the melody differs from the file's; Ctrl+Z takes the change back.
    assert.equal((await download(page, 'save')).name, 'hanako.mid');
    assert.equal(await page.title(), 'hanako — Tonvelo　by Vaskeri');
    await page.click('#Command4-0');
    await page.waitForFunction(() => document.title.startsWith('*hanako'));
    await shortcut(page, 'z');
    await page.waitForFunction(() => document.title === 'hanako — Tonvelo　by Vaskeri');
    assert.equal(await pressed(page, 0), 'true');
    await shortcut(page, 'Z', true);
    await page.waitForFunction(() => document.title.startsWith('*hanako'));
    assert.equal(await pressed(page, 0), 'false');
    // After the reset the melody belongs to no file, and a save proposes a fresh name.
    await page.click('#Command1');
    await page.waitForFunction(() => document.title === 'Tonvelo　by Vaskeri');
    assert.match((await download(page, 'save')).name, /^旋律 \d+年\d+月\d+日 \d+時\d+分\.mid$/);
    // The reset taken back: the melody, changed, is the file's again, and Ctrl+S downloads it by
    // the file's name.
    await shortcut(page, 'z');
    await page.waitForFunction(() => document.title === '*hanako — Tonvelo　by Vaskeri');
    const [again] = await Promise.all([page.waitForEvent('download'), shortcut(page, 's')]);
    assert.equal(again.suggestedFilename(), 'hanako.mid');
    assert.deepEqual(page.errors, []);
});

// What a Chromebook's Files app does with a .mid once the page is installed: the manifest says
// the app opens melody files, and the browser hands the file chosen to the page's launch queue.
// The launch itself is the system's (the installed app and the Files app), which the driver
// cannot do: Chromium's own reading of the manifest is checked, and its launch queue given a
// file as the browser gives it, a handle to a file of the device.
test('an installed app opened with a melody file opens it', { skip: unsupported('launchQueue') }, async () => {
    const page = await session.browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.addInitScript(() => {
        const queue = window.launchQueue;
        const setConsumer = queue.setConsumer.bind(queue);
        queue.setConsumer = (consumer) => {
            window.tonveloLaunch = consumer;
            setConsumer(consumer);
        };
    });
    await page.goto(session.server.url);
    await page.waitForSelector('#Command4-83');
    // Chromium reads the file handler without a word against it (it says why it ignores one: an
    // action outside the app, an extension without its dot), for .mid within the app.
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const [handler] = JSON.parse(manifest.data).file_handlers;
    assert.equal(new URL(handler.action, session.server.url).href, new URL('./', session.server.url).href);
    assert.ok(handler.accept['audio/midi'].includes('.mid'));

    const good = Buffer.from('4D546864000000060000000101E04D54726B0000002500FF011D546F6E76656C6F206D656C6F647920333030303030303030303030303600FF2F00', 'hex');
    await page.waitForFunction(() => typeof window.tonveloLaunch === 'function');
    await page.evaluate(async (bytes) => {
        const folder = await navigator.storage.getDirectory();
        const handle = await folder.getFileHandle('taro.mid', { create: true });
        const writable = await handle.createWritable();
        await writable.write(new Uint8Array(bytes));
        await writable.close();
        await window.tonveloLaunch({ files: [handle], targetURL: location.href });
    }, [...good]);
    await page.waitForFunction(() => location.hash === '#m=30000000000006');
    assert.equal(await page.title(), 'taro — Tonvelo　by Vaskeri');
    assert.equal(await pressed(page, 2), 'true');
    assert.deepEqual(errors, []);
    await page.close();
});

test('a dropped file opens; a bad one is told about and changes nothing', async () => {
    const page = await open(session.browser.context, session.server.url);
    await choose(page, [3]);
    const drop = async (name, bytes) => {
        const transfer = await page.evaluateHandle(([n, b]) => {
            const t = new DataTransfer();
            t.items.add(new File([new Uint8Array(b)], n, { type: 'audio/midi' }));
            return t;
        }, [name, [...bytes]]);
        await page.dispatchEvent('#Picture1', 'drop', { dataTransfer: transfer });
    };
    await drop('text.mid', Buffer.from('hello'));
    await page.locator('#message').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#messageText').textContent(), 'text.mid：このファイルはMIDIファイルではありません。');
    await page.click('#message button');
    assert.equal(await pressed(page, 3), 'true');

    const good = Buffer.from('4D546864000000060000000101E04D54726B0000002500FF011D546F6E76656C6F206D656C6F647920333030303030303030303030303600FF2F00', 'hex');
    await drop('taro.mid', good);
    await page.waitForFunction(() => location.hash === '#m=30000000000006');
    assert.equal(await pressed(page, 2), 'true');
    assert.equal(await pressed(page, 3), 'false');
});

test('the sound and the pictures download', async () => {
    const page = await open(session.browser.context, session.server.url);
    await choose(page, melody);
    const sound = await download(page, 'sound');
    assert.equal(sound.name, '旋律.wav');
    assert.equal(sound.bytes.subarray(0, 4).toString(), 'RIFF');
    // 44.1 kHz stereo 16-bit, a second past the last note at 6 s.
    assert.equal(sound.bytes.readUInt32LE(24), 44100);
    assert.equal(sound.bytes.length, 44 + 7 * 44100 * 4);
    const rms = (from, to) => {
        let sum = 0;
        for (let i = from; i < to; ++i) sum += (sound.bytes.readInt16LE(44 + 4 * i) / 32768) ** 2;
        return Math.sqrt(sum / (to - from));
    };
    assert.ok(rms(0, 8820) > 0.01, 'the first note is silent');
    const at = (ms) => Math.round(ms * 44.1);
    assert.ok(rms(at(1552), at(1592)) < rms(at(1605), at(1645)) / 10, 'no rest before bar 2');

    for (const [item, width] of [['picture', 1848], ['largePicture', 3696]]) {
        const picture = await download(page, item);
        assert.equal(picture.bytes.subarray(1, 4).toString(), 'PNG');
        assert.equal(picture.bytes.readUInt32BE(16), width, item);
    }
});

test('a sound file that cannot be made is told about', async () => {
    const copy = await siteCopy();
    await rm(join(copy.dir, 'render-worker.js'));
    const changed = await startServer(copy.dir);
    try {
        await ownBrowser(async (context) => {
            const page = await open(context, changed.url);
            await choose(page, melody);
            await menu(page, 'sound');
            await page.locator('#message').waitFor({ state: 'visible' });
            assert.equal(await page.locator('#messageText').textContent(), '旋律.wav：ファイルを保存できませんでした。');
        });
    } finally {
        await changed.stop();
        await copy.remove();
    }
});

test('the code and the link on the clipboard', { skip: unsupported('clipboard') }, async () => {
    await session.browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await open(session.browser.context, session.server.url);
    await choose(page, melody);
    await menu(page, 'copyCode');
    await page.waitForFunction((c) => navigator.clipboard.readText().then((t) => t === c), code);
    await menu(page, 'copyLink');
    await page.waitForFunction((c) => navigator.clipboard.readText().then((t) => t.endsWith(`#m=${c}`)), code);

    // Pasting a code (in full-width digits, as a Japanese keyboard types them), and something
    // that is not one.
    await page.evaluate((text) => navigator.clipboard.writeText(text), wide('00000000000001'));
    await menu(page, 'pasteCode');
    await page.waitForFunction(() => location.hash === '#m=00000000000001');
    await page.evaluate(() => navigator.clipboard.writeText('hello'));
    await menu(page, 'pasteCode');
    await page.locator('#message').waitFor({ state: 'visible' });
    assert.match(await page.locator('#messageText').textContent(), /^旋律コードではありません。/);
    await page.click('#message button');
    await page.close();
});

test('the last melody after 終了', async () => {
    const page = await open(session.browser.context, session.server.url);
    // Column 13's upper レ.
    await choose(page, [78]);
    await page.waitForFunction(() => location.hash === '#m=00000000000001');

    // 終了 keeps the melody; a new visit starts empty and the menu brings it back.
    await page.click('#Command5');
    await page.waitForSelector('#ended');
    const next = await open(session.browser.context, session.server.url);
    assert.equal(await pressed(next, 78), 'false');
    await menu(next, 'openLast');
    await next.waitForFunction(() => location.hash === '#m=00000000000001');
    assert.equal(await pressed(next, 78), 'true');
});

test('the melodies kept are never worse than before: untouched visits keep nothing, the earlier ones are offered', async () => {
    const browser = await launch();
    try {
        const context = browser.context;
        const kept = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies') || '[]').map((k) => k.code));
        // A page left as a pupil leaves it: it goes elsewhere, then its tab is closed.
        const leave = async (page) => {
            await page.goto('about:blank');
            await page.close();
        };
        // A visit with a melody, left; a visit left untouched; one that opened the melody again.
        const first = await open(context, session.server.url);
        await choose(first, melody);
        await leave(first);
        await leave(await open(context, session.server.url));
        const again = await open(context, session.server.url);
        assert.deepEqual(await kept(again), [code]);
        await menu(again, 'openLast');
        await again.waitForFunction((c) => location.hash === `#m=${c}`, code);
        await leave(again);

        // Another melody is kept before it, newest first; both are offered by their time.
        const other = await open(context, session.server.url);
        assert.deepEqual(await kept(other), [code]);
        await choose(other, [5]);
        await other.click('#Command5');
        await other.waitForSelector('#ended');
        const last = await open(context, session.server.url);
        assert.deepEqual(await kept(last), ['60000000000000', code]);
        await menu(last, 'openEarlier');
        await last.locator('#keptDialog').waitFor({ state: 'visible' });
        const offered = await last.$$eval('#keptDialog button.kept', (b) => b.map((e) => e.textContent));
        assert.equal(offered.length, 2);
        assert.match(offered[1], new RegExp(`\\d+:\\d+\u3000${code}$`));
        await last.click('#keptDialog button.kept:nth-of-type(2)');
        await last.waitForFunction((c) => location.hash === `#m=${c}`, code);
    } finally {
        await browser.close();
    }
});

test('every change is kept at once: a tab closed without a word, or discarded, loses nothing', async () => {
    const page = await open(session.browser.context, session.server.url);
    const newest = () => page.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies'))[0]);
    await choose(page, [2]);
    assert.equal((await newest()).code, '30000000000000');
    await choose(page, [9]);
    assert.equal((await newest()).code, '34000000000000');
    // Undone, the melody before is kept again, in place of this visit's last.
    await shortcut(page, 'z');
    await page.waitForFunction(() => location.hash === '#m=30000000000000');
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies')));
    assert.equal(kept[0].code, '30000000000000');
    assert.equal(kept.filter((k) => k.session === kept[0].session).length, 1, 'a visit keeps one melody');
    const next = await open(session.browser.context, session.server.url);
    await menu(next, 'openLast');
    await next.waitForFunction(() => location.hash === '#m=30000000000000');
    // The first visit's melody is not the last one to this visit itself.
    await choose(next, [83]);
    await menu(next, 'openLast');
    await next.waitForFunction(() => location.hash === '#m=30000000000000');
    assert.deepEqual(next.errors, []);
    await next.close();
    await page.close();
});

test('storage spoilt by another version or another page of the site: each value is checked, the rest kept', async () => {
    const browser = await launch();
    try {
        const spoil = async (values) => {
            const page = await open(browser.context, session.server.url);
            await page.evaluate((values) => {
                localStorage.clear();
                for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
            }, values);
            await page.close();
            return open(browser.context, session.server.url);
        };
        const page = await spoil({
            'tonvelo.pupil': JSON.stringify({ name: 7, group: '3年1組', number: null }),
            'tonvelo.keptMelodies': JSON.stringify([{ code: 12345678901234, time: 1 }, { code: '16253416253416', time: 'soon' },
                'a melody', null, { code: '10000000000000', time: 100, session: 5 }, { code: '00000300000006', time: 50 }]),
            'tonvelo.lastMelody': '{"code": 1}',
            'tonvelo.arrangement': '{"largeButtons": true}',
        });
        assert.equal(await page.title(), '3年1組 — Tonvelo　by Vaskeri');
        await menu(page, 'openLast');
        await page.waitForFunction(() => location.hash === '#m=00000300000006');
        await choose(page, [0]);
        assert.deepEqual(page.errors, []);
        assert.deepEqual(page.problems, []);
        await page.close();

        // Values that are no JSON at all, or JSON of another shape: nothing to bring back.
        const other = await spoil({ 'tonvelo.pupil': 'null', 'tonvelo.keptMelodies': '{"0": "16253416253416"' });
        assert.equal(await other.title(), 'Tonvelo　by Vaskeri');
        await menu(other, 'openLast');
        await other.locator('#message').waitFor({ state: 'visible' });
        assert.equal(await other.locator('#messageText').textContent(), '前回の旋律はありません。');
        await other.click('#message button');
        await choose(other, [0]);
        assert.deepEqual(other.errors, []);
        assert.deepEqual(other.problems, []);
        // The melody is kept in place of what could not be read.
        assert.deepEqual(await other.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies')).map((k) => k.code)),
            ['10000000000000']);
    } finally {
        await browser.close();
    }
});

test('a full storage is said once, and what was kept before stays as it was', async () => {
    const browser = await launch();
    try {
        const earlier = await open(browser.context, session.server.url);
        await choose(earlier, [0]);
        await earlier.close();
        const page = await open(browser.context, session.server.url);
        // Another page of the site takes every byte the browser gives the site.
        await page.evaluate(() => {
            for (let size = 1 << 20, i = 0; size >= 1; size >>= 1) {
                try {
                    for (;;) localStorage.setItem(`filler${i++}`, 'x'.repeat(size));
                } catch (error) {
                    // Less, then.
                }
            }
        });
        await choose(page, [7]);
        await page.locator('#message').waitFor({ state: 'visible' });
        assert.equal(await page.locator('#messageText').textContent(), 'ブラウザーの保存場所がいっぱいのため、旋律と名前を残せません。');
        await page.click('#message button');
        await choose(page, [14]);
        await page.waitForTimeout(300);
        assert.equal(await page.evaluate(() => document.getElementById('message').open), false, 'said twice');
        assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies'))[0].code), '10000000000000');
        assert.deepEqual(page.errors, []);
        await page.evaluate(() => localStorage.clear());
    } finally {
        await browser.close();
    }
});

test('codes typed in as people write them: in groups, with hyphens, in full-width digits', async () => {
    const written = JSON.parse(await readFile(new URL('../support/written-codes.json', import.meta.url)));
    const page = await open(session.browser.context, session.server.url);
    // Each in turn into the dialog, then Enter: a code opens its melody, anything else is told
    // about and leaves the melody as it was.
    let shown = '00000000000000';
    for (const { name, text, code } of written) {
        await menu(page, 'typeCode');
        await page.locator('#codeDialog').waitFor({ state: 'visible' });
        await page.evaluate((t) => {
            document.getElementById('codeField').value = t;
            document.querySelector('#codeDialog form').requestSubmit();
        }, text);
        if (code) {
            shown = code;
            await page.waitForFunction((c) => location.hash === `#m=${c}`, code);
        } else {
            await page.locator('#message').waitFor({ state: 'visible' });
            assert.match(await page.locator('#messageText').textContent(), /^旋律コードではありません。/, name);
            await page.click('#message button');
            await page.locator('#message').waitFor({ state: 'hidden' });
            assert.equal(await page.evaluate(() => location.hash), `#m=${shown}`, name);
        }
        assert.equal(await page.$('#codeDialog'), null);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});
