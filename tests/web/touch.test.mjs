// The page on touch screens: the arrangement each of the pupils' screens gets, its note
// buttons' size and nothing outside the screen, in the touch arrangement and as designed; a
// tap drawing its note over its own column; the file menu in a finger's reach on a short
// screen; a tap pressing once and sounding as the finger lands, a swipe over the grid pressing
// nothing; the arrangement chosen from the menu, kept for the next visit; switching and turning
// the screen keep the melody and the focus; the keyboard as designed. The DOM, viewport sizes
// and taps, what every engine has, and a finger's steps where the driver has them.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { client, engine, finger, launch, open, staffPixel, startServer, synthLog, tooNarrow, unsupported } from './harness.mjs';

const session = {};
before(async () => {
    session.server = await startServer();
    session.browser = await launch({ touch: true });
});
after(async () => {
    await session.browser.close();
    await session.server.stop();
});

// The pupils' screens, the arrangement each gets, and the least a note button may measure.
const screens = [
    { width: 1180, height: 820, arrangement: 'landscape', least: 44 },
    { width: 820, height: 1180, arrangement: 'portrait', least: 44 },
    { width: 1024, height: 768, arrangement: 'landscape', least: 44 },
    { width: 768, height: 1024, arrangement: 'portrait', least: 44 },
    { width: 1366, height: 768, arrangement: 'landscape', least: 44 },
    { width: 390, height: 844, arrangement: 'phone', least: 32 },
    { width: 360, height: 640, arrangement: 'phone', least: 32 },
    { width: 844, height: 390, arrangement: 'sideways', least: 44 },
    { width: 640, height: 360, arrangement: 'sideways', least: 44 },
    { width: 568, height: 320, arrangement: 'sideways', least: 38 },
];
const scrolling = (arrangement) => arrangement === 'phone' || arrangement === 'sideways';

// The screens (or [screen, ...] rows) the engine's window can take, saying why any is left out.
const reachable = (t, list) => list.filter((item) => {
    const screen = item.width ? item : item[0];
    const why = tooNarrow(screen.width);
    if (why) t.diagnostic(`${screen.width} x ${screen.height} left out: ${why}`);
    return !why;
});

// A page with no arrangement chosen yet: the choice of an earlier test is forgotten.
async function fresh(screen, url = session.server.url) {
    const page = await open(session.browser.context, url, { viewport: screen });
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForSelector('#Command4-83');
    return page;
}

const arrangementOf = (page) => page.$eval('#Form1', (form) => form.dataset.arrangement);

// A new size of the viewport, once the program has fitted the page to it: the resize event comes
// before the next frame, and the program takes it from its queue.
async function resize(page, screen) {
    await page.setViewportSize({ width: screen.width, height: screen.height });
    await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [screen.width, screen.height]);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    await page.waitForFunction(() => window.tonvelo.input.queue.length === 0);
}

// The note buttons' least width and height, and every control that stands outside the page's
// width (or its height, where the page does not scroll), in CSS pixels; the page's width and
// the room the viewport has for it, less any scroll bar.
function measure(page) {
    return page.evaluate(() => {
        const view = document.documentElement;
        const boxes = [...document.querySelectorAll('#Form1 > *, #Picture1 .system')].map((e) => {
            const r = e.getBoundingClientRect();
            return { id: e.id || e.className, left: r.left + scrollX, right: r.right + scrollX, top: r.top + scrollY,
                bottom: r.bottom + scrollY, width: r.width, height: r.height };
        });
        const notes = boxes.filter((b) => b.id.startsWith('Command4-'));
        const scrolls = view.scrollHeight > view.clientHeight;
        return {
            least: Math.min(...notes.map((b) => Math.min(b.width, b.height))),
            outside: boxes.filter((b) => b.left < -0.01 || b.right > view.clientWidth + 0.01 || b.top < -0.01
                || (!scrolls && b.bottom > view.clientHeight + 0.01)).map((b) => b.id),
            arrangement: document.getElementById('Form1').dataset.arrangement,
            pageWidth: view.scrollWidth,
            room: view.clientWidth,
            scrolls,
        };
    });
}

describe('every note button for a fingertip, nothing outside the screen', () => {
    test('in the arrangement each screen gets', async (t) => {
        const page = await fresh(screens[0]);
        for (const screen of reachable(t, screens)) {
            await resize(page, screen);
            const shown = await measure(page);
            const at = `${screen.width} x ${screen.height}`;
            assert.equal(shown.arrangement, screen.arrangement, at);
            assert.ok(shown.least >= screen.least, `note buttons ${shown.least} px at ${at}`);
            assert.deepEqual(shown.outside, [], `outside the ${at} screen`);
            assert.ok(shown.pageWidth <= shown.room, `the page ${shown.pageWidth} px wide at ${at}`);
            // Only a phone scrolls, upright or on its side, and only down.
            assert.equal(shown.scrolls, scrolling(screen.arrangement), at);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('as designed, chosen from the menu: the design scaled, down to its smallest scale', async (t) => {
        const page = await fresh(screens[0]);
        await choose(page, 'asDesigned', 'designed');
        for (const screen of reachable(t, screens)) {
            await resize(page, screen);
            const shown = await measure(page);
            const scale = Math.max(0.25, Math.min(1, screen.width / client.width, screen.height / client.height));
            const at = `${screen.width} x ${screen.height}`;
            assert.equal(shown.arrangement, 'designed', at);
            assert.ok(Math.abs(shown.least - 49 * scale) < 0.01, `note buttons ${shown.least} px at ${at}`);
            // Narrower than the design at its smallest scale (476 px), it goes off to the side.
            const whole = screen.width >= client.width * 0.25;
            assert.equal(shown.outside.length === 0, whole, at);
            assert.equal(shown.pageWidth, whole ? shown.room : Math.round(client.width * 0.25), at);
        }
        await page.close();
    });
});

// Chooses an item of the file menu by touch, and waits for the arrangement it brings.
async function choose(page, item, arrangement) {
    await page.tap('#Command6');
    await page.waitForSelector(`#menu-${item}`, { state: 'visible' });
    await page.tap(`#menu-${item}`);
    await page.waitForFunction((name) => document.getElementById('Form1').dataset.arrangement === name, arrangement);
}

// Remembers the staff above a note button, to compare with it after a tap.
function rememberStaff(page, id) {
    return page.evaluate((id) => {
        const button = document.getElementById(id).getBoundingClientRect();
        const canvas = [...document.querySelectorAll('#Picture1 canvas')]
            .filter((c) => c.getBoundingClientRect().bottom <= button.top).pop();
        window.staffBefore = { canvas, pixels: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data };
    }, id);
}

// Where the staff above the button has darkened since it was remembered: the columns, in CSS
// pixels, of the lowest rows of the new ink (the head, at the foot of its stem), and the
// button's own.
function newInk(page, id) {
    return page.evaluate((id) => {
        const { canvas, pixels: before } = window.staffBefore;
        const now = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const ink = [];
        for (let i = 0; i < now.length; i += 4)
            if (now[i] < 100 && before[i] > 200) ink.push([(i / 4) % canvas.width, Math.floor(i / 4 / canvas.width)]);
        const box = canvas.getBoundingClientRect(), button = document.getElementById(id).getBoundingClientRect();
        const k = box.width / canvas.width;
        if (!ink.length) return { button: [button.left, button.right], changed: now.some((v, i) => v !== before[i]) };
        const top = Math.min(...ink.map(([, y]) => y)), bottom = Math.max(...ink.map(([, y]) => y));
        const head = ink.filter(([, y]) => y >= bottom - (bottom - top) * 0.15).map(([x]) => box.left + x * k);
        return { button: [button.left, button.right], head: [Math.min(...head), Math.max(...head)] };
    }, id);
}

test('a tap draws its note over its own column, in its own system', async (t) => {
    // Upright: column 3's ラ, at the end of the first system; column 4's レ starting the second;
    // on a phone column 13's low レ, at the foot of the page. On the staff laid out to its grid:
    // column 0's high レ, column 7's quarter and column 13's low レ in one line, and on a phone on
    // its side column 1 beside the play buttons and column 9 at the end of bar 3.
    const cases = [[screens[3], 'Command4-20'], [screens[3], 'Command4-24'], [screens[6], 'Command4-83'],
        [screens[0], 'Command4-0'], [screens[2], 'Command4-45'], [screens[4], 'Command4-83'],
        [screens[8], 'Command4-8'], [screens[8], 'Command4-57']];
    for (const [screen, id] of reachable(t, cases)) {
        const page = await fresh(screen);
        await rememberStaff(page, id);
        await page.tap(`#${id}`);
        await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-pressed') === 'true', id);
        const drawn = await newInk(page, id);
        const at = `${id} at ${screen.width} x ${screen.height}`;
        assert.ok(drawn.head, `nothing drawn over ${at}`);
        assert.ok(drawn.head[0] >= drawn.button[0] - 0.5 && drawn.head[1] <= drawn.button[1] + 0.5,
            `${at}: its head at ${drawn.head}, its button at ${drawn.button}`);
        // A second tap empties the column: the staff as it was.
        await page.tap(`#${id}`);
        await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-pressed') === 'false', id);
        assert.deepEqual(await newInk(page, id), { button: drawn.button, changed: false }, at);
        await page.close();
    }
});

describe('the file menu in reach of a finger', () => {
    // A phone on its side, a zoomed Chromebook, the smallest phones either way round.
    const short = [{ width: 844, height: 390 }, { width: 640, height: 360 }, { width: 568, height: 320 },
        { width: 320, height: 568 }, { width: 360, height: 640 }];
    for (const screen of short) {
        test(`${screen.width} x ${screen.height}`, { skip: tooNarrow(screen.width) }, async () => {
            const page = await fresh(screen);
            await page.tap('#Command6');
            await page.waitForSelector('#menu', { state: 'visible' });
            const ids = await page.$$eval('#menu button:not([hidden])', (b) => b.map((e) => e.id));
            // Each item, scrolled to within the menu as a finger would, wholly on the screen and a
            // fingertip high.
            for (const id of ids) {
                const box = await page.$eval(`#${id}`, (e) => {
                    e.scrollIntoView({ block: 'nearest' });
                    const r = e.getBoundingClientRect(), menu = e.parentElement.getBoundingClientRect();
                    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height,
                        inMenu: r.top >= menu.top - 0.5 && r.bottom <= menu.bottom + 0.5 };
                });
                assert.ok(box.top >= -0.5 && box.bottom <= screen.height + 0.5 && box.left >= -0.5
                    && box.right <= screen.width + 0.5 && box.inMenu, `${id} off the screen: ${JSON.stringify(box)}`);
                assert.ok(box.height >= 44, `${id} ${box.height} px high`);
            }
            // With no keyboard to press them, no shortcuts.
            if (engine !== 'webkit') {
                const keys = await page.$$eval('#menu .keys', (k) => k.filter((e) => e.offsetWidth > 0).map((e) => e.textContent));
                assert.deepEqual(keys, []);
            }
            // The last item, where the menu was cut off before, taken by a tap.
            const last = ids.at(-1);
            await page.tap(`#${last}`);
            await page.waitForFunction(() => document.getElementById('Form1').dataset.arrangement === 'designed');
            assert.equal(last, 'menu-asDesigned');
            await page.close();
        });
    }
});

// The sounding words the synthesizer has had, and the buttons chosen.
async function heard(page) {
    const log = await synthLog(page);
    return {
        on: log.words.filter((w) => (w.word >> 16) & 0x7f).length,
        chosen: await page.$$eval('[aria-pressed=true]', (b) => b.map((e) => e.id)),
    };
}

const centreOf = (page, id) => page.$eval(`#${id}`, (e) => {
    const r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
});

describe('a press under the finger', () => {
    test('a tap presses once, on every arrangement', async (t) => {
        for (const screen of reachable(t, [screens[0], screens[1], screens[6], screens[8]])) {
            const page = await fresh(screen);
            for (const [id, chosen] of [['Command4-2', ['Command4-2']], ['Command4-2', []], ['Command4-9', ['Command4-9']]]) {
                await page.tap(`#${id}`);
                await page.waitForFunction((n) => document.querySelectorAll('[aria-pressed=true]').length === n, chosen.length);
                // Long enough for a second press to have come and drawn.
                await page.waitForTimeout(300);
                assert.deepEqual((await heard(page)).chosen, chosen, `${id} at ${screen.width} x ${screen.height}`);
            }
            // Two notes chosen, each sounded once (emptying a column sounds nothing).
            await page.waitForFunction(() => window.tonvelo.audio.words.filter((w) => (w.word >> 16) & 0x7f).length >= 2);
            await page.waitForTimeout(300);
            assert.equal((await heard(page)).on, 2);
            await page.close();
        }
    });

    test('sounding as the finger lands, where the page does not scroll', { skip: unsupported('fingerSteps') }, async () => {
        const page = await fresh(screens[0]);
        // The audio starts from a first tap, as browsers let it.
        await page.tap('#Command4-2');
        await page.waitForFunction(() => window.tonvelo.audio.state() === 'running');
        const hand = await finger(page);
        const before = await heard(page);
        await hand.down(...(await centreOf(page, 'Command4-20')));
        // Its note's frame placed on the audio timeline and the button chosen, the finger still down.
        await page.waitForFunction((n) => window.tonvelo.audio.words.filter((w) => (w.word >> 16) & 0x7f).length > n, before.on,
            { timeout: 5000 });
        await page.waitForFunction(() => document.getElementById('Command4-20').getAttribute('aria-pressed') === 'true',
            undefined, { timeout: 5000 });
        await hand.up();
        await page.waitForTimeout(400);
        // Lifting it presses nothing more.
        assert.deepEqual(await heard(page), { on: before.on + 1, chosen: ['Command4-2', 'Command4-20'] });
        await page.close();
    });

    test('where the page scrolls, a swipe over the grid presses nothing, a tap presses once', { skip: unsupported('fingerSteps') }, async (t) => {
        const page = await fresh(screens[8]);
        const hand = await finger(page);
        const [x, y] = await centreOf(page, 'Command4-22');
        await hand.down(x, y);
        for (let step = 1; step <= 10; ++step) {
            await hand.move(x, y - 12 * step);
            await page.waitForTimeout(16);
        }
        await hand.up();
        await page.waitForTimeout(400);
        assert.deepEqual((await heard(page)).chosen, []);
        const scrolled = await page.evaluate(() => scrollY);
        if (engine === 'chromium') assert.ok(scrolled > 0, 'the swipe did not scroll');
        else t.diagnostic(`${engine}: the driver's finger scrolled the page by ${scrolled} px`);
        // A finger that stays put presses, as it lifts.
        const [bx, by] = await centreOf(page, 'Command4-21');
        await hand.down(bx, by);
        await page.waitForTimeout(200);
        assert.deepEqual((await heard(page)).chosen, []);
        await hand.move(bx + 3, by + 2);
        await hand.up();
        await page.waitForFunction(() => document.querySelectorAll('[aria-pressed=true]').length === 1);
        await page.waitForTimeout(300);
        assert.deepEqual((await heard(page)).chosen, ['Command4-21']);
        await page.close();
    });
});

test('the arrangement chosen from the menu is kept for the next visit', async () => {
    const page = await fresh(screens[0]);
    const shownItems = () => page.$$eval('#menu button[id^="menu-"]:not([hidden])', (b) => b.map((e) => e.id));
    assert.equal(await arrangementOf(page), 'landscape');
    await choose(page, 'asDesigned', 'designed');
    assert.ok((await measure(page)).least < 44);
    await page.reload();
    await page.waitForSelector('#Command4-83');
    assert.equal(await arrangementOf(page), 'designed');
    // The menu offers the other arrangement only.
    await page.tap('#Command6');
    assert.ok((await shownItems()).includes('menu-largeButtons'));
    assert.ok(!(await shownItems()).includes('menu-asDesigned'));
    await page.tap('#menu-largeButtons');
    await page.waitForFunction(() => document.getElementById('Form1').dataset.arrangement === 'landscape');
    await page.close();
    const next = await open(session.browser.context, session.server.url, { viewport: screens[0] });
    assert.equal(await arrangementOf(next), 'landscape');
    await next.close();
});

test('switching and turning the screen keep the melody, the staff and the focus', async (t) => {
    const page = await fresh(screens[1], `${session.server.url}#m=13625413625416`);
    const melody = () => page.evaluate(() => [location.hash,
        [...document.querySelectorAll('[aria-pressed=true]')].map((e) => e.id).join(' ')]);
    const chosen = await melody();
    const inkAt = (id) => page.evaluate((id) => {
        // Some ink on the staff right over the middle of the button.
        const button = document.getElementById(id).getBoundingClientRect();
        const canvas = [...document.querySelectorAll('#Picture1 canvas')]
            .filter((c) => c.getBoundingClientRect().bottom <= button.top).pop();
        const box = canvas.getBoundingClientRect();
        const x = Math.round(((button.left + button.right) / 2 - box.left) * canvas.width / box.width);
        const column = canvas.getContext('2d').getImageData(x - 8, 0, 17, canvas.height).data;
        return column.some((v, i) => i % 4 === 0 && v < 100);
    }, id);
    await page.focus('#Command4-49');
    for (const [screen, arrangement] of reachable(t, [[screens[0], 'landscape'], [screens[5], 'phone'], [screens[1], 'portrait']])) {
        await resize(page, screen);
        assert.equal(await arrangementOf(page), arrangement);
        assert.deepEqual(await melody(), chosen, arrangement);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'Command4-49', arrangement);
        // Every column stands under its notes: column 8's low レ is drawn over it.
        assert.ok(await inkAt('Command4-48'), `no note over column 8 in the ${arrangement} arrangement`);
    }
    await choose(page, 'asDesigned', 'designed');
    assert.deepEqual(await melody(), chosen);
    assert.deepEqual(await staffPixel(page, 1286 - 13, 228), [0, 0, 0]);
    await page.close();
});

test('the keyboard as designed: the same focus order in both arrangements, arrows from system to system', async () => {
    const page = await fresh(screens[3]);
    const focused = () => page.evaluate(() => document.activeElement.id);
    // Tab from the staff, where the keyboard starts, through the other 89 controls that take it.
    const tabOrder = async () => {
        await page.focus('#Picture1');
        const order = [await focused()];
        for (let i = 0; i < 3 + 84 + 2; ++i) {
            await page.keyboard.press('Tab');
            order.push(await focused());
        }
        return order;
    };
    const inSystems = await tabOrder();
    assert.deepEqual(inSystems.slice(0, 6), ['Picture1', 'Command1', 'Command2', 'Command3', 'Command4-0', 'Command4-1']);
    assert.deepEqual(inSystems.slice(-3), ['Command4-83', 'Command5', 'Command6']);
    // From the end of bars 1 and 2 to bar 3, the next system's first column, and back.
    await page.focus('#Command4-20');
    for (const [key, expected] of [['ArrowRight', 'Command4-26'], ['ArrowLeft', 'Command4-20'], ['End', 'Command4-80'],
        ['Home', 'Command4-2']]) {
        await page.keyboard.press(key);
        await page.waitForFunction((id) => document.activeElement.id === id, expected, { timeout: 2000 }).catch(() => {});
        assert.equal(await focused(), expected, `after ${key}`);
    }
    await choose(page, 'asDesigned', 'designed');
    assert.deepEqual(await tabOrder(), inSystems);
    await page.close();
});
