// The browser engines the page is tested in, behind the part of playwright's `Page` the tests use,
// so that every test file runs in each of them: TONVELO_ENGINE=chromium (the default), firefox or
// webkit. Chromium is playwright-core's own. Firefox ESR is driven by puppeteer-core over
// WebDriver BiDi, WebKitGTK (Safari's engine) by selenium-webdriver through WebKitWebDriver;
// for those two one page API is written here over a few calls of each driver (`ScriptedPage`).
// WebKitWebDriver speaks classic WebDriver only: no console events and no script before the
// page's own, so the test server writes a small script into the page for it (`testPageScript`).

import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const engine = process.env.TONVELO_ENGINE || 'chromium';

// What an engine's driver cannot do, and why; a test that needs it is skipped saying so.
const missing = {
    webkit: {
        clipboard: 'WebKitWebDriver cannot grant clipboard access: WebKit reads the clipboard only '
            + 'after the user presses its own paste button',
        clickAfterRightClick: 'WebKitWebDriver loses the click that follows a right-click (the '
            + 'right-click itself reaches the page)',
        narrowWindow: 'MiniBrowser\'s window is at least 447 pixels wide',
        launchQueue: 'WebKit has no launch queue: an app on a home screen is not opened with files',
        cdp: 'the browser\'s memory figures come from the Chrome DevTools Protocol',
        fingerSteps: 'WebKitWebDriver hands a touch to the page as mouse events: a finger put down, '
            + 'moved and lifted step by step is not to be had',
        soundOnResume: 'once a suspended audio context runs again, WebKitGTK\'s audio output plays for '
            + '50 to 80 ms, then nothing for 0.3 to 1 s (its clock stops, then jumps ahead by as much): '
            + 'a note then is lost, with the sound in an AudioWorklet as well',
    },
    firefox: {
        cdp: 'the browser\'s memory figures come from the Chrome DevTools Protocol',
        launchQueue: 'Firefox has no launch queue: it installs no apps to open files with',
        scriptsWithoutGesture: 'puppeteer runs every script over WebDriver BiDi as the user\'s activation, '
            + 'and Firefox then starts an audio context its autoplay policy held',
        steadyOutput: 'Firefox\'s audio stream to the audio server stumbles on a busy machine, each stumble '
            + 'delaying the rest of a recording by 4 to 17 ms: its recorded rhythm is a figure of '
            + 'bench/web/rhythm.mjs, and its words\' times at the synthesizer are checked',
    },
};
export function unsupported(feature) {
    const reason = missing[engine]?.[feature];
    return reason ? `${engine}: ${reason}` : false;
}

// Why a viewport this wide cannot be had in the engine, or false.
export function tooNarrow(width) {
    return width < 447 && unsupported('narrowWindow');
}

function which(...names) {
    for (const name of names) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
        } catch { /* the next one */ }
    }
    return null;
}

const webkitBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The engine's browser on this machine, or null.
export function browserPath(name = engine) {
    if (name === 'chromium') return which('chromium', 'chromium-browser');
    if (name === 'firefox') return which('firefox-esr', 'firefox');
    if (name === 'webkit') return which('WebKitWebDriver');
    return null;
}

// Installed in every page the test drivers of Firefox and WebKit open, before the page's own
// scripts: downloads and the file picker kept for the test instead of asking the user, and
// (WebKit) the console's warnings and errors and the page's uncaught errors kept to be read.
function testPageScript(captureConsole) {
    const test = { downloads: [], choosers: [], console: [], handles: [] };
    window.tonveloTest = test;
    const blobs = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (object) => {
        const url = createObjectURL.call(URL, object);
        blobs.set(url, object);
        return url;
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        if (!this.hasAttribute('download') || !blobs.has(this.href)) return click.call(this);
        const name = this.download;
        test.downloads.push(new Promise((done) => {
            const reader = new FileReader();
            reader.onload = () => done({ name, data: reader.result.slice(reader.result.indexOf(',') + 1) });
            reader.readAsDataURL(blobs.get(this.href));
        }));
    };
    const inputClick = HTMLInputElement.prototype.click;
    HTMLInputElement.prototype.click = function () {
        if (this.type === 'file') test.choosers.push(this);
        else inputClick.call(this);
    };
    if (!captureConsole) return;
    for (const level of ['warn', 'error']) {
        const original = console[level];
        console[level] = (...parts) => {
            test.console.push({ type: level === 'warn' ? 'warning' : 'error', text: parts.join(' ') });
            original.apply(console, parts);
        };
    }
    window.addEventListener('error', (event) => test.console.push({ error: String(event.message) }));
    window.addEventListener('unhandledrejection', (event) => test.console.push({ error: String(event.reason) }));
}

// WebKit's way to run a script before the page's own: the test server writes the test page
// script into every page it sends (and so into the offline copy's too), and that runs the
// scripts a test added for its page, which come in the page's address.
const initParameter = 'tonvelo-init';
export function pageWithScripts(html) {
    if (engine !== 'webkit') return html;
    return html.replace('<head>', `<head>\n<script>(${testPageScript})(true);
for (const source of JSON.parse(new URLSearchParams(location.search).get('${initParameter}') || '[]'))
    (0, eval)(source);</script>`);
}

// Values cross from the page as JSON with what JSON lacks spelled out: undefined, NaN, ±Infinity.
const encodeInPage = `(value) => JSON.stringify(value === undefined ? { tonveloUndefined: 1 } : value,
    (key, v) => (typeof v === 'number' && !Number.isFinite(v) ? { tonveloNumber: String(v) } : v === undefined ? null : v))`;
function decode(text) {
    if (text === undefined || text === null) return undefined;
    const value = JSON.parse(text, (key, v) => (v && typeof v === 'object' && 'tonveloNumber' in v ? Number(v.tonveloNumber) : v));
    return value && typeof value === 'object' && value.tonveloUndefined === 1 ? undefined : value;
}

// Whether a script failed because its page went away under it (WebKitWebDriver: no such
// frame, its callback not called before the unload; Firefox: the context discarded).
function navigatedAway(error) {
    return /NoSuchFrame|before the unload|no such frame|context.*(discarded|destroyed)/i.test(`${error && error.name} ${error && error.message}`);
}

const keys = {
    Space: '\uE00D', Enter: '\uE007', Tab: '\uE004', Escape: '\uE00C', Home: '\uE011', End: '\uE010',
    ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', PageUp: '\uE00E',
    PageDown: '\uE00F',
};

// Playwright's page API over a driver's few calls: `run(source, arg)` runs a function's source in
// the page and gives back its result encoded (see encodeInPage), `pointer(kind, x, y, button)`
// clicks or taps at a point of the viewport, `key(name)` presses a key; and the navigation calls.
class ScriptedPage {
    constructor() {
        this.listeners = { console: [], pageerror: [] };
        this.seen = { downloads: 0, choosers: 0 };
        this.mouse = { click: (x, y, { button = 'left' } = {}) => this.pointer('mouse', x, y, button) };
        this.keyboard = { press: (key) => this.key(key) };
    }

    on(type, listener) {
        this.listeners[type].push(listener);
    }

    emit(type, value) {
        for (const listener of this.listeners[type]) listener(value);
    }

    async evaluate(fn, arg) {
        return decode(await this.run(`async (arg) => (${encodeInPage})(await (${fn})(arg))`, arg));
    }

    // Polled in the page, so that a wait costs the page's thread no more than its checks. A
    // page that navigates meanwhile (a reload, 「もう一度始める」) ends the poll with the page
    // it ran in: the wait goes on in the next, as Playwright's does.
    async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
        const until = Date.now() + timeout;
        for (;;) {
            let result;
            try {
                result = await this.evaluate(`async ({ arg, timeout }) => {
                    const until = performance.now() + timeout;
                    for (;;) {
                        const value = await (${fn})(arg);
                        if (value) return { value };
                        if (performance.now() > until) return { timedOut: true };
                        await new Promise((done) => setTimeout(done, 16));
                    }
                }`, { arg, timeout: Math.max(0, until - Date.now()) });
            } catch (error) {
                if (!navigatedAway(error) || Date.now() > until) throw error;
                await new Promise((done) => setTimeout(done, 50));
                continue;
            }
            if (result.timedOut) throw new Error(`waitForFunction timed out after ${timeout} ms: ${fn}`);
            return result.value;
        }
    }

    waitForTimeout(milliseconds) {
        return new Promise((done) => setTimeout(done, milliseconds));
    }

    waitForSelector(selector, { state = 'visible', timeout } = {}) {
        return this.waitForFunction(({ selector, state }) => {
            const element = document.querySelector(selector);
            const box = element && element.getBoundingClientRect();
            const visible = !!box && box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
            return state === 'attached' ? !!element : state === 'hidden' ? !visible : visible;
        }, { selector, state }, { timeout });
    }

    $eval(selector, fn, arg) {
        return this.evaluate(`({ selector, arg }) => (${fn})(document.querySelector(selector), arg)`, { selector, arg });
    }

    $$eval(selector, fn, arg) {
        return this.evaluate(`({ selector, arg }) => (${fn})([...document.querySelectorAll(selector)], arg)`, { selector, arg });
    }

    async $(selector) {
        return (await this.evaluate((s) => !!document.querySelector(s), selector)) ? this.locator(selector) : null;
    }

    locator(selector) {
        const page = this;
        return {
            getAttribute: (name) => page.$eval(selector, (e, n) => e.getAttribute(n), name),
            textContent: () => page.$eval(selector, (e) => e.textContent),
            waitFor: (options) => page.waitForSelector(selector, options),
            boundingBox: () => page.$eval(selector, (e) => {
                const r = e.getBoundingClientRect();
                return { x: r.x, y: r.y, width: r.width, height: r.height };
            }),
            click: () => page.click(selector),
            tap: () => page.tap(selector),
            locator: (inner) => page.locator(`${selector} ${inner}`),
        };
    }

    title() {
        return this.evaluate(() => document.title);
    }

    focus(selector) {
        return this.$eval(selector, (e) => e.focus());
    }

    // As playwright fills a field and chooses an option: the value set, and the events a pupil's
    // typing or choosing sends.
    fill(selector, value) {
        return this.$eval(selector, (e, v) => {
            e.focus();
            e.value = v;
            e.dispatchEvent(new Event('input', { bubbles: true }));
            e.dispatchEvent(new Event('change', { bubbles: true }));
        }, value);
    }

    selectOption(selector, value) {
        return this.fill(selector, value);
    }

    // Printing's look without printing: the style sheets' print rules made the screen's, and
    // theirs put back for `screen` (neither driver can switch the media).
    emulateMedia({ media }) {
        return this.evaluate((media) => {
            for (const sheet of document.styleSheets) {
                const visit = (rules) => {
                    for (const rule of rules) {
                        if (rule.media && rule.cssRules) {
                            rule.media.tonveloText ??= rule.media.mediaText;
                            const text = rule.media.tonveloText;
                            rule.media.mediaText = media !== 'print' ? text : text.split(',').map((query) => (
                                /\bscreen\b/.test(query) ? 'not all' : query.replace(/\bprint\b/, 'all'))).join(',');
                        }
                        if (rule.cssRules) visit(rule.cssRules);
                    }
                };
                visit(sheet.cssRules);
            }
        }, media);
    }

    async centre(selector) {
        await this.waitForSelector(selector);
        return this.$eval(selector, (e) => {
            e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
            const r = e.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        });
    }

    async click(selector) {
        const [x, y] = await this.centre(selector);
        await this.pointer('mouse', x, y, 'left');
    }

    async tap(selector) {
        const [x, y] = await this.centre(selector);
        await this.pointer('touch', x, y);
    }

    async addInitScript(fn) {
        await this.initScript(`(${fn})()`);
    }

    // An object made in the page, to be handed to dispatchEvent.
    async evaluateHandle(fn, arg) {
        const id = await this.evaluate(`async (arg) => window.tonveloTest.handles.push(await (${fn})(arg)) - 1`, arg);
        return { tonveloHandle: id };
    }

    dispatchEvent(selector, type, init = {}) {
        return this.evaluate(({ selector, type, init }) => {
            const resolved = Object.fromEntries(Object.entries(init).map(([k, v]) => [k,
                v && typeof v === 'object' && 'tonveloHandle' in v ? window.tonveloTest.handles[v.tonveloHandle] : v]));
            const options = { bubbles: true, cancelable: true, composed: true, ...resolved };
            const event = /^drag|^drop$/.test(type) ? new DragEvent(type, options) : new Event(type, options);
            document.querySelector(selector).dispatchEvent(event);
        }, { selector, type, init });
    }

    // A download or the file picker, as playwright gives them: in the order the page made them.
    async waitForEvent(type, { timeout = 30000 } = {}) {
        if (type === 'download') {
            const index = this.seen.downloads++;
            const file = await this.waitForFunction((i) => window.tonveloTest.downloads[i], index, { timeout });
            return {
                suggestedFilename: () => file.name,
                path: async () => {
                    const dir = await mkdtemp(join(tmpdir(), 'tonvelo-download-'));
                    const path = join(dir, file.name);
                    await writeFile(path, Buffer.from(file.data, 'base64'));
                    return path;
                },
            };
        }
        if (type === 'filechooser') {
            const index = this.seen.choosers++;
            await this.waitForFunction((i) => window.tonveloTest.choosers.length > i, index, { timeout });
            return {
                setFiles: (files) => this.evaluate(({ i, files }) => {
                    const input = window.tonveloTest.choosers[i];
                    const transfer = new DataTransfer();
                    for (const { name, type, bytes } of files)
                        transfer.items.add(new File([new Uint8Array(bytes)], name, { type }));
                    input.files = transfer.files;
                    input.dispatchEvent(new Event('change', { bubbles: true }));
                }, { i: index, files: [files].flat().map(({ name, mimeType, buffer }) => ({ name, type: mimeType, bytes: [...buffer] })) }),
            };
        }
        throw new Error(`no ${type} event in ${engine}`);
    }
}

// Firefox, over WebDriver BiDi.
class FirefoxPage extends ScriptedPage {
    constructor(page) {
        super();
        this.page = page;
        page.on('console', (message) => {
            const type = message.type() === 'warn' ? 'warning' : message.type();
            this.emit('console', { type: () => type, text: () => message.text() });
        });
        page.on('pageerror', (error) => this.emit('pageerror', { message: error.message || String(error) }));
    }

    run(source, arg) {
        return this.page.evaluate((source, arg) => (0, eval)(`(${source})`)(arg), source, arg);
    }

    pointer(kind, x, y, button) {
        return kind === 'touch' ? this.page.touchscreen.tap(x, y) : this.page.mouse.click(x, y, { button });
    }

    key(name) {
        return this.page.keyboard.press(name);
    }

    initScript(source) {
        return this.page.evaluateOnNewDocument(source);
    }

    // A page opened as a pupil opens it, from another: Firefox lets a script close a tab that
    // has only one page in its history, as 終了 would then.
    async goto(url) {
        if (!this.visited) await this.page.goto('data:text/html,');
        this.visited = true;
        await this.page.goto(url);
    }

    async reload() {
        await this.page.reload();
    }

    url() {
        return this.page.url();
    }

    setViewportSize({ width, height }) {
        return this.page.setViewport({ width, height });
    }

    screenshot({ path }) {
        return this.page.screenshot({ path });
    }

    close() {
        return this.page.close();
    }
}

// A touch screen where the driver cannot give the browser one: the touch points the page asks
// for, as Chromium's emulation reports them (the drivers send touch input to any page).
const touchPoints = `Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 5, configurable: true })`;

async function launchFirefox({ autoplay, audible, touch }) {
    const { default: puppeteer } = await import('puppeteer-core');
    const profile = await mkdtemp(join(tmpdir(), 'tonvelo-firefox-'));
    const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: browserPath('firefox'), headless: true, userDataDir: profile,
        defaultViewport: { width: 1366, height: 768 },
        extraPrefsFirefox: {
            // As in a pupil's browser, sound only from a gesture unless the test says otherwise.
            'media.autoplay.default': autoplay ? 0 : 1,
            'media.autoplay.block-webaudio': !autoplay,
            'media.volume_scale': audible ? '1.0' : '0.0',
            // Firefox's own way for tests to read the clipboard without its paste button.
            'dom.events.testing.asyncClipboard': true,
            // A touch screen its only pointer, as Firefox's own tests make one.
            ...(touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1,
                'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5 } : {}),
        },
    });
    return {
        browser,
        context: {
            async newPage() {
                const page = new FirefoxPage(await browser.newPage());
                await page.initScript(`(${testPageScript})(false)`);
                return page;
            },
            async grantPermissions() { /* the testing preference above grants the clipboard */ },
        },
        async close() {
            await browser.close();
            await rm(profile, { recursive: true, force: true });
        },
    };
}

// WebKitGTK's MiniBrowser, over classic WebDriver: one window for each page, the driver's
// commands sent to whichever page asks.
class WebKitPage extends ScriptedPage {
    constructor(session, handle) {
        super();
        this.session = session;
        this.handle = handle;
        this.scripts = [];
    }

    async activate() {
        if (this.session.current !== this.handle) {
            await this.session.driver.switchTo().window(this.handle);
            this.session.current = this.handle;
        }
        return this.session.driver;
    }

    // With the page's console as the script written into it kept it since the last command.
    async run(source, arg) {
        const driver = await this.activate();
        const result = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
            const drain = () => (window.tonveloTest ? window.tonveloTest.console.splice(0) : []);
            Promise.resolve().then(() => (0, eval)('(' + arguments[0] + ')')(arguments[1]))
                .then((value) => done({ value, console: drain() }),
                    (error) => done({ error: String(error) + ' ' + (error && error.stack), console: drain() }));`,
        source, arg === undefined ? null : arg);
        for (const m of result.console || []) {
            if (m.error) this.emit('pageerror', { message: m.error });
            else this.emit('console', { type: () => m.type, text: () => m.text });
        }
        if (result.error) throw new Error(result.error);
        return result.value;
    }

    async pointer(kind, x, y, button = 'left') {
        const driver = await this.activate();
        const input = await import('selenium-webdriver/lib/input.js');
        const at = { x: Math.round(x), y: Math.round(y), origin: input.Origin.VIEWPORT };
        if (kind === 'touch') {
            const finger = new input.Pointer('finger', input.Pointer.Type.TOUCH);
            await driver.actions().insert(finger, finger.move(at), finger.press(), finger.release()).perform();
            return;
        }
        const which = button === 'right' ? input.Button.RIGHT : input.Button.LEFT;
        const click = () => driver.actions({ async: true }).move(at).press(which).release(which).perform();
        try {
            await click();
        } catch {
            // A window the page closed itself (終了) can leave the driver's input pointing at
            // it: once more, from this page's window.
            await driver.switchTo().window(this.handle);
            await driver.actions().clear().catch(() => {});
            await click();
        }
    }

    async key(name) {
        const driver = await this.activate();
        await driver.actions().sendKeys(keys[name] || name).perform();
    }

    async initScript(source) {
        this.scripts.push(source);
    }

    async goto(url) {
        const driver = await this.activate();
        const address = new URL(url);
        if (this.scripts.length) address.searchParams.set(initParameter, JSON.stringify(this.scripts));
        await driver.get(address.href);
    }

    async reload() {
        const driver = await this.activate();
        await driver.navigate().refresh();
    }

    url() {
        return this.session.driver.getCurrentUrl();
    }

    async setViewportSize({ width, height }) {
        const driver = await this.activate();
        const [dw, dh] = await driver.executeScript('return [outerWidth - innerWidth, outerHeight - innerHeight]');
        await driver.manage().window().setRect({ width: width + dw, height: height + dh });
        await this.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height], { timeout: 5000 });
    }

    async screenshot({ path }) {
        const driver = await this.activate();
        await writeFile(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
    }

    async close() {
        await this.run('() => null').catch(() => {});
        const driver = await this.activate();
        await driver.close();
        await driver.switchTo().window(this.session.home);
        this.session.current = this.session.home;
    }
}

function freePort() {
    return new Promise((done, fail) => {
        const server = createServer();
        server.once('error', fail);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}

async function launchWebKit({ touch }) {
    const { Builder } = await import('selenium-webdriver');
    const port = await freePort();
    const service = spawn(browserPath('webkit'), [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
    const driver = await (async () => {
        for (let tries = 0; ; ++tries) {
            try {
                return await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
                    browserName: 'MiniBrowser',
                    'webkitgtk:browserOptions': { binary: webkitBrowser, args: ['--automation'] },
                }).build();
            } catch (error) {
                if (tries > 50) throw error;
                await new Promise((done) => setTimeout(done, 100));
            }
        }
    })();
    await driver.manage().setTimeouts({ script: 600000 });
    // The first window stays open, blank: closing a session's last window would end it.
    const home = await driver.getWindowHandle();
    const session = { driver, home, current: home };
    return {
        driver,
        context: {
            async newPage() {
                await driver.switchTo().newWindow('window');
                const page = new WebKitPage(session, await driver.getWindowHandle());
                session.current = page.handle;
                if (touch) await page.initScript(touchPoints);
                await page.setViewportSize({ width: 1366, height: 768 });
                return page;
            },
            async grantPermissions() {
                throw new Error(unsupported('clipboard'));
            },
        },
        async close() {
            await driver.quit().catch(() => {});
            service.kill();
        },
    };
}

async function launchChromium({ autoplay, touch, audible }) {
    const profile = await mkdtemp(join(tmpdir(), 'tonvelo-chromium-'));
    const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-quic'];
    if (!audible) args.push('--mute-audio');
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: browserPath('chromium'), headless: !audible, args, viewport: { width: 1366, height: 768 },
        hasTouch: touch,
    });
    return {
        context,
        async close() {
            await context.close();
            await rm(profile, { recursive: true, force: true });
        },
    };
}

// A finger on the page's touch screen, put down, moved and lifted at points of the viewport one
// step at a time: Chromium's touch input through the DevTools protocol, Firefox's through
// WebDriver BiDi (see unsupported('fingerSteps')).
export async function finger(page) {
    if (engine === 'chromium') {
        const session = await page.context().newCDPSession(page);
        const send = (type, touchPoints) => session.send('Input.dispatchTouchEvent', { type, touchPoints });
        return {
            down: (x, y) => send('touchStart', [{ x, y }]),
            move: (x, y) => send('touchMove', [{ x, y }]),
            up: () => send('touchEnd', []),
        };
    }
    if (engine === 'firefox') {
        const screen = page.page.touchscreen;
        return {
            down: (x, y) => screen.touchStart(x, y),
            move: (x, y) => screen.touchMove(x, y),
            up: () => screen.touchEnd(),
        };
    }
    throw new Error(unsupported('fingerSteps'));
}

// The engine's browser with a fresh profile. As in a pupil's browser, the audio may only start
// from a gesture unless `autoplay` says otherwise; `touch` gives it a touch screen; `audible`
// lets its sound out, for a recording.
export function launchEngine(options = {}) {
    const { autoplay = false, touch = false, audible = false } = options;
    if (engine === 'firefox') return launchFirefox({ autoplay, audible, touch });
    if (engine === 'webkit') return launchWebKit({ autoplay, audible, touch });
    return launchChromium({ autoplay, touch, audible });
}
