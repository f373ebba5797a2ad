// The MIDI reader, on any bytes: a file it takes for a melody is written again as the same
// melody, and read again as that.

#include "fuzzing.h"

#include "melody/midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto read = melody::ReadMidiFile({ data, size });
    const auto *file = std::get_if<melody::MelodyFile>(&read);
    if (!file)
        return 0;
    for (const std::int16_t choice : file->choices)
        expect(choice >= 0 && choice <= melody::RowCount, "each choice 0 to 6");
    const std::vector<std::uint8_t> again = melody::WriteMidiFile(file->choices, file->pupil);
    const auto reread = melody::ReadMidiFile(again);
    const auto *same = std::get_if<melody::MelodyFile>(&reread);
    expect(same && same->choices == file->choices && same->pupil == melody::cleaned(file->pupil),
        "the melody written again reads as itself");
    return 0;
}
