#pragma once

// Start-up of the melody and its output, before the window is first shown.

#include "noteselection.h"

namespace melody {

// With a device: opens the output, empties every column and button (white, pictures as they
// are) and fills the pitch table. Without one (Module1::OutputDeviceExists() says which)
// nothing of this is done, and the program runs in silence.
void StartUp(MelodyModel &model, NoteButtons &buttons);

} // namespace melody
