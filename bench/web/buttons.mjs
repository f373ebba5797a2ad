// The note buttons' size on the pupils' screens, as the browser lays them out: for each viewport
// (a touch screen), the smallest note button as designed and in the touch arrangement the page
// chooses, in CSS pixels, with the page's width and height. Prints figures only; with a folder,
// also a screenshot of each (the whole page).
//   node bench/web/buttons.mjs [SCREENSHOT_FOLDER]        (after scripts/web --build)

import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { launch, open, startServer } from '../../tests/web/harness.mjs';

const viewports = [[1180, 820], [1024, 768], [1366, 768], [820, 1180], [768, 1024], [844, 390], [640, 360],
    [568, 320], [390, 844], [360, 640], [320, 568]];
const folder = process.argv[2];
if (folder) await mkdir(folder, { recursive: true });

const server = await startServer();
const browser = await launch({ touch: true });

async function shown(page) {
    return page.evaluate(() => {
        const notes = [...document.querySelectorAll('[id^="Command4-"]')].map((e) => e.getBoundingClientRect());
        const view = document.documentElement;
        return {
            arrangement: document.getElementById('Form1').dataset.arrangement,
            width: Math.min(...notes.map((r) => r.width)),
            height: Math.min(...notes.map((r) => r.height)),
            page: [view.scrollWidth, view.scrollHeight],
        };
    });
}

// On a fresh visit (no arrangement chosen), or as designed, chosen from the menu.
async function measure([width, height], asDesigned) {
    const page = await open(browser.context, server.url, { viewport: { width, height } });
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForSelector('#Command4-83');
    if (asDesigned && await page.$eval('#Form1', (form) => form.dataset.arrangement !== 'designed')) {
        await page.tap('#Command6');
        await page.tap('#menu-asDesigned');
        await page.waitForFunction(() => document.getElementById('Form1').dataset.arrangement === 'designed');
    }
    const figures = await shown(page);
    if (folder) await page.screenshot({ path: join(folder, `${width}x${height}-${figures.arrangement}.png`), fullPage: true });
    await page.close();
    return figures;
}

const size = (f) => `${f.width.toFixed(1)} × ${f.height.toFixed(1)}`;
console.log('| viewport | as designed | touch arrangement | page (touch) |');
console.log('|---|---|---|---|');
for (const viewport of viewports) {
    const designed = await measure(viewport, true);
    const touch = await measure(viewport, false);
    console.log(`| ${viewport.join(' × ')} | ${size(designed)} | ${size(touch)} (${touch.arrangement}) | `
        + `${touch.page.join(' × ')} |`);
}
await browser.close();
await server.stop();
