// The pupil's name and the class's overview on the page: the name asked for from the menu,
// kept for the next visit, in the title and the saved file; a class read from files, a ZIP
// made here as a Windows computer makes one (Shift-JIS names, no UTF-8 flag), and pasted links,
// sorted by number, with the broken files listed; a melody played from the list.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, launch, open, sharedSession, wordsAtSynth } from './harness.mjs';

const session = sharedSession();

async function menu(page, item) {
    await page.click('#Command6');
    await page.waitForSelector('#menu:not([hidden])');
    await page.click(`#menu-${item}`);
}

// A melody file of the program's own, from the page: made by a pupil's save.
async function savedFile(page) {
    const [file] = await Promise.all([page.waitForEvent('download'), menu(page, 'save')]);
    return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

function crc32(bytes) {
    let crc = ~0;
    for (const b of bytes) {
        crc ^= b;
        for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc >>> 0;
}

// A ZIP of stored files, each name given as its bytes, without the UTF-8 flag.
function zipOf(entries) {
    const locals = [], centrals = [];
    let offset = 0;
    for (const [name, data] of entries) {
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034b50, 0);
        local.writeUInt16LE(20, 4);
        local.writeUInt32LE(crc32(data), 14);
        local.writeUInt32LE(data.length, 18);
        local.writeUInt32LE(data.length, 22);
        local.writeUInt16LE(name.length, 26);
        const central = Buffer.alloc(46);
        central.writeUInt32LE(0x02014b50, 0);
        central.writeUInt16LE(20, 4);
        central.writeUInt16LE(20, 6);
        central.writeUInt32LE(crc32(data), 16);
        central.writeUInt32LE(data.length, 20);
        central.writeUInt32LE(data.length, 24);
        central.writeUInt16LE(name.length, 28);
        central.writeUInt32LE(offset, 42);
        locals.push(local, name, data);
        centrals.push(central, name);
        offset += 30 + name.length + data.length;
    }
    const directory = Buffer.concat(centrals);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(entries.length, 8);
    end.writeUInt16LE(entries.length, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...locals, directory, end]);
}

test('the pupil\'s name: asked for once, kept, in the title and in the saved file', async () => {
    const page = await open(session.browser.context, session.server.url);
    await menu(page, 'pupil');
    await page.locator('#pupilDialog').waitFor({ state: 'visible' });
    // 組 as a grade and a class, a number alone taking its word; the number typed full-width.
    await page.fill('#pupilName', '山田たろう');
    await page.fill('#pupilGrade', '3');
    await page.fill('#pupilClass', '1組');
    await page.fill('#pupilNumber', '７');
    assert.deepEqual(await page.$$eval('#pupilGradeChoices option', (o) => o.map((e) => e.value)),
        ['1年', '2年', '3年', '4年', '5年', '6年']);
    await page.click('#pupilForm button[type=submit]');
    await page.waitForFunction(() => document.title === '3年1組 7番 山田たろう — Tonvelo　by Vaskeri');
    await page.click('#Command4-0');
    const saved = await savedFile(page);
    assert.equal(saved.name, '7 山田たろう.mid');
    assert.ok(saved.bytes.includes(Buffer.from('3年1組 7番 山田たろう')), 'no track name');
    assert.ok(saved.bytes.includes(Buffer.from('Tonvelo pupil 山田たろう\t3年1組\t7')));
    const next = await open(session.browser.context, session.server.url);
    assert.equal(await next.title(), '3年1組 7番 山田たろう — Tonvelo　by Vaskeri');
    // Asked again, the dialog shows what was given, 組 in its two parts.
    await menu(next, 'pupil');
    await next.locator('#pupilDialog').waitFor({ state: 'visible' });
    assert.deepEqual(await next.$$eval('#pupilForm input', (i) => i.map((e) => e.value)), ['山田たろう', '3年', '1組', '7']);
    await next.keyboard.press('Escape');
    assert.deepEqual(page.errors, []);
});

test('a computer the pupils share: the name asked at every visit and kept for that visit only', async () => {
    const browser = await launch();
    try {
        const first = await open(browser.context, session.server.url);
        await menu(first, 'pupil');
        await first.fill('#pupilName', 'たろう');
        await first.click('#pupilForm button[type=submit]');
        await first.waitForFunction(() => document.title.startsWith('たろう — '));
        await menu(first, 'sharedComputer');
        assert.equal(await first.locator('#menu-sharedComputer').getAttribute('aria-checked'), 'true');
        assert.equal(await first.evaluate(() => localStorage.getItem('tonvelo.pupil')), null);
        assert.equal(await first.title(), 'たろう — Tonvelo　by Vaskeri', 'the name holds for the visit');
        for (const pupil of ['はなこ', 'じろう']) {
            const visit = await open(browser.context, session.server.url);
            await visit.locator('#pupilDialog').waitFor({ state: 'visible' });
            assert.deepEqual(await visit.$$eval('#pupilForm input', (i) => i.map((e) => e.value)), ['', '', '', '']);
            assert.equal(await visit.locator('#menu-sharedComputer').getAttribute('aria-checked'), 'true');
            await visit.fill('#pupilName', pupil);
            await visit.click('#pupilForm button[type=submit]');
            await visit.waitForFunction((p) => document.title === `${p} — Tonvelo　by Vaskeri`, pupil);
            assert.equal(await visit.evaluate(() => localStorage.getItem('tonvelo.pupil')), null);
            assert.deepEqual(visit.errors, []);
        }
    } finally {
        await browser.close();
    }
});

test('the class from files, a ZIP and pasted links, sorted, with the broken files listed, and played', async () => {
    // Files without a pupil's name: named by their files.
    const first = await open(session.browser.context, session.server.url);
    await first.evaluate(() => localStorage.removeItem('tonvelo.pupil'));
    const page = await open(session.browser.context, session.server.url);
    // Three pupils' files: the one saved above by name, and two without names from codes.
    const melody = async (code) => {
        await page.evaluate((c) => { location.hash = `#m=${c}`; }, code);
        await page.waitForFunction((c) => document.getElementById('Command4-0') && location.hash === `#m=${c}`, code);
        return (await savedFile(page)).bytes;
    };
    const ten = await melody('30000000000000');
    const two = await melody('50000000000000');
    const one = await melody('10000000000000');
    // 「１０ばん」 and 「2ばん」 in Shift-JIS, a damaged file, and a Mac's own file.
    const sjis = (hex) => Buffer.from(hex.replace(/ /g, ''), 'hex');
    const zip = zipOf([
        [Buffer.concat([sjis('82 50 82 4f 82 ce 82 f1'), Buffer.from('.mid')]), ten],
        [Buffer.concat([Buffer.from('2'), sjis('82 ce 82 f1'), Buffer.from('.mid')]), two],
        [Buffer.from('broken.mid'), ten.subarray(0, 40)],
        [Buffer.from('__MACOSX/._x.mid'), Buffer.from('junk')],
    ]);
    await menu(page, 'classOverview');
    await page.locator('#classDialog').waitFor({ state: 'visible' });
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
        page.evaluate(() => document.getElementById('classFilePicker').click())]);
    await chooser.setFiles([{ name: 'class.zip', mimeType: 'application/zip', buffer: zip },
        { name: '1ばん.mid', mimeType: 'audio/midi', buffer: one },
        { name: 'text.mid', mimeType: 'audio/midi', buffer: Buffer.from('hello') }]);
    await page.waitForSelector('#classList .classMelody:nth-child(3)');
    await page.click('#classAddCodes');
    await page.fill('#classCodes', 'https://school.example/#m=00000000000006\nnot a code');
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .classMelody:nth-child(4)');
    const names = await page.$$eval('#classList .classMelody strong', (s) => s.map((e) => e.textContent));
    // By number as people count: the code's digits are the number 6.
    assert.deepEqual(names, ['1ばん', '2ばん', '00000000000006', '１０ばん']);
    const failed = await page.$$eval('#classList .failed', (s) => s.map((e) => e.textContent));
    assert.equal(failed.length, 3);
    assert.match(failed[0], /^class\.zip\/broken\.mid　このMIDIファイルは壊れています。$/);
    assert.match(failed[1], /^text\.mid　このファイルはMIDIファイルではありません。$/);
    assert.match(failed[2], /^not a code　旋律コードではありません。/);

    // 「2ばん」 plays as a pupil's four-bar playback: the fixed ラ, then its column 0, ミ.
    // Nothing has sounded on this page before: opening melodies is silent.
    await page.click('#classList .classMelody:nth-child(2) button.play');
    const words = (await wordsAtSynth(page, 4)).map((w) => describe(w.word));
    assert.deepEqual(words.slice(0, 4), ['+69', '-69', '+64', '-64']);
    assert.deepEqual(page.errors, []);
});

test('codes pasted into the overview as people write them, a line each', async () => {
    const written = JSON.parse(await readFile(new URL('../support/written-codes.json', import.meta.url)));
    const page = await open(session.browser.context, session.server.url);
    await menu(page, 'classOverview');
    await page.locator('#classDialog').waitFor({ state: 'visible' });
    await page.click('#classAddCodes');
    await page.fill('#classCodes', written.map((w) => w.text).join('\n'));
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .failed');
    const codes = await page.$$eval('#classList .classMelody .code', (s) => s.map((e) => e.textContent));
    assert.deepEqual(codes.sort(), written.filter((w) => w.code).map((w) => w.code).sort());
    const failed = await page.$$eval('#classList .failed', (s) => s.map((e) => e.textContent));
    assert.deepEqual(failed.map((f) => f.split('　')[0].trim()), written.filter((w) => !w.code).map((w) => w.text.trim()));
    assert.ok(failed.every((f) => f.includes('旋律コードではありません。')), failed.join(' | '));
    assert.deepEqual(page.errors, []);
});

test('the class printed six to a page, numbered, with the failed inputs\' page', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.evaluate(() => {
        window.print = () => { window.printed = (window.printed || 0) + 1; };
    });
    await menu(page, 'classOverview');
    await page.locator('#classDialog').waitFor({ state: 'visible' });
    await page.click('#classAddCodes');
    const codes = Array.from({ length: 8 }, (_, i) => `https://school.example/#m=1625341625341${i % 7}`);
    await page.fill('#classCodes', [...codes, 'not a code'].join('\n'));
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .classMelody:nth-child(8)');
    await page.selectOption('#classPerPage', '6');
    await page.click('#classPrint');
    await page.waitForFunction(() => window.printed === 1);
    const pages = await page.$$eval('#printout .page', (s) => s.map((p) => ({
        texts: [...p.querySelectorAll('p')].map((t) => t.textContent),
        staves: p.querySelectorAll('img').length,
        frames: p.querySelectorAll('.frame').length,
    })));
    assert.equal(pages.length, 3);
    assert.deepEqual(pages.map((p) => p.staves), [6, 2, 0]);
    assert.deepEqual(pages.map((p) => p.frames), [6, 2, 0]);
    assert.deepEqual(pages.map((p) => p.texts.at(-1)), ['1 / 3', '2 / 3', '3 / 3']);
    assert.ok(pages[0].texts.includes('旋律コード　16253416253410'));
    assert.ok(pages[2].texts.includes('開けなかったファイル') && pages[2].texts.includes('not a code'));
    // As printed: each page the printable part of an A4 sheet in landscape (267 × 180 mm,
    // 96 CSS pixels an inch), its staves inside it, and nothing of the window.
    await page.emulateMedia({ media: 'print' });
    const printed = await page.evaluate(() => {
        const section = document.querySelector('#printout .page');
        const box = section.getBoundingClientRect();
        const inside = [...section.querySelectorAll('img')].every((img) => {
            const r = img.getBoundingClientRect();
            return r.left >= box.left && r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5 && r.width > 0;
        });
        return { width: box.width, height: box.height, inside, window: getComputedStyle(document.getElementById('Form1')).display };
    });
    assert.ok(Math.abs(printed.width - 267 / 25.4 * 96) < 1 && Math.abs(printed.height - 180 / 25.4 * 96) < 1, JSON.stringify(printed));
    assert.ok(printed.inside);
    assert.equal(printed.window, 'none');
    assert.deepEqual(page.errors, []);
});
