/*
 * Feeds the note words of Module1 to an offline synthesizer and measures the samples it renders.
 * Each pitch row starts its own synthesizer, sounds a note, checks level and frequency, then
 * silences the note and checks that it has died away. The sound moves on as frames are rendered,
 * so the order of play() and renderMono() decides which part of the note a buffer holds.
 */
#include "pitch.h"
#include "stderrcapture.h"

#include "platform/builtinsynth_p.h"
#include "sound/module1.h"

#include <QTest>

using namespace platform;

using platform::BuiltInSynth;

namespace {

// Renders the next `seconds` of sound and averages the two channels, so each call continues where
// the last one stopped.
std::vector<float> renderMono(BuiltInSynth &synth, double seconds)
{
    const int frames = int(seconds * BuiltInSynth::sampleRate);
    std::vector<float> left(static_cast<std::size_t>(frames));
    std::vector<float> right(left.size());
    synth.render(left.data(), right.data(), frames);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * (left[i] + right[i]);
    return left;
}

void play(BuiltInSynth &synth, DWORD word)
{
    const auto message = platform::decodeShortMessage(word);
    // A failure here marks the test as failed but returns only from this helper, not from the test
    // that called it.
    QVERIFY(message);
    synth.play(*message);
}

} // namespace

class tst_BuiltInSynth : public QObject {
    Q_OBJECT

private slots:
    void pitch_data();
    void pitch();
    void missingSoundfontFailsQuietly();
};

void tst_BuiltInSynth::pitch_data()
{
    // Offsets count semitones from key 60, so 9 is key 69.
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("hertz");
    QTest::newRow("key 69, A4 (the fixed ラ)") << 9 << 440.0;
    QTest::newRow("key 60, C4 (empty column)") << 0 << 261.63;
    QTest::newRow("key 74, D5 (top row)") << 14 << 587.33;
    QTest::newRow("key 62, D4 (bottom row)") << 2 << 293.66;
}

void tst_BuiltInSynth::pitch()
{
    QFETCH(int, offset);
    QFETCH(double, hertz);
    auto synth = BuiltInSynth::startOffline();
    QVERIFY2(synth, "the General MIDI soundfont did not load");

    // Sounding: the word of the program's note routine, at the expected pitch.
    play(*synth, Module1::soundingWord(std::int16_t(offset)));
    // Rendered apart so that the onset stays out of the stretch measured next.
    const auto attack = renderMono(*synth, 0.1);
    const auto tone = renderMono(*synth, 0.4);
    QVERIFY2(rms(tone) > 0.01, qPrintable(QString("rms %1").arg(rms(tone))));
    const double measured = estimatePitch(tone, BuiltInSynth::sampleRate);
    // One percent is well inside a semitone, which is about six: at 440 Hz the margin is 4.4 Hz,
    // while the next key lies 26 Hz away.
    QVERIFY2(std::abs(measured - hertz) <= 0.01 * hertz,
        qPrintable(QString("measured %1 Hz, expected %2 Hz").arg(measured).arg(hertz)));

    // Silencing: a velocity-0 Note On ends the note; after its release nothing is left.
    play(*synth, Module1::silencingWord(std::int16_t(offset)));
    // The samples are dropped; the call only carries the synthesizer through the release.
    renderMono(*synth, 1.5);
    const auto after = renderMono(*synth, 0.2);
    QVERIFY2(rms(after) < 1e-4, qPrintable(QString("still sounding, rms %1").arg(rms(after))));
}

void tst_BuiltInSynth::missingSoundfontFailsQuietly()
{
    // Begun before both attempts, so a message from either one on standard error fails the test.
    StderrCapture capture;
    QVERIFY(!BuiltInSynth::startOffline("/nonexistent/none.sf2"));
    QVERIFY(!BuiltInSynth::start("/nonexistent/none.sf2"));
    QCOMPARE(capture.finish(), std::string());
}

QTEST_GUILESS_MAIN(tst_BuiltInSynth)
#include "tst_builtinsynth.moc"
