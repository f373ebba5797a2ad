// The class's presentation and the joined piece on the page: 発表 fills the screen; the keys a
// keyboard and a presenter's remote send and the buttons go through the melodies, play, hide
// the names and leave; the staff at 1920 × 1080 and 1280 × 720 drawn where the staff's geometry
// puts it, scaled, as sharp, its lines far enough apart to read from the back; melodies chosen
// by their check boxes played as one piece on one timeline, the presentation following it, and
// saved as one MIDI file and one sound file; in another sound, slowly, with its fingering; the
// names hidden in every view of it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe as named, fourBarOnsets, menu, onsets, open, sharedSession, timingTries, wordsAtSynth } from './harness.mjs';

const session = sharedSession();

// Three pupils of 3年1組 whose files name them, in the class's order.
const pupils = [
    { code: '16253416253416', name: 'あおき', number: '1' },
    { code: '61524361524361', name: 'いとう', number: '2' },
    { code: '33333333333333', name: 'うえだ', number: '3' },
];

// A melody file as Tonvelo writes one, but for its notes: its code and its pupil in text events.
function melodyFile({ code, name, number }) {
    const text = (s) => {
        const bytes = Buffer.from(s);
        return Buffer.concat([Buffer.from([0, 0xff, 0x01, bytes.length]), bytes]);
    };
    const track = Buffer.concat([text(`Tonvelo melody ${code}`), text(`Tonvelo pupil ${name}\t3年1組\t${number}`),
        Buffer.from([0, 0xff, 0x2f, 0])]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(track.length);
    return Buffer.concat([Buffer.from('MThd'), Buffer.from([0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0]), Buffer.from('MTrk'), length, track]);
}

// The page with the class's overview open, the three pupils' files read into it; `before(page)`
// done first, where given, in the pupil's window.
async function overview(viewport, before) {
    const page = await open(session.browser.context, session.server.url, viewport ? { viewport } : {});
    if (before) await before(page);
    await menu(page, 'classOverview');
    await page.waitForSelector('#classDialog');
    await page.evaluate((files) => window.tonvelo.classes.read(files.map(({ name, base64 }) => (
        new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name)))),
    pupils.map((p) => ({ name: `${p.number}.mid`, base64: melodyFile(p).toString('base64') })));
    await page.waitForSelector('#classList .classMelody:nth-child(3) .name');
    return page;
}

const shownText = (page) => page.evaluate(() => ({
    who: document.querySelector('#presentation .who').textContent,
    position: document.querySelector('#presentation .position').textContent,
    title: document.title,
}));

async function present(page) {
    await page.click('#classPresent');
    await page.waitForSelector('#presentation');
    await page.waitForFunction(() => document.querySelector('#presentation .position').textContent !== '');
}

// The staff's geometry, written out from the design rather than taken from the page: each
// column's stem, each choice's head, and what the two systems of two bars show of the staff
// picture (from its top row; the second system's bars after the clef and time signature).
const stemXs = [286, 334, 642, 690, 950, 1062, 1110, 1174, 1286, 1334, 1438, 1486, 1550, 1598];
const headYs = [0, 147, 160, 183, 193, 218, 228];
const systems = [
    { width: 829, from: 44, at: 0, top: 56, columns: [0, 1, 2, 3] },
    { width: 1070, from: 873, at: 122, top: 56, columns: [4, 5, 6, 7, 8, 9, 10, 11, 12, 13] },
];

test('the presentation fills the screen and answers a presenter\'s keys and clicks', async () => {
    const page = await overview({ width: 1280, height: 720 });
    // From the row the keyboard was on.
    await page.focus('#classList .classMelody:nth-child(2) button.play');
    await present(page);
    // The whole screen where the browser lets the page fill it, else the page's whole window.
    const filled = await page.evaluate(async () => {
        const element = document.getElementById('presentation');
        if (document.fullscreenEnabled)
            for (let i = 0; i < 100 && document.fullscreenElement !== element; ++i) await new Promise((done) => setTimeout(done, 20));
        const box = element.getBoundingClientRect();
        return { full: document.fullscreenElement === element || !document.fullscreenEnabled,
            covers: box.left === 0 && box.top === 0 && box.width === innerWidth && box.height === innerHeight };
    });
    assert.deepEqual(filled, { full: true, covers: true });
    assert.deepEqual(await shownText(page), { who: '3年1組　2番　いとう', position: '2 / 3', title: '3年1組　2番　いとう — 発表' });

    // The keys, then the buttons.
    for (const [key, position] of [['ArrowRight', '3 / 3'], ['PageUp', '2 / 3'], ['ArrowLeft', '1 / 3'], ['PageDown', '2 / 3'],
        ['End', '3 / 3'], ['Home', '1 / 3']]) {
        await page.keyboard.press(key);
        await page.waitForFunction((p) => document.querySelector('#presentation .position').textContent === p, position);
    }
    assert.equal(await page.$eval('#presentPrevious', (b) => b.disabled), true);
    await page.click('#presentNext');
    await page.waitForFunction(() => document.querySelector('#presentation .position').textContent === '2 / 3');
    await page.click('#presentPrevious');
    await page.waitForFunction(() => document.querySelector('#presentation .position').textContent === '1 / 3');

    // Space plays the melody shown, its note marked while it sounds, its button saying 停止.
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !document.querySelector('#presentation .mark').hidden);
    assert.equal(await page.locator('#presentPlay').textContent(), '停止');
    const words = await wordsAtSynth(page, 41, { after: 6500 });
    assert.equal(words.length, 41);
    await page.waitForFunction(() => document.querySelector('#presentation .mark').hidden);
    assert.equal(await page.locator('#presentPlay').textContent(), '再生');

    // 名前をかくす: nothing of the pupil on the screen or in the title, the overview's box checked.
    await page.click('#presentHideNames');
    await page.waitForFunction(() => document.querySelector('#presentation .who').textContent === '');
    assert.deepEqual(await shownText(page), { who: '', position: '1 / 3', title: '1 / 3 — 発表' });
    assert.equal(await page.$eval('#classHideNames', (c) => c.checked), true);

    // Escape leaves: back to the overview, out of the full screen.
    await page.keyboard.press('Escape');
    await page.waitForSelector('#presentation', { state: 'hidden' });
    assert.deepEqual(await page.evaluate(() => ({ full: !!document.fullscreenElement, dialog: document.getElementById('classDialog').open })),
        { full: false, dialog: true });
    assert.deepEqual(page.errors, []);
    await page.close();
});

for (const [width, height] of [[1920, 1080], [1280, 720]]) {
    test(`drawn at ${width} × ${height} as the staff's geometry scaled, sharp, readable from the back`, async () => {
        const page = await overview({ width, height });
        // The page's window of that size, as where the browser keeps the screen to itself (a
        // headless browser's screen is of its own size).
        await page.evaluate(() => { Element.prototype.requestFullscreen = () => Promise.reject(new Error('kept')); });
        await present(page);
        await page.waitForFunction(() => {
            const canvases = document.querySelectorAll('#presentation canvas');
            return canvases.length === 2 && [...canvases].every((c) => c.width > 0
                && c.getContext('2d').getImageData(0, Math.round(c.height / 2), c.width, 1).data.some((v) => v < 128));
        });
        if (process.env.TONVELO_SCREENSHOTS && page.screenshot)
            await page.screenshot({ path: `${process.env.TONVELO_SCREENSHOTS}/presentation-${width}x${height}.png` });
        assert.ok(await page.$eval('#presentation .who', (e) => parseFloat(getComputedStyle(e).fontSize)) >= 48);
        const choices = pupils[0].code.split('').map(Number);
        const seen = await page.evaluate(({ systems, stemXs, headYs, choices }) => [...document.querySelectorAll('#presentation canvas')]
            .map((canvas, i) => {
                const s = systems[i];
                const k = canvas.width / s.width;
                const css = canvas.width / canvas.getBoundingClientRect().width;
                const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
                const dark = (x, y) => {
                    const at = (Math.round(y) * canvas.width + Math.round(x)) * 4;
                    return 255 - (data[at] + data[at + 1] + data[at + 2]) / 3;
                };
                const point = (x, y) => [(x - s.from + s.at) * k, (y - s.top) * k];
                // A head where each chosen column of the system's bars puts it.
                const heads = s.columns.filter((c) => dark(...point(stemXs[c] - 13, headYs[choices[c]])) < 160);
                // Down a column of bare staff just after the bars begin: five lines, each a line's
                // width of ink, not a blur.
                const x = point(s.from + (i === 0 ? 126 : 4), 0)[0];
                const lines = [];
                let run = 0, grey = 0;
                for (let y = 0; y < canvas.height; ++y) {
                    const d = dark(x, y);
                    if (d > 40 && d < 215) ++grey;
                    if (d > 128) ++run;
                    else if (run) {
                        lines.push((y - run / 2) / css);
                        run = 0;
                    }
                }
                // Where the clef and time signature meet the bars: the staff's lines only, no sliver
                // of the bar line before the bars.
                let seam = 0;
                if (s.at > 0)
                    for (let sx = Math.floor(s.at * k) - 1; sx <= Math.ceil(s.at * k) + 1; ++sx)
                        for (let y = 0; y < canvas.height; ++y)
                            if (dark(sx, y) > 60 && !lines.some((l) => Math.abs(l * css - y) < 1.5 * k + 0.5)) ++seam;
                return { missingHeads: heads, lines, grey, seam, scale: k / css };
            }), { systems, stemXs, headYs, choices });
        for (const [i, s] of seen.entries()) {
            assert.deepEqual(s.missingHeads, [], `system ${i}: no heads in columns ${s.missingHeads}`);
            assert.equal(s.lines.length, 5, `system ${i}: ${s.lines}`);
            for (let l = 1; l < 5; ++l)
                assert.ok(s.lines[l] - s.lines[l - 1] >= 24, `system ${i}: lines ${s.lines.map((y) => y.toFixed(1))}`);
            assert.ok(s.grey <= 10, `system ${i}: ${s.grey} grey pixels across five lines at ${s.scale.toFixed(2)}`);
            assert.equal(s.seam, 0, `system ${i}: ink off the lines where its pieces meet`);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });
}

// The notes of a Standard MIDI File of one track: each note on, by key, and when (ms at 150
// quarters a minute, 480 ticks a quarter), each marker's text, each program change with the
// count of notes before it, and the tempo (us a quarter).
function notesOf(file) {
    let at = 22, ticks = 0, status = 0, tempo = 0;
    const notes = [], markers = [], programs = [];
    const variable = () => {
        let value = 0;
        for (;;) {
            const b = file[at++];
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80)) return value;
        }
    };
    while (at < file.length) {
        ticks += variable();
        if (file[at] === 0xff) {
            const type = file[at + 1];
            at += 2;
            const length = variable();
            if (type === 0x06) markers.push(file.subarray(at, at + length).toString());
            if (type === 0x51) tempo = file.readUIntBE(at, 3);
            at += length;
            continue;
        }
        if (file[at] & 0x80) status = file[at++];
        const [key, velocity] = [file[at], file[at + 1]];
        at += (status & 0xf0) === 0xc0 ? 1 : 2;
        if ((status & 0xf0) === 0x90 && velocity > 0) notes.push({ key, ms: (ticks / 480) * 400 });
        if ((status & 0xf0) === 0xc0) programs.push({ channel: status & 0x0f, program: key, before: notes.length });
    }
    return { notes, markers, programs, tempo };
}

test('melodies chosen joined: one piece on one timeline, the presentation following, one MIDI file and one sound file', async (t) => {
    await timingTries(t, 3, session, async () => {
        const page = await overview();
        // うえだ, then あおき, by their check boxes: each says its place in the piece.
        for (const row of [3, 1]) await page.click(`#classList .classMelody:nth-child(${row}) input.join`);
        await page.waitForFunction(() => document.querySelector('#classList .classMelody:nth-child(1) .check span').textContent === 'つなげる　2');
        assert.equal(await page.locator('#classList .classMelody:nth-child(3) .check span').textContent(), 'つなげる　1');

        // Played from the presentation, which shows the melody sounding.
        await present(page);
        await page.click('#presentJoined');
        await page.waitForFunction(() => document.querySelector('#presentation .position').textContent === 'つなげて再生　1 / 2');
        assert.equal((await shownText(page)).who, '3年1組　3番　うえだ');
        await page.waitForFunction(() => document.querySelector('#presentation .position').textContent === 'つなげて再生　2 / 2',
            null, { timeout: 15000 });
        assert.equal((await shownText(page)).who, '3年1組　1番　あおき');
        const words = await wordsAtSynth(page, 82, { after: 6000 });
        assert.equal(words.length, 82);
        // One timeline: the second melody's onsets where eight bars put them.
        const starts = [...onsets(words.slice(0, 41)), ...onsets(words.slice(41))];
        const expected = [...fourBarOnsets, ...fourBarOnsets.map((ms) => ms + 6400)];
        starts.forEach((w, i) => {
            const error = w.ms - starts[0].ms - expected[i];
            assert.ok(Math.abs(error) < 8, `onset ${i} off by ${error.toFixed(2)} ms`);
        });
        await page.waitForFunction(() => document.querySelector('#presentation .position').textContent === '1 / 3');
        await page.keyboard.press('Escape');
        await page.waitForSelector('#presentation', { state: 'hidden' });

        // Saved: the MIDI file of the two, each named by a marker, its notes those heard.
        const [midi] = await Promise.all([page.waitForEvent('download'), page.click('#classJoinedMidi')]);
        assert.equal(midi.suggestedFilename(), 'つなげた旋律.mid');
        const { notes, markers } = notesOf(await readFile(await midi.path()));
        assert.deepEqual(markers, ['3年1組　3番　うえだ', '3年1組　1番　あおき']);
        assert.deepEqual(notes.map((n) => `+${n.key}`), words.filter((w) => named(w.word).startsWith('+')).map((w) => named(w.word)));
        const noteStarts = starts.filter((_, i) => ![4, 9, 21, 26, 31, 43].includes(i));
        notes.forEach((n, i) => assert.ok(Math.abs(n.ms - (noteStarts[i].ms - starts[0].ms)) < 8, `note ${i} at ${n.ms} ms`));
        // And the sound file, twelve seconds and more of 16-bit stereo.
        const [wave] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.click('#classJoinedSound')]);
        assert.equal(wave.suggestedFilename(), 'つなげた旋律.wav');
        const sound = await readFile(await wave.path());
        assert.equal(sound.subarray(0, 4).toString(), 'RIFF');
        const seconds = (sound.length - 44) / (sound.readUInt32LE(24) * 4);
        assert.ok(Math.abs(seconds - (6.4 + 6 + 1)) < 0.2, `${seconds} s of sound`);
        assert.deepEqual(page.errors, []);
    });
});

test('in the recorder and slowly: the presentation shows its holes, the joined files carry its program', async () => {
    const page = await overview(undefined, async (pupil) => {
        await menu(pupil, 'instrument');
        await pupil.waitForSelector('#soundDialog');
        await pupil.click('#sound-4');
        await menu(pupil, 'slow');
    });
    for (const row of [3, 1]) await page.click(`#classList .classMelody:nth-child(${row}) input.join`);
    await page.waitForFunction(() => !document.getElementById('classJoinedMidi').disabled);

    // The presentation offers the fingering; pressed, the systems reach down to the holes.
    await present(page);
    const drawn = () => page.evaluate(() => [...document.querySelectorAll('#presentation canvas')].map((c) => {
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        // Ink in the lowest three tenths, below the staff and its clef where the band is shown.
        let band = 0;
        for (let at = Math.floor(c.height * 0.7) * c.width * 4; at < data.length; at += 4) band += data[at] < 128;
        return { aspect: c.height / c.width, band };
    }));
    assert.equal(await page.$eval('#presentFingering', (b) => b.hidden), false);
    await page.waitForFunction(() => document.querySelectorAll('#presentation canvas').length === 2);
    const before = await drawn();
    await page.click('#presentFingering');
    await page.waitForFunction(() => document.getElementById('presentFingering').getAttribute('aria-pressed') === 'true');
    await page.waitForFunction((aspect) => {
        const c = document.querySelector('#presentation canvas');
        return c.height / c.width > aspect * 1.3
            && c.getContext('2d').getImageData(0, Math.floor(c.height * 0.8), c.width, 1).data.some((v) => v < 128);
    }, before[0].aspect);
    if (process.env.TONVELO_SCREENSHOTS && page.screenshot)
        await page.screenshot({ path: `${process.env.TONVELO_SCREENSHOTS}/presentation-fingering.png` });
    for (const [i, system] of (await drawn()).entries()) {
        assert.ok(system.aspect > before[i].aspect * 1.3, `system ${i}: ${system.aspect} high to its width`);
        assert.ok(system.band > 1000, `system ${i}: ${system.band} dark pixels in the band`);
    }
    await page.keyboard.press('Escape');
    await page.waitForSelector('#presentation', { state: 'hidden' });

    // The MIDI file: the recorder's one program change before the first note, at the tempo.
    const [midi] = await Promise.all([page.waitForEvent('download'), page.click('#classJoinedMidi')]);
    const file = notesOf(await readFile(await midi.path()));
    assert.deepEqual(file.programs, [{ channel: 0, program: 74, before: 0 }]);
    assert.equal(file.tempo, 400000);
    assert.equal(file.notes.length, 2 * 19);
    // The sound file rendered from the recorder's samples, at three quarters of the speed.
    await page.evaluate(() => {
        const files = window.tonvelo.files;
        const render = files.renderSound.bind(files);
        files.renderSound = (bytes, seconds, name, program) => {
            window.rendered = { bytes: [...bytes].join(), seconds, program };
            render(bytes, seconds, name, program);
        };
    });
    const [wave] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.click('#classJoinedSound')]);
    const rendered = await page.evaluate(() => window.rendered);
    assert.equal(rendered.program, 74);
    assert.ok(rendered.bytes.includes('255,81,3,8,35,85'), 'the tempo of 533,333 us a quarter');
    const sound = await readFile(await wave.path());
    const seconds = (sound.length - 44) / (sound.readUInt32LE(24) * 4);
    assert.ok(Math.abs(seconds - ((6400 + 6000) / 750 + 1)) < 0.2, `${seconds} s of sound`);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('hidden names stay hidden: the presentation\'s title and position, the joined piece\'s file and score', async () => {
    const page = await overview();
    await page.evaluate(() => { window.print = () => { window.printed = (window.printed || 0) + 1; }; });
    await page.click('#classHideNames');
    for (const row of [2, 3]) await page.click(`#classList .classMelody:nth-child(${row}) input.join`);
    await page.waitForFunction(() => !document.getElementById('classPlayJoined').disabled);
    await present(page);
    // Every view while the melodies are gone through and the piece plays.
    const seen = [];
    for (const key of ['ArrowRight', 'ArrowRight', 'Home']) {
        seen.push(await shownText(page));
        await page.keyboard.press(key);
    }
    await page.click('#presentJoined');
    for (let i = 0; i < 12; ++i) {
        seen.push(await shownText(page));
        await page.waitForTimeout(1000);
    }
    await page.keyboard.press('Escape');
    const [midi] = await Promise.all([page.waitForEvent('download'), page.click('#classJoinedMidi')]);
    const file = (await readFile(await midi.path())).toString();
    await page.click('#classPrintJoined');
    await page.waitForFunction(() => window.printed === 1);
    const printed = await page.$$eval('#printout .page p', (ps) => ps.map((p) => p.textContent));
    const everything = [...seen.flatMap((s) => [s.who, s.position, s.title]), file, ...printed].join('|');
    for (const secret of ['あおき', 'いとう', 'うえだ', '3年1組', '番'])
        assert.ok(!everything.includes(secret), `${secret} in ${everything}`);
    assert.ok(seen.some((s) => s.title === 'つなげて再生　2 / 2 — 発表'), JSON.stringify(seen));
    assert.ok(printed.includes('旋律　1') && printed.includes('旋律　2'), printed.join('|'));
    assert.deepEqual(page.errors, []);
    await page.close();
});
