// The page's file menu and what its actions need from the browser: the menu itself (under the
// ファイル button, or where the background was right-clicked), the device's file picker and
// dropped files, downloads, the clipboard, printing, the melody kept for the next visit, and
// the sound file rendered by FluidSynth in a worker of its own. What to do with a melody is the
// program's (pagefiles.cpp); this is only the browser's side of it.

const lastMelodyKey = 'tonvelo.lastMelody';

export class PageFiles {
    constructor(input, audio) {
        this.input = input;
        this.audio = audio;
        this.menu = null;
        this.items = [];
        this.current = '';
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
        // Nothing is lost by leaving the page.
        window.addEventListener('pagehide', () => this.keepLast(this.current));
    }

    // The menu's items, [{ id, text, keys }], in order, null standing for a separator; and the
    // size above which a file is no melody.
    setup(items, limit) {
        this.limit = limit;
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
            button.setAttribute('role', 'menuitem');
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
            const item = this.items.find((i) => i.key && i.key === event.key.toLowerCase());
            if (!item) return;
            event.preventDefault();
            this.close();
            this.input.push({ type: 'menu', action: item.id });
        });
    }

    isOpen() {
        return this.menu && !this.menu.hidden;
    }

    // Below the button, or at the pointer; in page pixels, kept on the screen.
    open(x, y) {
        const menu = this.menu;
        this.returnFocus = document.activeElement;
        menu.hidden = false;
        const width = menu.offsetWidth, height = menu.offsetHeight;
        const view = document.documentElement;
        menu.style.left = `${Math.max(0, Math.min(x, view.clientWidth - width))}px`;
        menu.style.top = `${Math.max(0, Math.min(y, view.clientHeight - height))}px`;
        this.items[0].button.focus();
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
        // A file far too large to be a melody is not read: its bytes only stand for its size.
        const bytes = file.size > this.limit ? new Uint8Array(this.limit + 1) : new Uint8Array(await file.arrayBuffer());
        this.input.push({ type: 'file', name: file.name, bytes });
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
    renderSound(midi, seconds, name) {
        const worker = new Worker('render-worker.js');
        worker.onmessage = (event) => {
            worker.terminate();
            if (event.data.wav) this.download(event.data.wav, name, 'audio/wav');
            else this.input.push({ type: 'failed', message: event.data.error });
        };
        worker.postMessage({ midi, seconds, settings: this.audio.settings });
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

    link() {
        return location.href;
    }

    // The score laid out as the desktop's printed page: a heading, the staff, the code.
    print(canvas, title, code) {
        let page = document.getElementById('printout');
        if (!page) {
            page = document.createElement('div');
            page.id = 'printout';
            document.body.append(page);
        }
        const heading = Object.assign(document.createElement('h1'), { textContent: title });
        const score = Object.assign(document.createElement('img'), { src: canvas.toDataURL('image/png'), alt: title });
        const footer = Object.assign(document.createElement('p'), { textContent: code });
        page.replaceChildren(heading, score, footer);
        score.decode().catch(() => {}).then(() => window.print());
    }

    // The melody as it stands, for the page's leaving and for 終了.
    setCurrent(code) {
        this.current = code;
    }

    keepLast(code) {
        try {
            if (code) localStorage.setItem(lastMelodyKey, code);
        } catch (error) {
            // Storage is off (a private window): there is then nothing to bring back.
        }
    }

    lastMelody() {
        try {
            return localStorage.getItem(lastMelodyKey) || '';
        } catch (error) {
            return '';
        }
    }
}
