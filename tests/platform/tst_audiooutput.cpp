// The built-in synthesizer through a real audio server: the private PulseAudio server that
// with-pulse.sh starts, recorded from its null sink's monitor.

#include "monitorrecorder.h"
#include "pitch.h"
#include "stderrcapture.h"

#include "design/sounds.h"
#include "platform/outputs.h"
#include "sound/module1.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The first sample louder than `level` that follows `quiet` samples of quiet, from `from` on.
std::size_t onsetAfterQuiet(
    const std::vector<float> &samples, std::size_t from, float level, std::size_t needed)
{
    std::size_t quiet = 0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level) {
            if (quiet >= needed)
                return i;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return samples.size();
}

// The strength of the first harmonics of a tone at `hertz`, in decibels below the strongest.
std::vector<double> harmonics(const std::vector<float> &samples, std::size_t from,
    std::size_t count, double hertz, double rate)
{
    constexpr int harmonicCount = 8;
    std::vector<double> levels;
    for (int k = 1; k <= harmonicCount; ++k) {
        const double w = 2 * M_PI * hertz * k / rate;
        double re = 0, im = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // A Hann window keeps each harmonic's leakage off the next.
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));
            re += hann * samples[from + i] * std::cos(w * double(i));
            im += hann * samples[from + i] * std::sin(w * double(i));
        }
        levels.push_back(std::hypot(re, im));
    }
    const double strongest = *std::max_element(levels.begin(), levels.end());
    for (double &level : levels)
        level = 20 * std::log10(std::max(level / strongest, 1e-4));
    return levels;
}

double correlation(const std::vector<float> &samples, std::size_t a, std::size_t b, std::size_t n)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(samples[a + i]) * samples[b + i];
        aa += double(samples[a + i]) * samples[a + i];
        bb += double(samples[b + i]) * samples[b + i];
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace

class tst_AudioOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { setOutputProvider(nullptr); }
    void builtInSynthSoundsThroughTheServer();
    void restsWhenIdleAndResumesInTime();
    void eachSoundInItsInstrumentAndInTime();
};

void tst_AudioOutput::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
        QSKIP("needs the private audio server of with-pulse.sh");
}

void tst_AudioOutput::builtInSynthSoundsThroughTheServer()
{
    constexpr int rate = MonitorRecorder::rate;
    MonitorRecorder recorder;
    QVERIFY(recorder.waitUntilRecording());

    StderrCapture capture;
    // Without a sound card the system MIDI ports are none, so the mapper is the built-in
    // synthesizer, through PulseAudio.
    const UINT devices = midiOutGetNumDevs();
    QVERIFY(devices >= 1);
    QCOMPARE(midiOutOpen(&Module1::hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);

    // A4 for 800 ms and a second and a half of silence.
    Module1::WaitMilliseconds(300);
    Module1::PlayNote(9, 800);
    // The desktop's mixer shows the stream under the program's name.
    const QString streams = MonitorRecorder::streams();
    QVERIFY2(streams.contains("media.name = \"Tonvelo\"")
            && streams.contains("application.name = \"Tonvelo\""),
        qPrintable(streams));
    Module1::WaitMilliseconds(1500);
    Module1::CloseOutput();
    QCOMPARE(capture.finish(), std::string());

    const auto samples = recorder.stop();
    QVERIFY2(samples.size() > std::size_t(rate), qPrintable(QString::number(samples.size())));
    // The loudest 400 ms stretch is the note, at 440 Hz (give or take a piano's tuning).
    const std::size_t window = rate * 4 / 10;
    std::size_t loudest = 0;
    double loudestRms = 0;
    for (std::size_t at = 0; at + window < samples.size(); at += rate / 20) {
        const double level = rms(samples, at, window);
        if (level > loudestRms) {
            loudestRms = level;
            loudest = at;
        }
    }
    QVERIFY2(loudestRms > 0.005, qPrintable(QString("nothing was heard, rms %1").arg(loudestRms)));
    const std::vector<float> note(
        samples.begin() + long(loudest), samples.begin() + long(loudest + window));
    const double pitch = estimatePitch(note, rate);
    QVERIFY2(std::abs(1200 * std::log2(pitch / 440)) < 30,
        qPrintable(QString("pitch %1 Hz").arg(pitch)));

    // The tail of the recording, well after the note's release, is silent.
    const double tail = rms(samples, samples.size() - rate / 2, rate / 4);
    QVERIFY2(tail < loudestRms / 100, qPrintable(QString("tail rms %1").arg(tail)));
}

void tst_AudioOutput::restsWhenIdleAndResumesInTime()
{
    constexpr int rate = MonitorRecorder::rate;
    MonitorRecorder recorder;
    QVERIFY(recorder.waitUntilRecording());
    StderrCapture capture;
    QVERIFY(Module1::OutputDeviceExists());
    Module1::OpenOutput();

    // A rest's word starts the stream without a sound; half a second later, A4 while it runs.
    Module1::PlayRest(0, 500);
    const auto runningSent = Clock::now();
    Module1::PlayNote(9, 300);

    // Once the note has died away and the tail has passed, the stream is corked.
    QElapsedTimer waited;
    waited.start();
    while (!MonitorRecorder::streams().contains("Corked: yes") && waited.elapsed() < 10000)
        Module1::WaitMilliseconds(100);
    qInfo("stream corked %.1f s after the note's end", double(waited.elapsed()) / 1000);
    QVERIFY2(
        MonitorRecorder::streams().contains("Corked: yes"), qPrintable(MonitorRecorder::streams()));

    // Then the process rests: no processor time to speak of for ten seconds.
    const double before = processSeconds();
    Module1::WaitMilliseconds(10000);
    const double busy = processSeconds() - before;
    qInfo("processor time over 10 s idle: %.2f ms (%.4f %% of a core)", 1000 * busy, busy * 10);
    QVERIFY2(busy < 0.010, qPrintable(QString("%1 ms of processor time").arg(1000 * busy)));

    // The next note starts the stream again, in time for itself.
    const auto uncorkedSent = Clock::now();
    Module1::PlayNote(9, 300);

    // Silent for 30 s, the program gives its stream and its connection back to the server.
    waited.restart();
    while ((MonitorRecorder::streams().contains("Tonvelo")
               || MonitorRecorder::clients().contains("Tonvelo"))
        && waited.elapsed() < 40000)
        Module1::WaitMilliseconds(250);
    qInfo("stream and connection gone %.1f s after the note", double(waited.elapsed()) / 1000);
    QVERIFY2(!MonitorRecorder::streams().contains("Tonvelo"), "the stream is still there");
    QVERIFY2(!MonitorRecorder::clients().contains("Tonvelo"), "the connection is still there");

    // The next note makes them again, and sounds almost in time.
    const auto remadeSent = Clock::now();
    Module1::PlayNote(9, 300);
    Module1::WaitMilliseconds(1500);
    QVERIFY(MonitorRecorder::streams().contains("Tonvelo"));
    Module1::CloseOutput();
    QCOMPARE(capture.finish(), std::string());

    const auto samples = recorder.stop();
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    QVERIFY2(peak > 0.01f, "nothing was heard");
    const std::size_t running = onsetAfterQuiet(samples, 0, peak / 100, 0);
    const std::size_t uncorked = onsetAfterQuiet(samples, running + 1, peak / 100, rate);
    const std::size_t remade = onsetAfterQuiet(samples, uncorked + 1, peak / 100, rate);
    QVERIFY2(remade + rate / 10 < samples.size(),
        "the note after the stream was made again was not heard");

    // The note after the idle stop came as long after its word as the running note's did; the
    // one after the stream was given back, later only by the making of a stream and its
    // first buffer. The stream's first request after a pause sets where its notes go, which
    // can be as late as one of its requests, a few milliseconds.
    const auto later = [&](Clock::time_point sent, std::size_t heard) {
        const double sentApart
            = std::chrono::duration<double, std::milli>(sent - runningSent).count();
        return 1000.0 * double(heard - running) / rate - sentApart;
    };
    qInfo("after its word, later than the note while the stream ran: %.2f ms after the idle "
          "stop, %.2f ms once the stream was made again",
        later(uncorkedSent, uncorked), later(remadeSent, remade));
    QVERIFY2(std::abs(later(uncorkedSent, uncorked)) <= 5,
        qPrintable(QString("%1 ms later").arg(later(uncorkedSent, uncorked))));
    QVERIFY2(later(remadeSent, remade) >= -5 && later(remadeSent, remade) <= 10,
        qPrintable(QString("%1 ms later").arg(later(remadeSent, remade))));
    // And both are whole: their attack is the running note's. (Aligned to the sample: the
    // onsets are found by a level, which the reverberation's first echoes can reach a little
    // early.)
    const std::size_t attack = rate * 3 / 100;
    for (const std::size_t onset : { uncorked, remade }) {
        double alike = 0;
        for (std::size_t lag = 0; lag <= 96; ++lag)
            alike = std::max(alike, correlation(samples, running, onset + lag - 48, attack));
        const double louder = rms(samples, onset, attack) / rms(samples, running, attack);
        QVERIFY2(alike > 0.98 && louder > 0.9 && louder < 1.1,
            qPrintable(QString("attack correlation %1, level ratio %2").arg(alike).arg(louder)));
    }
}

// Every sound through the server: its instrument's tone, not the piano's, and its notes as far
// apart as their words, as the piano's are.
void tst_AudioOutput::eachSoundInItsInstrumentAndInTime()
{
    constexpr int rate = MonitorRecorder::rate;
    std::vector<double> piano;
    for (const design::Sound &sound : design::sounds) {
        MonitorRecorder recorder;
        QVERIFY(recorder.waitUntilRecording());
        StderrCapture capture;
        QVERIFY(Module1::OutputDeviceExists());
        Module1::ChooseProgram(sound.program);
        Module1::OpenOutput();
        // A4 twice, 2.5 s apart: the first note's release has died away before the second.
        Module1::PlayRest(0, 300);
        const auto firstSent = Clock::now();
        Module1::PlayNote(9, 400);
        Module1::WaitMilliseconds(2100);
        const auto secondSent = Clock::now();
        Module1::PlayNote(9, 400);
        Module1::WaitMilliseconds(1500);
        Module1::CloseOutput();
        Module1::ChooseProgram(0);
        QCOMPARE(capture.finish(), std::string());
        const auto samples = recorder.stop();
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        QVERIFY2(peak > 0.01f, qPrintable(QString("%1: nothing was heard").arg(sound.id.data())));
        const std::size_t first = onsetAfterQuiet(samples, 0, peak / 50, 0);
        const std::size_t second = onsetAfterQuiet(samples, first + rate, peak / 50, rate / 4);
        QVERIFY2(second + rate / 2 < samples.size(),
            qPrintable(QString("%1: the second note was not heard").arg(sound.id.data())));
        const double sentApart
            = std::chrono::duration<double, std::milli>(secondSent - firstSent).count();
        const double heardApart = 1000.0 * double(second - first) / rate;
        const auto tone = harmonics(samples, first + rate / 10, rate / 4, 440, rate);
        QString profile;
        for (double level : tone)
            profile += QString(" %1").arg(level, 0, 'f', 0);
        qInfo("%-18s notes %.2f ms further apart than their words; harmonics (dB):%s",
            sound.id.data(), heardApart - sentApart, qPrintable(profile));
        QVERIFY2(std::abs(heardApart - sentApart) <= 3,
            qPrintable(QString("%1: %2 ms").arg(sound.id.data()).arg(heardApart - sentApart)));
        if (piano.empty()) {
            piano = tone;
            continue;
        }
        // Audibly another tone: some of the first harmonics 6 dB or more from the piano's.
        double furthest = 0;
        for (std::size_t k = 0; k < tone.size(); ++k)
            furthest = std::max(furthest, std::abs(tone[k] - piano[k]));
        QVERIFY2(furthest >= 6,
            qPrintable(QString("%1 sounds as the piano: %2 dB at most")
                           .arg(sound.id.data())
                           .arg(furthest)));
    }
}

QTEST_GUILESS_MAIN(tst_AudioOutput)
#include "tst_audiooutput.moc"
