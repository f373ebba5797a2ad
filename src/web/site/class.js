// The teacher's overview of a class's melodies on the page, the browser's side of it: the
// dialog and its rows, the device's file and folder pickers and dropped files, and the ZIPs'
// entries read in the page. What is read, in what order and how far, and what every control
// does, is the program's (form::ClassForm, through pageclass.cpp); this only shows it.
//
// A long list stays quick: every row is a placeholder of its height until it scrolls into
// view, and only then is it filled and its staff asked of the program, a few at a time.

import { inflateSync } from './zip/fflate.js';
import { Presentation } from './presentation.js';

// CRC-32 as a ZIP's entries carry it: fflate unpacks the data, but neither says an entry's
// checksum nor checks it.
const crcTable = (() => {
    const table = new Int32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c;
    }
    return table;
})();

function crc32(bytes) {
    let c = -1;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
}

const utf8 = new TextDecoder('utf-8', { fatal: true });
const shiftJis = new TextDecoder('shift_jis', { fatal: true });

// UTF-8 where the bytes are that, flagged or not; else a Windows computer's Shift-JIS; else
// each byte shown as \xNN, as the desktop shows it.
function entryName(raw) {
    for (const decoder of [utf8, shiftJis]) {
        try {
            return decoder.decode(raw);
        } catch (error) {
            // Not this encoding.
        }
    }
    return [...raw].map((b) => (b < 0x80 ? String.fromCharCode(b) : `\\x${b.toString(16)}`)).join('');
}

// The ZIP64 extra field's sizes and offset, for the fields that say 0xffffffff.
function zip64(view, at, length, entry) {
    for (let end = at + length; at + 4 <= end; at += 4 + view.getUint16(at + 2, true)) {
        if (view.getUint16(at, true) !== 1) continue;
        let field = at + 4;
        for (const key of ['size', 'compressed', 'offset']) {
            if (entry[key] !== 0xffffffff) continue;
            entry[key] = Number(view.getBigUint64(field, true));
            field += 8;
        }
    }
}

// A ZIP's entries as its central directory lists them (at most `most`), each with where its
// data lies; null where there is no directory to read.
export function zipEntries(bytes, most) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = bytes.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) {
        if (bytes.length - end > 22 + 65535) return null;
        --end;
    }
    if (end < 0) return null;
    let count = view.getUint16(end + 10, true), at = view.getUint32(end + 16, true);
    if (end >= 20 && view.getUint32(end - 20, true) === 0x07064b50) {
        const record = Number(view.getBigUint64(end - 12, true));
        if (record + 56 <= bytes.length && view.getUint32(record, true) === 0x06064b50) {
            count = Number(view.getBigUint64(record + 32, true));
            at = Number(view.getBigUint64(record + 48, true));
        }
    }
    const entries = [];
    for (let i = 0; i < count && entries.length < most; ++i) {
        if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return null;
        const nameLength = view.getUint16(at + 28, true), extraLength = view.getUint16(at + 30, true);
        if (at + 46 + nameLength + extraLength > bytes.length) return null;
        const flags = view.getUint16(at + 8, true), dos = view.getUint32(at + 12, true);
        const entry = {
            name: entryName(bytes.subarray(at + 46, at + 46 + nameLength)),
            method: view.getUint16(at + 10, true),
            crc: view.getUint32(at + 16, true),
            compressed: view.getUint32(at + 20, true),
            size: view.getUint32(at + 24, true),
            offset: view.getUint32(at + 42, true),
            encrypted: (flags & 1) !== 0,
            time: new Date((dos >>> 25) + 1980, ((dos >>> 21) & 15) - 1, (dos >>> 16) & 31,
                (dos >>> 11) & 31, (dos >>> 5) & 63, (dos & 31) * 2).getTime() / 1000,
        };
        zip64(view, at + 46 + nameLength, extraLength, entry);
        entries.push(entry);
        at += 46 + nameLength + extraLength + view.getUint16(at + 32, true);
    }
    return entries;
}

// An entry unpacked whole to the size it says, its checksum checked; null where it is not that.
export function zipRead(bytes, entry) {
    try {
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        const at = entry.offset;
        if (entry.encrypted || at + 30 > bytes.length || view.getUint32(at, true) !== 0x04034b50) return null;
        const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
        if (start + entry.compressed > bytes.length) return null;
        const data = bytes.subarray(start, start + entry.compressed);
        let out;
        if (entry.method === 0) out = data.slice();
        else if (entry.method === 8) out = inflateSync(data, { out: new Uint8Array(entry.size) });
        else return null;
        return out.length === entry.size && crc32(out) === entry.crc ? out : null;
    } catch (error) {
        return null;
    }
}

// A folder dropped, walked as the folder picker would give it: its files, each with its path
// from the folder dropped ("3-1/late/taro.mid"). No deeper than the program reads.
async function filesOf(entries, depth = 0) {
    const found = [];
    for (const entry of entries) {
        if (entry.isFile) {
            const file = await new Promise((resolve) => entry.file(resolve, () => resolve(null)));
            if (file) found.push({ file, path: entry.fullPath.replace(/^\//, '') });
        } else if (entry.isDirectory && depth < 20) {
            const reader = entry.createReader();
            const inside = [];
            for (;;) {
                const batch = await new Promise((resolve) => reader.readEntries(resolve, () => resolve([])));
                if (!batch.length) break;
                inside.push(...batch);
            }
            found.push(...await filesOf(inside, depth + 1));
        }
    }
    return found;
}

export class ClassDialog {
    // `clock`: the program's millisecond counter, for the presentation's mark.
    constructor(input, clock) {
        this.input = input;
        this.clock = clock;
        this.dialog = null;
        this.rows = [];
        this.zips = new Map();
        this.nextZip = 1;
        this.scoreAsked = new Set();
        this.joined = [];
        this.lastRow = 0;
    }

    // The texts of the dialog, the size above which a file is no melody and a ZIP no class's.
    setup(texts, limit, zipLimit) {
        this.texts = texts;
        this.limit = limit;
        this.zipLimit = zipLimit;
    }

    // A ZIP's entries kept with its bytes until the program has read it: [{ name, size, time,
    // encrypted }], and the mark it reads them by; null where it is no ZIP.
    openZip(bytes, most) {
        const entries = zipEntries(bytes, most);
        if (!entries) return null;
        const id = this.nextZip++;
        this.zips.set(id, { bytes, entries });
        return { id, entries };
    }

    readZip(id, index) {
        const zip = this.zips.get(id);
        return zip ? zipRead(zip.bytes, zip.entries[index]) : null;
    }

    closeZip(id) {
        this.zips.delete(id);
    }

    // Files, a folder's files (by the path inside it, or given as { file, path }) or ZIPs, read
    // and handed on together: only the melody files and ZIPs, and of those only what is not far
    // too large.
    async read(list) {
        const wanted = (f) => /\.(midi?|zip)$/i.test(f.name);
        const files = await Promise.all([...list].map(async (given) => {
            const f = given.file || given;
            const path = given.path || f.webkitRelativePath || f.name;
            const limit = /\.zip$/i.test(f.name) ? this.zipLimit : this.limit;
            const tooLarge = f.size > limit;
            const bytes = wanted(f) && !tooLarge ? new Uint8Array(await f.arrayBuffer()) : null;
            return { path, bytes, tooLarge, time: f.lastModified / 1000 };
        }));
        if (files.length) this.input.push({ type: 'classFiles', files });
    }

    // Shown, and brought to the front.
    show() {
        if (!this.dialog) this.make();
        if (!this.dialog.open) this.dialog.showModal();
    }

    make() {
        const t = this.texts;
        const dialog = Object.assign(document.createElement('dialog'), { id: 'classDialog' });
        const button = (text, action, id) => {
            const b = Object.assign(document.createElement('button'), { type: 'button', textContent: text });
            if (id) b.id = id;
            b.addEventListener('click', action);
            return b;
        };
        const picker = (folder) => {
            const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true, hidden: true });
            if (folder) input.webkitdirectory = true;
            else input.accept = '.mid,.midi,.zip,audio/midi,application/zip';
            input.addEventListener('change', () => {
                this.read(input.files);
                input.value = '';
            });
            return input;
        };
        const files = picker(false), folder = picker(true);
        files.id = 'classFilePicker';
        folder.id = 'classFolderPicker';
        const perPage = Object.assign(document.createElement('select'), { id: 'classPerPage' });
        perPage.append(new Option(t.onePerPage, '1'), new Option(t.sixPerPage, '6'));
        // A text pasted: links and codes, or the class list.
        const paste = Object.assign(document.createElement('textarea'), { id: 'classCodes', rows: 3, hidden: true });
        let pasting = null;
        const pasted = (kind, prompt) => () => {
            if (pasting !== kind) {
                pasting = kind;
                paste.hidden = false;
                paste.setAttribute('aria-label', prompt);
                paste.placeholder = prompt;
                paste.focus();
                return;
            }
            const text = paste.value;
            if (kind === 'classList' || text.trim()) this.input.push({ type: kind, text });
            paste.value = '';
            paste.hidden = true;
            pasting = null;
        };
        this.undo = button(t.undo, () => this.input.push({ type: 'classUndo' }), 'classUndo');
        this.undo.disabled = true;
        // For the class to hear them: the presentation, and the rows chosen joined into one piece.
        const listening = Object.assign(document.createElement('div'), { className: 'tools listening' });
        this.present = button(t.present, () => this.presentation.start(this.lastRow), 'classPresent');
        this.playJoined = button(t.playJoined, () => this.input.push({ type: 'classPlayJoined' }), 'classPlayJoined');
        this.joinedMidi = button(t.joinedMidi, () => this.input.push({ type: 'classWriteJoined', file: 'midi' }), 'classJoinedMidi');
        this.joinedSound = button(t.joinedSound, () => this.input.push({ type: 'classWriteJoined', file: 'sound' }), 'classJoinedSound');
        this.printJoined = button(t.printJoined, () => this.input.push({ type: 'classPrintJoined' }), 'classPrintJoined');
        this.hideNames = Object.assign(document.createElement('input'), { type: 'checkbox', id: 'classHideNames' });
        this.hideNames.addEventListener('change', () => this.input.push({ type: 'classHideNames', on: this.hideNames.checked }));
        const hide = Object.assign(document.createElement('label'), { className: 'check' });
        hide.append(this.hideNames, t.hideNames);
        listening.append(this.present, this.playJoined, this.joinedMidi, this.joinedSound, this.printJoined, hide);
        const tools = Object.assign(document.createElement('div'), { className: 'tools' });
        tools.append(button(t.addFiles, () => files.click()), button(t.addFolder, () => folder.click()),
            button(t.addCodes, pasted('classCodes', t.codesPrompt), 'classAddCodes'),
            button(t.classList, pasted('classList', t.classListPrompt), 'classListButton'),
            button(t.clear, () => this.input.push({ type: 'classClear' }), 'classClear'), this.undo, perPage,
            button(t.print, () => this.input.push({ type: 'classPrint', perPage: Number(perPage.value) }), 'classPrint'),
            button(t.close, () => dialog.close(), 'classClose'), files, folder);
        const list = Object.assign(document.createElement('div'), { id: 'classList' });
        const head = Object.assign(document.createElement('div'), { className: 'head' });
        head.append(Object.assign(document.createElement('h1'), { textContent: t.classTitle }), tools, listening, paste);
        dialog.append(head, list);
        dialog.addEventListener('dragover', (event) => event.preventDefault());
        dialog.addEventListener('drop', async (event) => {
            event.preventDefault();
            event.stopPropagation();
            if (!event.dataTransfer) return;
            // Folders dropped are walked; the entries must be taken before anything is awaited.
            const entries = [...event.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
            if (entries.some((e) => e.isDirectory)) this.read(await filesOf(entries));
            else this.read(event.dataTransfer.files);
        });
        dialog.addEventListener('keydown', (event) => {
            const row = event.target.closest && event.target.closest('.classMelody');
            if (event.key === 'Delete' && row) {
                event.preventDefault();
                this.focusAfter = Number(row.dataset.index);
                this.input.push({ type: 'classRemove', index: Number(row.dataset.index) });
            } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'z' && event.target !== paste) {
                event.preventDefault();
                this.input.push({ type: 'classUndo' });
            }
        });
        dialog.addEventListener('close', () => this.input.push({ type: 'classStop' }));
        // Escape in the presentation is the presentation's, not the dialog's.
        dialog.addEventListener('cancel', (event) => {
            if (this.presentation.open) event.preventDefault();
        });
        // The row the keyboard was on last: 発表 shows it first.
        list.addEventListener('focusin', (event) => {
            const row = event.target.closest('.classMelody');
            if (row) this.lastRow = Number(row.dataset.index);
        });
        // Rows filled as they come into view.
        this.observer = new IntersectionObserver((seen) => {
            const wanted = [];
            for (const s of seen) {
                if (!s.isIntersecting) continue;
                const index = Number(s.target.dataset.index);
                this.fill(s.target, index);
                if (!this.scoreAsked.has(index)) {
                    this.scoreAsked.add(index);
                    wanted.push(index);
                }
                this.observer.unobserve(s.target);
            }
            if (wanted.length) this.input.push({ type: 'classScores', rows: wanted });
        }, { root: list, rootMargin: '400px 0px' });
        document.body.append(dialog);
        this.dialog = dialog;
        this.list = list;
        this.presentation = new Presentation(dialog, this.input, t, this.clock);
        this.showJoined(this.joined, false);
    }

    // The class as the program has it: rows [{ name, group, number, code, source, same }] in the
    // class's order, the missing pupils' lines (null where no class list was given), and the
    // failed inputs [{ name, reason }].
    showClass(rows, missing, failed) {
        if (!this.dialog) this.make();
        const t = this.texts;
        this.data = rows;
        this.scoreAsked.clear();
        this.observer.disconnect();
        this.rows = rows.map((r, index) => {
            const row = Object.assign(document.createElement('div'), { className: 'classMelody' });
            row.dataset.index = index;
            this.observer.observe(row);
            return row;
        });
        const parts = rows.length || failed.length || missing ? [...this.rows] : [Object.assign(document.createElement('p'), { textContent: t.empty })];
        // However many lines, one block of plain text.
        const section = (heading, lines, className) => {
            parts.push(Object.assign(document.createElement('h2'), { textContent: heading }),
                Object.assign(document.createElement('div'), { className, textContent: lines.join('\n') }));
        };
        if (missing) section(t.missingHeading, missing.length ? missing : [t.allHandedIn], missing.length ? 'missing' : 'allHandedIn');
        if (failed.length) section(t.failedHeading, failed.map((f) => `${f.name}　${f.reason}`), 'failed');
        this.list.replaceChildren(...parts);
        this.present.disabled = !rows.length;
        if (this.focusAfter !== undefined) {
            const row = this.rows[Math.min(this.focusAfter, this.rows.length - 1)];
            this.focusAfter = undefined;
            if (row) {
                this.fill(row, Number(row.dataset.index));
                row.querySelector('button.play').focus();
            }
        }
    }

    // A row's texts and buttons; its staff comes from the program.
    fill(row, index) {
        if (row.childElementCount) return;
        const m = this.data[index], t = this.texts;
        const text = (tag, className, content) => Object.assign(document.createElement(tag), { className, textContent: content, title: content });
        const who = Object.assign(document.createElement('div'), { className: 'who' });
        const number = m.number ? `${m.number}${t.numberSuffix}` : '';
        who.append(text('small', 'group', [m.group, number].filter(Boolean).join('　')), text('strong', 'name', m.name),
            text('small', 'code', m.code), text('small', 'source', m.source));
        if (m.same) who.append(text('small', 'same', m.same));
        const score = Object.assign(document.createElement('div'), { className: 'score' });
        const play = Object.assign(document.createElement('button'), { type: 'button', className: 'play', textContent: t.play });
        play.setAttribute('aria-label', `${t.play} ${m.name}`);
        play.addEventListener('click', () => this.input.push({ type: 'classPlay', index }));
        const remove = Object.assign(document.createElement('button'), { type: 'button', className: 'remove', textContent: t.remove });
        remove.setAttribute('aria-label', `${t.remove} ${m.name}`);
        remove.addEventListener('click', () => this.input.push({ type: 'classRemove', index }));
        const join = Object.assign(document.createElement('input'), { type: 'checkbox', className: 'join' });
        join.setAttribute('aria-label', `${t.join} ${m.name}`);
        join.addEventListener('change', () => this.input.push({ type: 'classJoin', index, on: join.checked }));
        const joining = Object.assign(document.createElement('label'), { className: 'check' });
        joining.append(join, Object.assign(document.createElement('span'), { textContent: t.join }));
        const buttons = Object.assign(document.createElement('div'), { className: 'buttons' });
        buttons.append(play, remove, joining);
        row.append(who, score, buttons);
        if (this.playing === index) this.markPlaying(index, true);
        this.markJoined(index);
    }

    // A row chosen to be joined says where it stands in the piece: 「つなげる　2」.
    markJoined(index) {
        const row = this.rows[index];
        const join = row && row.querySelector('input.join');
        if (!join) return;
        const at = this.joined.indexOf(index);
        join.checked = at >= 0;
        join.nextElementSibling.textContent = at >= 0 ? `${this.texts.join}　${at + 1}` : this.texts.join;
    }

    // The rows chosen to be joined, in the order they play, and whether they play now.
    showJoined(rows, playing) {
        const before = this.joined;
        this.joined = rows;
        if (!this.dialog) return;
        for (const index of new Set([...before, ...rows])) this.markJoined(index);
        for (const b of [this.playJoined, this.joinedMidi, this.joinedSound, this.printJoined]) b.disabled = !rows.length;
        this.playJoined.textContent = playing ? this.texts.stop : this.texts.playJoined;
    }

    showNamesHidden(hidden) {
        if (this.hideNames) this.hideNames.checked = hidden;
    }

    // A row's staff, drawn by the program.
    putScore(index, canvas) {
        const row = this.rows[index];
        if (!row) return;
        this.fill(row, index);
        canvas.className = 'staff';
        row.querySelector('.score').replaceChildren(canvas);
    }

    markPlaying(index, playing) {
        const row = this.rows[index];
        if (!row) return;
        row.classList.toggle('playing', playing);
        const play = row.querySelector('button.play');
        if (play) play.textContent = playing ? this.texts.stop : this.texts.play;
    }

    // The row playing, or -1 for none: its button says 停止 meanwhile.
    showPlaying(index) {
        if (this.playing !== undefined && this.playing >= 0) this.markPlaying(this.playing, false);
        this.playing = index;
        if (index >= 0) this.markPlaying(index, true);
    }

    showUndoable(undoable) {
        if (this.undo) this.undo.disabled = !undoable;
    }
}
