#pragma once

// Start-up of the melody and its output, before the window is first shown.

#include "noteselection.h"

namespace melody {

// Whether an output device exists: only the count's low 16 bits, as a signed number, are asked
// about, and only whether they are 0.
bool OutputDeviceExists();

// With a device: opens the output, empties every column and button (white, pictures as they
// are) and fills the pitch table. Without one nothing of this is done, and the program runs in
// silence.
void StartUp(MelodyModel &model, NoteButtons &buttons);

} // namespace melody
