#include "livesynth_p.h"

#include "builtinsynth_p.h"
#include "frameclock_p.h"
#include "pulsestream_p.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The server's buffer, its own part included: 10 ms in all, and the least it asks for at a
// time: 3 ms. Each request wakes both processes, and so does each step of the server's sink,
// which the server gives what the buffer leaves over twice the request (here 2 ms). A larger
// request leaves the sink less, in more and smaller steps; a smaller one makes more requests,
// and one of a frame (the sink taking half the buffer at a time) lets the requests come so
// unevenly that the notes' places wander by milliseconds on a busy machine. Corked for 28 s,
// 30 s after the last sound, the stream is given back to the server.
constexpr PulseStream::Format streamFormat { "Tonvelo", BuiltInSynth::sampleRate, 10000us, 3000us,
    28000ms };
// A word is applied this long after the frame its moment stands for: a lane's delay, and a
// margin for requests that come unevenly.
constexpr int delayFrames = BuiltInSynth::lookahead + BuiltInSynth::sampleRate / 2000;
// After the last sound, so long before the stream is corked: reverberation dies away first.
constexpr std::int64_t tailFrames = 2 * BuiltInSynth::sampleRate;
// A word that has waited this long, because the server was away or slow, is too late to
// sound: its note is dropped (notes still end).
constexpr auto staleAfter = 100ms;
// Words kept for a stream that does not ask for frames before its thread is woken to drop them.
constexpr std::size_t wordsBeforeWaking = 256;

class LiveSynth final : public MidiOutput, private PulseStream::Source {
public:
    explicit LiveSynth(std::string soundfont)
        : m_soundfont(std::move(soundfont))
    {
    }

    bool start()
    {
        m_stream = PulseStream::start(*this, streamFormat);
        return m_stream != nullptr;
    }

    // Notes that cannot sound (no server now) go nowhere without an error: that is not a
    // failed send but a silent output.
    bool send(const ShortMessage &message) override
    {
        const Word word { Clock::now(), message };
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            m_words.push_back(word);
            wake = m_asleep || m_words.size() >= wordsBeforeWaking;
        }
        if (wake)
            m_stream->wake();
        return true;
    }

private:
    struct Word {
        Clock::time_point sent;
        ShortMessage message;
    };

    bool prepare() override
    {
        m_synth = BuiltInSynth::load(m_soundfont);
        if (!m_synth)
            if (const std::string fallback = fallbackSoundfont(m_soundfont); !fallback.empty())
                m_synth = BuiltInSynth::load(fallback);
        return m_synth != nullptr;
    }

    void fill(float *samples, int frames, Clock::time_point now) override
    {
        m_clock.observe(m_synth->renderedFrames() + frames, now);
        dropStale(now - staleAfter);
        // Until the relation is known (the first request of a stream that starts playing), the
        // words wait for the next request.
        if (m_clock.ready()) {
            for (const Word &word : take()) {
                const auto frame
                    = std::int64_t(std::floor(m_clock.frameAt(word.sent))) + delayFrames;
                m_synth->play(word.message, frame);
            }
        }
        m_synth->render(samples, frames);
        m_quietFrames = m_synth->quiet() ? m_quietFrames + frames : 0;
        if (m_quietFrames >= tailFrames && sleepIfNothingWaits()) {
            m_stream->setCorked(true);
            m_quietFrames = 0;
        }
    }

    void woken() override
    {
        // Without a soundfont that loads nothing will ever sound: the words are dropped.
        if (!m_synth) {
            take();
            return;
        }
        if (m_stream->ready()) {
            if (m_stream->corked() && wakeUp())
                m_stream->setCorked(false);
            // An uncorked stream that has not asked for frames for a while (a stalled server)
            // must not hoard them.
            dropStale(Clock::now() - staleAfter);
            return;
        }
        // Until the stream is there again, every word must wake this thread.
        bool waiting = false;
        {
            std::lock_guard lock(m_mutex);
            m_asleep = true;
            waiting = !m_words.empty();
        }
        if (m_stream->connecting()) {
            dropStale(Clock::now() - staleAfter);
            return;
        }
        // At rest, the stream given back: a word brings it again, in time for its note.
        if (m_stream->released()) {
            if (waiting)
                m_stream->connectNow();
            return;
        }
        // No server: the notes go nowhere, and it is looked for again.
        dropStale(Clock::time_point::max());
        m_stream->connectNow();
    }

    void resumed(bool refilled) override { m_clock.restart(refilled); }

    // The words sent so far, into m_taken; the two vectors swap, keeping what they have grown
    // to, so that the stream's thread allocates nothing for them.
    const std::vector<Word> &take()
    {
        m_taken.clear();
        std::lock_guard lock(m_mutex);
        m_taken.swap(m_words);
        return m_taken;
    }

    // Words sent before `before` are too late: their notes are dropped, and everything else is
    // applied at once, so that no note is left hanging.
    void dropStale(Clock::time_point before)
    {
        std::vector<Word> stale;
        {
            std::lock_guard lock(m_mutex);
            auto firstFresh = m_words.begin();
            while (firstFresh != m_words.end() && firstFresh->sent < before)
                ++firstFresh;
            stale.assign(m_words.begin(), firstFresh);
            m_words.erase(m_words.begin(), firstFresh);
        }
        for (const Word &word : stale)
            if (!word.message.startsNote())
                m_synth->playNow(word.message);
    }

    bool sleepIfNothingWaits()
    {
        std::lock_guard lock(m_mutex);
        m_asleep = m_words.empty();
        return m_asleep;
    }

    bool wakeUp()
    {
        std::lock_guard lock(m_mutex);
        const bool waiting = !m_words.empty();
        m_asleep = !waiting;
        return waiting;
    }

    const std::string m_soundfont;

    std::mutex m_mutex;
    std::vector<Word> m_words; // guarded by m_mutex
    // The stream asks for no frames (corked, or not connected): a word must wake its thread.
    bool m_asleep = true; // guarded by m_mutex

    // The stream's thread's own.
    std::unique_ptr<BuiltInSynth> m_synth;
    FrameClock m_clock { BuiltInSynth::sampleRate };
    std::int64_t m_quietFrames = 0;
    std::vector<Word> m_taken;

    // Last, so that it goes first: its thread stops before anything it uses is freed.
    std::unique_ptr<PulseStream> m_stream;
};

} // namespace

std::string chooseSoundfont(const std::string &wanted)
{
    if (!wanted.empty()) {
        if (BuiltInSynth::isSoundfont(wanted))
            return wanted;
        std::fprintf(stderr, "tonvelo: %s is not a soundfont; using %s\n", wanted.c_str(),
            BuiltInSynth::defaultSoundfont);
    }
    return BuiltInSynth::isSoundfont(BuiltInSynth::defaultSoundfont)
        ? BuiltInSynth::defaultSoundfont
        : std::string();
}

std::string fallbackSoundfont(const std::string &failed)
{
    if (failed == BuiltInSynth::defaultSoundfont)
        return {};
    std::fprintf(stderr, "tonvelo: the soundfont %s could not be read; using %s\n", failed.c_str(),
        BuiltInSynth::defaultSoundfont);
    return BuiltInSynth::defaultSoundfont;
}

std::unique_ptr<MidiOutput> startLiveSynth(const std::string &soundfont)
{
    auto synth = std::make_unique<LiveSynth>(soundfont);
    if (!synth->start())
        return nullptr;
    return synth;
}

double liveSynthDelayMilliseconds()
{
    return 1000.0 * delayFrames / BuiltInSynth::sampleRate;
}

double liveSynthLatencyMilliseconds()
{
    return double(streamFormat.latency.count()) / 1000;
}

} // namespace platform
