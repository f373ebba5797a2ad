// The built-in synthesizer rendered offline: its pitches with the soundfonts a school may have,
// each note starting at its own frame, and the choice of soundfont.

#include "pitch.h"
#include "stderrcapture.h"

#include "platform/fluidsynth/builtinsynth_p.h"
#include "platform/fluidsynth/livesynth_p.h"
#include "sound/module1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace platform;

namespace {

constexpr const char *timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char *fluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// A small soundfont when one is installed: the tests do not depend on what default-GM.sf2 is.
std::string testSoundfont()
{
    return QFile::exists(timgm) ? timgm : BuiltInSynth::defaultSoundfont;
}

std::vector<float> renderMono(BuiltInSynth &synth, double seconds)
{
    const int frames = int(seconds * BuiltInSynth::sampleRate);
    std::vector<float> stereo(2 * std::size_t(frames));
    synth.render(stereo.data(), frames);
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

ShortMessage message(DWORD word)
{
    const auto decoded = decodeShortMessage(word);
    return decoded ? *decoded : ShortMessage {};
}

struct Timed {
    std::int64_t frame;
    DWORD word;
};

// What a fresh synthesizer renders of `words`, each applied at its frame.
std::vector<float> renderScore(const std::vector<Timed> &words, double seconds)
{
    auto synth = BuiltInSynth::load(testSoundfont());
    if (!synth)
        return {};
    for (const Timed &t : words)
        synth->play(message(t.word), t.frame);
    return renderMono(*synth, seconds);
}

// The first frame the note makes any sound at, from `from` on.
std::int64_t firstSound(const std::vector<float> &samples, std::int64_t from = 0)
{
    for (std::size_t i = std::size_t(from); i < samples.size(); ++i)
        if (std::abs(samples[i]) > 1e-6f)
            return std::int64_t(i);
    return -1;
}

} // namespace

class tst_BuiltInSynth : public QObject {
    Q_OBJECT

private slots:
    void pitch_data();
    void pitch();
    void percussionOnChannelTen();
    void notesStartAtTheirOwnFrame_data();
    void notesStartAtTheirOwnFrame();
    void soundfontChoice_data();
    void soundfontChoice();
};

void tst_BuiltInSynth::pitch_data()
{
    QTest::addColumn<QString>("soundfont");
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("hertz");
    for (const char *soundfont : { timgm, fluidR3 }) {
        const QString name = QFileInfo(soundfont).fileName();
        auto row = [&](const char *what, int offset, double hertz) {
            QTest::addRow("%s, %s", qPrintable(name), what) << soundfont << offset << hertz;
        };
        row("key 69, A4 (the fixed ラ)", 9, 440.0);
        row("key 60, C4 (empty column)", 0, 261.63);
        row("key 74, D5 (top row)", 14, 587.33);
        row("key 62, D4 (bottom row)", 2, 293.66);
    }
}

void tst_BuiltInSynth::pitch()
{
    QFETCH(QString, soundfont);
    QFETCH(int, offset);
    QFETCH(double, hertz);
    if (!QFile::exists(soundfont))
        QSKIP("this soundfont is not installed");
    auto synth = BuiltInSynth::load(soundfont.toStdString());
    QVERIFY2(synth, "the soundfont did not load");

    // Sounding: the word of the program's note routine, at the expected pitch. A piano's tuning
    // may stray by a fraction of a semitone (FluidR3's is some 20 cents sharp); the neighbouring
    // key is 100 cents away.
    synth->playNow(message(Module1::soundingWord(std::int16_t(offset))));
    renderMono(*synth, 0.1);
    const auto tone = renderMono(*synth, 0.4);
    QVERIFY2(rms(tone) > 0.01, qPrintable(QString("rms %1").arg(rms(tone))));
    const double measured = estimatePitch(tone, BuiltInSynth::sampleRate);
    const double cents = 1200 * std::log2(measured / hertz);
    QVERIFY2(std::abs(cents) < 30,
        qPrintable(
            QString("measured %1 Hz, %2 cents from %3 Hz").arg(measured).arg(cents).arg(hertz)));

    // Silencing: a velocity-0 Note On ends the note; after its release nothing is left.
    synth->playNow(message(Module1::silencingWord(std::int16_t(offset))));
    renderMono(*synth, 1.5);
    const auto after = renderMono(*synth, 0.2);
    QVERIFY2(rms(after) < 1e-4, qPrintable(QString("still sounding, rms %1").arg(rms(after))));
    QVERIFY(synth->quiet());
}

void tst_BuiltInSynth::percussionOnChannelTen()
{
    // Channel 10 gets its drum kit when first used (only the piano is read at start-up); key 38
    // is a snare there, a low D on channel 1.
    const auto snare = renderScore({ { 0, 0x7F2699 } }, 0.3);
    const auto piano = renderScore({ { 0, 0x7F2690 } }, 0.3);
    QVERIFY2(rms(snare) > 0.005, qPrintable(QString("rms %1").arg(rms(snare))));
    double both = 0, snareEnergy = 0, pianoEnergy = 0;
    for (std::size_t i = 0; i < snare.size(); ++i) {
        both += double(snare[i]) * piano[i];
        snareEnergy += double(snare[i]) * snare[i];
        pianoEnergy += double(piano[i]) * piano[i];
    }
    const double alike = both / std::sqrt(snareEnergy * pianoEnergy);
    QVERIFY2(
        std::abs(alike) < 0.5, qPrintable(QString("correlation with the piano %1").arg(alike)));
}

void tst_BuiltInSynth::notesStartAtTheirOwnFrame_data()
{
    // Frames at which A4 and then D5 start; D5 comes while A4 still sounds, or after it ended.
    QTest::addColumn<std::int64_t>("first");
    QTest::addColumn<std::int64_t>("second");
    QTest::newRow("both on the start of a block") << std::int64_t(4800) << std::int64_t(14400);
    QTest::newRow("one frame past a block's start") << std::int64_t(4801) << std::int64_t(14401);
    QTest::newRow("on a block's last frame") << std::int64_t(4863) << std::int64_t(14463);
    QTest::newRow("phases that differ, overlapping") << std::int64_t(4810) << std::int64_t(9663);
    QTest::newRow("a frame apart") << std::int64_t(9000) << std::int64_t(9001);
    QTest::newRow("after the first has died away") << std::int64_t(100) << std::int64_t(120031);
}

void tst_BuiltInSynth::notesStartAtTheirOwnFrame()
{
    QFETCH(std::int64_t, first);
    QFETCH(std::int64_t, second);
    const DWORD a4 = Module1::soundingWord(9);
    const DWORD d5 = Module1::soundingWord(14);
    constexpr double seconds = 3;
    // Each note alone from frame 0: where its sound begins after its start.
    const std::int64_t a4Lead = firstSound(renderScore({ { 0, a4 } }, 0.5));
    const std::int64_t d5Lead = firstSound(renderScore({ { 0, d5 } }, 0.5));
    QVERIFY(a4Lead >= 0 && d5Lead >= 0);

    // A4 alone, then with D5 over it: the difference is D5's sound alone.
    const auto alone
        = renderScore({ { first, a4 }, { second + 4800, Module1::silencingWord(9) } }, seconds);
    const auto both = renderScore(
        { { first, a4 }, { second, d5 }, { second + 4800, Module1::silencingWord(9) } }, seconds);
    QCOMPARE(firstSound(alone), first + a4Lead);
    std::vector<float> difference(both.size());
    for (std::size_t i = 0; i < both.size(); ++i)
        difference[i] = both[i] - alone[i];
    QCOMPARE(firstSound(difference), second + d5Lead);
}

void tst_BuiltInSynth::soundfontChoice_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("isChosen");
    QTest::addColumn<bool>("reported");
    QTest::newRow("none asked for: the default, quietly") << QString() << false << false;
    QTest::newRow("an installed soundfont") << QString(timgm) << true << false;
    QTest::newRow("a missing file") << QString("/nonexistent/piano.sf2") << false << true;
    QTest::newRow("a file that is no soundfont") << QString("not-a-soundfont") << false << true;
}

void tst_BuiltInSynth::soundfontChoice()
{
    QFETCH(QString, wanted);
    QFETCH(bool, isChosen);
    QFETCH(bool, reported);
    if (!QFile::exists(timgm))
        QSKIP("TimGM6mb.sf2 is not installed");
    QTemporaryDir dir;
    if (wanted == "not-a-soundfont") {
        wanted = dir.filePath("text.sf2");
        QFile file(wanted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF, but not a soundfont at all\n");
    }
    StderrCapture capture;
    const std::string chosen = chooseSoundfont(wanted.toStdString());
    const std::string said = capture.finish();
    QCOMPARE(chosen, isChosen ? wanted.toStdString() : std::string(BuiltInSynth::defaultSoundfont));
    if (reported) {
        QCOMPARE(std::count(said.begin(), said.end(), '\n'), 1);
        QVERIFY2(said.find(wanted.toStdString()) != std::string::npos, said.c_str());
    } else {
        QCOMPARE(said, std::string());
    }
    // The file chosen is one the synthesizer reads.
    QVERIFY(BuiltInSynth::load(chosen));
}

QTEST_GUILESS_MAIN(tst_BuiltInSynth)
#include "tst_builtinsynth.moc"
