// The page's file menu and what its actions need from the browser: the menu itself (under the
// ファイル button, or where the background was right-clicked), the device's file picker and
// dropped files, downloads, the clipboard, printing, a code typed in, the melodies kept for the
// next visits and the choice among them, and the sound file rendered by FluidSynth in a worker
// of its own. What to do with a melody is the program's (src/form, through pagefiles.cpp);
// this is only the browser's side of it.

import { display } from './display.js';

// The melodies kept, a session's each, newest first: [{ code, time, session }] with the time in
// seconds since 1970.
const keptKey = 'tonvelo.keptMelodies';
// The pupil's name, 組 and 番号: { name, group, number }.
const pupilKey = 'tonvelo.pupil';
// 'true' where the device is shared by pupils: the name is then kept for a visit only.
const sharedKey = 'tonvelo.sharedComputer';
// What an earlier version kept: one code.
const formerKey = 'tonvelo.lastMelody';
// The sound the melody is played in, by its id.
const soundKey = 'tonvelo.sound';

// What the storage holds under `key`, or null: storage turned off (a private window) holds
// nothing. Every value read is checked for its shape by its reader, since another version of
// the page, or another page of the same site, may have left something else there.
function stored(key, json = true) {
    try {
        const text = localStorage.getItem(key);
        return text === null || !json ? text : JSON.parse(text);
    } catch (error) {
        return null;
    }
}
const isCode = (code) => typeof code === 'string' && /^[0-6]{14}$/.test(code);
const isKept = (k) => k !== null && typeof k === 'object' && isCode(k.code) && Number.isFinite(k.time)
    && (k.session === undefined || typeof k.session === 'string');

export class PageFiles {
    constructor(input, audio) {
        this.input = input;
        this.audio = audio;
        this.menu = null;
        this.items = [];
        // This visit's own among the kept melodies, and the melody it keeps.
        this.session = `${Date.now()}-${Math.random().toString(36).slice(2)}`;
        this.latest = null;
        this.toldFull = false;
        this.picker = document.createElement('input');
        this.picker.type = 'file';
        this.picker.accept = '.mid,.midi,audio/midi,audio/x-midi';
        this.picker.hidden = true;
        this.picker.addEventListener('change', () => {
            if (this.picker.files.length) this.read(this.picker.files[0]);
            this.picker.value = '';
        });
        document.body.append(this.picker);
        document.addEventListener('dragover', (event) => {
            if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
        });
        document.addEventListener('drop', (event) => {
            const files = event.dataTransfer ? event.dataTransfer.files : [];
            if (!files.length) return;
            event.preventDefault();
            if (files.length === 1) this.read(files[0]);
        });
        // Kept again as the page goes out of sight or is left (a tablet may discard a tab out of
        // sight without a word), should another tab have written over it meanwhile or the
        // storage have been full.
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'hidden') this.store();
        });
        window.addEventListener('pagehide', () => this.store());
    }

    // The menu's items, [{ id, text, keys, shortcuts: [{ key, shift }] }], in order, null
    // standing for a separator; the size above which a file is no melody; the texts of the
    // dialogs; and how many melodies are kept.
    setup(items, limit, texts, keptCount) {
        this.limit = limit;
        this.texts = texts;
        this.keptCount = keptCount;
        const menu = document.createElement('div');
        menu.id = 'menu';
        menu.setAttribute('role', 'menu');
        menu.hidden = true;
        for (const item of items) {
            if (!item) {
                menu.append(Object.assign(document.createElement('hr'), { role: 'separator' }));
                continue;
            }
            const button = document.createElement('button');
            button.type = 'button';
            button.id = `menu-${item.id}`;
            button.setAttribute('role', item.checkable ? 'menuitemcheckbox' : 'menuitem');
            if (item.checkable) button.setAttribute('aria-checked', 'false');
            button.tabIndex = -1;
            const text = Object.assign(document.createElement('span'), { textContent: item.text });
            const keys = Object.assign(document.createElement('span'), { className: 'keys', textContent: item.keys || '' });
            button.append(text, keys);
            button.addEventListener('click', () => this.choose(item.id));
            menu.append(button);
            this.items.push({ ...item, button });
        }
        menu.addEventListener('keydown', (event) => this.key(event));
        document.addEventListener('pointerdown', (event) => {
            if (!menu.hidden && !menu.contains(event.target) && !event.target.closest('#Command6')) this.close();
        }, true);
        document.body.append(menu);
        this.menu = menu;
        document.addEventListener('keydown', (event) => {
            if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
            if (event.target.closest && event.target.closest('dialog')) return;
            const key = event.key.toLowerCase();
            const item = this.items.find((i) => i.shortcuts.some((s) => s.key === key && s.shift === event.shiftKey));
            if (!item) return;
            event.preventDefault();
            this.close();
            this.input.push({ type: 'menu', action: item.id });
        });
    }

    isOpen() {
        return this.menu && !this.menu.hidden;
    }

    // Below the button, or at the pointer; in page pixels, kept on the screen, and no taller
    // than it: on a short screen the menu scrolls. On a touch screen its items are as tall as a
    // fingertip needs; the shortcuts show where there is a keyboard to press them.
    open(x, y) {
        const menu = this.menu;
        this.returnFocus = document.activeElement;
        const view = document.documentElement;
        menu.classList.toggle('touch', display.touch());
        menu.classList.toggle('withKeys', display.keyboard());
        menu.style.maxWidth = `${view.clientWidth}px`;
        menu.style.maxHeight = `${view.clientHeight}px`;
        menu.hidden = false;
        menu.scrollTop = 0;
        const width = menu.offsetWidth, height = menu.offsetHeight;
        menu.style.left = `${Math.max(0, Math.min(x, view.clientWidth - width))}px`;
        menu.style.top = `${Math.max(0, Math.min(y, view.clientHeight - height))}px`;
        this.items[0].button.focus({ preventScroll: true });
    }

    openUnder(element) {
        const box = element.getBoundingClientRect();
        this.open(box.left, box.bottom);
    }

    close() {
        if (!this.isOpen()) return;
        this.menu.hidden = true;
        if (this.returnFocus && this.returnFocus.isConnected) this.returnFocus.focus();
    }

    choose(id) {
        this.close();
        this.input.push({ type: 'menu', action: id });
    }

    // Of the arrangements' two items, the page shows the one that changes what it shows.
    showItem(id, shown) {
        const item = this.items.find((i) => i.id === id);
        if (item) item.button.hidden = !shown;
    }

    key(event) {
        const buttons = this.items.map((i) => i.button).filter((b) => !b.hidden);
        const at = buttons.indexOf(document.activeElement);
        const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
        if (step) {
            buttons[(at + step + buttons.length) % buttons.length].focus();
        } else if (event.key === 'Home' || event.key === 'End') {
            buttons[event.key === 'Home' ? 0 : buttons.length - 1].focus();
        } else if (event.key === 'Escape' || event.key === 'Tab') {
            this.close();
        } else {
            return;
        }
        event.preventDefault();
    }

    // The device's file picker: a file chosen there comes back as a 'file' event.
    chooseFile() {
        this.picker.click();
    }

    async read(file) {
        // A file far too large to be a melody is not read, only said to be too large.
        const tooLarge = file.size > this.limit;
        const bytes = tooLarge ? null : new Uint8Array(await file.arrayBuffer());
        this.input.push({ type: 'file', name: file.name, bytes, tooLarge });
    }

    download(bytes, name, type) {
        this.save(new Blob([bytes], { type }), name);
    }

    downloadCanvas(canvas, name) {
        canvas.toBlob((blob) => this.save(blob, name), 'image/png');
    }

    save(blob, name) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    // FluidSynth with the page's piano and the live synthesizer's settings, playing the
    // melody's MIDI file faster than it sounds; the sound then downloads as a WAV file.
    // The melody's MIDI file played by FluidSynth with the soundfont of its instrument
    // (`program`), into a sound file that downloads.
    renderSound(midi, seconds, name, program = 0) {
        const worker = new Worker('render-worker.js');
        worker.onmessage = (event) => {
            worker.terminate();
            if (event.data.wav) this.download(event.data.wav, name, 'audio/wav');
            else this.input.push({ type: 'failed', name, message: event.data.error });
        };
        // A worker whose script did not come (a network gone, a site copied without it) tells
        // nothing of its own: the pupil is told the file was not written.
        worker.onerror = (event) => {
            event.preventDefault();
            worker.terminate();
            this.input.push({ type: 'failed', name, message: event.message });
        };
        worker.postMessage({ midi, seconds, settings: this.audio.settings, soundfont: this.audio.soundFile(program) });
    }

    copyText(text) {
        return navigator.clipboard.writeText(text).catch(() => this.input.push({ type: 'failed' }));
    }

    // What the clipboard holds comes back as a 'paste' event.
    readClipboard() {
        navigator.clipboard.readText()
            .then((text) => this.input.push({ type: 'paste', text }))
            .catch(() => this.input.push({ type: 'paste', text: '' }));
    }

    // A small dialog of the page's own, over the page, with the given contents and a cancel
    // button; it goes with Escape too.
    dialog(id, heading, contents) {
        document.getElementById(id)?.remove();
        const dialog = Object.assign(document.createElement('dialog'), { id, className: 'choice' });
        const title = Object.assign(document.createElement('p'), { textContent: heading });
        const cancel = Object.assign(document.createElement('button'), { type: 'button', textContent: this.texts.cancel });
        cancel.addEventListener('click', () => dialog.close());
        dialog.addEventListener('close', () => dialog.remove());
        dialog.append(title, ...contents, cancel);
        document.body.append(dialog);
        dialog.showModal();
        return dialog;
    }

    // A code typed in, as from the blackboard: it comes back as a 'paste' event.
    askForCode() {
        const form = Object.assign(document.createElement('form'), { method: 'dialog' });
        const field = Object.assign(document.createElement('input'), {
            type: 'text', id: 'codeField', inputMode: 'numeric', autocomplete: 'off', size: 20,
        });
        field.setAttribute('aria-label', this.texts.typeCodePrompt);
        const ok = Object.assign(document.createElement('button'), { type: 'submit', textContent: 'OK' });
        form.append(field, ok);
        const dialog = this.dialog('codeDialog', this.texts.typeCodePrompt, [form]);
        form.addEventListener('submit', () => {
            const text = field.value;
            dialog.close();
            if (text.trim()) this.input.push({ type: 'paste', text });
        });
        field.focus();
    }

    // The kept melodies to choose from, newest first, by the time each was kept; the one
    // chosen comes back as a 'kept' event.
    chooseKept(list) {
        const when = new Intl.DateTimeFormat('ja-JP', { month: 'numeric', day: 'numeric', hour: 'numeric', minute: '2-digit' });
        const buttons = list.map(({ code, time }) => {
            const button = Object.assign(document.createElement('button'), {
                type: 'button', className: 'kept', textContent: `${when.format(new Date(time * 1000))}　${code}`,
            });
            button.addEventListener('click', () => {
                dialog.close();
                this.input.push({ type: 'kept', code });
            });
            return button;
        });
        const dialog = this.dialog('keptDialog', this.texts.earlierTitle, buttons);
        buttons[0]?.focus();
    }

    link() {
        return location.href;
    }

    // The melodies kept in this browser, newest first, each that has their shape, and an
    // earlier version's one last.
    keptList() {
        const list = stored(keptKey);
        const kept = Array.isArray(list) ? list.filter(isKept) : [];
        const former = stored(formerKey, false);
        if (isCode(former) && !kept.some((k) => k.code === former)) kept.push({ code: former, time: 0 });
        return kept;
    }

    // The other sessions' melodies: those of the visits before, and of other tabs.
    keptMelodies() {
        return this.keptList().filter((k) => k.session !== this.session);
    }

    // This visit's melody, at once, in place of what it kept before.
    keep(code, time) {
        this.latest = { code, time, session: this.session };
        this.store();
    }

    store() {
        if (!this.latest) return;
        // Read again just now: another tab of the page may have kept one meanwhile.
        const kept = [this.latest, ...this.keptMelodies()].slice(0, this.keptCount);
        if (this.write(keptKey, JSON.stringify(kept))) {
            try {
                localStorage.removeItem(formerKey);
            } catch (error) {
                // Storage is off: nothing to remove.
            }
        }
    }

    // Whether it was written. Storage that is off keeps nothing for this visit, silently; a full
    // one is told about once, and what was kept before stays as it was.
    write(key, text) {
        try {
            localStorage.setItem(key, text);
            return true;
        } catch (error) {
            const full = error && (error.name === 'QuotaExceededError' || error.name === 'NS_ERROR_DOM_QUOTA_REACHED');
            if (full && !this.toldFull) {
                this.toldFull = true;
                this.input.push({ type: 'storageFull' });
            }
            return false;
        }
    }

    showChecked(id, checked) {
        document.getElementById(`menu-${id}`)?.setAttribute('aria-checked', checked ? 'true' : 'false');
    }

    // The sound's id as kept; empty for none.
    keptSound() {
        const id = stored(soundKey, false);
        return typeof id === 'string' ? id : '';
    }

    keepSound(id) {
        this.write(soundKey, id);
    }

    // The sounds to choose from, the current one marked; the one chosen comes back as a 'sound'
    // event.
    askSound(names, current) {
        const buttons = names.map((name, index) => {
            const button = Object.assign(document.createElement('button'), { type: 'button', className: 'kept', textContent: name });
            button.id = `sound-${index}`;
            button.setAttribute('aria-pressed', index === current ? 'true' : 'false');
            button.addEventListener('click', () => {
                dialog.close();
                this.input.push({ type: 'sound', index });
            });
            return button;
        });
        const dialog = this.dialog('soundDialog', this.texts.soundTitle, buttons);
        buttons[current]?.focus();
    }

    // The pupil as kept, each field that is text; null for nobody.
    pupil() {
        const kept = stored(pupilKey);
        if (kept === null || typeof kept !== 'object') return null;
        const text = (field) => (typeof field === 'string' ? field : '');
        return { name: text(kept.name), group: text(kept.group), number: text(kept.number) };
    }

    keepPupil(name, group, number) {
        if (name || group || number) {
            this.write(pupilKey, JSON.stringify({ name, group, number }));
            return;
        }
        try {
            localStorage.removeItem(pupilKey);
        } catch (error) {
            // Storage is off: nothing to remove.
        }
    }

    sharedComputer() {
        try {
            return localStorage.getItem(sharedKey) === 'true';
        } catch (error) {
            return false;
        }
    }

    keepSharedComputer(shared) {
        try {
            if (shared) localStorage.setItem(sharedKey, 'true');
            else localStorage.removeItem(sharedKey);
        } catch (error) {
            // Storage is off: the choice holds for this visit.
        }
    }

    // 名前, 組 (a grade and a class, each offered or written freely) and 番号 in a small dialog;
    // what is entered comes back as a 'pupil' event.
    askPupil(name, grade, schoolClass, number, grades, classes) {
        const form = Object.assign(document.createElement('form'), { method: 'dialog', id: 'pupilForm' });
        const field = (id, value, offered) => {
            const input = Object.assign(document.createElement('input'), { type: 'text', id, value, maxLength: 40, autocomplete: 'off' });
            if (offered) {
                const list = Object.assign(document.createElement('datalist'), { id: `${id}Choices` });
                list.append(...offered.map((choice) => new Option(choice)));
                input.setAttribute('list', list.id);
                form.append(list);
            }
            return input;
        };
        const row = (label, ...inputs) => {
            const element = Object.assign(document.createElement(inputs.length > 1 ? 'div' : 'label'), { className: 'row' });
            element.append(Object.assign(document.createElement('span'), { textContent: label }), ...inputs);
            if (inputs.length > 1) element.setAttribute('role', 'group');
            form.append(element);
        };
        const fields = {
            name: field('pupilName', name),
            grade: field('pupilGrade', grade, grades),
            schoolClass: field('pupilClass', schoolClass, classes),
            number: field('pupilNumber', number),
        };
        fields.grade.setAttribute('aria-label', this.texts.gradeName);
        fields.schoolClass.setAttribute('aria-label', this.texts.className);
        row(this.texts.pupilName, fields.name);
        row(this.texts.pupilGroup, fields.grade, fields.schoolClass);
        row(this.texts.pupilNumber, fields.number);
        const ok = Object.assign(document.createElement('button'), { type: 'submit', textContent: 'OK' });
        form.append(ok);
        const dialog = this.dialog('pupilDialog', this.texts.pupilTitle, [form]);
        form.addEventListener('submit', () => {
            dialog.close();
            const entered = Object.fromEntries(Object.entries(fields).map(([key, f]) => [key, f.value]));
            this.input.push({ type: 'pupil', ...entered });
        });
        fields.name.focus();
    }

    // Printed pages as the program lays them out, in millimetres: texts, frames and staves.
    printPages(pages, title) {
        let printout = document.getElementById('printout');
        if (!printout) {
            printout = document.createElement('div');
            printout.id = 'printout';
            document.body.append(printout);
        }
        const place = (element, a) => {
            Object.assign(element.style, { left: `${a.left}mm`, top: `${a.top}mm`, width: `${a.width}mm`, height: `${a.height}mm` });
            return element;
        };
        const pictures = [];
        printout.replaceChildren(...pages.map((p) => {
            const page = Object.assign(document.createElement('section'), { className: 'page' });
            for (const f of p.frames) page.append(place(Object.assign(document.createElement('div'), { className: 'frame' }), f));
            for (const s of p.scores) {
                const img = Object.assign(document.createElement('img'), { src: s.picture, alt: '' });
                place(img, s);
                pictures.push(img);
                page.append(img);
            }
            for (const t of p.texts) {
                const text = Object.assign(document.createElement('p'), { textContent: t.text });
                place(text, t);
                Object.assign(text.style, { fontSize: `${t.size}mm`, lineHeight: `${t.height}mm`, textAlign: t.align });
                page.append(text);
            }
            return page;
        }));
        printout.dataset.title = title;
        Promise.all(pictures.map((img) => img.decode().catch(() => {}))).then(() => window.print());
    }
}
