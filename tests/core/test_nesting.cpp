// How deep presses may nest in each other's waits: a play click with eight playbacks under way
// is ignored, and a note press inside 64 previews is handled without its own.

#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"

#include "melody/noteselection.h"
#include "melody/playback.h"

#include <gtest/gtest.h>

#include <functional>

using namespace melody;
using namespace platform;

namespace {

class Grid final : public NoteButtons {
public:
    void setPicture(int, Look) override { }
    void setBackground(int, Look) override { }
};

class NestingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outputs.open();
        model.PitchTable = scalePitches;
    }

    int soundingWords() const
    {
        int count = 0;
        for (const SentWord &sent : outputs->words)
            count += decodeShortMessage(sent.word)->startsNote();
        return count;
    }

    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump { clock };
    MelodyModel model;
    Grid grid;
};

TEST_F(NestingTest, PlayClickWithEightPlaybacksUnderWayIsIgnored)
{
    // Every playback is clicked again 10 ms after it began, inside its first note.
    int clicks = 0;
    std::function<void()> click = [&] {
        ++clicks;
        if (clicks < 12)
            pump.at(clock.elapsedMs() + 10, click);
        PlayFourBars(model);
    };
    click();

    // Eight playbacks sounded, one inside the other; the four clicks after them did nothing.
    // Each outer one went on after its first note, which the nested one had outlasted.
    EXPECT_EQ(clicks, 12);
    EXPECT_EQ(soundingWords(), 8 * 19);
    EXPECT_EQ(clock.elapsedMs(), 6400u + 7u * (10u + 6400u - 400u));
    EXPECT_EQ(modelViolation(model), "");

    // With none under way a click plays again.
    outputs->words.clear();
    PlayTwoBars(model);
    EXPECT_EQ(soundingWords(), 8);
}

TEST_F(NestingTest, PressInsideSixtyFourPreviewsHasNone)
{
    // Seventy presses on seventy different buttons, each 1 ms into the preview before it.
    int presses = 0;
    std::function<void()> press = [&] {
        const int button = presses++;
        if (presses < 70)
            pump.at(clock.elapsedMs() + 1, press);
        PressNoteButton(model, grid, button);
    };
    press();

    // The first 64 sounded; the six inside them were handled at once, without a sound.
    EXPECT_EQ(presses, 70);
    EXPECT_EQ(soundingWords(), 64);
    EXPECT_EQ(modelViolation(model), "");
    // The innermost press, on button 69 (column 11, row 3), is the one its column keeps.
    EXPECT_EQ(model.ColumnChoice[11], 4);
    EXPECT_EQ(model.ButtonOn[69], 1);

    // With none under way a press previews again.
    outputs->words.clear();
    PressNoteButton(model, grid, 83);
    EXPECT_EQ(soundingWords(), 1);
}

} // namespace
