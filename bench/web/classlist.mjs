// The class's overview with many pasted lines: from the paste to the list shown (every row in
// place, the rows in view filled with their staves), and the page's longest task meanwhile (the
// longest the page stood still), as Chromium's long-task timing reports it; then the same for a
// class of 40. Prints figures only.
//   node bench/web/classlist.mjs [LINES] [ROUNDS]        (after scripts/web --build)

import { launch, open, startServer } from '../../tests/web/harness.mjs';

const lines = Number(process.argv[2] || 2000);
const rounds = Number(process.argv[3] || 3);
const server = await startServer();
const browser = await launch();

async function measure(count) {
    const page = await open(browser.context, server.url, { viewport: { width: 1280, height: 800 } });
    await page.click('#Command6');
    await page.click('#menu-classOverview');
    await page.click('#classAddCodes');
    const text = Array.from({ length: count }, (_, i) => `https://school.example/#m=${String(16253416253416 + i).slice(-14).replace(/[789]/g, '1')}`).join('\n');
    const figures = await page.evaluate(({ text, count }) => new Promise((resolve) => {
        let longest = 0;
        const tasks = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
        });
        tasks.observe({ type: 'longtask', buffered: false });
        document.getElementById('classCodes').value = text;
        const start = performance.now();
        document.getElementById('classAddCodes').click();
        const done = () => {
            const rows = document.querySelectorAll('#classList .classMelody');
            const filled = document.querySelectorAll('#classList .classMelody canvas').length;
            if (rows.length === count && filled >= Math.min(count, 5)) {
                const shown = performance.now() - start;
                // The long tasks of the last frames are reported after them.
                setTimeout(() => {
                    tasks.disconnect();
                    resolve({ shown, longest, filled });
                }, 300);
            } else {
                requestAnimationFrame(done);
            }
        };
        requestAnimationFrame(done);
    }), { text, count });
    await page.close();
    return figures;
}

for (let round = 0; round < rounds; ++round) {
    for (const count of [lines, 40]) {
        const { shown, longest, filled } = await measure(count);
        console.log(`${String(count).padStart(6)} lines pasted: shown in ${shown.toFixed(0).padStart(5)} ms, longest task ${longest.toFixed(0).padStart(4)} ms, ${filled} rows filled`);
    }
}
await browser.close();
await server.close();
