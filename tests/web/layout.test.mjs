// The page as laid out: the design scaled to the viewport, never above 1:1, centred at the top,
// every control at its scaled place; its ids, title, reading and focus order; the keyboard.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { client, open, sharedSession, tooNarrow } from './harness.mjs';

// A few controls where the design puts them, in its pixels.
const designed = {
    Label1: [24, 16, 1170, 80],
    Command1: [1608, 48, 113, 49],
    Command5: [1752, 16, 137, 81],
    Command6: [1480, 48, 113, 49],
    Command2: [432, 184, 92, 88],
    Command3: [1104, 160, 132, 112],
    Picture1: [16, 312, 1852, 353],
    'Command4-0': [256, 696, 49, 49],
    'Command4-29': [920, 936, 98, 49],
    'Command4-83': [1568, 936, 49, 49],
    'Text1-0': [168, 696, 73, 289],
    'Text2-2': [1720, 696, 73, 289],
};

const session = sharedSession();

describe('the design fits the viewport', () => {
    for (const [width, height] of [[1920, 1080], [1366, 768], [1180, 820], [1024, 768]]) {
        test(`${width} x ${height}`, async () => {
            const page = await open(session.browser.context, session.server.url, { viewport: { width, height } });
            const scale = Math.min(1, width / client.width, height / client.height);
            const left = (width - client.width * scale) / 2;
            const boxes = await page.evaluate(() => [...document.querySelectorAll('#Form1 > *')]
                .map((e) => { const r = e.getBoundingClientRect(); return [e.id, r.left, r.top, r.right, r.bottom]; }));
            assert.equal(boxes.length, 8 + 1 + 8 + 84);
            for (const [id, l, t, r, b] of boxes) {
                assert.ok(l >= -0.01 && t >= -0.01 && r <= width + 0.01 && b <= height + 0.01,
                    `${id} outside the ${width} x ${height} viewport: ${[l, t, r, b]}`);
            }
            const byId = Object.fromEntries(boxes.map(([id, ...box]) => [id, box]));
            for (const [id, [x, y, w, h]] of Object.entries(designed)) {
                const expected = [left + x * scale, y * scale, left + (x + w) * scale, (y + h) * scale];
                byId[id].forEach((v, i) => assert.ok(Math.abs(v - expected[i]) < 0.6,
                    `${id} at ${byId[id]}, designed at ${expected}`));
            }
            // The staff is drawn at the device's resolution: one canvas pixel for each of the screen's.
            const canvasWidth = await page.$eval('#Picture1 canvas', (c) => c.width);
            assert.ok(Math.abs(canvasWidth - 1848 * scale) <= 1, `canvas ${canvasWidth} wide`);
            assert.deepEqual(page.errors, []);
            await page.close();
        });
    }

    test('follows a resize, and a phone turned on its side', async (t) => {
        const page = await open(session.browser.context, session.server.url, { viewport: { width: 1920, height: 1080 } });
        for (const [width, height] of [[1024, 768], [844, 390], [390, 844]]) {
            await t.test(`to ${width} x ${height}`, { skip: tooNarrow(width) }, async () => {
                await page.setViewportSize({ width, height });
                const scale = Math.max(0.25, Math.min(1, width / client.width, height / client.height));
                await page.waitForFunction(([s]) => {
                    const r = document.getElementById('Command4-83').getBoundingClientRect();
                    return Math.abs(r.width - 49 * s) < 0.1;
                }, [scale]);
            });
        }
        await page.close();
    });
});

test('ids, title, names and states as the desktop window has them', async () => {
    const page = await open(session.browser.context, session.server.url);
    assert.equal(await page.title(), 'Tonvelo\u3000by Vaskeri');
    const button = page.locator('#Command4-20');
    assert.equal(await button.getAttribute('aria-label'), 'ラ、2小節目 3番目');
    assert.equal(await button.getAttribute('aria-pressed'), 'false');
    assert.equal(await page.locator('#Command5').getAttribute('aria-label'), '終了');
    assert.match(await page.locator('#Picture1').getAttribute('aria-description'), /1小節目：ラ、空き、空き、ラ、休符。/);
    assert.equal(await page.locator('#Label1').textContent(), '日本の音階を使って旋律を作ろう。');
    // Nothing on the page selects as text or opens a menu on a long press.
    // (WebKit has the property under its prefixed name only.)
    assert.equal(await page.evaluate(() => {
        const style = getComputedStyle(document.body);
        return style.userSelect || style.webkitUserSelect;
    }), 'none');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('Form1')).touchAction), 'manipulation');
    const prevented = await page.evaluate(() => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.getElementById('Command4-0').dispatchEvent(event);
        return event.defaultPrevented;
    });
    assert.equal(prevented, true);
    await page.close();
});

test('the keyboard: focus order, arrows in the grid, Space and Enter press', async () => {
    const page = await open(session.browser.context, session.server.url);
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'Picture1');
    const order = [];
    for (let i = 0; i < 5; ++i) {
        await page.keyboard.press('Tab');
        order.push(await focused());
    }
    assert.deepEqual(order, ['Command1', 'Command2', 'Command3', 'Command4-0', 'Command4-1']);
    for (const [key, expected] of [['ArrowRight', 'Command4-7'], ['ArrowDown', 'Command4-8'],
        ['End', 'Command4-80'], ['ArrowRight', 'Command4-80'], ['ArrowUp', 'Command4-79'],
        ['Home', 'Command4-1'], ['ArrowLeft', 'Command4-1']]) {
        await page.keyboard.press(key);
        await page.waitForFunction((id) => document.activeElement.id === id, expected, { timeout: 2000 })
            .catch(() => {});
        assert.equal(await focused(), expected, `after ${key}`);
    }
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('Command4-1').getAttribute('aria-pressed') === 'true');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('Command4-1').getAttribute('aria-pressed') === 'false');
    await page.close();
});
