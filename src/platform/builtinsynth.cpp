#include "builtinsynth_p.h"

#include "alsaquiet_p.h"
#include "render.h"

#include <fluidsynth.h>

#include <dlfcn.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

namespace {

template <auto Delete> struct Deleter {
    template <typename T> void operator()(T *object) const { Delete(object); }
};

using Settings = std::unique_ptr<fluid_settings_t, Deleter<delete_fluid_settings>>;
using Synth = std::unique_ptr<fluid_synth_t, Deleter<delete_fluid_synth>>;
using AudioDriver = std::unique_ptr<fluid_audio_driver_t, Deleter<delete_fluid_audio_driver>>;
using Player = std::unique_ptr<fluid_player_t, Deleter<delete_fluid_player>>;
using FileRenderer = std::unique_ptr<fluid_file_renderer_t, Deleter<delete_fluid_file_renderer>>;

void ignoreLog(int, const char *, void *) { }

// FluidSynth reports every failed driver on stderr; failing over quietly is normal here.
void silenceFluidSynth()
{
    silenceAlsa();
    static const bool silenced = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, &ignoreLog, nullptr);
        return true;
    }();
    (void)silenced;
}

// The audio outputs a Linux desktop has. PulseAudio first: it also serves PipeWire desktops
// (through pipewire-pulse), and its buffering is set below. Then PipeWire's own, for a desktop
// without that layer, then plain ALSA for a system without a server. JACK is left out on
// purpose: without a running server it can hang or crash inside libjack.
constexpr const char *driverPreference[] = { "pulseaudio", "pipewire", "alsa" };

// PipeWire must be initialised before its FluidSynth driver is made. A FluidSynth built with
// that driver links libpipewire, so the call is found in the process when it is needed.
void initialisePipeWire()
{
    using Init = void (*)(int *, char ***);
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "pw_init")))
        init(nullptr, nullptr);
}

std::vector<std::string> availableDrivers(fluid_settings_t *settings)
{
    std::vector<std::string> drivers;
    fluid_settings_foreach_option(settings, "audio.driver", &drivers,
        [](void *data, const char *, const char *option) {
        static_cast<std::vector<std::string> *>(data)->push_back(option);
    });
    return drivers;
}

Settings makeSettings()
{
    Settings settings(new_fluid_settings());
    if (!settings)
        return settings;
    fluid_settings_setnum(settings.get(), "synth.sample-rate", BuiltInSynth::sampleRate);
    fluid_settings_setint(settings.get(), "audio.period-size", BuiltInSynth::periodSize);
    fluid_settings_setint(settings.get(), "audio.periods", BuiltInSynth::periods);
    // Otherwise the server may choose a buffer of about 100 ms.
    fluid_settings_setint(settings.get(), "audio.pulseaudio.adjust-latency", 0);
    // The default 0.2 is quiet next to other programs; two notes at most overlap here.
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    return settings;
}

} // namespace

struct BuiltInSynth::Engine {
    // Freed in reverse order of the members: the driver calls into the synth, and both read
    // the settings.
    Settings settings;
    Synth synth;
    AudioDriver driver;
    std::string driverName;
};

BuiltInSynth::BuiltInSynth(std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
{
}

BuiltInSynth::~BuiltInSynth()
{
    if (!m_engine)
        return;
    // Silent at once. Stopping the audio driver can take over a second (PulseAudio waits for
    // its stream), so the engine is freed on a thread of its own that nobody waits for: the
    // program carries on, or ends, without that delay.
    fluid_synth_all_sounds_off(m_engine->synth.get(), -1);
    if (m_engine->driver)
        std::thread([engine = std::move(m_engine)]() mutable { engine.reset(); }).detach();
}

std::unique_ptr<BuiltInSynth::Engine> BuiltInSynth::makeEngine(const std::string &soundfont)
{
    silenceFluidSynth();
    if (!fluid_is_soundfont(soundfont.c_str()))
        return nullptr;
    auto engine = std::make_unique<Engine>();
    engine->settings = makeSettings();
    if (engine->settings)
        engine->synth.reset(new_fluid_synth(engine->settings.get()));
    if (!engine->synth)
        return nullptr;
    return engine;
}

std::unique_ptr<BuiltInSynth> BuiltInSynth::startOffline(const std::string &soundfont)
{
    auto engine = makeEngine(soundfont);
    if (!engine || fluid_synth_sfload(engine->synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
        return nullptr;
    return std::unique_ptr<BuiltInSynth>(new BuiltInSynth(std::move(engine)));
}

std::unique_ptr<BuiltInSynth> BuiltInSynth::start(const std::string &soundfont)
{
    auto engine = makeEngine(soundfont);
    if (!engine)
        return nullptr;
    // The audio output first: on a machine without one that answers quickly, and the
    // soundfont need not be read at all.
    const auto available = availableDrivers(engine->settings.get());
    for (const char *name : driverPreference) {
        if (std::find(available.begin(), available.end(), name) == available.end())
            continue;
        if (std::string_view(name) == "pipewire")
            initialisePipeWire();
        fluid_settings_setstr(engine->settings.get(), "audio.driver", name);
        engine->driver.reset(new_fluid_audio_driver(engine->settings.get(), engine->synth.get()));
        if (engine->driver) {
            engine->driverName = name;
            break;
        }
    }
    if (!engine->driver)
        return nullptr;
    // Owned from here on, so that even a failure stops the driver without waiting for it.
    std::unique_ptr<BuiltInSynth> synth(new BuiltInSynth(std::move(engine)));
    if (fluid_synth_sfload(synth->m_engine->synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
        return nullptr;
    return synth;
}

void BuiltInSynth::play(const ShortMessage &message)
{
    fluid_synth_t *synth = m_engine->synth.get();
    const int channel = message.channel();
    if (message.endsNote()) {
        fluid_synth_noteoff(synth, channel, message.data1);
        return;
    }
    switch (message.kind()) {
    case 0x90:
        fluid_synth_noteon(synth, channel, message.data1, message.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, message.data1, message.data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, message.data1, message.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, message.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, message.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, message.data1 | (message.data2 << 7));
        break;
    default:
        if (message.status == 0xFF)
            fluid_synth_system_reset(synth);
        break;
    }
}

void BuiltInSynth::render(float *left, float *right, int frames)
{
    fluid_synth_write_float(m_engine->synth.get(), frames, left, 0, 1, right, 0, 1);
}

const std::string &BuiltInSynth::audioDriver() const
{
    return m_engine->driverName;
}

namespace {

class BuiltInSynthOutput final : public MidiOutput {
public:
    explicit BuiltInSynthOutput(std::unique_ptr<BuiltInSynth> synth)
        : m_synth(std::move(synth))
    {
    }

    bool send(const ShortMessage &message) override
    {
        m_synth->play(message);
        return true;
    }

private:
    std::unique_ptr<BuiltInSynth> m_synth;
};

} // namespace

std::unique_ptr<MidiOutput> makeBuiltInSynthOutput(std::unique_ptr<BuiltInSynth> synth)
{
    return std::make_unique<BuiltInSynthOutput>(std::move(synth));
}

bool renderMidiFileToWave(
    std::span<const std::uint8_t> midiFile, const std::string &wavePath, double seconds)
{
    silenceFluidSynth();
    const std::string soundfont = BuiltInSynth::defaultSoundfont;
    if (!fluid_is_soundfont(soundfont.c_str()))
        return false;
    // The live synthesizer's sound, at the usual rate of sound files; a synth of its own, with
    // the file player driven by the samples rendered rather than by a clock.
    Settings settings = makeSettings();
    if (!settings)
        return false;
    constexpr double rate = 44100;
    fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
    fluid_settings_setstr(settings.get(), "audio.file.name", wavePath.c_str());
    fluid_settings_setstr(settings.get(), "audio.file.type", "wav");
    fluid_settings_setstr(settings.get(), "audio.file.format", "s16");
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    // Only the samples of the instrument that plays are read, whatever the soundfont's size.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    Synth synth(new_fluid_synth(settings.get()));
    if (!synth || fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
        return false;
    Player player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), midiFile.data(), midiFile.size()) != FLUID_OK
        || fluid_player_play(player.get()) != FLUID_OK)
        return false;
    FileRenderer renderer(new_fluid_file_renderer(synth.get()));
    if (!renderer)
        return false;
    int period = 0;
    fluid_settings_getint(settings.get(), "audio.period-size", &period);
    for (double frames = 0; frames < seconds * rate; frames += period)
        if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
            return false;
    fluid_player_stop(player.get());
    // Deleting the renderer finishes and closes the file.
    renderer.reset();
    return true;
}

} // namespace platform
