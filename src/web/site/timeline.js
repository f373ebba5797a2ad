// Where on the audio timeline each of the program's words sounds.
//
// Each word comes stamped with the program's millisecond counter as it was sent: the count its
// waits measure, so a playback's stamps are its rhythm exactly, whenever the page's thread got
// round to sending. The words of a phrase (from the first word after the program was idle until
// it is idle again) are placed by their stamps' distance from the phrase's first word.
//
// The first word of a phrase sounds as soon as the audio can take it: a render quantum after
// the first frame the audio has not rendered yet, as the page sees it. The phrase's later words
// come when the program's waits end, which could be after the audio has rendered their frames
// (it renders a callback's frames at once, and the page may see that a callback late): so the
// program's counter runs ahead of the page's clock during a phrase by two of the largest steps
// the audio's frames were seen to make, and the waits end that much before their words sound
// (page.js). A word that still comes after its frame sounds at once, and the counter goes
// further ahead by as much, so that the words after it are on time again.

const renderQuantum = 128;
// Before the audio's steps have been seen (it has just started), the counter's lead.
const unseenLead = 50;
// More lead for the part of a millisecond by which the page's timers wake late.
const wakeAllowance = 2;
// The audio's steps are watched for this long once it runs, from when it has settled.
const watchFrom = 100;
const watchFor = 150;
const giveUpAfter = 3000;

export class AudioTimeline {
    constructor(context) {
        this.context = context;
        this.framesPerMs = context.sampleRate / 1000;
        this.anchor = null;
        this.last = 0;
        this.step = 0;
        this.watching = 0;
    }

    // The first frame the audio has not rendered yet, as the page sees it.
    rendered() {
        return Math.round(this.context.currentTime * this.context.sampleRate);
    }

    // How far ahead of the page's clock the program's counter runs during a phrase, in ms.
    get lead() {
        return this.step ? (2 * this.step) / this.framesPerMs + wakeAllowance : unseenLead;
    }

    // The audio runs (again): the frames it renders at once, watched in its running stride,
    // from when its frames have begun to move.
    watch() {
        const watch = ++this.watching;
        let previous = null;
        let moved = null;
        const started = performance.now();
        const look = () => {
            if (watch !== this.watching || this.context.state !== 'running') return;
            const now = performance.now();
            const frame = this.rendered();
            if (moved === null && previous !== null && frame > previous) moved = now;
            if (moved !== null && now - moved >= watchFrom) this.step = Math.max(this.step, frame - previous);
            previous = frame;
            if (moved === null ? now - started < giveUpAfter : now - moved < watchFrom + watchFor) setTimeout(look, 1);
        };
        look();
    }

    // The audio stopped (it was suspended): its frames and steps are to be seen afresh.
    forget() {
        ++this.watching;
        this.step = 0;
        this.anchor = null;
    }

    // The program is idle: the next word starts a phrase.
    release() {
        this.anchor = null;
    }

    // Where a word stamped `stamp` sounds: `frame`, where its phrase meant it to (`target`),
    // and how much further ahead the counter should go (ms; 0 when it came on time).
    place(stamp) {
        const earliest = this.rendered() + renderQuantum;
        if (!this.anchor) this.anchor = { stamp, frame: Math.max(earliest, this.last) };
        const target = this.anchor.frame + Math.round((stamp - this.anchor.stamp) * this.framesPerMs);
        const frame = Math.max(target, earliest);
        this.last = Math.max(this.last, frame);
        return { frame, target, further: frame > target ? (frame - target) / this.framesPerMs + wakeAllowance : 0 };
    }
}
