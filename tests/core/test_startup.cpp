// Start-up of the melody: the device check, and what is done with a device and without one.

#include "fakeclock.h"
#include "invariants.h"
#include "namedcase.h"
#include "recordedoutputs.h"
#include "words.h"

#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace melody;
using namespace platform;
using Module1::hMidiOut;

namespace {

// The grid as start-up changes it.
class Grid final : public NoteButtons {
public:
    void setPicture(int button, Look look) override
    {
        ++pictures;
        shownPicture[std::size_t(button)] = look;
    }
    void setBackground(int button, Look look) override
    {
        backgrounds.push_back({ button, look });
        shownBackground[std::size_t(button)] = look;
    }

    int pictures = 0;
    std::vector<std::pair<int, Look>> backgrounds;
    std::array<Look, ButtonCount> shownPicture {};
    std::array<Look, ButtonCount> shownBackground {};
};

// Puts the system's outputs back, and closes what start-up opened, after each test.
class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Module1::CloseOutput();
        setOutputProvider(nullptr);
    }
};

struct CountCase : table::NamedCase {
    unsigned devices;
    bool exists;
};

class DeviceCheckTest : public StartUpTest, public ::testing::WithParamInterface<CountCase> { };

TEST_P(DeviceCheckTest, OnlyTheLowSixteenBitsCount)
{
    RecordedOutputs outputs(GetParam().devices);
    EXPECT_EQ(Module1::OutputDeviceExists(), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Counts, DeviceCheckTest,
    ::testing::Values(CountCase { "none", 0, false }, CountCase { "one", 1, true },
        CountCase { "three", 3, true }, CountCase { "low_bits_negative", 0x8000, true },
        CountCase { "low_bits_zero", 0x10000, false }, CountCase { "low_bits_one", 0x10001, true }),
    table::caseName);

TEST_F(StartUpTest, WithDeviceOpensOnceAndEmptiesTheMelody)
{
    RecordedOutputs outputs;
    const auto &log = outputs.log;
    MelodyModel model;
    model.ColumnChoice[3] = 2;
    model.ButtonOn[19] = 1;
    Grid grid;
    ASSERT_TRUE(Module1::OutputDeviceExists());
    StartUp(model, grid);

    EXPECT_EQ(log->opens, 1);
    EXPECT_NE(hMidiOut, HMIDIOUT {});
    for (auto v : model.ColumnChoice)
        EXPECT_EQ(v, 0);
    for (auto v : model.ButtonOn)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(model.PitchTable, scalePitches);
    // Every button whitened, in index order; no picture touched.
    ASSERT_EQ(grid.backgrounds.size(), 84u);
    for (int n = 0; n < 84; ++n)
        EXPECT_EQ(grid.backgrounds[std::size_t(n)], std::make_pair(n, Look::Normal));
    EXPECT_EQ(grid.pictures, 0);
    EXPECT_TRUE(log->words.empty());

    // A four-bar playback now sounds key 60 in all fourteen free slots.
    FakeClock clock;
    ScriptedPump pump(clock);
    PlayFourBars(model);
    EXPECT_EQ(soundedKeys(log->words),
        (std::vector<int> {
            69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 69 }));
}

// The check as this system's own outputs answer it (on Windows: winmm, here under wine), and
// the start-up path that answer leads to.
TEST_F(StartUpTest, SystemAnswerLeadsToItsPath)
{
    FakeClock clock;
    ScriptedPump pump(clock);
    MelodyModel model;
    Grid grid;
    const bool exists = Module1::OutputDeviceExists();
    std::printf(
        "device check: %s\n", exists ? "an output exists" : "no output; the program runs silently");
    if (!exists) {
        // Start-up ends at the message: nothing opened, the table left at zero; playback
        // still takes its full time.
        EXPECT_EQ(hMidiOut, HMIDIOUT {});
        PlayFourBars(model);
        EXPECT_EQ(clock.elapsedMs(), 6400u);
        EXPECT_EQ(midiOutShortMsg(hMidiOut, Module1::soundingWord(9)), MMSYSERR_INVALHANDLE);
        return;
    }
    StartUp(model, grid);
    EXPECT_NE(hMidiOut, HMIDIOUT {});
    EXPECT_EQ(midiOutShortMsg(hMidiOut, Module1::soundingWord(9)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(hMidiOut, Module1::silencingWord(9)), MMSYSERR_NOERROR);
}

// A melody opened (from a page address) after start-up: chosen in the grid at once, replacing
// what was there, and nothing sounds.
TEST_F(StartUpTest, ChosenMelodyShowsWithoutSound)
{
    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump(clock);
    MelodyModel model;
    Grid grid;
    StartUp(model, grid);
    PressNoteButton(model, grid, buttonAt(1, 0));
    outputs->words.clear();
    const std::uint64_t before = clock.elapsedMs();

    const std::array<std::int16_t, ColumnCount> choices { 1, 0, 6, 2, 5, 3, 4, 0, 0, 0, 0, 0, 0,
        6 };
    ChooseMelody(model, grid, choices);
    EXPECT_EQ(model.ColumnChoice, choices);
    EXPECT_EQ(modelViolation(model), "");
    for (int n = 0; n < ButtonCount; ++n) {
        const Look expected = model.ButtonOn[n] ? Look::Chosen : Look::Normal;
        EXPECT_EQ(grid.shownPicture[std::size_t(n)], expected) << "picture of button " << n;
        EXPECT_EQ(grid.shownBackground[std::size_t(n)], expected) << "background of button " << n;
    }
    // The earlier choice in column 1 is gone, and nothing was sent nor waited for.
    EXPECT_EQ(model.ButtonOn[buttonAt(1, 0)], 0);
    EXPECT_TRUE(outputs->words.empty());
    EXPECT_EQ(clock.elapsedMs(), before);
}

} // namespace
