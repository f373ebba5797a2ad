// Where on the audio timeline each of the program's words sounds.
//
// Each word comes stamped with the program's millisecond counter as it was sent: the count its
// waits measure, so a playback's stamps are its rhythm exactly, whenever the page's thread got
// round to sending. The words of a phrase are placed by their stamps' distance from the
// phrase's first word, and a wake-up late by part of a millisecond moves no note.
//
// The first word of a phrase is placed as soon as the audio can surely take it. Nothing the
// engine says of its own buffering is assumed: the sound engine tells, for every message that
// reaches it, the first frame it had not yet rendered then; that frame less the page's clock
// at the moment the message was sent (its "reach") is how far the audio can have got by the
// time a message arrives, and the largest of the recent ones places the phrase. A render
// quantum more leaves room for the part of a millisecond a word is sent after its stamp.

// Observations kept: enough for the phase of the audio's callbacks to have shown its worst;
// and how many it takes before a word is placed.
const kept = 64;
const enough = 8;
const renderQuantum = 128;

export class AudioTimeline {
    constructor(sampleRate) {
        this.framesPerMs = sampleRate / 1000;
        this.reaches = [];
        this.anchor = null;
    }

    // Whether the audio has answered enough since it (re)started: until then nothing is placed.
    get known() {
        return this.reaches.length >= enough;
    }

    // A message sent at `sent` (performance.now()) reached the audio when `frame` was the
    // first frame not yet rendered; a word for frame `target` was then `frame - target` late
    // (by more than half a quantum: the synthesizer applies a word at the block nearest its
    // frame). One late word is the page's thread held up (the next is on time again); a
    // second in a row is the audio's clock jumping ahead of the page's (an engine changing how
    // it drives its audio as it starts), and the rest of the phrase moves by as much.
    observe(sent, frame, target = frame) {
        this.reaches.push(frame - sent * this.framesPerMs);
        if (this.reaches.length > kept) this.reaches.shift();
        if (target === frame) return;
        const late = frame - target > renderQuantum / 2;
        if (late && this.lateBefore && this.anchor) this.anchor.frame += frame - target + renderQuantum;
        this.lateBefore = late;
    }

    // The audio's frames restarted or jumped (it was suspended): what was seen no longer holds.
    forget() {
        this.reaches = [];
        this.anchor = null;
    }

    // A quiet moment: the next word starts a phrase afresh (the page's clock and the audio's
    // drift apart slowly, and only the spacing within a phrase must be kept).
    release() {
        this.anchor = null;
    }

    // The frame at which a word stamped `time` and sent at `sent` sounds.
    place(time, sent) {
        if (!this.anchor) {
            const reach = Math.max(...this.reaches);
            this.anchor = { time, frame: Math.ceil(sent * this.framesPerMs + reach) + renderQuantum };
        }
        return this.anchor.frame + Math.round((time - this.anchor.time) * this.framesPerMs);
    }
}
