// The midiOut* and GetTickCount calls: decoding, handles, result codes, the counter, and the
// system's own outputs as this machine answers.

#include "platform/outputs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#ifdef __linux__
#include "platform/systemports_p.h"
#include "stderrcapture.h"
#include <cstdlib>
#endif

using namespace platform;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        setOutputProvider(nullptr);
        setTickSource({});
    }
};

struct DecodeCase {
    const char *name;
    DWORD word;
    bool valid;
    int length;
    bool startsNote;
    bool endsNote;
    int key;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeTest, ShortMessageTakenApart)
{
    const DecodeCase &c = GetParam();
    const auto message = decodeShortMessage(c.word);
    ASSERT_EQ(message.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(message->length, c.length);
    EXPECT_EQ(message->startsNote(), c.startsNote);
    EXPECT_EQ(message->endsNote(), c.endsNote);
    EXPECT_EQ(message->data1, c.key);
    EXPECT_EQ(message->status, c.word & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Words, DecodeTest,
    ::testing::Values(DecodeCase { "note_on_A4_velocity_127", 0x7F4590, true, 3, true, false, 69 },
        DecodeCase { "note_on_velocity_0_ends_the_note", 0x003C90, true, 3, false, true, 60 },
        DecodeCase { "note_off", 0x404A80, true, 3, false, true, 74 },
        DecodeCase { "note_on_channel_10", 0x642399, true, 3, true, false, 35 },
        DecodeCase { "top_byte_is_ignored", 0xAB7F4590, true, 3, true, false, 69 },
        DecodeCase { "program_change_has_one_data_byte", 0x7F05C0, true, 2, false, false, 5 },
        DecodeCase { "timing_clock_has_none", 0x0000F8, true, 1, false, false, 0 },
        DecodeCase { "running_status_is_refused", 0x7F45, false, 0, false, false, 0 },
        DecodeCase { "data_byte_over_127_is_refused", 0x7FC590, false, 0, false, false, 0 },
        DecodeCase { "system_exclusive_is_refused", 0x0000F0, false, 0, false, false, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlatformTest, HandlesOpenSendAndClose)
{
    auto log = useRecordingOutputs(2);
    EXPECT_EQ(midiOutGetNumDevs(), 2u);

    // Closed: handle 0, and a send on it is refused without reaching an output.
    EXPECT_EQ(midiOutShortMsg(0, 0x7F4590), MMSYSERR_INVALHANDLE);

    HMIDIOUT first = 0, second = 0;
    ASSERT_EQ(midiOutOpen(&first, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&second, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(log->opens, 2);

    EXPECT_EQ(midiOutShortMsg(first, 0x7F4590), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(first, 0x7F45), MMSYSERR_INVALPARAM);
    ASSERT_EQ(log->words.size(), 1u);
    EXPECT_EQ(log->words[0].word, 0x7F4590u);

    EXPECT_EQ(midiOutClose(first), MMSYSERR_NOERROR);
    EXPECT_EQ(log->closes, 1);
    EXPECT_EQ(midiOutClose(first), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(first, 0x004590), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(second, 0x004590), MMSYSERR_NOERROR);
    EXPECT_EQ(log->words.size(), 2u);
    EXPECT_EQ(midiOutClose(second), MMSYSERR_NOERROR);
}

struct OpenErrorCase {
    const char *name;
    UINT device;
    DWORD flags;
    bool nullHandle;
    MMRESULT result;
};

void PrintTo(const OpenErrorCase &c, std::ostream *out)
{
    *out << c.name;
}

class OpenErrorTest : public PlatformTest, public ::testing::WithParamInterface<OpenErrorCase> { };

TEST_P(OpenErrorTest, RefusedOpenLeavesTheHandleZero)
{
    const OpenErrorCase &c = GetParam();
    auto log = useRecordingOutputs(1);
    HMIDIOUT handle = 12345;
    EXPECT_EQ(midiOutOpen(c.nullHandle ? nullptr : &handle, c.device, 0, 0, c.flags), c.result);
    if (!c.nullHandle) {
        EXPECT_EQ(handle, 0u);
    }
    EXPECT_EQ(log->opens, 0);
}

INSTANTIATE_TEST_SUITE_P(Errors, OpenErrorTest,
    ::testing::Values(
        OpenErrorCase { "device_id_past_the_last", 1, CALLBACK_NULL, false, MMSYSERR_BADDEVICEID },
        OpenErrorCase { "callback_requested", MIDI_MAPPER, 0x30000, false, MMSYSERR_INVALFLAG },
        OpenErrorCase {
            "no_handle_to_fill", MIDI_MAPPER, CALLBACK_NULL, true, MMSYSERR_INVALPARAM }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlatformTest, MapperWithoutDevices)
{
    auto log = useRecordingOutputs(0);
    HMIDIOUT handle = 7;
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(midiOutShortMsg(handle, 0x7F4590), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(log->opens, 0);
}

TEST_F(PlatformTest, TickCountIsTheSystemsOrTheTestsOwn)
{
    // The system's millisecond counter. (Some counters step coarsely: Windows' every 10-16 ms.)
    const DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 60u - 16u);
    EXPECT_LT(elapsed, 1000u);

    // A counter of the test's own, which can sit just below the wrap.
    DWORD fake = 0xFFFFFFFF;
    setTickSource([&] { return fake++; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    EXPECT_EQ(GetTickCount(), 0u);
    setTickSource({});
    EXPECT_LT(GetTickCount() - before, 1000u);
}

TEST_F(PlatformTest, SystemOutputsAnswerTheDeviceCheck)
{
#ifdef __linux__
    // No audio server can be reached from here, whatever the machine has.
    setenv("PULSE_SERVER", "unix:/nonexistent/tonvelo-test/native", 1);
    setenv("PIPEWIRE_REMOTE", "/nonexistent/tonvelo-test/pipewire-0", 1);
    StderrCapture capture;
#endif
    unsigned count = 0;
    bool opened = false;
    {
        auto outputs = makeSystemOutputs();
        count = outputs->count();
        opened = outputs->open(MIDI_MAPPER) != nullptr;
    }
    std::printf("the system reports %u MIDI output(s); the mapper %s\n", count,
        opened ? "opened" : "did not open");
    EXPECT_EQ(opened, count > 0);
#ifdef __linux__
    // RtMidi, ALSA and FluidSynth fail quietly on a machine without sound.
    EXPECT_EQ(capture.finish(), std::string());
    if (!std::filesystem::exists("/dev/snd")) {
        // Neither a MIDI port nor an audio output: nothing can sound.
        EXPECT_EQ(count, 0u);
    }
#elif defined(__EMSCRIPTEN__)
    // Under node there is no page, so no Web Audio to sound through.
    EXPECT_EQ(count, 0u);
#endif
}

#ifdef __linux__
struct PortCase {
    const char *name;
    const char *port;
    bool sounds;
};

void PrintTo(const PortCase &c, std::ostream *out)
{
    *out << c.name;
}

class PortChoiceTest : public ::testing::TestWithParam<PortCase> { };

TEST_P(PortChoiceTest, OnlySynthesizersCount)
{
    EXPECT_EQ(isSoundingPort(GetParam().port), GetParam().sounds) << GetParam().port;
}

INSTANTIATE_TEST_SUITE_P(AlsaPorts, PortChoiceTest,
    ::testing::Values(PortCase { "midi_through", "Midi Through:Midi Through Port-0 14:0", false },
        PortCase { "system_timer", "System:Timer 0:0", false },
        PortCase { "this_programs_own", "Tonvelo:Tonvelo 130:0", false },
        PortCase { "usb_keyboard_synth", "Digital Piano:Digital Piano MIDI 1 24:0", true },
        PortCase {
            "fluidsynth_server", "FLUID Synth (2137):Synth input port (2137:0) 128:0", true },
        PortCase { "timidity", "TiMidity:TiMidity port 0 129:0", true }),
    [](const auto &info) { return std::string(info.param.name); });
#endif

} // namespace
