// The midiOut* and GetTickCount calls: decoding, handles, result codes, the counter, and the
// system's own outputs as this machine answers.

#include "namedcase.h"

#include "platform/fluidsynth/frameclock_p.h"
#include "platform/outputs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#ifdef __linux__
#include "platform/systemoutputs_p.h"
#include "stderrcapture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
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

struct DecodeCase : table::NamedCase {
    DWORD word;
    bool valid;
    int length;
    bool startsNote;
    bool endsNote;
    int key;
};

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
    table::caseName);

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

struct OpenErrorCase : table::NamedCase {
    UINT device;
    DWORD flags;
    bool nullHandle;
    MMRESULT result;
};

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
    table::caseName);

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

TEST_F(PlatformTest, SleepBeforeATickIsOnlyForANearStepOfTheSystemsCounter)
{
    // A tick reached already, or further than a few milliseconds ahead, is not slept for (else
    // these would take a minute and more).
    const DWORD before = GetTickCount();
    for (const DWORD tick : { before - 1, before, before + 60000, before - 60000 })
        sleepUntilShortlyBeforeTick(tick);
    EXPECT_LT(GetTickCount() - before, 1000u);
}

TEST_F(PlatformTest, ResetReachesTheOutput)
{
    auto log = useRecordingOutputs(1);
    HMIDIOUT handle = 0;
    ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(log->resets, 1);
    EXPECT_TRUE(log->words.empty());
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(log->resets, 1);
}

// An output that keeps what it was sent, and says so.
class KeptOutput final : public MidiOutput {
public:
    bool send(const ShortMessage &message) override
    {
        words.push_back(message.word());
        return true;
    }
    std::vector<DWORD> words;
};

TEST_F(PlatformTest, DefaultResetEndsEveryChannelsNotes)
{
    KeptOutput output;
    output.reset();
    ASSERT_EQ(output.words.size(), 16u);
    for (DWORD channel = 0; channel < 16; ++channel)
        EXPECT_EQ(output.words[channel], 0xB0u + channel + (123u << 8)) << "channel " << channel;
}

// A server at 48 kHz that plays frame `played` at moment `at` of the system's clock, and asks
// for frames whenever 96 have played, to keep 384 buffered.
struct Server {
    double rate = 48000;
    std::chrono::steady_clock::time_point start
        = std::chrono::steady_clock::time_point {} + std::chrono::hours(100);

    std::chrono::steady_clock::time_point at(double frames) const
    {
        return start
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(frames / rate));
    }
};

TEST(FrameClock, LateRequestsDoNotMoveWordsLater)
{
    Server server;
    FrameClock clock(server.rate);
    constexpr std::int64_t buffered = 384;
    // The first request fills the buffer at once, the others top it up; most arrive late by up
    // to 0.9 ms, every tenth on time.
    clock.observe(buffered, server.at(0));
    for (std::int64_t played = 96; played <= 96 * 1000; played += 96) {
        const double late = played % 960 == 0 ? 0 : 43.2 * double((played / 96 * 7) % 10);
        clock.observe(played + buffered, server.at(double(played) + late));
        // A word sent at any moment maps to the frame that is `buffered` ahead of the one
        // playing then: every word the same time before its sound, to within 10 µs.
        const double sent = double(played) + 17.5;
        EXPECT_NEAR(clock.frameAt(server.at(sent)), sent + buffered, 0.5) << "at frame " << played;
    }
}

TEST(FrameClock, FollowsADriftingCardAndStartsAfresh)
{
    Server server;
    // The card plays 100 parts per million slow against the system's clock.
    server.rate = 48000 * (1 - 100e-6);
    FrameClock clock(48000);
    constexpr std::int64_t buffered = 384;
    for (std::int64_t played = 0; played <= 48000 * 60; played += 96)
        clock.observe(played + buffered, server.at(double(played)));
    // Behind by no more than the drift of the half second the clock remembers.
    const double sent = 48000.0 * 60;
    EXPECT_NEAR(clock.frameAt(server.at(sent)), sent + buffered, 100e-6 * 24000 + 0.1);

    // Corked for a second: the relation is taken afresh from the next request.
    clock.restart(false);
    EXPECT_FALSE(clock.ready());
    const double resumed = sent + server.rate;
    clock.observe(std::int64_t(sent) + buffered + 96, server.at(resumed));
    EXPECT_TRUE(clock.ready());
    EXPECT_NEAR(clock.frameAt(server.at(resumed + 50)),
        sent + buffered + 96 + 50 * 48000 / server.rate, 0.01);
}

TEST(FrameClock, FillingAnEmptyBufferTellsNothing)
{
    Server server;
    FrameClock clock(server.rate);
    constexpr std::int64_t buffered = 384;
    // A new stream: the buffer is filled 10 ms before the server starts to play it.
    clock.restart(true);
    clock.observe(buffered, server.at(-480));
    EXPECT_FALSE(clock.ready());
    for (std::int64_t played = 96; played <= 960; played += 96)
        clock.observe(played + buffered, server.at(double(played)));
    EXPECT_NEAR(clock.frameAt(server.at(1000)), 1000 + buffered, 0.01);
}

TEST_F(PlatformTest, SystemOutputsAnswerTheDeviceCheck)
{
#ifdef __linux__
    // No audio server can be reached from here, whatever the machine has.
    setenv("PULSE_SERVER", "unix:/nonexistent/tonvelo-test/native", 1);
    StderrCapture capture;
#endif
    unsigned count = 0;
    bool opened = false;
    bool sent = false;
    {
        auto outputs = makeSystemOutputs();
        const auto before = std::chrono::steady_clock::now();
        count = outputs->count();
        auto output = outputs->open(MIDI_MAPPER);
        opened = output != nullptr;
        sent = opened && output->send({ 0x90, 69, 127, 3 });
        // However the system answers, it answers at once.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    }
    std::printf("the system reports %u MIDI output(s); the mapper %s\n", count,
        opened ? "opened" : "did not open");
    EXPECT_EQ(opened, count > 0);
    EXPECT_EQ(sent, opened);
#ifdef __linux__
    // RtMidi, ALSA, PulseAudio and FluidSynth fail quietly on a machine without sound.
    EXPECT_EQ(capture.finish(), std::string());
    // The built-in synthesizer counts wherever its soundfont is, with or without a server: it
    // plays as soon as one can be reached.
    if (std::filesystem::exists("/usr/share/sounds/sf2/default-GM.sf2")) {
        EXPECT_GE(count, 1u);
    }
    unsetenv("PULSE_SERVER");
#elif defined(__EMSCRIPTEN__)
    // Under node there is no page, so no Web Audio to sound through.
    EXPECT_EQ(count, 0u);
#endif
}

#ifdef __linux__
// Port types and capabilities as the ALSA sequencer reports them for these devices.
constexpr unsigned takesNotes = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned duplex
    = takesNotes | SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_DUPLEX;
constexpr unsigned usbMidi
    = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT;

const SystemPort midiThrough { 14, 0, "Midi Through", "Midi Through Port-0", duplex,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_PORT };
const SystemPort nanoKey { 20, 0, "nanoKEY2", "nanoKEY2 MIDI 1", duplex, usbMidi };
const SystemPort launchkey { 24, 1, "Launchkey Mini", "Launchkey Mini MIDI 2", duplex, usbMidi };
const SystemPort umOne { 28, 0, "UM-ONE", "UM-ONE MIDI 1", duplex, usbMidi };
const SystemPort digitalPiano { 32, 0, "Digital Piano", "Digital Piano MIDI 1", duplex, usbMidi };
const SystemPort fluidSynth { 128, 0, "FLUID Synth (2137)", "Synth input port (2137:0)", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_APPLICATION
        | SND_SEQ_PORT_TYPE_MIDI_GENERIC };
const SystemPort timidity { 129, 0, "TiMidity", "TiMidity port 0", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC };
const SystemPort opl3 { 17, 0, "OPL3 FM synth", "OPL3 FM Port", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_HARDWARE
        | SND_SEQ_PORT_TYPE_SYNTHESIZER };
const SystemPort emuWaveTable { 18, 0, "Emu10k1 WaveTable", "Emu10k1 Port 0", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_SYNTH
        | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE | SND_SEQ_PORT_TYPE_HARDWARE };
const SystemPort virtualKeyboard { 130, 0, "VMPK Input", "in", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION };
const SystemPort systemTimer { 0, 0, "System", "Timer", duplex, 0 };
const SystemPort keyboardOutputOnly { 36, 0, "Keystation 49", "Keystation 49 MIDI 1",
    SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, usbMidi };
const SystemPort ownPort { 131, 0, "Tonvelo", "Tonvelo", takesNotes,
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION };

struct PortCase : table::NamedCase {
    SystemPort port;
    const char *wanted;
    bool used;
};

class PortRuleTest : public ::testing::TestWithParam<PortCase> { };

TEST_P(PortRuleTest, OnlySynthesizersOrThePortAskedFor)
{
    const PortCase &c = GetParam();
    const PortVerdict verdict = judgePort(c.port, c.wanted);
    EXPECT_EQ(verdict.used, c.used) << c.port.name() << ": " << verdict.reason;
    EXPECT_FALSE(verdict.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(AlsaPorts, PortRuleTest,
    ::testing::Values(PortCase { "midi_through", midiThrough, "", false },
        PortCase { "usb_keyboard_nanokey2", nanoKey, "", false },
        PortCase { "usb_keyboard_launchkey_mini", launchkey, "", false },
        PortCase { "usb_midi_interface_um_one", umOne, "", false },
        PortCase { "usb_digital_piano_says_nothing_of_its_sound", digitalPiano, "", false },
        PortCase { "virtual_keyboard_input", virtualKeyboard, "", false },
        PortCase { "system_timer", systemTimer, "", false },
        PortCase { "keyboard_that_only_sends", keyboardOutputOnly, "", false },
        PortCase { "this_programs_own", ownPort, "", false },
        PortCase { "fluidsynth_server", fluidSynth, "", true },
        PortCase { "timidity_server", timidity, "", true },
        PortCase { "sound_card_fm_synth", opl3, "", true },
        PortCase { "sound_card_wavetable", emuWaveTable, "", true },
        PortCase { "keyboard_asked_for_by_name", nanoKey, "nanokey", true },
        PortCase { "keyboard_asked_for_by_address", nanoKey, "20:0", true },
        PortCase { "midi_through_asked_for", midiThrough, "Midi Through", true },
        PortCase { "synth_not_the_one_asked_for", fluidSynth, "nanoKEY", false },
        PortCase { "own_port_even_when_asked_for", ownPort, "Tonvelo", false },
        PortCase { "output_only_even_when_asked_for", keyboardOutputOnly, "Keystation", false }),
    table::caseName);

// The ports a test says the system has; opening one succeeds or fails as told.
class FakePorts final : public PortSystem {
public:
    FakePorts(std::vector<SystemPort> ports, bool opens, std::vector<std::string> *opened)
        : m_ports(std::move(ports))
        , m_opens(opens)
        , m_opened(opened)
    {
    }
    std::vector<SystemPort> ports() override { return m_ports; }
    std::unique_ptr<MidiOutput> open(const SystemPort &port) override
    {
        m_opened->push_back(port.name());
        return m_opens ? std::make_unique<KeptOutput>() : nullptr;
    }

private:
    std::vector<SystemPort> m_ports;
    bool m_opens;
    std::vector<std::string> *m_opened;
};

struct ChoiceCase : table::NamedCase {
    std::vector<SystemPort> ports;
    const char *wanted;
    bool portsOpen;
    unsigned count;
    const char *attempted; // the port the mapper tries, "" for none
    bool builtIn; // the mapper ends on the built-in synthesizer
};

class OutputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void TearDown() override { setOutputChoice({}); }
};

TEST_P(OutputChoiceTest, MapperTakesTheFirstThatSounds)
{
    const ChoiceCase &c = GetParam();
    setOutputChoice({ c.wanted, "" });
    std::vector<std::string> opened;
    int synthsStarted = 0;
    MidiOutput *synth = nullptr;
    auto outputs = makeSystemOutputs(std::make_unique<FakePorts>(c.ports, c.portsOpen, &opened),
        [&](const std::string &) {
        ++synthsStarted;
        auto output = std::make_unique<KeptOutput>();
        synth = output.get();
        return output;
    });
    StderrCapture capture;
    EXPECT_EQ(outputs->count(), c.count);
    const auto output = outputs->open(MIDI_MAPPER);
    const std::string said = capture.finish();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(opened,
        std::string(c.attempted).empty() ? std::vector<std::string> {}
                                         : std::vector<std::string> { c.attempted });
    EXPECT_EQ(output.get() == synth, c.builtIn);
    // At most one synthesizer is ever started: the one the count started is the one opened.
    EXPECT_EQ(synthsStarted, c.builtIn ? 1 : 0);
    // Only a name that matches nothing is worth a line.
    const bool unmatched = std::string(c.wanted) != "" && std::string(c.attempted).empty();
    EXPECT_EQ(said.empty(), !unmatched) << said;
}

INSTANTIATE_TEST_SUITE_P(Ports, OutputChoiceTest,
    ::testing::Values(ChoiceCase { "no_ports_the_built_in", {}, "", true, 1, "", true },
        ChoiceCase { "usb_keyboard_leaves_the_built_in", { midiThrough, nanoKey, umOne }, "", true,
            1, "", true },
        ChoiceCase { "fluidsynth_beside_a_keyboard", { nanoKey, fluidSynth }, "", true, 2,
            "FLUID Synth (2137):Synth input port (2137:0) 128:0", false },
        ChoiceCase { "failing_synth_port_falls_back", { fluidSynth }, "", false, 2,
            "FLUID Synth (2137):Synth input port (2137:0) 128:0", true },
        ChoiceCase { "keyboard_asked_for", { fluidSynth, nanoKey }, "nanokey", true, 2,
            "nanoKEY2:nanoKEY2 MIDI 1 20:0", false },
        ChoiceCase { "port_asked_for_fails_to_open", { nanoKey }, "nanoKEY2", false, 2,
            "nanoKEY2:nanoKEY2 MIDI 1 20:0", true },
        ChoiceCase { "name_that_matches_nothing", { fluidSynth }, "UM-ONE", true, 1, "", true }),
    table::caseName);

TEST_F(PlatformTest, OutputListSaysWhatIsChosenAndWhy)
{
    auto outputs = makeSystemOutputs(
        std::make_unique<FakePorts>(
            std::vector<SystemPort> { midiThrough, nanoKey, fluidSynth, keyboardOutputOnly }, true,
            nullptr),
        [](const std::string &) { return std::make_unique<KeptOutput>(); });
    const std::string list = outputs->describe();
    // One line a port that takes notes, the chosen one marked, then the built-in synthesizer.
    EXPECT_NE(list.find("\n  Midi Through:Midi Through Port-0 14:0: the sequencer's own"),
        std::string::npos)
        << list;
    EXPECT_NE(list.find("\n  nanoKEY2:nanoKEY2 MIDI 1 20:0: not a synthesizer"), std::string::npos)
        << list;
    EXPECT_NE(list.find("\n* FLUID Synth (2137):Synth input port (2137:0) 128:0: a synthesizer"),
        std::string::npos)
        << list;
    EXPECT_EQ(list.find("Keystation"), std::string::npos) << list;
    EXPECT_NE(list.find("\n  the built-in synthesizer: FluidSynth with "), std::string::npos)
        << list;
    EXPECT_NE(list.find("if the port fails\n"), std::string::npos) << list;
}

// The real sequencer, where the machine has one: with the snd-seq-dummy module loaded, its
// "Midi Through" port passes on what it is sent, so a client of the test's own can hear it.
TEST_F(PlatformTest, RealSequencerPathThroughMidiThrough)
{
    snd_seq_t *listener = nullptr;
    if (snd_seq_open(&listener, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq); "
                        "`sudo modprobe snd-seq-dummy` provides one";
    const auto ports = makeAlsaPorts()->ports();
    const auto through = std::find_if(ports.begin(), ports.end(),
        [](const SystemPort &p) { return p.clientName == "Midi Through"; });
    if (through == ports.end()) {
        snd_seq_close(listener);
        GTEST_SKIP() << "the sequencer has no Midi Through port (the snd-seq-dummy module)";
    }
    // Not chosen on its own: it makes no sound.
    EXPECT_FALSE(judgePort(*through, "").used);

    const int in = snd_seq_create_simple_port(listener, "listener",
        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(in, 0);
    ASSERT_GE(snd_seq_connect_from(listener, in, through->client, through->port), 0);

    setOutputChoice({ "Midi Through", "" });
    HMIDIOUT handle = 0;
    ASSERT_GE(midiOutGetNumDevs(), 1u);
    ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(handle, 0x7F4590), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    setOutputChoice({});

    // The note, and its end by the reset, come through.
    std::vector<std::pair<int, int>> notes; // key, velocity; velocity -1 for a Note Off
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (notes.size() < 2 && std::chrono::steady_clock::now() < until) {
        snd_seq_event_t *event = nullptr;
        if (snd_seq_event_input(listener, &event) < 0 || !event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (event->type == SND_SEQ_EVENT_NOTEON)
            notes.emplace_back(event->data.note.note, event->data.note.velocity);
        else if (event->type == SND_SEQ_EVENT_NOTEOFF)
            notes.emplace_back(event->data.note.note, -1);
    }
    snd_seq_close(listener);
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>> { { 69, 127 }, { 69, -1 } }));
}
#endif

} // namespace
