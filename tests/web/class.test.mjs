// The pupil's name and the class's overview on the page: the name asked for from the menu,
// kept for the next visit, in the title and the saved file; a class read from files, a ZIP
// made here as a Windows computer makes one (Shift-JIS names, no UTF-8 flag), and pasted links,
// sorted by number, with the broken files listed; a melody played from the list, stopped, rows
// taken out and taken back; ZIPs made to hurt, with the desktop's verdict; the rows on a
// phone's and a tablet's width; the printout white, with the fingering where it is checked.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { deflateRawSync } from 'node:zlib';
import { describe, engine, launch, menu, open, sharedSession, tooNarrow, wordsAtSynth } from './harness.mjs';

const session = sharedSession();

// A melody file of the program's own, from the page: made by a pupil's save.
async function savedFile(page) {
    const [file] = await Promise.all([page.waitForEvent('download'), menu(page, 'save')]);
    return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

// The failed inputs' lines as the overview lists them.
async function failedLines(page) {
    return page.evaluate(() => (document.querySelector('#classList .failed')?.textContent || '').split('\n').filter(Boolean));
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
    return rawZip(entries.map(([name, data]) => ({ name, data })));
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
    await page.waitForSelector('#classList .classMelody:nth-child(3) .name');
    await page.click('#classAddCodes');
    await page.fill('#classCodes', 'https://school.example/#m=00000000000006\nnot a code');
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .classMelody:nth-child(4) .name');
    const names = await page.$$eval('#classList .classMelody .name', (s) => s.map((e) => e.textContent));
    // By number as people count: the code's digits are the number 6.
    assert.deepEqual(names, ['1ばん', '2ばん', '00000000000006', '１０ばん']);
    const failed = await failedLines(page);
    assert.equal(failed.length, 3);
    assert.match(failed[0], /^class\.zip\/broken\.mid　このMIDIファイルは壊れています。$/);
    assert.match(failed[1], /^text\.mid　このファイルはMIDIファイルではありません。$/);
    assert.match(failed[2], /^not a code　旋律コードではありません。/);

    // 「2ばん」 plays as a pupil's four-bar playback: the fixed ラ, then its column 0, ミ.
    // Nothing has sounded on this page before: opening melodies is silent.
    await page.waitForSelector('#classList .classMelody:nth-child(2) button.play');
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
    const read = written.filter((w) => w.code);
    // Rows are filled as they come into view: each brought into view in turn.
    await page.waitForSelector(`#classList .classMelody:nth-child(${read.length})`);
    const codes = [];
    for (let i = 1; i <= read.length; i++) {
        const row = `#classList .classMelody:nth-child(${i})`;
        await page.$eval(row, (e) => e.scrollIntoView({ block: 'nearest' }));
        await page.waitForSelector(`${row} .code`);
        codes.push(await page.locator(`${row} .code`).textContent());
    }
    assert.deepEqual(codes.sort(), read.map((w) => w.code).sort());
    const failed = await failedLines(page);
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
        return { width: box.width, height: box.height, inside, window: getComputedStyle(document.getElementById('Form1')).display,
            paper: getComputedStyle(document.body).backgroundColor };
    });
    // White whatever the print settings: with the background graphics on, nothing of the page's colour.
    assert.equal(printed.paper, 'rgb(255, 255, 255)');
    assert.ok(Math.abs(printed.width - 267 / 25.4 * 96) < 1 && Math.abs(printed.height - 180 / 25.4 * 96) < 1, JSON.stringify(printed));
    assert.ok(printed.inside);
    assert.equal(printed.window, 'none');
    assert.deepEqual(page.errors, []);
});

test('the class printed with the fingering the pupil\'s window has checked, under every staff', async () => {
    const page = await open(session.browser.context, session.server.url);
    await page.evaluate(() => {
        window.print = () => { window.printed = (window.printed || 0) + 1; };
    });
    // The staves as the printout draws them and lays them out.
    const printed = async (times) => {
        await menu(page, 'classOverview');
        await page.locator('#classDialog').waitFor({ state: 'visible' });
        await page.selectOption('#classPerPage', '6');
        await page.click('#classPrint');
        await page.waitForFunction((n) => window.printed === n, times);
        await page.emulateMedia({ media: 'print' });
        const staves = await page.$$eval('#printout .page img', (s) => Promise.all(s.map(async (img) => {
            await img.decode();
            const box = img.getBoundingClientRect();
            return { src: img.src, height: img.naturalHeight, picture: img.naturalHeight / img.naturalWidth, printed: box.height / box.width };
        })));
        await page.emulateMedia({ media: 'screen' });
        await page.click('#classClose');
        return staves;
    };
    await menu(page, 'classOverview');
    await page.locator('#classDialog').waitFor({ state: 'visible' });
    await page.click('#classAddCodes');
    await page.fill('#classCodes', '16253416253416\n62534162534162');
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .classMelody:nth-child(2)');
    await page.click('#classClose');
    const plain = await printed(1);
    await menu(page, 'fingering');
    const fingered = await printed(2);
    assert.equal(plain.length, 2);
    assert.equal(fingered.length, 2);
    for (let i = 0; i < 2; ++i) {
        // The piano's keyboards under the notes: another picture, as tall as they need.
        assert.notEqual(fingered[i].src, plain[i].src);
        assert.ok(fingered[i].height > plain[i].height, `${fingered[i].height} against ${plain[i].height}`);
        for (const { picture, printed } of [plain[i], fingered[i]])
            assert.ok(Math.abs(printed - picture) < 0.002, `printed ${printed}, drawn ${picture}`);
    }
    assert.deepEqual(page.errors, []);
});

// A ZIP written byte by byte, as a broken or hostile program could write it (the desktop's class
// test writes the same): entries deflated or stored, checksums and flags as given, names twice.
function rawZip(entries) {
    const locals = [], centrals = [];
    let offset = 0;
    const packed = new Map();
    for (const { name, data, deflated, badChecksum, encrypted, utf8 } of entries) {
        if (!packed.has(data)) packed.set(data, { stored: deflateRawSync(data, { level: 9 }), crc: crc32(data) });
        const { stored: deflate, crc: sum } = packed.get(data);
        const stored = deflated ? deflate : data;
        const crc = (sum ^ (badChecksum ? 1 : 0)) >>> 0;
        const flags = (encrypted ? 1 : 0) | (utf8 ? 0x800 : 0);
        const header = (central) => {
            const b = Buffer.alloc(central ? 46 : 30);
            let at = 0;
            b.writeUInt32LE(central ? 0x02014b50 : 0x04034b50, at); at += 4;
            if (central) { b.writeUInt16LE(20, at); at += 2; }
            b.writeUInt16LE(20, at); b.writeUInt16LE(flags, at + 2); b.writeUInt16LE(deflated ? 8 : 0, at + 4);
            b.writeUInt32LE(0x5a210000, at + 6); b.writeUInt32LE(crc, at + 10);
            b.writeUInt32LE(stored.length, at + 14); b.writeUInt32LE(data.length, at + 18);
            b.writeUInt16LE(name.length, at + 22);
            if (central) b.writeUInt32LE(offset, at + 36);
            return Buffer.concat([b, name]);
        };
        centrals.push(header(true));
        const local = header(false);
        locals.push(local, stored);
        offset += local.length + stored.length;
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

async function openOverview(page) {
    await menu(page, 'classOverview');
    await page.locator('#classDialog').waitFor({ state: 'visible' });
}

// Files given to the overview as a picker would give them, made in the page from their bytes.
async function give(page, files) {
    await page.evaluate((list) => window.tonvelo.classes.read(list.map(({ name, base64 }) =>
        new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name))),
    files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString('base64') })));
}

async function rowCount(page) {
    return page.evaluate(() => document.querySelectorAll('#classList .classMelody').length);
}

test('ZIPs made to hurt and a paste far too long: the desktop\'s verdict, the page never stuck', async () => {
    const page = await open(session.browser.context, session.server.url);
    // The melodies, as the program writes them: saved from the page.
    const saved = async (code, name = '') => {
        const p = await open(session.browser.context, `${session.server.url}#m=${code}`);
        if (name) await p.evaluate((n) => window.tonvelo.input.push({ type: 'pupil', name: n, grade: '', schoolClass: '', number: '' }), name);
        const file = (await savedFile(p)).bytes;
        await p.close();
        return file;
    };
    const plainOne = await saved('16253416253416');
    const named = await saved('60000000000000', '<b>かとう<b>');
    const b = (text) => Buffer.from(text);
    const zeros = Buffer.alloc(64 * 1024);
    const cases = [
        {
            name: '40,000 entries of 64 KB each',
            zip: rawZip(Array.from({ length: 40000 }, (_, i) => ({ name: b(`p/${i}.mid`), data: zeros, deflated: true }))),
            rows: 0, failures: 40000,
            lines: ['x.zip/p/0.mid　このファイルはMIDIファイルではありません。',
                'x.zip/p/4096.mid　ZIPファイルの中身が大きすぎるので、このファイルは読みませんでした。'],
        },
        {
            name: '4,400 photos, then the melodies',
            zip: rawZip([...Array.from({ length: 4400 }, (_, i) => ({ name: b(`img/${i}.jpg`), data: b('JFIF....') })),
                ...Array.from({ length: 100 }, (_, i) => ({ name: b(`${i + 1} x.mid`), data: plainOne }))]),
            rows: 100, failures: 0, lines: [],
        },
        {
            name: 'checksums, passwords, names twice, markup and marks in names',
            zip: rawZip([{ name: b('1 あおき.mid'), data: plainOne }, { name: b('2 いとう.mid'), data: plainOne, deflated: true, badChecksum: true },
                { name: b('3 うえだ.mid'), data: plainOne, encrypted: true }, { name: b('5 おか.mid'), data: plainOne },
                { name: b('5 おか.mid'), data: plainOne, deflated: true }, { name: b('<img src=x>\u202e6.mid'), data: named }]),
            rows: 4, failures: 2, names: ['あおき', 'おか', 'おか', '<b>かとう<b>'],
            lines: ['x.zip/2 いとう.mid　ZIPファイルの中の、このファイルは壊れています。',
                'x.zip/3 うえだ.mid　パスワードが付いているので、このファイルは読めません。'],
        },
        {
            name: 'a Shift-JIS name flagged as UTF-8',
            zip: rawZip([{ name: Buffer.from([0x82, 0xbd, 0x82, 0xeb, 0x82, 0xa4, 0x2e, 0x6d, 0x69, 0x64]), data: plainOne, utf8: true }]),
            rows: 1, failures: 0, names: ['たろう'], lines: [],
        },
    ];
    await openOverview(page);
    for (const c of cases) {
        await page.click('#classClear');
        await give(page, [{ name: 'x.zip', bytes: c.zip }]);
        await page.waitForFunction(({ rows, failures }) => document.querySelectorAll('#classList .classMelody').length === rows
            && (document.querySelector('#classList .failed')?.textContent.split('\n').filter(Boolean).length || 0) === failures,
        { rows: c.rows, failures: c.failures }, { timeout: 60000 });
        const failed = await failedLines(page);
        for (const line of c.lines) assert.ok(failed.includes(line), `${c.name}: ${line}`);
        if (c.names) {
            await page.waitForSelector(`#classList .classMelody:nth-child(${c.names.length}) .name`);
            assert.deepEqual(await page.$$eval('#classList .classMelody .name', (s) => s.map((e) => e.textContent)), c.names, c.name);
        }
        // Only the rows in view are filled.
        assert.ok(await page.evaluate(() => document.querySelectorAll('#classList .classMelody canvas').length) < 40, c.name);
    }
    // Lines past what is read at once: the first ones read, the rest said once.
    await page.click('#classClear');
    await page.click('#classAddCodes');
    const many = Array.from({ length: 20000 }, (_, i) => `https://school.example/#m=1625341625341${i % 7}`).join('\n');
    await page.evaluate((text) => { document.getElementById('classCodes').value = text; }, many);
    await page.click('#classAddCodes');
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 10000, undefined, { timeout: 60000 });
    assert.deepEqual(await failedLines(page), ['10001行目から後　行が多すぎるので、読みませんでした（一度に貼り付けられるのは10000行までです）。']);
    assert.deepEqual(page.errors, []);
});

test('the overview\'s controls: one playback at a time, stopped, rows taken out and taken back', async () => {
    const page = await open(session.browser.context, session.server.url);
    await openOverview(page);
    await page.click('#classAddCodes');
    await page.fill('#classCodes', '10000000000000\n20000000000000\n30000000000000');
    await page.click('#classAddCodes');
    await page.waitForSelector('#classList .classMelody:nth-child(3) button.play');
    const playText = (n) => page.evaluate((i) => document.querySelector(`#classList .classMelody:nth-child(${i}) button.play`).textContent, n);
    await page.click('#classList .classMelody:nth-child(1) button.play');
    await page.waitForFunction(() => document.querySelector('#classList .classMelody:nth-child(1)').classList.contains('playing'));
    assert.equal(await playText(1), '停止');
    // Another row's 再生: the first stops, the other plays.
    await page.click('#classList .classMelody:nth-child(2) button.play');
    await page.waitForFunction(() => document.querySelector('#classList .classMelody:nth-child(2)').classList.contains('playing'));
    assert.equal(await playText(1), '再生');
    // Its own button stops it.
    await page.click('#classList .classMelody:nth-child(2) button.play');
    await page.waitForFunction(() => !document.querySelector('#classList .playing'));
    assert.equal(await playText(2), '再生');

    // Taken out by its button, and by the Delete key on a row.
    await page.click('#classList .classMelody:nth-child(2) button.remove');
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 2);
    await page.waitForSelector('#classList .classMelody:nth-child(1) button.play');
    // WebKit's driver types its keys elsewhere than the button given the keyboard.
    await page.evaluate((synthetic) => {
        const play = document.querySelector('#classList .classMelody:nth-child(1) button.play');
        play.focus();
        if (synthetic) play.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true }));
    }, engine === 'webkit');
    if (engine !== 'webkit') await page.keyboard.press('Delete');
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 1);
    // Emptied, then brought back by Ctrl+Z and by 元に戻す.
    await page.click('#classClear');
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 0);
    await page.evaluate(() => document.querySelector('#classList').dispatchEvent(
        new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true })));
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 1);
    await page.click('#classUndo');
    await page.click('#classUndo');
    await page.waitForFunction(() => document.querySelectorAll('#classList .classMelody').length === 3);
    assert.ok(await page.evaluate(() => document.getElementById('classUndo').disabled));
    assert.deepEqual(page.errors, []);
});

for (const width of [320, 390, 820]) {
    test(`the overview's rows at ${width} pixels: the play button in view, the controls above the list, nothing sideways`, async (t) => {
        const why = tooNarrow(width);
        if (why) return t.skip(why);
        const page = await open(session.browser.context, session.server.url, { viewport: { width, height: 700 } });
        await openOverview(page);
        await page.click('#classAddCodes');
        const long = `https://school.example/#m=16253416253416`;
        await page.fill('#classCodes', Array.from({ length: 40 }, () => long).join('\n'));
        await page.click('#classAddCodes');
        await page.waitForSelector('#classList .classMelody:nth-child(3) canvas');
        // A class of 40 at once; scrolled to its end, the controls still there.
        assert.equal(await rowCount(page), 40);
        await page.evaluate(() => { const list = document.getElementById('classList'); list.scrollTop = list.scrollHeight; });
        await page.waitForSelector('#classList .classMelody:nth-child(40) canvas');
        // Its own row in view, once the rows above it have been filled.
        await page.evaluate(() => new Promise((resolve) => {
            document.querySelector('#classList .classMelody:nth-child(40)').scrollIntoView({ block: 'nearest' });
            requestAnimationFrame(() => requestAnimationFrame(resolve));
        }));
        const seen = await page.evaluate(() => {
            const inView = (e) => { const r = e.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth + 0.5 && r.top >= 0 && r.bottom <= innerHeight + 0.5 && r.width > 0; };
            const dialog = document.getElementById('classDialog');
            const row = document.querySelector('#classList .classMelody:nth-child(40)');
            return {
                print: inView(document.getElementById('classPrint')), close: inView(document.getElementById('classClose')),
                play: inView(row.querySelector('button.play')), staff: row.querySelector('canvas').getBoundingClientRect().right <= innerWidth + 0.5,
                sideways: dialog.scrollWidth > dialog.clientWidth + 1 || document.getElementById('classList').scrollWidth > document.getElementById('classList').clientWidth + 1,
                name: getComputedStyle(row.querySelector('.name')).textOverflow,
            };
        });
        assert.deepEqual(seen, { print: true, close: true, play: true, staff: true, sideways: false, name: 'ellipsis' });
        if (process.env.TONVELO_SCREENSHOTS) await page.screenshot({ path: `${process.env.TONVELO_SCREENSHOTS}/classoverview-${width}.png` });
        assert.deepEqual(page.errors, []);
    });
}

test('a folder as a learning platform downloads it: a folder for each pupil, a ZIP of late ones inside, each pupil once', async () => {
    const page = await open(session.browser.context, session.server.url);
    const saved = async (code, pupil) => {
        const p = await open(session.browser.context, `${session.server.url}#m=${code}`);
        await p.evaluate((who) => window.tonvelo.input.push({ type: 'pupil', ...who }), pupil);
        const file = (await savedFile(p)).bytes;
        await p.close();
        return file;
    };
    const taro = await saved('11111111111111', { name: '山田たろう', grade: '3年', schoolClass: '1組', number: '7' });
    const hana = await saved('22222222222222', { name: '青木はな', grade: '3年', schoolClass: '1組', number: '1' });
    const late = rawZip([{ name: Buffer.from('3 上田.mid'), data: await saved('33333333333333', { name: '', grade: '', schoolClass: '', number: '' }) }]);
    await openOverview(page);
    // As the folder picker gives them (each with its path), and one of them again.
    await page.evaluate((files) => window.tonvelo.classes.read(files.map(({ path, base64 }) => ({
        path, file: new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], path.split('/').pop()),
    }))), [['dl/山田たろう/melody.mid', taro], ['dl/青木はな/melody.mid', hana], ['dl/青木はな/late/late.zip', late],
        ['dl/青木はな/notes.txt', Buffer.from('hi')]].map(([path, bytes]) => ({ path, base64: Buffer.from(bytes).toString('base64') })));
    await page.waitForSelector('#classList .classMelody:nth-child(3) .name');
    assert.deepEqual(await page.$$eval('#classList .classMelody .name', (s) => s.map((e) => e.textContent)), ['青木はな', '山田たろう', '上田']);
    assert.deepEqual(await page.$$eval('#classList .classMelody .group', (s) => s.map((e) => e.textContent)), ['3年1組　1番', '3年1組　7番', '3番']);
    assert.deepEqual(await failedLines(page), []);
    assert.deepEqual(page.errors, []);
});
