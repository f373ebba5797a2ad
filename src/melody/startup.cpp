#include "startup.h"

#include "sound/module1.h"

namespace melody {

bool OutputDeviceExists()
{
    return static_cast<std::int16_t>(platform::midiOutGetNumDevs() & 0xFFFF) != 0;
}

void StartUp(MelodyModel &model, NoteButtons &buttons)
{
    platform::midiOutOpen(&Module1::hMidiOut, platform::MIDI_MAPPER, 0, 0, platform::CALLBACK_NULL);
    model.ColumnChoice.fill(0);
    for (int n = 0; n < ButtonCount; ++n) {
        model.ButtonOn[n] = 0;
        buttons.setBackground(n, Look::Normal);
    }
    model.PitchTable = scalePitches;
}

} // namespace melody
