// Notes, rests and the event-pumping wait, through the recording output and a fake counter.

#include "fakeclock.h"
#include "namedcase.h"
#include "recordedoutputs.h"
#include "words.h"

#include "platform/outputs.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

using namespace platform;
using Module1::hMidiOut;

namespace {

// An output is opened before each test, so PlayNote and PlayRest have a handle to send to. The
// assertion in SetUp is fatal: without a handle the test body does not run.
class Module1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        outputs.open();
        ASSERT_NE(hMidiOut, HMIDIOUT {});
    }

    RecordedOutputs outputs;
    // Shares ownership of the record that outputs writes to. It must stay declared after outputs,
    // as members are initialised in declaration order.
    const std::shared_ptr<MidiLog> log = outputs.log;
};

// Both words are written out in full, so the table checks the functions independently of the
// arithmetic in the test.
struct OffsetCase : table::NamedCase {
    std::int16_t offset;
    DWORD sounding;
    DWORD silencing;
};

// Module1Test already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WordsTest : public Module1Test, public ::testing::WithParamInterface<OffsetCase> { };

TEST_P(WordsTest, SoundingAndSilencingWordsOfEachOffset)
{
    const OffsetCase &c = GetParam();
    EXPECT_EQ(Module1::soundingWord(c.offset), c.sounding);
    EXPECT_EQ(Module1::silencingWord(c.offset), c.silencing);
    // The key is the second byte, so a semitone adds 256. Offset 9 gives 8338576 + 2304 = 8340880,
    // which is 0x7F4590: velocity 127, key 69, status 0x90.
    EXPECT_EQ(Module1::soundingWord(c.offset), DWORD(8338576 + 256 * c.offset));
    EXPECT_EQ(Module1::silencingWord(c.offset), DWORD(15504 + 256 * c.offset));

    // The output receives a Note On of channel 1 for key 60 + offset, at velocity 127 then 0.
    FakeClock clock;
    ScriptedPump pump(clock);
    // A duration of 0 sends both words with no wait between them.
    Module1::PlayNote(c.offset, 0);
    ASSERT_EQ(log->words.size(), 2u);
    const auto on = decodeShortMessage(log->words[0].word);
    const auto off = decodeShortMessage(log->words[1].word);
    // Fatal, because both optionals are dereferenced below.
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->status, 0x90);
    EXPECT_EQ(on->data1, 60 + c.offset);
    EXPECT_EQ(on->data2, 127);
    EXPECT_TRUE(on->startsNote());
    EXPECT_EQ(off->data1, 60 + c.offset);
    EXPECT_TRUE(off->endsNote());
}

INSTANTIATE_TEST_SUITE_P(Offsets, WordsTest,
    ::testing::Values(OffsetCase { "C4_empty_column_and_rests", 0, 0x7F3C90, 0x003C90 },
        OffsetCase { "D4", 2, 0x7F3E90, 0x003E90 }, OffsetCase { "E4", 4, 0x7F4090, 0x004090 },
        OffsetCase { "G4", 7, 0x7F4390, 0x004390 }, OffsetCase { "A4", 9, 0x7F4590, 0x004590 },
        OffsetCase { "C5", 12, 0x7F4890, 0x004890 }, OffsetCase { "D5", 14, 0x7F4A90, 0x004A90 }),
    table::caseName);

TEST_F(Module1Test, NotesAndRestsLastExactlyTheirTicks)
{
    FakeClock clock;
    ScriptedPump pump(clock);
    // Taken before the first note, as the expected times count from here.
    const DWORD start = clock.tick();
    Module1::PlayNote(9, 200);
    // A rest sends one silencing word at its start, then waits: sent at 200, it holds the next
    // note back until 600.
    Module1::PlayRest(0, 400);
    Module1::PlayNote(0, 400);

    // The rest silences key 60 although nothing sounds there.
    const Words expected { { 69, true, 0 }, { 69, false, 200 }, { 60, false, 200 },
        { 60, true, 600 }, { 60, false, 1000 } };
    EXPECT_EQ(asExpected(log->words, start), expected);
    EXPECT_EQ(clock.elapsedMs(), 1000u);
}

struct WrapCase : table::NamedCase {
    DWORD startTick;
    std::int16_t duration;
};

class CounterWrapTest : public Module1Test, public ::testing::WithParamInterface<WrapCase> { };

TEST_P(CounterWrapTest, WaitKeepsItsLength)
{
    const WrapCase &c = GetParam();
    FakeClock clock(c.startTick);
    ScriptedPump pump(clock);
    Module1::PlayNote(9, c.duration);
    ASSERT_EQ(log->words.size(), 2u);
    // Unsigned subtraction gives the length across a wrap. From 0xFFFFFF00, 400 ticks end at 0x90,
    // and 0x90 - 0xFFFFFF00 is 0x190, or 400 again.
    EXPECT_EQ(DWORD(log->words[1].tick - log->words[0].tick), DWORD(c.duration));
    EXPECT_EQ(clock.elapsedMs(), std::uint64_t(c.duration));
}

// Comparing the counter with start + duration would fail here: the second case ends exactly on 0,
// so its end is below its start. The last crosses 0x80000000 after 16 ticks, which would upset a
// signed comparison.
INSTANTIATE_TEST_SUITE_P(Wraps, CounterWrapTest,
    ::testing::Values(WrapCase { "wraps_in_the_middle", 0xFFFFFF00u, 400 },
        WrapCase { "wraps_on_the_last_tick", 0u - 200u, 200 },
        WrapCase { "starts_at_the_top_value", 0xFFFFFFFFu, 100 },
        WrapCase { "starts_at_the_signed_boundary", 0x7FFFFFF0u, 400 }),
    table::caseName);

class ShortDurationTest : public Module1Test,
                          public ::testing::WithParamInterface<std::int16_t> { };

TEST_P(ShortDurationTest, PumpsNothingAndSendsBackToBack)
{
    const std::int16_t duration = GetParam();
    FakeClock clock;
    ScriptedPump pump(clock);
    bool handlerRan = false;
    // Due at once, so even a single run of the pump would set the flag.
    pump.at(0, [&] { handlerRan = true; });

    Module1::PlayNote(12, duration);
    // The bare wait must also return at once. Taken as unsigned, -32768 would be 4294934528 ms,
    // about 49 days.
    Module1::WaitMilliseconds(duration);

    EXPECT_EQ(pump.runs, 0);
    EXPECT_EQ(pump.sleeps, 0);
    EXPECT_FALSE(handlerRan);
    ASSERT_EQ(log->words.size(), 2u);
    EXPECT_EQ(log->words[0].word, Module1::soundingWord(12));
    EXPECT_EQ(log->words[1].word, Module1::silencingWord(12));
    EXPECT_EQ(log->words[1].tick, log->words[0].tick);
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, ShortDurationTest, ::testing::Values(0, -1, -32768));

TEST_F(Module1Test, WaitSleepsInsteadOfSpinning)
{
    FakeClock clock;
    ScriptedPump pump(clock);
    Module1::WaitMilliseconds(400);

    // One long sleep to just before the end, then polls through the last millisecond only.
    EXPECT_EQ(clock.elapsedMs(), 400u);
    EXPECT_EQ(pump.longestSleep, 399);
    EXPECT_LE(pump.runs, 1000 / 10 + 3);
}

TEST_F(Module1Test, NestedHandlerDelaysTheEndOfTheWait)
{
    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    int runsAfterHandler = -1;
    // A click 50 ms into a 100 ms note plays a 300 ms note of its own.
    pump.at(50, [&] {
        // Runs inside the outer note's wait. It starts at 50 and returns at 350, well past the
        // outer note's due end at 100, so key 69 is silenced at 350.
        Module1::PlayNote(4, 300);
        runsAfterHandler = pump.runs;
    });
    Module1::PlayNote(9, 100);

    const Words expected { { 69, true, 0 }, { 64, true, 50 }, { 64, false, 350 },
        { 69, false, 350 } };
    EXPECT_EQ(asExpected(log->words, start), expected);
    // The interrupted wait ends at its next poll after the handler returned.
    EXPECT_EQ(pump.runs, runsAfterHandler + 1);
}

TEST_F(Module1Test, WithoutOutputEveryCallStillWaits)
{
    // The fixture has already opened an output; it is closed before the provider with no devices
    // takes over.
    Module1::CloseOutput();
    RecordedOutputs none(0);
    EXPECT_FALSE(Module1::OutputDeviceExists());
    EXPECT_EQ(midiOutOpen(&hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    EXPECT_EQ(hMidiOut, HMIDIOUT {});

    FakeClock clock;
    ScriptedPump pump(clock);
    Module1::PlayNote(9, 400);
    Module1::PlayRest(0, 400);
    // Timing does not depend on sending: 400 + 400 ms pass although no word goes out.
    EXPECT_EQ(clock.elapsedMs(), 800u);
    EXPECT_TRUE(none.log->words.empty());
    EXPECT_EQ(none.log->opens, 0);
    EXPECT_EQ(midiOutShortMsg(hMidiOut, Module1::soundingWord(9)), MMSYSERR_INVALHANDLE);
}

} // namespace
