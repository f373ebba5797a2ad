#pragma once

// What the window and its own controls tell assistive technology, besides the names and
// descriptions the window gives them: the window is a frame, a note button is a check box whose
// checked state says whether its note is chosen, and which a screen reader presses as a pupil would
// click it; the staff offers the melody as text. Installed once, before the first control is asked
// about.
void installAccessibleInterfaces();
