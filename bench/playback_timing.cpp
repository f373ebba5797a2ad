// A four-bar playback in a real Qt event loop, through the recording output: how close each
// note starts to the ideal schedule, how long the whole takes, and how busy the processor is
// meanwhile.
//
// Then, when an audio server is at hand (tests/with-pulse.sh), the built-in synthesizer as a
// recording of the server's output hears it: whether every note of a playback sounds the same
// time after its word (the spread of onset minus word time), what the server buffers, and how
// the first note after the idle stop, and after the stream was given back to the server, compare
// with a note while the stream runs; and what the synthesizer's rendering alone costs.

#include "monitorrecorder.h"
#include "recordedoutputs.h"

#include "melody/playback.h"
#include "melody/rhythmtemplate.h"
#include "platform/fluidsynth/builtinsynth_p.h"
#include "platform/fluidsynth/livesynth_p.h"
#include "platform/outputs.h"
#include "sound/module1.h"
#include "window/qteventpump.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

namespace {

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Run {
    double meanError = 0, maxError = 0, totalMs = 0, cpuShare = 0, startPhase = 0;
    // The same against the schedule laid from the counter step at which the playback began:
    // what the waits themselves add, without the fraction of a millisecond that the first
    // wait loses to the counter's granularity.
    double meanGridError = 0, maxGridError = 0;
};

Run playOnce(melody::MelodyModel &model)
{
    RecordedOutputs outputs;
    const auto &log = outputs.log;
    outputs.open();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    melody::PlayFourBars(model);
    const auto wallEnd = std::chrono::steady_clock::now();
    const double cpuEnd = processSeconds();

    // An onset is a word that begins an event: the sounding word of a note, the word of a rest.
    std::vector<std::chrono::steady_clock::time_point> onsets;
    for (const auto &sent : log->words) {
        const bool sounding = ((sent.word >> 16) & 0x7F) != 0;
        const bool isRest = onsets.size() < melody::RhythmTemplate.size()
            && melody::RhythmTemplate[onsets.size()].kind == melody::RhythmEvent::Kind::Rest;
        if (sounding || (isRest && (onsets.empty() || sent.time > onsets.back())))
            onsets.push_back(sent.time);
    }
    Run run;
    const auto t0 = onsets.front();
    const auto sinceEpoch
        = std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count();
    run.startPhase = sinceEpoch - std::floor(sinceEpoch);
    double idealMs = 0, sumError = 0, sumGridError = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double actualMs = std::chrono::duration<double, std::milli>(onsets[i] - t0).count();
        const double error = std::abs(actualMs - idealMs);
        const double gridError = i == 0 ? 0 : std::abs(actualMs + run.startPhase - idealMs);
        sumError += error;
        sumGridError += gridError;
        run.maxError = std::max(run.maxError, error);
        run.maxGridError = std::max(run.maxGridError, gridError);
        idealMs += melody::RhythmTemplate[i].milliseconds;
    }
    run.meanError = sumError / double(onsets.size());
    run.meanGridError = sumGridError / double(onsets.size());
    run.totalMs = std::chrono::duration<double, std::milli>(wallEnd - t0).count();
    run.cpuShare = (cpuEnd - cpuStart) / std::chrono::duration<double>(wallEnd - wallStart).count();
    return run;
}

using Clock = std::chrono::steady_clock;

struct Sent {
    Clock::time_point at;
    platform::DWORD word;
};

// The system's outputs, with every word noted as it goes out.
class LoggingOutput final : public platform::MidiOutput {
public:
    LoggingOutput(std::unique_ptr<platform::MidiOutput> output, std::vector<Sent> &log)
        : m_output(std::move(output))
        , m_log(log)
    {
    }
    bool send(const platform::ShortMessage &message) override
    {
        m_log.push_back({ Clock::now(), message.word() });
        return m_output->send(message);
    }
    void reset() override { m_output->reset(); }

private:
    std::unique_ptr<platform::MidiOutput> m_output;
    std::vector<Sent> &m_log;
};

class LoggingOutputs final : public platform::OutputProvider {
public:
    explicit LoggingOutputs(std::vector<Sent> &log)
        : m_log(log)
    {
    }
    unsigned count() override { return m_outputs->count(); }
    std::unique_ptr<platform::MidiOutput> open(unsigned id) override
    {
        auto output = m_outputs->open(id);
        return output ? std::make_unique<LoggingOutput>(std::move(output), m_log) : nullptr;
    }

private:
    std::unique_ptr<platform::OutputProvider> m_outputs = platform::makeSystemOutputs();
    std::vector<Sent> &m_log;
};

bool sounding(platform::DWORD word)
{
    return ((word >> 16) & 0x7F) != 0;
}

double correlation(
    const std::vector<float> &a, long atA, const std::vector<float> &b, long atB, long n)
{
    double ab = 0, aa = 0, bb = 0;
    for (long i = 0; i < n; ++i) {
        const double x = a[std::size_t(atA + i)], y = b[std::size_t(atB + i)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The shift, in frames and to a fraction of one, that best lines `recording` up with
// `reference` over the 30 ms from `at` in the reference, within `within` frames of `guess`.
double bestShift(const std::vector<float> &recording, const std::vector<float> &reference, long at,
    long guess, long within)
{
    constexpr long window = 1440;
    std::vector<double> scores;
    for (long shift = guess - within; shift <= guess + within; ++shift) {
        const bool inside = at + shift >= 0 && at + shift + window < long(recording.size());
        scores.push_back(inside ? correlation(recording, at + shift, reference, at, window) : -1);
    }
    const auto best = std::max_element(scores.begin() + 1, scores.end() - 1);
    const double a = *(best - 1), b = *best, c = *(best + 1);
    const double curve = a - 2 * b + c;
    return double(guess - within + (best - scores.begin()))
        + (curve != 0 ? 0.5 * (a - c) / curve : 0);
}

// The buffer latency and the sink latency the server reports for the stream, in ms.
std::pair<double, double> serverLatency()
{
    const QString streams = MonitorRecorder::streams();
    const auto buffer = QRegularExpression("Buffer Latency: (\\d+) usec").match(streams);
    const auto sink = QRegularExpression("Sink Latency: (\\d+) usec").match(streams);
    return { buffer.captured(1).toDouble() / 1000, sink.captured(1).toDouble() / 1000 };
}

void builtInSynthesizer(melody::MelodyModel &model)
{
    constexpr int rate = platform::BuiltInSynth::sampleRate;
    std::printf("\nthe built-in synthesizer, recorded from the audio server's output\n");
    MonitorRecorder recorder;
    if (!recorder.waitUntilRecording()) {
        std::printf("  the recording did not start\n");
        return;
    }
    std::vector<Sent> log;
    platform::setOutputProvider(std::make_unique<LoggingOutputs>(log));
    Module1::OpenOutput();

    // A rest's word starts the stream; a note while it runs, its buffering meanwhile.
    Module1::PlayRest(0, 500);
    const std::size_t running = log.size();
    Module1::PlayNote(9, 300);
    double bufferMs = 0, sinkMs = 0;
    for (int i = 0; i < 10; ++i) {
        const auto [buffer, sink] = serverLatency();
        bufferMs = std::max(bufferMs, buffer);
        sinkMs += sink / 10;
        Module1::WaitMilliseconds(100);
    }
    // A four-bar playback of the empty melody.
    const std::size_t playbackFirst = log.size();
    melody::PlayFourBars(model);
    const std::size_t playbackEnd = log.size();
    // When the stream has rested, the first note after the idle stop.
    QElapsedTimer waited;
    waited.start();
    while (!MonitorRecorder::streams().contains("Corked: yes") && waited.elapsed() < 10000)
        Module1::WaitMilliseconds(100);
    Module1::WaitMilliseconds(500);
    const std::size_t resumed = log.size();
    Module1::PlayNote(9, 300);
    // Once the stream has been given back to the server, the first note after that.
    waited.restart();
    while (MonitorRecorder::streams().contains("Tonvelo") && waited.elapsed() < 40000)
        Module1::WaitMilliseconds(250);
    Module1::WaitMilliseconds(500);
    const std::size_t remade = log.size();
    Module1::PlayNote(9, 300);
    Module1::WaitMilliseconds(1500);
    Module1::CloseOutput();
    platform::setOutputProvider(nullptr);
    const std::vector<float> recording = recorder.stop();

    // The session as it should sound: every word at its own frame, the same time after it was
    // sent, rendered offline.
    const auto t0 = log[running].at;
    auto frameOf = [&](std::size_t i) {
        return long(std::lround(std::chrono::duration<double>(log[i].at - t0).count() * rate))
            + rate;
    };
    auto synth = platform::BuiltInSynth::load(platform::chooseSoundfont({}));
    for (std::size_t i = running; i < playbackEnd; ++i)
        synth->play(*platform::decodeShortMessage(log[i].word), frameOf(i));
    std::vector<float> stereo(2 * std::size_t(frameOf(playbackEnd - 1) + 2 * rate));
    synth->render(stereo.data(), int(stereo.size() / 2));
    std::vector<float> reference(stereo.size() / 2);
    for (std::size_t i = 0; i < reference.size(); ++i)
        reference[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);

    // What the synthesizer's rendering alone costs while the playback sounds, rendered again in
    // pieces of about the size the server asks for (4 ms): of the processor time the stream's
    // thread takes, this much is synthesis, the rest is the stream, as `pacat`'s is.
    {
        auto timed = platform::BuiltInSynth::load(platform::chooseSoundfont({}));
        for (std::size_t i = playbackFirst; i < playbackEnd; ++i)
            timed->play(
                *platform::decodeShortMessage(log[i].word), frameOf(i) - frameOf(playbackFirst));
        const long frames = frameOf(playbackEnd - 1) - frameOf(playbackFirst);
        constexpr int piece = rate / 250;
        std::vector<float> samples(2 * piece);
        const double cpuStart = threadSeconds();
        for (long done = 0; done < frames; done += piece)
            timed->render(samples.data(), piece);
        std::printf("  the synthesizer's rendering of the four-bar playback alone, offline in 4 ms "
                    "pieces: %.2f %% of a core\n",
            100 * (threadSeconds() - cpuStart) / (double(frames) / rate));
    }

    // Where the running note's sound begins in both, roughly; then, for every note of the
    // playback, how far the recording is off from the reference there.
    float peak = 0;
    for (float v : recording)
        peak = std::max(peak, std::abs(v));
    auto firstAbove = [&](const std::vector<float> &samples, float level) {
        return long(std::find_if(samples.begin(), samples.end(), [&](float v) {
            return std::abs(v) > level;
        }) - samples.begin());
    };
    const long offset = firstAbove(recording, peak / 100) - firstAbove(reference, peak / 100);
    const long runningStart = frameOf(running);
    const double runningShift = bestShift(recording, reference, runningStart, offset, 96);
    std::vector<double> shifts, sentAt;
    for (std::size_t i = playbackFirst; i < playbackEnd; ++i) {
        if (sounding(log[i].word)) {
            shifts.push_back(
                bestShift(recording, reference, frameOf(i), long(std::lround(runningShift)), 96)
                - runningShift);
            sentAt.push_back(double(frameOf(i)));
        }
    }
    const auto [least, most] = std::minmax_element(shifts.begin(), shifts.end());
    std::printf("  onset minus word time over a four-bar playback (%zu notes): spread %.3f ms "
                "(%.2f to %.2f ms against a note before it)\n",
        shifts.size(), 1000 * (*most - *least) / rate, 1000 * *least / rate, 1000 * *most / rate);
    // A server's sink plays by its own clock, which may run apart from the system's (the null
    // sink's does, where the frames it takes at a time are not a whole number of microseconds):
    // the synthesizer follows it, and the onsets drift from the words' times by its rate. What
    // is left once that rate is taken out is the spread the listener hears.
    double mt = 0, ms = 0;
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        mt += sentAt[i] / double(shifts.size());
        ms += shifts[i] / double(shifts.size());
    }
    double stt = 0, sts = 0;
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        stt += (sentAt[i] - mt) * (sentAt[i] - mt);
        sts += (sentAt[i] - mt) * (shifts[i] - ms);
    }
    const double drift = stt > 0 ? sts / stt : 0;
    double residualLeast = 0, residualMost = 0;
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        const double residual = shifts[i] - ms - drift * (sentAt[i] - mt);
        residualLeast = std::min(residualLeast, residual);
        residualMost = std::max(residualMost, residual);
    }
    std::printf(
        "  the server's clock against the system's: %+.0f ppm; the spread without it: %.3f ms\n",
        1e6 * drift, 1000 * (residualMost - residualLeast) / rate);

    // The first note after the idle stop, and after the stream was made again, against the
    // running one, all from silence. (They drift from it by the server's clock too.)
    const long runningFound = firstAbove(recording, peak / 100);
    const auto laterThanRunning = [&](std::size_t word) {
        const long expected = long(std::lround(runningShift)) + runningStart
            + long(std::lround(std::chrono::duration<double>(log[word].at - t0).count() * rate));
        long found = std::max(0l, expected - rate / 50);
        while (
            found < long(recording.size()) && std::abs(recording[std::size_t(found)]) <= peak / 100)
            ++found;
        return 1000.0
            * double((found - expected)
                - (runningFound - (long(std::lround(runningShift)) + runningStart)))
            / rate;
    };
    const double resumedLater = laterThanRunning(resumed);
    const double remadeLater = laterThanRunning(remade);
    const double delayMs = platform::liveSynthDelayMilliseconds();
    std::printf("  the server buffers %.1f ms (%.1f ms its client buffer at most, %.1f ms its sink "
                "on average); the synthesizer adds %.2f ms\n",
        bufferMs + sinkMs, bufferMs, sinkMs, delayMs);
    const double wordToSound = bufferMs + sinkMs + delayMs;
    std::printf("  word to sound, the stream running: %.1f ms; the first note after an idle stop: "
                "%+.2f ms more, %.1f ms;\n  the first note once the stream was given back and made "
                "again: %+.2f ms more, %.1f ms\n",
        wordToSound, resumedLater, wordToSound + resumedLater, remadeLater,
        wordToSound + remadeLater);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtEventPump pump;
    sound::setEventPump(&pump);
    melody::MelodyModel model;
    model.PitchTable = melody::scalePitches;

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("four-bar playback, %d runs in a Qt event loop (recording output)\n", runs);
    std::printf("%-4s %9s %9s %10s %10s %10s %8s %9s\n", "run", "mean err", "max err", "grid mean",
        "grid max", "total", "cpu %", "phase");
    std::mt19937 random(std::random_device {}());
    std::vector<Run> all;
    QTimer::singleShot(0, [&] {
        for (int i = 1; i <= runs; ++i) {
            // A click comes at any moment within the counter's millisecond.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
            const Run r = playOnce(model);
            all.push_back(r);
            std::printf("%-4d %9.3f %9.3f %10.3f %10.3f %10.3f %8.3f %9.3f\n", i, r.meanError,
                r.maxError, r.meanGridError, r.maxGridError, r.totalMs, 100 * r.cpuShare,
                r.startPhase);
            std::fflush(stdout);
        }
        auto mean = [&](double Run::*field) {
            double sum = 0;
            for (const Run &r : all)
                sum += r.*field;
            return sum / double(all.size());
        };
        auto worst = [&](double Run::*field) {
            double most = 0;
            for (const Run &r : all)
                most = std::max(most, r.*field);
            return most;
        };
        std::printf("all  %9.3f %9.3f %10.3f %10.3f %10.3f %8.3f   (ms; worst for max)\n",
            mean(&Run::meanError), worst(&Run::maxError), mean(&Run::meanGridError),
            worst(&Run::maxGridError), mean(&Run::totalMs), 100 * mean(&Run::cpuShare));
        if (!qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
            builtInSynthesizer(model);
        app.quit();
    });
    return app.exec();
}
