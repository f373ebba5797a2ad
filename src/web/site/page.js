// The page's shell around the program (tonvelo.js, built from src/web/*.cpp): it queues the
// input events for the program's pump, lets the program sleep until the next one, shows the
// note buttons' pictures with their fallback, ends the session, and starts everything up.

import { PageAudio } from './audio.js';
import { display } from './display.js';
import { ClassDialog } from './class.js';
import { PageFiles } from './files.js';

// The keys that move the focus within the note grid (the program says where to).
const gridKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']);

// The program's millisecond counter (src/platform/web): the page's clock, moved by the page's
// sleeps. A sleep ends on the very count its wait is waiting for, however early or late the
// browser woke the page, so that a wait never polls its last millisecond: a late wake-up is left
// out of the counter (it falls behind the page's clock), and a word sent then is stamped with
// the count it was meant for and placed where it was meant (timeline.js). During a phrase the
// audio has the counter run ahead, so that the waits end before their words sound. The next
// sleep makes up or leads what it should, and the counter never goes back: once the program is
// idle it simply waits for the page's clock.
const clock = {
    // The page's clock less the counter, now and as the next sleeps should make it.
    offset: 0,
    wanted: 0,
    last: 0,
    onIdle: null,
    now() {
        this.last = Math.max(this.last, performance.now() - this.offset);
        return this.last;
    },
    // From the next sleep on, `milliseconds` further ahead of the page's clock than it is or
    // is to be.
    lead(milliseconds) {
        this.wanted = Math.min(this.wanted, performance.now() - this.now()) - milliseconds;
    },
    // The program's waits are all done: nothing is left to make up or to lead.
    rest() {
        this.offset = 0;
        this.wanted = 0;
        if (this.onIdle) this.onIdle();
    },
    // A sleep begins: the counter goes ahead at once as far as it should (it never goes back).
    sleeping() {
        this.offset = Math.min(this.offset, this.wanted);
    },
    // A sleep has ended at the count `target`, as it was meant to: half a millisecond into it,
    // so that the word its wait then sends is stamped with it, even where the page's clock
    // only has whole milliseconds (a page not cross-origin isolated, in Firefox and Safari)
    // and one of them ends just then.
    reached(target) {
        this.offset = performance.now() - target + 0.5;
        this.last = Math.max(this.last, target);
    },
};

const input = {
    queue: [],
    wake: null,
    counter: 0,
    module: null,

    push(event) {
        // One new viewport is enough, however many resize events came.
        if (event.type === 'resize' && this.queue.some((e) => e.type === 'resize')) return;
        this.queue.push(event);
        this.count();
        if (this.wake) this.wake();
    },

    // For the program's pump: the oldest event, or null.
    next() {
        const event = this.queue.length ? this.queue.shift() : null;
        this.count();
        return event;
    },

    // The program's own count of queued events, at that address of its memory.
    countInto(address) {
        this.counter = address;
        this.count();
    },
    count() {
        if (this.counter && this.module) this.module.HEAP32[this.counter >> 2] = this.queue.length;
    },

    // Until the next event, or until the counter has advanced by `milliseconds` and reached
    // its next step, whichever comes first: a wait then finds its count reached (the program's
    // wait asks for one millisecond less than it still has to go).
    sleep(milliseconds) {
        if (this.queue.length) return Promise.resolve();
        const idle = milliseconds >= 0x7fffffff;
        // Whether every click's handler has run to its end: for the tests.
        this.idle = idle;
        if (idle) clock.rest();
        const target = Math.floor(clock.now()) + milliseconds + 1;
        return new Promise((resolve) => {
            let timer = 0;
            const done = (reached) => {
                if (!this.wake) return;
                this.wake = null;
                clearTimeout(timer);
                if (reached) clock.reached(target);
                resolve();
            };
            this.wake = () => done(false);
            if (idle) return;
            clock.sleeping();
            // When the page's clock reaches the target, less what the counter is to lead it by.
            timer = setTimeout(() => done(true), target + clock.wanted - performance.now());
        });
    },

    // The site's picture, or the built-in one where the file is missing or broken; a file
    // found broken once is not asked for again. A picture still loading is let finish (for two
    // seconds at most) and the latest asked for follows it: Firefox reports a load cut short
    // that its offline copy was serving as an error of the page.
    brokenPictures: new Set(),
    picturesWaiting: new WeakMap(),
    showPicture(img, url, fallback, patient = true) {
        if (patient && !img.complete) {
            const waiting = this.picturesWaiting.has(img);
            this.picturesWaiting.set(img, [url, fallback]);
            if (waiting) return;
            const next = (event) => {
                img.removeEventListener('load', next);
                img.removeEventListener('error', next);
                clearTimeout(timer);
                const [latest, latestFallback] = this.picturesWaiting.get(img);
                this.picturesWaiting.delete(img);
                this.showPicture(img, latest, latestFallback, event !== undefined);
            };
            const timer = setTimeout(next, 2000);
            img.addEventListener('load', next);
            img.addEventListener('error', next);
            return;
        }
        if (this.brokenPictures.has(url)) {
            img.onerror = null;
            img.src = fallback;
            return;
        }
        img.onerror = () => {
            this.brokenPictures.add(url);
            img.onerror = null;
            img.src = fallback;
        };
        img.src = url;
    },

    // 終了: an installed app's window closes; a tab, which a page may not close, is left
    // with a short screen that can start the program again.
    endSession(endedText, startAgainText) {
        window.close();
        if (window.closed) return;
        this.showEnd('ended', endedText, 'startAgain', startAgainText);
    },

    // In place of the page: a text and a button that opens the page again, the melody coming
    // with its address.
    showEnd(id, text, buttonId, buttonText) {
        const screen = document.createElement('div');
        screen.id = id;
        const paragraph = document.createElement('p');
        paragraph.textContent = text;
        const again = document.createElement('button');
        again.id = buttonId;
        again.type = 'button';
        again.textContent = buttonText;
        again.addEventListener('click', () => location.reload());
        screen.append(paragraph, again);
        document.documentElement.removeAttribute('style');
        document.body.replaceChildren(screen);
        again.focus();
    },

    // What the program says should it stop of itself, handed over as it starts: nothing can be
    // asked of it then.
    stoppedTexts: null,
    stopped: false,
    // The program has stopped (an abort, an error it did not catch): the page says so, silent,
    // and opens again with the melody as the last change left it, which its address holds, as
    // does the kept melody. Nothing else runs: a click now would reach no program.
    stop(reason) {
        if (this.stopped) return;
        this.stopped = true;
        this.queue = [];
        this.onStop?.();
        const texts = this.stoppedTexts || { text: String(reason), button: '\u21BB' };
        this.showEnd('stopped', texts.text, 'openAgain', texts.button);
    },

    // The deepest the nested waits have gone in the buffer their stack is unwound into while
    // they sleep (Asyncify's), and the buffer's size, in bytes: for the tests and a look from
    // the console.
    stack: { deepest: 0, size: 0 },
    unwound(used, size) {
        this.stack.size = size;
        this.stack.deepest = Math.max(this.stack.deepest, used);
    },
};

// Whether an error no handler caught is the program's own: a fault of the WebAssembly, an
// exception of its C++ (a number), or an error thrown through its glue.
function programsOwn(error) {
    return error instanceof WebAssembly.RuntimeError || typeof error === 'number'
        || /tonvelo\.(js|wasm)/.test(String(error && error.stack));
}

let files = null;

// A note button touched by a finger or a pen sounds as it is touched, where the page cannot
// scroll under the finger. Where it can, the press comes as the finger lifts, if it has not
// moved more than a few pixels: a finger that moves scrolls, and presses nothing. Either way
// the click the browser sends after the touch is the same press, not a second. A mouse and the
// keyboard press by the click, as the desktop's buttons do.
const touchSlop = 10;
const touches = {
    // By pointer: { id, x, y, acted, moved }.
    down: new Map(),
    // Ended, waiting for their clicks (which may not come), oldest first.
    ended: [],

    start(event, button) {
        const touch = { id: button.id, x: event.clientX, y: event.clientY, acted: !pageScrolls(), moved: false };
        this.down.set(event.pointerId, touch);
        if (touch.acted) input.push({ type: 'click', id: button.id });
    },
    move(event) {
        const touch = this.down.get(event.pointerId);
        if (touch && Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > touchSlop) touch.moved = true;
    },
    // `taken`: the browser has taken the touch for a scroll or a zoom.
    end(event, taken) {
        const touch = this.down.get(event.pointerId);
        if (!touch) return;
        this.down.delete(event.pointerId);
        touch.moved ||= taken;
        touch.until = performance.now() + 1000;
        this.ended = this.ended.filter((t) => t.until > performance.now());
        this.ended.push(touch);
    },
    // Whether a click on the button is to press it: not the click of a touch that pressed it
    // already, moved or was taken, whatever else the click says of itself (engines differ).
    click(button) {
        const i = this.ended.findIndex((t) => t.id === button.id && t.until > performance.now());
        if (i < 0) return true;
        const [touch] = this.ended.splice(i, 1);
        return !touch.acted && !touch.moved;
    },
};

// Whether the page can move under a finger: longer or wider than the screen, or zoomed in.
function pageScrolls() {
    const view = document.documentElement;
    return view.scrollHeight > view.clientHeight + 1 || view.scrollWidth > view.clientWidth + 1
        || (window.visualViewport && visualViewport.scale > 1.01);
}

function listen(audio) {
    // Any of these may be the gesture that lets the audio start; each starts it if it can.
    for (const type of ['pointerdown', 'pointerup', 'keydown', 'click'])
        document.addEventListener(type, () => audio.gesture(), true);
    document.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' || event.button !== 0) return;
        const button = event.target.closest('#Form1 button[id^="Command4-"]');
        if (button) touches.start(event, button);
    });
    document.addEventListener('pointermove', (event) => touches.move(event));
    document.addEventListener('pointerup', (event) => touches.end(event, false));
    document.addEventListener('pointercancel', (event) => touches.end(event, true));
    document.addEventListener('click', (event) => {
        const button = event.target.closest('#Form1 button');
        if (button && touches.click(button)) input.push({ type: 'click', id: button.id });
    });
    document.addEventListener('keydown', (event) => {
        const button = event.target.closest('#Form1 button');
        if (button && button.id.startsWith('Command4-') && gridKeys.has(event.key)) {
            event.preventDefault();
            input.push({ type: 'key', id: button.id, key: event.key });
        }
    });
    // No long-press menu on the controls; a right-click on the window's background opens the
    // file menu, as on the desktop.
    document.addEventListener('contextmenu', (event) => {
        if (!event.target.closest('#Form1')) return;
        event.preventDefault();
        const mouse = (event.pointerType || 'mouse') === 'mouse';
        if (mouse && event.target.id === 'Form1' && files) files.open(event.clientX, event.clientY);
    });
    window.addEventListener('resize', () => input.push({ type: 'resize' }));
    // A link pasted into the tab, the back button: the program follows the address.
    window.addEventListener('hashchange', () => input.push({ type: 'address', fragment: location.hash }));
    // A scroll bar that comes or goes changes the room the page is fitted to as a resize does:
    // Firefox shows one while the page is built at the design's size, and takes it away once the
    // page is fitted, without a resize.
    new ResizeObserver(() => input.push({ type: 'resize' })).observe(document.documentElement);
}

function loadImage(url) {
    return new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.onerror = () => reject(new Error(`${url} did not load`));
        image.src = url;
    });
}

async function start() {
    if ('serviceWorker' in navigator && window.isSecureContext)
        navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline copy:', error));
    const audio = new PageAudio(clock);
    files = new PageFiles(input, audio);
    const classes = new ClassDialog(input, clock);
    // The installed app opened with a melody file (a Chromebook's Files app, a desktop's file
    // manager): the browser hands it over here, and the first of those given opens.
    if ('launchQueue' in window) {
        window.launchQueue.setConsumer(async (launch) => {
            const [handle] = launch.files || [];
            if (handle && handle.kind === 'file') files.read(await handle.getFile());
        });
    }
    listen(audio);
    display.watch(input);
    const staffPicture = await loadImage('artwork/staff.png');
    // For a look from the browser's console, and for the tests: the synthesizer's own log.
    window.tonvelo = { audio, input, files, classes };
    input.onStop = () => audio.close();
    window.addEventListener('error', (event) => {
        if (programsOwn(event.error) || /tonvelo\.js$/.test(event.filename || '')) input.stop(event.error);
    });
    window.addEventListener('unhandledrejection', (event) => {
        if (programsOwn(event.reason)) input.stop(event.reason);
    });
    await createTonvelo({
        input, audio, files, classes, display, staffPicture, clock,
        // The program's memory, for the count of queued events; from the start, as the
        // program's main runs before the module's promise resolves.
        preRun: [(module) => { input.module = module; }],
        onAbort: (what) => input.stop(what),
    }).catch((error) => input.stop(error));
}

start();
