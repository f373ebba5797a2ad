// What the page needs of the device: for its arrangements (the program chooses among them),
// whether it has a touch screen, and the arrangement the pupil chose, kept for the next visit;
// for its menu, whether it has a keyboard.

const chosenKey = 'tonvelo.arrangement';
const coarse = matchMedia('(pointer: coarse)');
const anyFine = matchMedia('(any-pointer: fine)');
// A tablet's keyboard says it is there only when a key is pressed.
let keyPressed = false;
addEventListener('keydown', () => { keyPressed = true; }, { capture: true, once: true });

export const display = {
    // A coarse pointer, or any touch point at all: a touch Chromebook with its touchpad too.
    touch() {
        return coarse.matches || navigator.maxTouchPoints > 0;
    },

    // A mouse or a touchpad (a laptop, a Chromebook, an iPad with its trackpad), or a key pressed
    // on the page: a tablet or a phone alone has only the keyboard on its screen.
    keyboard() {
        return anyFine.matches || keyPressed;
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
