// The page's file menu and what its actions need from the browser: the menu itself (under the
// ファイル button, or where the background was right-clicked), the device's file picker and
// dropped files, downloads, the clipboard, printing, a code typed in, the melodies kept for the
// next visits and the choice among them, and the sound file rendered by FluidSynth in a worker
// of its own. What to do with a melody is the program's (src/form, through pagefiles.cpp);
// this is only the browser's side of it.

import { display } from './display.js';

// The melodies kept, newest first: [{ code, time }] with the time in seconds since 1970.
const keptKey = 'tonvelo.keptMelodies';
// The pupil's name, 組 and 番号: { name, group, number }.
const pupilKey = 'tonvelo.pupil';
// 'true' where the device is shared by pupils: the name is then kept for a visit only.
const sharedKey = 'tonvelo.sharedComputer';
// What an earlier version kept: one code.
const formerKey = 'tonvelo.lastMelody';
// The sound the melody is played in, by its id.
const soundKey = 'tonvelo.sound';

export class PageFiles {
    constructor(input, audio) {
        this.input = input;
        this.audio = audio;
        this.menu = null;
        this.items = [];
        this.leaving = null;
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
        // Nothing is lost by leaving the page: the program says what is worth keeping.
        window.addEventListener('pagehide', () => {
            if (this.leaving) this.keep(this.leaving.code, this.leaving.time);
            this.leaving = null;
        });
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

    // The melodies kept in this browser, newest first; an earlier version's one last.
    keptMelodies() {
        try {
            const kept = JSON.parse(localStorage.getItem(keptKey) || '[]');
            const former = localStorage.getItem(formerKey);
            if (former && !kept.some((k) => k.code === former)) kept.push({ code: former, time: 0 });
            return kept;
        } catch (error) {
            // Storage is off (a private window) or spoilt: there is then nothing to bring back.
            return [];
        }
    }

    keep(code, time) {
        if (this.leaving && this.leaving.code === code) this.leaving = null;
        try {
            // Read again just now: another tab of the page may have kept one meanwhile.
            const kept = [{ code, time }, ...this.keptMelodies()].slice(0, this.keptCount);
            localStorage.setItem(keptKey, JSON.stringify(kept));
            localStorage.removeItem(formerKey);
        } catch (error) {
            // Storage is off or full: what was kept before stays as it was.
        }
    }

    // What to keep if the page is left now, as the program decided: null for nothing.
    keepOnLeaving(code, time) {
        this.leaving = code ? { code, time } : null;
    }

    showChecked(id, checked) {
        document.getElementById(`menu-${id}`)?.setAttribute('aria-checked', checked ? 'true' : 'false');
    }

    keptSound() {
        try {
            return localStorage.getItem(soundKey) || '';
        } catch (error) {
            return '';
        }
    }

    keepSound(id) {
        try {
            localStorage.setItem(soundKey, id);
        } catch (error) {
            // Storage is off: the sound holds for this visit.
        }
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

    pupil() {
        try {
            const kept = JSON.parse(localStorage.getItem(pupilKey) || 'null');
            return kept && typeof kept.name === 'string' ? kept : null;
        } catch (error) {
            return null;
        }
    }

    keepPupil(name, group, number) {
        try {
            if (name || group || number) localStorage.setItem(pupilKey, JSON.stringify({ name, group, number }));
            else localStorage.removeItem(pupilKey);
        } catch (error) {
            // Storage is off: the name holds for this visit.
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
