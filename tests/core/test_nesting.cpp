// How deep presses may nest in each other's waits: a play click with eight playbacks under way
// is ignored, and a note press inside 64 previews is handled without its own; and an impatient
// pupil's 3,000 play clicks and 10,000 presses during playbacks, in fake time.

#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"

#include "melody/noteselection.h"
#include "melody/playback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#ifndef _WIN32
#include <sys/resource.h>
#endif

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

// Peak resident memory in MB where the system tells it, else 0.
double peakResidentMegabytes()
{
#ifndef _WIN32
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
#else
    return 0;
#endif
}

TEST_F(NestingTest, SoakOfClicksDuringPlaybacks)
{
    NoteLedger ledger;
    std::mt19937 random(11);
    // How deep the stack is where a click's handler starts, nested in whatever waits.
    const char top = 0;
    std::ptrdiff_t deepest = 0, deepestAtThousand = 0;
    int handled = 0, ignoredClicks = 0, silentPresses = 0;
    double peakAtThousand = 0;
    auto handling = [&] {
        const char here = 0;
        deepest = std::max(deepest, &top - &here);
        if (++handled == 1000) {
            deepestAtThousand = deepest;
            peakAtThousand = peakResidentMegabytes();
        }
        if (handled % 500 == 0) {
            ASSERT_EQ(ledger.take(outputs->words), "");
        }
    };
    // A play click every 3 ms and a note press every 0.9 ms, for nine seconds; each schedules
    // the next before it is handled.
    int clicks = 0, presses = 0;
    std::function<void()> click = [&] {
        if (++clicks < 3000)
            pump.at(std::uint64_t(clicks) * 3, click);
        handling();
        const std::size_t before = outputs->words.size();
        if (random() % 2)
            PlayTwoBars(model);
        else
            PlayFourBars(model);
        ignoredClicks += outputs->words.size() == before;
    };
    std::function<void()> press = [&] {
        if (++presses < 10000)
            pump.at(std::uint64_t(presses) * 9 / 10, press);
        handling();
        const int button = int(random() % ButtonCount);
        const bool choosing = model.ButtonOn[std::size_t(button)] == 0;
        const std::size_t before = outputs->words.size();
        PressNoteButton(model, grid, button);
        silentPresses += choosing && outputs->words.size() == before;
    };
    pump.at(0, click);
    pump.at(0, press);
    PlayFourBars(model);

    // Every click was handled, the bounds were reached and held, and everything ended.
    std::printf("%d clicks handled; %d play clicks ignored, %d presses without their preview; "
                "fake time %.1f s\n",
        handled, ignoredClicks, silentPresses, double(clock.elapsedMs()) / 1000);
    std::printf("deepest stack at a click: %td bytes after 1,000 clicks, %td bytes after all\n",
        deepestAtThousand, deepest);
    EXPECT_EQ(handled, 13000);
    EXPECT_GT(ignoredClicks, 0);
    EXPECT_GT(silentPresses, 0);
    EXPECT_LE(deepest, deepestAtThousand + deepestAtThousand / 10) << "the stack grows with clicks";
    EXPECT_EQ(modelViolation(model), "");
    EXPECT_EQ(ledger.take(outputs->words), "");
    EXPECT_TRUE(ledger.silent()) << "a note hangs";
    // AddressSanitizer holds freed memory back by design; there LeakSanitizer looks instead.
#if !defined(__SANITIZE_ADDRESS__)
    const double peak = peakResidentMegabytes();
    std::printf("peak resident memory: %.1f MB after 1,000 clicks, %.1f MB after all\n",
        peakAtThousand, peak);
    EXPECT_LE(peak, peakAtThousand * 1.05) << "memory grows with use";
#endif
}

} // namespace
