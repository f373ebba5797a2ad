// The melody model, the fixed rhythm, and the two- and four-bar playbacks.

#include "fakeclock.h"
#include "namedcase.h"
#include "recordedoutputs.h"
#include "words.h"

#include "melody/playback.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

using namespace melody;
using namespace platform;
using Module1::hMidiOut;

namespace {

const std::vector<int> emptyTwoBars { 69, 60, 60, 69, 69, 60, 60, 69 };
const std::vector<int> emptyFourBars { 69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60,
    60, 60, 60, 69 };

MelodyModel startedModel()
{
    MelodyModel model;
    model.PitchTable = scalePitches;
    return model;
}

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { outputs.open(); }

    RecordedOutputs outputs;
    const std::shared_ptr<MidiLog> log = outputs.log;
    FakeClock clock;
    ScriptedPump pump { clock };
};

TEST(MelodyModel, StartsEmptyWithItsIndexHelpers)
{
    const MelodyModel model;
    for (auto v : model.ColumnChoice)
        EXPECT_EQ(v, 0);
    for (auto v : model.ButtonOn)
        EXPECT_EQ(v, 0);
    for (auto v : model.PitchTable)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(model.ColumnChoice.size(), 14u);
    EXPECT_EQ(model.ButtonOn.size(), 84u);
    EXPECT_EQ(model.PitchTable.size(), 7u);

    for (int n = 0; n < ButtonCount; ++n)
        EXPECT_EQ(buttonAt(columnOf(n), rowOf(n)), n);
    EXPECT_EQ(columnOf(20), 3);
    EXPECT_EQ(rowOf(20), 2);
    EXPECT_EQ(columnOf(83), 13);

    // Rows run from the top note down: keys 74 72 69 67 64 62, and 60 for an empty column.
    const MelodyModel started = startedModel();
    const int keys[] = { 60, 74, 72, 69, 67, 64, 62 };
    for (int v = 0; v < PitchTableSize; ++v)
        EXPECT_EQ(keyOf(started, v), keys[v]);
}

TEST(MelodyModel, ColumnKindsAndBeamPairs)
{
    const std::vector<std::pair<int, int>> pairs { { 0, 1 }, { 2, 3 }, { 5, 6 }, { 8, 9 },
        { 10, 11 }, { 12, 13 } };
    for (auto [first, second] : pairs) {
        EXPECT_TRUE(isFirstOfPair(first)) << first;
        EXPECT_TRUE(isSecondOfPair(second)) << second;
        EXPECT_EQ(pairPartner(first), second);
        EXPECT_EQ(pairPartner(second), first);
    }
    for (int c : { 4, 7 }) {
        EXPECT_TRUE(isQuarterColumn(c));
        EXPECT_FALSE(isFirstOfPair(c) || isSecondOfPair(c));
        EXPECT_EQ(pairPartner(c), -1);
    }
}

TEST(RhythmTemplate, FourBarsOfSixteenHundredMilliseconds)
{
    int barLength[5] = {};
    int columnsSeen = 0;
    for (const auto &event : RhythmTemplate) {
        barLength[event.bar] += event.milliseconds;
        if (event.kind == RhythmEvent::Kind::Column) {
            // Columns come left to right, each once.
            EXPECT_EQ(event.column, columnsSeen++);
            EXPECT_EQ(event.milliseconds, isQuarterColumn(event.column) ? 400 : 200);
        } else {
            EXPECT_EQ(event.milliseconds, 400);
        }
    }
    EXPECT_EQ(RhythmTemplate.size(), 22u);
    EXPECT_EQ(columnsSeen, ColumnCount);
    for (int bar = 1; bar <= 4; ++bar)
        EXPECT_EQ(barLength[bar], 1600) << "bar " << bar;
    EXPECT_EQ(RhythmTemplate[TwoBarEvents - 1].kind, RhythmEvent::Kind::Rest);
    EXPECT_EQ(RhythmTemplate[TwoBarEvents].bar, 3);
}

struct PlaybackCase : table::NamedCase {
    bool fourBars;
    std::vector<int> choices;
    std::vector<int> keys; // every key sounded, in order
};

class PlaybackWordsTest : public PlaybackTest,
                          public ::testing::WithParamInterface<PlaybackCase> { };

TEST_P(PlaybackWordsTest, SendsTheRhythmsWordsInTime)
{
    const PlaybackCase &c = GetParam();
    MelodyModel model = startedModel();
    for (int i = 0; i < ColumnCount; ++i)
        model.ColumnChoice[std::size_t(i)]
            = std::int16_t(c.choices.empty() ? 0 : c.choices[std::size_t(i)]);

    const DWORD start = clock.tick();
    c.fourBars ? PlayFourBars(model) : PlayTwoBars(model);

    const Words actual = asExpected(log->words, start);
    EXPECT_EQ(actual, expectedPlayback(c.keys, c.fourBars ? 22 : 10));
    if (c.fourBars) {
        // Columns 4 and 7 last a quarter, the others an eighth.
        ASSERT_EQ(actual.size(), 41u); // 19 notes of two words, 3 rests of one
        EXPECT_EQ(actual[18].atMs, 3200); // column 4 starts bar 3
        EXPECT_EQ(actual[19].atMs - actual[18].atMs, 400);
        EXPECT_EQ(actual[21].atMs - actual[20].atMs, 200); // column 5
        EXPECT_EQ(actual[25].atMs - actual[24].atMs, 400); // column 7
    }
    EXPECT_EQ(clock.elapsedMs(), c.fourBars ? 6400u : 3200u);
}

const std::vector<int> chosenMelody { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };

INSTANTIATE_TEST_SUITE_P(Melodies, PlaybackWordsTest,
    ::testing::Values(PlaybackCase { "two_bars_empty", false, {}, emptyTwoBars },
        PlaybackCase { "four_bars_empty", true, {}, emptyFourBars },
        PlaybackCase { "two_bars_chosen", false, chosenMelody, { 69, 74, 62, 69, 69, 72, 64, 69 } },
        PlaybackCase { "four_bars_chosen", true, chosenMelody,
            { 69, 74, 62, 69, 69, 72, 64, 69, 69, 67, 74, 62, 72, 64, 69, 67, 74, 62, 69 } }),
    table::caseName);

// Slowly, every event lasts four thirds as long: the words as before, at three quarters of
// the speed; and the preview, which is no playback, keeps its 100 ms.
TEST_F(PlaybackTest, SlowPlaysEveryEventFourThirdsAsLong)
{
    SetSlow(true);
    MelodyModel model = startedModel();
    for (int c = 0; c < ColumnCount; ++c)
        model.ColumnChoice[std::size_t(c)] = std::int16_t(chosenMelody[std::size_t(c)]);
    DWORD start = clock.tick();
    PlayTwoBars(model);
    // ラ, レ, レ, ラ, the rest; ラ, ド, ミ, ラ, the rest.
    const Words twoBars { { 69, true, 0 }, { 69, false, 533 }, { 74, true, 533 },
        { 74, false, 800 }, { 62, true, 800 }, { 62, false, 1067 }, { 69, true, 1067 },
        { 69, false, 1600 }, { 60, false, 1600 }, { 69, true, 2133 }, { 69, false, 2666 },
        { 72, true, 2666 }, { 72, false, 2933 }, { 64, true, 2933 }, { 64, false, 3200 },
        { 69, true, 3200 }, { 69, false, 3733 }, { 60, false, 3733 } };
    EXPECT_EQ(asExpected(log->words, start), twoBars);
    EXPECT_EQ(clock.tick() - start, 4266u);

    log->words.clear();
    start = clock.tick();
    PlayFourBars(model);
    EXPECT_EQ(log->words.size(), 41u);
    EXPECT_EQ(clock.tick() - start, 8534u) << "6400 ms at three quarters of the speed";

    log->words.clear();
    start = clock.tick();
    Module1::PlayNote(9, 100);
    EXPECT_EQ(asExpected(log->words, start), (Words { { 69, true, 0 }, { 69, false, 100 } }));

    SetSlow(false);
    log->words.clear();
    start = clock.tick();
    PlayTwoBars(model);
    EXPECT_EQ(clock.tick() - start, 3200u);
}

TEST_F(PlaybackTest, TwoBarsNeverReadLaterColumns)
{
    // Values no real model holds: reading one would index the pitch table out of range, which
    // the checked build stops at, and would change the keys.
    MelodyModel model = startedModel();
    for (int c = 4; c < ColumnCount; ++c)
        model.ColumnChoice[std::size_t(c)] = 1000;
    const DWORD start = clock.tick();
    PlayTwoBars(model);
    EXPECT_EQ(asExpected(log->words, start), expectedPlayback(emptyTwoBars, 10));
}

TEST_F(PlaybackTest, ColumnIsReadWhenItsEventStarts)
{
    MelodyModel model = startedModel();
    const DWORD start = clock.tick();
    // During column 0's note (400..600 ms) both column 0 and column 1 change to D5.
    pump.at(450, [&] {
        model.ColumnChoice[0] = 1;
        model.ColumnChoice[1] = 1;
    });
    PlayTwoBars(model);
    const Words actual = asExpected(log->words, start);
    EXPECT_EQ(actual[2], (ExpectedWord { 60, true, 400 })); // column 0 had started
    EXPECT_EQ(actual[3], (ExpectedWord { 60, false, 600 }));
    EXPECT_EQ(actual[4], (ExpectedWord { 74, true, 600 })); // column 1 hears the change
}

TEST_F(PlaybackTest, NestedPlaybackRunsToItsEndFirst)
{
    MelodyModel model = startedModel();
    const DWORD start = clock.tick();
    // A press on the four-bar button 500 ms in, during column 0's note.
    pump.at(500, [&] { PlayFourBars(model); });
    PlayTwoBars(model);

    Words expected { { 69, true, 0 }, { 69, false, 400 }, { 60, true, 400 } };
    const Words nested = expectedPlayback(emptyFourBars, 22, 500);
    expected.insert(expected.end(), nested.begin(), nested.end());
    // The outer note is silenced once the nested playback ends, then the outer one goes on.
    expected.push_back({ 60, false, 6900 });
    const Words outer = expectedPlayback(emptyTwoBars, 10);
    for (auto word = outer.begin() + 4; word != outer.end(); ++word)
        expected.push_back({ word->key, word->sounding, word->atMs + 6900 - 600 });
    EXPECT_EQ(asExpected(log->words, start), expected);
}

TEST_F(PlaybackTest, WithoutDeviceEverythingSitsOnKey60Silently)
{
    // Without a device start-up leaves the table at zero and the output closed.
    Module1::CloseOutput();
    MelodyModel model;
    PlayFourBars(model);
    EXPECT_TRUE(log->words.empty());
    EXPECT_EQ(clock.elapsedMs(), 6400u);
}

TEST_F(PlaybackTest, EndingDuringNestedWaitsSilencesAndStops)
{
    MelodyModel model = startedModel();
    const DWORD start = clock.tick();
    // A note of its own sounds over column 0 (400..600 ms); the window closes 50 ms later.
    pump.at(450, [&] { Module1::PlayNote(14, 100); });
    pump.at(500, [&] { pump.ending = true; });
    PlayFourBars(model);

    // Both sounding notes are silenced at once, innermost first, and nothing sounds after.
    const Words expected { { 69, true, 0 }, { 69, false, 400 }, { 60, true, 400 },
        { 74, true, 450 }, { 74, false, 500 }, { 60, false, 500 } };
    EXPECT_EQ(asExpected(log->words, start), expected);
    EXPECT_EQ(clock.elapsedMs(), 500u);
}

} // namespace
