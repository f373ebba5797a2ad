// The built-in synthesizer through a real audio server: the private PulseAudio server that
// with-pulse.sh starts, recorded from its null sink's monitor.

#include "pitch.h"
#include "stderrcapture.h"

#include "platform/builtinsynth_p.h"
#include "platform/outputs.h"
#include "sound/module1.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

using namespace platform;

class tst_AudioOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInSynthSoundsThroughTheServer();
};

void tst_AudioOutput::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
        QSKIP("needs the private audio server of with-pulse.sh");
}

void tst_AudioOutput::builtInSynthSoundsThroughTheServer()
{
    constexpr int rate = 48000;
    QTemporaryDir dir;
    const QString recording = dir.filePath("recording.raw");
    QProcess recorder;
    // To a file: a pipe would fill up while the test sleeps through the note.
    recorder.setStandardOutputFile(recording);
    recorder.start("parec",
        { "--raw", "--format=float32le", "--channels=1", QString("--rate=%1").arg(rate),
            "--latency-msec=20", "-d", "tonvelo_test.monitor" });
    QVERIFY(recorder.waitForStarted());

    StderrCapture capture;
    // Without a sound card the system MIDI ports are none, so the mapper is the built-in
    // synthesizer, through PulseAudio.
    const UINT devices = midiOutGetNumDevs();
    QVERIFY(devices >= 1);
    QCOMPARE(midiOutOpen(&Module1::hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);

    // Once the recording runs, A4 for 800 ms and a second and a half of silence.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 5000);
    Module1::WaitMilliseconds(300);
    Module1::PlayNote(9, 800);
    Module1::WaitMilliseconds(1500);
    Module1::CloseOutput();
    QCOMPARE(capture.finish(), std::string());

    // parec writes what it still holds when interrupted, not when terminated.
    ::kill(pid_t(recorder.processId()), SIGINT);
    QVERIFY(recorder.waitForFinished());
    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
    std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
    QVERIFY2(samples.size() > std::size_t(rate), qPrintable(QString::number(samples.size())));

    // The loudest 400 ms stretch is the note, at 440 Hz.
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
    QVERIFY2(std::abs(pitch - 440) < 4.4, qPrintable(QString("pitch %1 Hz").arg(pitch)));

    // The tail of the recording, well after the note's release, is silent.
    const double tail = rms(samples, samples.size() - rate / 2, rate / 4);
    QVERIFY2(tail < loudestRms / 100, qPrintable(QString("tail rms %1").arg(tail)));
}

QTEST_GUILESS_MAIN(tst_AudioOutput)
#include "tst_audiooutput.moc"
