// What the page's arrangements need of the device (the program chooses among them): whether it
// has a touch screen, and the arrangement the pupil chose, kept for the next visit.

const chosenKey = 'tonvelo.arrangement';
const coarse = matchMedia('(pointer: coarse)');

export const display = {
    // A coarse pointer, or any touch point at all: a touch Chromebook with its touchpad too.
    touch() {
        return coarse.matches || navigator.maxTouchPoints > 0;
    },

    chosen() {
        try {
            return localStorage.getItem(chosenKey) || '';
        } catch (error) {
            return '';
        }
    },

    choose(name) {
        try {
            localStorage.setItem(chosenKey, name);
        } catch (error) {
            // Storage is off (a private window): the choice holds for this visit.
        }
    },

    // A Chromebook folded into a tablet changes its pointer: the page arranges itself again,
    // as for a new viewport.
    watch(input) {
        coarse.addEventListener('change', () => input.push({ type: 'resize' }));
    },
};
