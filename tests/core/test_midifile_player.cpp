// A saved melody played by FluidSynth's own MIDI player: the notes it hears, and when, are the
// four-bar playback's, in the file's instrument; a joined piece's, those of each melody's.

#include "words.h"

#include "melody/midifile.h"

#include <fluidsynth.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>

using namespace melody;

namespace {

template <auto Delete> struct Deleter {
    template <typename T> void operator()(T *object) const { Delete(object); }
};

struct Heard {
    fluid_synth_t *synth = nullptr;
    std::int64_t framesRendered = 0;
    Words words;
    // The instrument channel 1 played its first note in, as the synthesizer had chosen it.
    int firstNoteProgram = -1;
};

constexpr double sampleRate = 44100;

int hear(void *data, fluid_midi_event_t *event)
{
    auto *heard = static_cast<Heard *>(data);
    const int type = fluid_midi_event_get_type(event);
    fluid_synth_handle_midi_event(heard->synth, event);
    if (type != 0x90 && type != 0x80)
        return FLUID_OK;
    if (heard->firstNoteProgram < 0) {
        int soundfont = 0, bank = 0, program = 0;
        fluid_synth_get_program(heard->synth, 0, &soundfont, &bank, &program);
        heard->firstNoteProgram = program;
    }
    EXPECT_EQ(fluid_midi_event_get_channel(event), 0);
    const bool sounding = type == 0x90 && fluid_midi_event_get_velocity(event) > 0;
    // The time in the rendered sound, as a listener hears it. It is known to the block of 64
    // frames (1.5 ms) being rendered, so the times are taken to the nearest 5 ms.
    const double ms = double(heard->framesRendered) * 1000 / sampleRate;
    heard->words.push_back(
        { fluid_midi_event_get_key(event), sounding, std::int64_t(std::lround(ms / 5) * 5) });
    return FLUID_OK;
}

void quiet(int, const char *, void *) { }

// `bars` long, as a file of that many bars of 4/4 must be.
Heard heardFromFluidSynth(const std::vector<std::uint8_t> &file, int bars = 4)
{
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, &quiet, nullptr);
    std::unique_ptr<fluid_settings_t, Deleter<delete_fluid_settings>> settings(
        new_fluid_settings());
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    std::unique_ptr<fluid_synth_t, Deleter<delete_fluid_synth>> synth(
        new_fluid_synth(settings.get()));
    // A soundfont, where there is one, for the program changes to choose an instrument in.
    fluid_synth_sfload(synth.get(), "/usr/share/sounds/sf2/default-GM.sf2", 1);
    std::unique_ptr<fluid_player_t, Deleter<delete_fluid_player>> player(
        new_fluid_player(synth.get()));
    Heard heard;
    heard.synth = synth.get();
    fluid_player_set_playback_callback(player.get(), &hear, &heard);
    EXPECT_EQ(fluid_player_add_mem(player.get(), file.data(), file.size()), FLUID_OK);
    EXPECT_EQ(fluid_player_play(player.get()), FLUID_OK);
    // Rendering drives the player's clock.
    constexpr int block = 64;
    std::vector<float> left(block), right(block);
    while (heard.framesRendered < (3 * bars + 2) * std::int64_t(sampleRate)
        && fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        fluid_synth_write_float(synth.get(), block, left.data(), 0, 1, right.data(), 0, 1);
        heard.framesRendered += block;
    }
    EXPECT_NE(fluid_player_get_status(player.get()), FLUID_PLAYER_PLAYING) << "never ended";
    EXPECT_EQ(fluid_player_get_total_ticks(player.get()), bars * 4 * 480) << bars << " bars of 4/4";
    EXPECT_EQ(fluid_player_get_bpm(player.get()), 150);
    heard.synth = nullptr;
    return heard;
}

Words playedByFluidSynth(const std::vector<std::uint8_t> &file, int bars = 4)
{
    return heardFromFluidSynth(file, bars).words;
}

// A rest is silence in the file, not a word: the playback's silencing words of nothing
// sounding are left out.
Words notesOnly(const Words &words)
{
    std::array<int, 128> sounding {};
    Words notes;
    for (const ExpectedWord &w : words) {
        if (w.sounding)
            ++sounding[std::size_t(w.key)];
        else if (sounding[std::size_t(w.key)] > 0)
            --sounding[std::size_t(w.key)];
        else
            continue;
        notes.push_back(w);
    }
    return notes;
}

TEST(MidiFilePlayer, SoundsAsTheFourBarPlayback)
{
    const std::vector<int> emptyKeys { 69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60,
        60, 60, 60, 69 };
    EXPECT_EQ(playedByFluidSynth(WriteMidiFile({})), notesOnly(expectedPlayback(emptyKeys, 22)));

    const Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
    const std::vector<int> chosenKeys { 69, 74, 62, 69, 69, 72, 64, 69, 69, 67, 74, 62, 72, 64, 69,
        67, 74, 62, 69 };
    EXPECT_EQ(
        playedByFluidSynth(WriteMidiFile(chosen)), notesOnly(expectedPlayback(chosenKeys, 22)));
    // A pupil's name in the file changes nothing a player hears.
    EXPECT_EQ(playedByFluidSynth(WriteMidiFile(chosen, { "山田たろう", "3年1組", "7" })),
        notesOnly(expectedPlayback(chosenKeys, 22)));
}

TEST(MidiFilePlayer, PlaysTheMelodyInItsInstrument)
{
    if (!std::ifstream("/usr/share/sounds/sf2/default-GM.sf2"))
        GTEST_SKIP() << "no General MIDI soundfont";
    const Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
    const Words piano = playedByFluidSynth(WriteMidiFile(chosen));
    for (const int program : { 0, 13, 22, 74, 77, 106, 107 }) {
        SCOPED_TRACE(program);
        const Heard heard
            = heardFromFluidSynth(WriteMidiFile(chosen, {}, { std::uint8_t(program) }));
        EXPECT_EQ(heard.firstNoteProgram, program);
        EXPECT_EQ(heard.words, piano) << "the notes as in the piano's file";
    }
}

TEST(MidiFilePlayer, AJoinedPieceSoundsAsTheJoinedPlayback)
{
    // Three melodies, one of them twice: each one's four bars after the other's, a marker naming
    // each, and a player hears the playback of twelve bars, the words 6400 ms apart a melody.
    const Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
    const std::vector<int> chosenKeys { 69, 74, 62, 69, 69, 72, 64, 69, 69, 67, 74, 62, 72, 64, 69,
        67, 74, 62, 69 };
    const std::vector<int> emptyKeys { 69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60,
        60, 60, 60, 69 };
    const std::vector<JoinedPart> parts { { chosen, "3年1組　7番　山田たろう" }, { {}, "旋律　2" },
        { chosen, "旋律　3" } };
    Words expected;
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (const ExpectedWord &w : notesOnly(
                 expectedPlayback(i == 1 ? emptyKeys : chosenKeys, 22, 6400 * std::int64_t(i))))
            expected.push_back(w);
    const std::vector<std::uint8_t> file = WriteJoinedMidiFile(parts, "つなげた旋律");
    EXPECT_EQ(describe(playedByFluidSynth(file, 12)), describe(expected));
    const std::string bytes(file.begin(), file.end());
    for (const JoinedPart &part : parts)
        EXPECT_NE(bytes.find(part.name), std::string::npos) << part.name;

    // In another instrument, the whole piece in it, the notes as before.
    if (!std::ifstream("/usr/share/sounds/sf2/default-GM.sf2"))
        GTEST_SKIP() << "no General MIDI soundfont";
    const Heard koto = heardFromFluidSynth(WriteJoinedMidiFile(parts, "つなげた旋律", { 107 }), 12);
    EXPECT_EQ(koto.firstNoteProgram, 107);
    EXPECT_EQ(describe(koto.words), describe(expected));
}

} // namespace
