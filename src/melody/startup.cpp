/*
 * Opens the output, then clears model and buttons together, so that each button's look matches its
 * ButtonOn entry.
 */
#include "startup.h"

#include "sound/module1.h"

namespace melody {

void StartUp(MelodyModel &model, NoteButtons &buttons)
{
    Module1::OpenOutput();
    model.ColumnChoice.fill(0);
    for (int n = 0; n < ButtonCount; ++n) {
        model.ButtonOn[n] = 0;
        buttons.setBackground(n, Look::Normal);
    }
    model.PitchTable = scalePitches;
}

} // namespace melody
