// The class's presentation on the page (the overview's 発表), the browser's side of it: the
// screen filled through the Fullscreen API (or the page's whole window, where the browser will
// not), the texts, canvases and controls placed where the program's layout puts them, its keys
// and clicks handed to the program, and the note sounding marked when it sounds. What is shown
// and what every key and control does is the program's (form::Presentation, through
// pagepresentation.cpp); the staff's canvases are drawn by the program when this asks, from
// inside its waits, so that a melody following another in a joined piece costs nothing of the
// playback's time.

// The keys the program answers: the arrows, Page Up and Page Down (what a presenter's remote
// sends), Home, End, Space, Enter, F5 (a remote's start button) and Escape.
const keys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End',
    ' ', 'Enter', 'F5', 'Escape']);

function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
}

export class Presentation {
    // In `parent` (the overview's dialog, so that its modality leaves the presentation usable);
    // `clock` is the program's millisecond counter, which runs ahead of the sound.
    constructor(parent, input, texts, clock) {
        this.input = input;
        this.texts = texts;
        this.clock = clock;
        this.open = false;
        this.canvases = [];
        const t = texts;
        const element = Object.assign(document.createElement('div'), { id: 'presentation', hidden: true, tabIndex: -1 });
        element.setAttribute('role', 'dialog');
        element.setAttribute('aria-label', t.present);
        const text = (className) => Object.assign(document.createElement('div'), { className });
        this.who = text('who');
        this.position = text('position');
        this.staff = text('staff');
        this.staff.setAttribute('role', 'img');
        this.mark = text('mark');
        this.mark.hidden = true;
        this.controls = text('controls');
        const button = (id, label, type, extra = {}) => {
            const b = Object.assign(document.createElement('button'), { type: 'button', id, textContent: label, ...extra });
            // The keyboard stays with the presentation, whatever was clicked.
            b.tabIndex = -1;
            b.addEventListener('mousedown', (event) => event.preventDefault());
            b.addEventListener('click', () => {
                this.input.push({ type, on: b.getAttribute('aria-pressed') !== 'true' });
                element.focus({ preventScroll: true });
            });
            return b;
        };
        this.previous = button('presentPrevious', t.previous, 'classPresentPrevious');
        this.play = button('presentPlay', t.play, 'classPresentPlay');
        this.next = button('presentNext', t.next, 'classPresentNext');
        this.joined = button('presentJoined', t.playJoined, 'classPresentJoined');
        this.noteNames = button('presentNoteNames', t.noteNames, 'classPresentNoteNames');
        this.fingering = button('presentFingering', t.fingering, 'classPresentFingering');
        this.hideNames = button('presentHideNames', t.hideNames, 'classPresentHideNames');
        this.close = button('presentClose', t.close, 'classPresentClose');
        for (const toggle of [this.noteNames, this.fingering, this.hideNames]) toggle.setAttribute('aria-pressed', 'false');
        const playing = text('playing'), others = text('others');
        playing.append(this.previous, this.play, this.next, this.joined);
        others.append(this.noteNames, this.fingering, this.hideNames, this.close);
        this.controls.append(playing, others);
        element.append(this.who, this.position, this.staff, this.mark, this.controls);
        element.addEventListener('keydown', (event) => {
            if (!keys.has(event.key) || event.ctrlKey || event.altKey || event.metaKey) return;
            event.preventDefault();
            event.stopPropagation();
            if (!event.repeat) this.input.push({ type: 'classPresentKey', key: event.key });
        });
        // Leaving the full screen (the browser's own Escape, its controls) leaves the presentation.
        for (const type of ['fullscreenchange', 'webkitfullscreenchange'])
            document.addEventListener(type, () => {
                if (this.open && this.full && fullscreenElement() !== element) this.input.push({ type: 'classPresentClose' });
                this.full = fullscreenElement() === element;
            });
        new ResizeObserver(() => {
            if (this.open) this.input.push({ type: 'classPresentSize', ...this.size() });
        }).observe(element);
        parent.append(element);
        this.element = element;
    }

    // The staff picture at three times its size, for canvases that show it larger than the
    // window does; the program draws with the staff's own until it is there.
    loadLargeStaff() {
        if (this.largeAsked) return;
        this.largeAsked = true;
        const image = new Image();
        image.onload = () => {
            this.input.module.largeStaffPicture = image;
            if (this.open) this.input.push({ type: 'classPresentDraw' });
        };
        image.src = 'artwork/staff@3x.png';
    }

    size() {
        return { width: this.element.clientWidth, height: this.element.clientHeight, ratio: window.devicePixelRatio };
    }

    // From a click: the screen filled at once, while the click still counts as the user's, and
    // the program told which melody to show first.
    start(index) {
        this.loadLargeStaff();
        this.open = true;
        this.full = false;
        this.title = document.title;
        this.element.hidden = false;
        this.element.focus({ preventScroll: true });
        const request = this.element.requestFullscreen || this.element.webkitRequestFullscreen;
        if (request) {
            const asked = request.call(this.element);
            if (asked && asked.catch) asked.catch(() => {});
        }
        this.input.push({ type: 'classPresent', index, ...this.size() });
    }

    // What the program shows (form::Presented) and where (design::PresentationLayout, in CSS
    // pixels); `redraw` where the staff's canvases are to be drawn again.
    show(shown, layout, redraw) {
        const t = this.texts;
        const place = (e, r) => Object.assign(e.style, { left: `${r.left}px`, top: `${r.top}px`, width: `${r.width}px`, height: `${r.height}px` });
        place(this.who, layout.who);
        place(this.position, layout.position);
        place(this.controls, layout.controls);
        this.who.style.fontSize = `${layout.whoSize}px`;
        this.position.style.fontSize = `${layout.positionSize}px`;
        this.controls.style.fontSize = `${layout.controlSize}px`;
        this.controls.classList.toggle('twoRows', layout.controlRows > 1);
        this.who.textContent = shown.who;
        this.position.textContent = shown.position;
        this.staff.setAttribute('aria-label', shown.staffText);
        document.title = shown.title;
        this.play.textContent = shown.playing && !shown.joinedPlaying ? t.stop : t.play;
        this.joined.textContent = shown.joinedPlaying ? t.stop : t.playJoined;
        this.joined.hidden = !shown.joinable;
        this.previous.disabled = shown.first;
        this.next.disabled = shown.last;
        this.noteNames.setAttribute('aria-pressed', String(shown.noteNames));
        this.fingering.setAttribute('aria-pressed', String(shown.fingering));
        this.fingering.hidden = !shown.fingerable;
        this.hideNames.setAttribute('aria-pressed', String(shown.namesHidden));
        if (layout.systems.length !== this.canvases.length) {
            this.canvases = layout.systems.map(() => document.createElement('canvas'));
            this.staff.replaceChildren(...this.canvases);
            redraw = true;
        }
        layout.systems.forEach((r, i) => place(this.canvases[i], r));
        if (redraw) this.input.push({ type: 'classPresentDraw' });
    }

    canvas(index) {
        return this.canvases[index];
    }

    // The program's words sound when the page's clock reaches their stamps, which the counter
    // runs ahead of: the mark waits as long.
    showSounding(box) {
        clearTimeout(this.marking);
        const shown = () => {
            this.mark.hidden = !box;
            if (box) Object.assign(this.mark.style, { left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` });
        };
        const ahead = this.clock.now() - performance.now();
        if (ahead > 0) this.marking = setTimeout(shown, ahead);
        else shown();
    }

    end() {
        this.open = false;
        clearTimeout(this.marking);
        this.mark.hidden = true;
        if (fullscreenElement() === this.element) {
            const exit = document.exitFullscreen || document.webkitExitFullscreen;
            const left = exit && exit.call(document);
            if (left && left.catch) left.catch(() => {});
        }
        this.full = false;
        this.element.hidden = true;
        if (this.title !== undefined) document.title = this.title;
    }
}
