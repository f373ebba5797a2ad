// Quick fingers: bursts of presses faster than the previews end (a finger rolled along a row,
// two hands drumming, two children on one tablet, presses during two nested playbacks) leave the
// page alive, its console clean, and showing what the same presses one after another leave;
// the nested waits' buffer holds all the nesting the program allows; and a page that stops all
// the same says so and opens again with its melody.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { open, ownBrowser, sharedSession, siteCopy, startServer } from './harness.mjs';

const session = sharedSession();

// The table of tests/support/bursts.cpp, which the desktop's tests play: the buttons chosen by
// the same generator, a play click standing as null.
function buttonsFrom(seed, count) {
    const buttons = [];
    let x = seed;
    for (let i = 0; i < count; ++i) {
        x = Number((BigInt(x) * 1103515245n + 12345n) & 0x7fffffffn);
        buttons.push((x >> 16) % 84);
    }
    return buttons;
}
const evenly = (gap, buttons, from = 0) => buttons.map((button, i) => ({ at: from + i * gap, button }));
const twoRows = Array.from({ length: 84 }, (_, i) => 6 * (Math.floor(i / 2) % 14) + (i % 2 ? 1 : 4));
const bursts = [
    ['10 ms apart, 200 presses', evenly(10, buttonsFrom(1, 200))],
    ['30 ms apart, 120 presses', evenly(30, buttonsFrom(2, 120))],
    ['50 ms apart, 60 presses', evenly(50, buttonsFrom(3, 60))],
    ['two rows alternating, 20 ms apart', evenly(20, twoRows)],
    ['during two nested playbacks, 40 ms apart',
        [{ at: 0, button: null }, { at: 50, button: null }, ...evenly(40, buttonsFrom(5, 100), 100)]],
];

// The melody the presses leave one after another: each chooses its note for its column, or
// empties the column where that note was chosen.
function oneByOne(clicks) {
    const columns = Array(14).fill(0);
    for (const { button } of clicks) {
        if (button === null) continue;
        const column = Math.floor(button / 6), choice = (button % 6) + 1;
        columns[column] = columns[column] === choice ? 0 : choice;
    }
    return columns.join('');
}

// Each click as the page hears a pupil's, at its time from the first.
function play(page, clicks) {
    return page.evaluate(async (clicks) => {
        const start = performance.now();
        for (const { at, button } of clicks) {
            const wait = start + at - performance.now();
            if (wait > 0) await new Promise((done) => setTimeout(done, wait));
            document.getElementById(button === null ? 'Command2' : `Command4-${button}`).click();
        }
    }, clicks);
}

const settled = (page) => page.waitForFunction(() => window.tonvelo.input.queue.length === 0 && window.tonvelo.input.idle,
    null, { timeout: 30000 });

// What the page shows of its melody: the address, each button's state and look (its picture
// the site's or the built-in one of the same row and look: a button untouched since the start
// keeps the built-in one), the staff.
const shown = (page) => page.evaluate(() => ({
    address: location.hash,
    buttons: [...document.querySelectorAll('[id^="Command4-"]')].map((b) => [b.id, b.getAttribute('aria-pressed'),
        b.style.backgroundColor, b.querySelector('img').src.replace(/^.*\//, '').replace(/^3(\d)\.jpg$/, 'chosen$1.png')
            .replace(/^2(\d)\.jpg$/, 'notename$1.png')]),
    staff: [...document.querySelectorAll('#Picture1 canvas')].map((c) => c.toDataURL()),
    staffText: document.getElementById('Picture1').getAttribute('aria-description'),
}));

for (const [name, clicks] of bursts) {
    test(`a burst, ${name}: the page lives on and shows what the presses leave one after another`, async () => {
        const page = await open(session.browser.context, session.server.url);
        await play(page, clicks);
        await settled(page);
        const code = oneByOne(clicks);
        const after = await shown(page);
        assert.equal(after.address, `#m=${code}`);
        assert.equal(await page.$('#stopped'), null, 'the page stopped');
        assert.deepEqual(page.errors, []);
        assert.deepEqual(page.problems, []);
        // The same melody opened from its address, as the page draws it.
        const reference = await open(session.browser.context, `${session.server.url}#m=${code}`);
        await reference.waitForFunction(() => [...document.querySelectorAll('[id^="Command4-"] img')].every((i) => i.complete));
        await page.waitForFunction(() => [...document.querySelectorAll('[id^="Command4-"] img')].every((i) => i.complete));
        assert.deepEqual(await shown(page), await shown(reference));
        // It still answers.
        await page.click('#Command1');
        await page.waitForFunction(() => location.hash === '#m=00000000000000');
        await reference.close();
        await page.close();
    });
}

test('the buffer the nested waits sleep in holds as deep a nesting as the program allows', async (t) => {
    const page = await open(session.browser.context, session.server.url);
    // Clicks queued all at once nest as deep as they can, each inside the wait before it, and
    // the innermost sleeps with all of them unwound into the buffer. Each press chooses.
    const nest = (ids) => page.evaluate(async (ids) => {
        const input = window.tonvelo.input;
        input.push({ type: 'click', id: 'Command1' });
        await new Promise((done) => setTimeout(done, 50));
        input.stack.deepest = 0;
        for (const id of ids) input.push({ type: 'click', id });
        await new Promise((done) => setTimeout(done, 300));
        return { ...input.stack };
    }, ids);
    const presses = (count) => Array.from({ length: count }, (_, i) => `Command4-${6 * (i % 14) + (Math.floor(i / 14) % 6)}`);
    const one = await nest(presses(1));
    const two = await nest(presses(2));
    // More play clicks and presses than the program lets nest.
    const deepest = await nest([...Array(10).fill('Command2'), ...presses(70)]);
    assert.equal(await page.$('#stopped'), null, 'the page stopped');
    const perWait = two.deepest - one.deepest;
    t.diagnostic(`a nested wait takes ${perWait} bytes; the deepest nesting ${deepest.deepest} of the buffer's ${deepest.size}`);
    assert.ok(perWait > 0 && deepest.deepest > 10 * perWait, JSON.stringify({ one, two, deepest }));
    assert.ok(deepest.deepest * 2 <= deepest.size, `the buffer leaves less than half spare: ${JSON.stringify(deepest)}`);
    assert.deepEqual(page.errors, []);
    assert.deepEqual(page.problems, []);
    await page.close();
});

test('a page that stops all the same says so, and opens again with its melody as the last change left it', async () => {
    const page = await open(session.browser.context, session.server.url);
    for (const n of [0, 29, 80]) {
        await page.click(`#Command4-${n}`);
        await settled(page);
    }
    // The program's next sleep fails, inside the next press's preview: it stops there.
    await page.evaluate(() => {
        window.tonvelo.input.sleep = () => {
            throw new Error('a sleep that fails');
        };
    });
    await page.click('#Command4-14');
    await page.waitForSelector('#stopped');
    assert.equal(await page.locator('#stopped p').textContent(),
        '問題が起きたため、止まりました。もう一度開くと、旋律はそのまま続けられます。');
    const code = '10006000000003';
    assert.equal(await page.evaluate(() => location.hash), `#m=${code}`);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('tonvelo.keptMelodies'))[0].code), code);
    await page.click('#openAgain');
    await page.waitForSelector('#Command4-83');
    await page.waitForFunction(() => [...document.querySelectorAll('[aria-pressed=true]')].length === 3);
    assert.deepEqual(await page.$$eval('[aria-pressed=true]', (b) => b.map((e) => e.id)), ['Command4-0', 'Command4-29', 'Command4-80']);
    assert.equal(await page.evaluate(() => location.hash), `#m=${code}`);
    await page.close();
});

test('the fault that stopped the page before, a buffer too small for quick fingers, stops it with its message', () => ownBrowser(async (context) => {
    const copy = await siteCopy();
    const program = join(copy.dir, 'tonvelo.js');
    await writeFile(program, (await readFile(program, 'utf8')).replace(/StackSize:\d+/, 'StackSize:4096'));
    const local = await startServer(copy.dir);
    try {
        const page = await open(context, local.url);
        await page.evaluate(() => {
            for (let i = 0; i < 30; ++i) window.tonvelo.input.push({ type: 'click', id: `Command4-${6 * (i % 14) + 1}` });
        });
        await page.waitForSelector('#stopped');
        await page.locator('#openAgain').waitFor({ state: 'visible' });
        await page.close();
    } finally {
        await local.stop();
        await copy.remove();
    }
}));
