#include "builtinsynth_p.h"

#include "livesynth_p.h"

#include "platform/alsa/alsaquiet_p.h"
#include "platform/render.h"

#include "platform/synthsettings.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

template <auto Delete> struct Deleter {
    template <typename T> void operator()(T *object) const { Delete(object); }
};

using Settings = std::unique_ptr<fluid_settings_t, Deleter<delete_fluid_settings>>;
using Synth = std::unique_ptr<fluid_synth_t, Deleter<delete_fluid_synth>>;
using Player = std::unique_ptr<fluid_player_t, Deleter<delete_fluid_player>>;
using FileRenderer = std::unique_ptr<fluid_file_renderer_t, Deleter<delete_fluid_file_renderer>>;

void ignoreLog(int, const char *, void *) { }
void ignoreGLibLog(const gchar *, GLogLevelFlags, const gchar *, gpointer) { }

// FluidSynth reports on stderr what this program handles itself (a file that is no soundfont,
// for one), and so does the soundfont reader it uses, through GLib's log, without a domain of
// its own (a damaged soundfont's assertions).
void silenceFluidSynth()
{
    silenceAlsa();
    static const bool silenced = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, &ignoreLog, nullptr);
        g_log_set_handler(nullptr,
            GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
            &ignoreGLibLog, nullptr);
        return true;
    }();
    (void)silenced;
}

// How the built-in synthesizer sounds, live or rendered into a file.
void setSound(fluid_settings_t *settings)
{
    // Only the samples of instruments in use are read: a large soundfont then costs little.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setnum(settings, "synth.gain", synthGain);
    fluid_settings_setint(settings, "synth.chorus.active", synthChorus ? 1 : 0);
}

constexpr int midiChannels = 16;
constexpr int lanes = 4;
constexpr int block = 64; // FluidSynth's own block, in which every voice starts
constexpr int drumChannel = 9;
constexpr int largestChunk = 1024;

// FluidSynth channel of lane `lane` of MIDI channel `channel`. FluidSynth renders channel c
// into output group c % lanes, so a lane is one group for every MIDI channel.
constexpr int laneChannel(int channel, int lane)
{
    return channel * lanes + lane;
}

// The multiple of the block nearest `frame`, and not before `earliest` (itself a multiple).
std::int64_t nearestBlockStart(std::int64_t frame, std::int64_t earliest)
{
    const std::int64_t below
        = frame >= 0 ? frame / block * block : -((-frame + block - 1) / block) * block;
    const std::int64_t nearest = frame - below < block / 2 ? below : below + block;
    return std::max(nearest, earliest);
}

} // namespace

struct BuiltInSynth::Engine {
    struct Action {
        std::int64_t frame;
        std::uint64_t order;
        int fluidChannel; // -1 for a reset of every channel
        ShortMessage message;
    };

    struct Lane {
        int delay = 0;
        int held = 0; // keys held on it, sent and not yet ended
        std::int64_t lastAction = -1;
        // The last `block` frames of the lane's dry output, left and right, then the chunk
        // being rendered: the delay reads back into them.
        std::vector<float> left = std::vector<float>(block + largestChunk);
        std::vector<float> right = std::vector<float>(block + largestChunk);
    };

    struct Key {
        int lane = -1;
        std::int64_t startFrame = 0;
    };

    // Freed in reverse order of the members: the synth reads the settings.
    Settings settings;
    Synth synth;
    int soundfontId = -1;

    std::int64_t rendered = 0;
    std::uint64_t nextOrder = 0;
    // In the order they are applied; a vector, so that rendering allocates nothing once it has
    // grown to the few a moment needs.
    std::vector<Action> pending;
    std::array<Lane, lanes> lane;
    std::array<std::array<Key, 128>, midiChannels> keys;
    std::array<bool, midiChannels> activated {};
    std::array<std::vector<float>, 4> effects; // reverb left, right, chorus left, right

    Engine()
    {
        for (auto &buffer : effects)
            buffer.resize(largestChunk);
    }

    std::int64_t earliestBlockStart() const { return (rendered + block - 1) / block * block; }

    void schedule(std::int64_t frame, int fluidChannel, const ShortMessage &message)
    {
        Action action { std::max(frame, rendered), nextOrder++, fluidChannel, message };
        const auto at = std::upper_bound(pending.begin(), pending.end(), action,
            [](const Action &a, const Action &b) {
            return a.frame < b.frame || (a.frame == b.frame && a.order < b.order);
        });
        pending.insert(at, action);
        if (fluidChannel >= 0) {
            Lane &l = lane[std::size_t(fluidChannel % lanes)];
            l.lastAction = std::max(l.lastAction, action.frame);
        }
    }

    // A lane can take another delay once nothing on it sounds or waits to be applied.
    std::array<bool, lanes> freeLanes() const
    {
        std::array<bool, lanes> free {};
        for (int j = 0; j < lanes; ++j) {
            const Lane &l = lane[std::size_t(j)];
            free[std::size_t(j)] = l.held == 0 && l.lastAction < rendered
                && std::all_of(
                    l.left.begin(), l.left.begin() + block, [](float v) { return v == 0; })
                && std::all_of(
                    l.right.begin(), l.right.begin() + block, [](float v) { return v == 0; });
        }
        std::array<fluid_voice_t *, 256> voices {};
        fluid_synth_get_voicelist(synth.get(), voices.data(), int(voices.size()), -1);
        for (fluid_voice_t *voice : voices) {
            if (!voice)
                break;
            free[std::size_t(fluid_voice_get_channel(voice) % lanes)] = false;
        }
        return free;
    }

    // Channels other than the first get their instrument on first use, so that the samples of
    // an instrument nobody plays are never read.
    void activate(int channel)
    {
        if (activated[std::size_t(channel)])
            return;
        activated[std::size_t(channel)] = true;
        for (int j = 0; j < lanes; ++j)
            selectDefaultProgram(laneChannel(channel, j));
    }

    void selectDefaultProgram(int fluidChannel)
    {
        const bool drums = fluidChannel / lanes == drumChannel;
        fluid_synth_set_channel_type(
            synth.get(), fluidChannel, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_program_select(synth.get(), fluidChannel, soundfontId, drums ? 128 : 0, 0);
    }

    void startNote(const ShortMessage &message, std::int64_t frame)
    {
        const int channel = message.channel();
        Key &key = keys[std::size_t(channel)][message.data1];
        // The lane and the block start that put the note nearest its frame; a free lane can be
        // given the delay that puts it exactly there.
        const auto free = freeLanes();
        const std::int64_t earliest = earliestBlockStart();
        int bestLane = 0;
        int bestDelay = 0;
        std::int64_t bestStart = 0;
        std::int64_t bestError = INT64_MAX;
        for (int j = 0; j < lanes; ++j) {
            int delay = lane[std::size_t(j)].delay;
            if (free[std::size_t(j)]) {
                const std::int64_t start
                    = std::max(earliest, frame - ((frame % block) + block) % block);
                delay = int(std::clamp<std::int64_t>(frame - start, 0, block - 1));
            }
            const std::int64_t start = nearestBlockStart(frame - delay, earliest);
            const std::int64_t error = std::abs(start + delay - frame);
            // Ties go to a lane that keeps its delay, so that free lanes stay free.
            const bool keeps = delay == lane[std::size_t(j)].delay;
            if (error < bestError || (error == bestError && keeps)) {
                bestLane = j;
                bestDelay = delay;
                bestStart = start;
                bestError = error;
            }
        }
        Lane &chosen = lane[std::size_t(bestLane)];
        chosen.delay = bestDelay;
        // On one channel a key sounds once: a key struck again ends its earlier note, as it
        // would on a single FluidSynth channel.
        if (key.lane >= 0 && key.lane != bestLane) {
            schedule(bestStart, laneChannel(channel, key.lane),
                { std::uint8_t(0x80 | channel), message.data1, 0, 3 });
            --lane[std::size_t(key.lane)].held;
            key.lane = -1;
        }
        if (key.lane < 0)
            ++chosen.held;
        key = { bestLane, bestStart };
        schedule(bestStart, laneChannel(channel, bestLane), message);
    }

    void endNote(const ShortMessage &message, std::int64_t frame)
    {
        const int channel = message.channel();
        Key &key = keys[std::size_t(channel)][message.data1];
        if (key.lane < 0)
            return;
        Lane &l = lane[std::size_t(key.lane)];
        const std::int64_t at
            = std::max(nearestBlockStart(frame - l.delay, earliestBlockStart()), key.startFrame);
        schedule(at, laneChannel(channel, key.lane), message);
        --l.held;
        key.lane = -1;
    }

    void endAllNotes(int channel)
    {
        for (Key &key : keys[std::size_t(channel)]) {
            if (key.lane >= 0)
                --lane[std::size_t(key.lane)].held;
            key.lane = -1;
        }
    }

    void play(const ShortMessage &message, std::int64_t frame)
    {
        if (message.status == 0xFF) {
            for (int channel = 0; channel < midiChannels; ++channel)
                endAllNotes(channel);
            schedule(frame, -1, message);
            return;
        }
        if (message.kind() == 0xF0)
            return;
        const int channel = message.channel();
        activate(channel);
        if (message.startsNote())
            return startNote(message, frame);
        if (message.endsNote())
            return endNote(message, frame);
        if (message.kind() == 0xA0) {
            const Key &key = keys[std::size_t(channel)][message.data1];
            if (key.lane >= 0)
                schedule(frame, laneChannel(channel, key.lane), message);
            return;
        }
        const bool endsAll
            = message.kind() == 0xB0 && (message.data1 == 120 || message.data1 == 123);
        if (endsAll)
            endAllNotes(channel);
        for (int j = 0; j < lanes; ++j)
            schedule(frame, laneChannel(channel, j), message);
    }

    void apply(const Action &action)
    {
        fluid_synth_t *s = synth.get();
        const ShortMessage &m = action.message;
        const int c = action.fluidChannel;
        if (c < 0) {
            // A system reset: sound off, controllers and instruments as at the start.
            fluid_synth_all_sounds_off(s, -1);
            for (int channel = 0; channel < midiChannels; ++channel) {
                if (!activated[std::size_t(channel)])
                    continue;
                for (int j = 0; j < lanes; ++j) {
                    fluid_synth_cc(s, laneChannel(channel, j), 121, 0);
                    selectDefaultProgram(laneChannel(channel, j));
                }
            }
            return;
        }
        if (m.endsNote()) {
            fluid_synth_noteoff(s, c, m.data1);
            return;
        }
        switch (m.kind()) {
        case 0x90:
            fluid_synth_noteon(s, c, m.data1, m.data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(s, c, m.data1, m.data2);
            break;
        case 0xB0:
            fluid_synth_cc(s, c, m.data1, m.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(s, c, m.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(s, c, m.data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(s, c, m.data1 | (m.data2 << 7));
            break;
        default:
            break;
        }
    }

    void renderChunk(float *samples, int frames)
    {
        std::array<float *, 2 * lanes> dry {};
        for (int j = 0; j < lanes; ++j) {
            Lane &l = lane[std::size_t(j)];
            std::fill_n(l.left.begin() + block, frames, 0.0f);
            std::fill_n(l.right.begin() + block, frames, 0.0f);
            dry[std::size_t(2 * j)] = l.left.data() + block;
            dry[std::size_t(2 * j + 1)] = l.right.data() + block;
        }
        std::array<float *, 4> fx {};
        for (std::size_t i = 0; i < fx.size(); ++i) {
            std::fill_n(effects[i].begin(), frames, 0.0f);
            fx[i] = effects[i].data();
        }
        fluid_synth_process(
            synth.get(), frames, int(fx.size()), fx.data(), int(dry.size()), dry.data());
        for (int i = 0; i < frames; ++i) {
            float left = effects[0][std::size_t(i)] + effects[2][std::size_t(i)];
            float right = effects[1][std::size_t(i)] + effects[3][std::size_t(i)];
            for (const Lane &l : lane) {
                left += l.left[std::size_t(block + i - l.delay)];
                right += l.right[std::size_t(block + i - l.delay)];
            }
            samples[2 * i] = left;
            samples[2 * i + 1] = right;
        }
        // The chunk's last frames are what the next chunk's delays read back into.
        for (Lane &l : lane) {
            std::memmove(l.left.data(), l.left.data() + frames, block * sizeof(float));
            std::memmove(l.right.data(), l.right.data() + frames, block * sizeof(float));
        }
    }

    void render(float *samples, int frames)
    {
        const std::int64_t end = rendered + frames;
        while (rendered < end) {
            std::size_t due = 0;
            while (due < pending.size() && pending[due].frame <= rendered)
                apply(pending[due++]);
            pending.erase(pending.begin(), pending.begin() + long(due));
            std::int64_t until = end;
            if (!pending.empty())
                until = std::min(until, pending.front().frame);
            const int chunk = int(std::min<std::int64_t>(until - rendered, largestChunk));
            renderChunk(samples, chunk);
            samples += 2 * chunk;
            rendered += chunk;
        }
    }
};

BuiltInSynth::BuiltInSynth(std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
{
}

BuiltInSynth::~BuiltInSynth() = default;

bool BuiltInSynth::isSoundfont(const std::string &path)
{
    silenceFluidSynth();
    // Only a regular file is opened: a pipe or a device would keep the program waiting.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && fluid_is_soundfont(path.c_str());
}

std::unique_ptr<BuiltInSynth> BuiltInSynth::load(const std::string &soundfont)
{
    if (!isSoundfont(soundfont))
        return nullptr;
    auto engine = std::make_unique<Engine>();
    engine->settings.reset(new_fluid_settings());
    fluid_settings_t *settings = engine->settings.get();
    if (!settings)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings, "synth.midi-channels", midiChannels * lanes);
    fluid_settings_setint(settings, "synth.audio-groups", lanes);
    fluid_settings_setint(settings, "synth.audio-channels", lanes);
    setSound(settings);
    // One thread at a time calls the synthesizer, the stream's or a test's, and it renders on
    // that thread alone.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    engine->synth.reset(new_fluid_synth(settings));
    fluid_synth_t *synth = engine->synth.get();
    if (!synth)
        return nullptr;
    // Every channel a piano while the soundfont loads, the percussion channel too: loading
    // chooses each channel's instrument, and reads its samples.
    for (int c = 0; c < midiChannels * lanes; ++c) {
        fluid_synth_set_channel_type(synth, c, CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth, c, 0);
    }
    engine->soundfontId = fluid_synth_sfload(synth, soundfont.c_str(), 1);
    if (engine->soundfontId == FLUID_FAILED)
        return nullptr;
    for (int c = lanes; c < midiChannels * lanes; ++c)
        fluid_synth_unset_program(synth, c);
    engine->activate(0);
    return std::unique_ptr<BuiltInSynth>(new BuiltInSynth(std::move(engine)));
}

void BuiltInSynth::play(const ShortMessage &message, std::int64_t frame)
{
    m_engine->play(message, frame);
}

void BuiltInSynth::render(float *samples, int frames)
{
    m_engine->render(samples, frames);
}

std::int64_t BuiltInSynth::renderedFrames() const
{
    return m_engine->rendered;
}

bool BuiltInSynth::quiet() const
{
    return m_engine->pending.empty()
        && fluid_synth_get_active_voice_count(m_engine->synth.get()) == 0;
}

namespace {

// A file only this process can reach, gone with it however it ends: FluidSynth writes the sound
// by name, so the name is taken away as soon as its writer has the file open.
class UnnamedFile {
public:
    UnnamedFile()
    {
        const char *folder = std::getenv("TMPDIR");
        m_name = std::string(folder && *folder ? folder : "/tmp") + "/tonvelo-sound-XXXXXX";
        m_fd = mkstemp(m_name.data());
        if (m_fd < 0)
            m_name.clear();
    }
    ~UnnamedFile()
    {
        forgetName();
        if (m_fd >= 0)
            close(m_fd);
    }
    UnnamedFile(const UnnamedFile &) = delete;
    UnnamedFile &operator=(const UnnamedFile &) = delete;

    const std::string &name() const { return m_name; }
    void forgetName()
    {
        if (!m_name.empty())
            unlink(m_name.c_str());
        m_name.clear();
    }
    std::optional<std::vector<std::uint8_t>> contents() const
    {
        struct stat info { };
        if (m_fd < 0 || fstat(m_fd, &info) != 0 || info.st_size <= 0)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t got = pread(m_fd, bytes.data() + at, bytes.size() - at, off_t(at));
            if (got <= 0)
                return std::nullopt;
            at += std::size_t(got);
        }
        return bytes;
    }

private:
    std::string m_name;
    int m_fd = -1;
};

enum class Rendered { Done, SoundfontUnread, Failed };

Rendered renderWith(const std::string &soundfont, std::span<const std::uint8_t> midiFile,
    UnnamedFile &file, double seconds)
{
    // The live synthesizer's sound, at the usual rate of sound files; a synth of its own, with
    // the file player driven by the samples rendered rather than by a clock.
    Settings settings(new_fluid_settings());
    if (!settings)
        return Rendered::Failed;
    setSound(settings.get());
    constexpr double rate = 44100;
    fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
    fluid_settings_setstr(settings.get(), "audio.file.name", file.name().c_str());
    fluid_settings_setstr(settings.get(), "audio.file.type", "wav");
    fluid_settings_setstr(settings.get(), "audio.file.format", "s16");
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    Synth synth(new_fluid_synth(settings.get()));
    if (!synth)
        return Rendered::Failed;
    if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
        return Rendered::SoundfontUnread;
    Player player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), midiFile.data(), midiFile.size()) != FLUID_OK
        || fluid_player_play(player.get()) != FLUID_OK)
        return Rendered::Failed;
    FileRenderer renderer(new_fluid_file_renderer(synth.get()));
    if (!renderer)
        return Rendered::Failed;
    file.forgetName();
    int period = 0;
    fluid_settings_getint(settings.get(), "audio.period-size", &period);
    for (double frames = 0; frames < seconds * rate; frames += period)
        if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
            return Rendered::Failed;
    fluid_player_stop(player.get());
    // Deleting the renderer finishes and closes the file.
    renderer.reset();
    return Rendered::Done;
}

} // namespace

std::optional<std::vector<std::uint8_t>> renderMidiFileToWave(
    std::span<const std::uint8_t> midiFile, double seconds)
{
    silenceFluidSynth();
    const std::string soundfont = chooseSoundfont(outputChoice().soundfont);
    if (soundfont.empty())
        return std::nullopt;
    for (std::string tried = soundfont; !tried.empty(); tried = fallbackSoundfont(tried)) {
        UnnamedFile file;
        if (file.name().empty())
            return std::nullopt;
        const Rendered rendered = renderWith(tried, midiFile, file, seconds);
        if (rendered == Rendered::Done)
            return file.contents();
        if (rendered == Rendered::Failed)
            break;
    }
    return std::nullopt;
}

} // namespace platform
