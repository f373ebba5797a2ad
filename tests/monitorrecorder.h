#pragma once

// What the private PulseAudio server of with-pulse.sh plays, recorded from its null sink's
// monitor by parec, and a look at its stream list through pactl. For the tests and the
// benchmarks. The recording runs without a
// break, so a sample's index stands for a moment, give or take an offset that stays the same.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

class MonitorRecorder {
public:
    static constexpr int rate = 48000;

    MonitorRecorder()
    {
        // To a file: a pipe would fill up while the test sleeps. With a short latency: while
        // the program has no stream, the recorder alone sets the pace of the null sink, which
        // takes a new stream in only at the end of its block (half the recorder's latency).
        m_process.setStandardOutputFile(path());
        m_process.start(QStringLiteral("parec"),
            { "--raw", "--format=float32le", "--channels=1", QString("--rate=%1").arg(rate),
                "--latency-msec=4", "-d", "tonvelo_test.monitor" });
    }

    ~MonitorRecorder()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

    // True once samples arrive.
    bool waitUntilRecording()
    {
        if (!m_process.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(path()).size() == 0 && waited.elapsed() < 5000)
            QThread::msleep(20);
        return QFileInfo(path()).size() > 0;
    }

    std::vector<float> stop()
    {
        // parec writes what it still holds when interrupted, not when terminated.
        ::kill(pid_t(m_process.processId()), SIGINT);
        m_process.waitForFinished();
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray raw = file.readAll();
        std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
        std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
        return samples;
    }

    // How loud what `press` makes the server play is, as root mean square: recorded from
    // `settleMs` after the recording starts until half a second after the press. -1 when the
    // recording did not start.
    static double levelOf(int settleMs, const std::function<void()> &press)
    {
        MonitorRecorder recorder;
        if (!recorder.waitUntilRecording())
            return -1;
        runEventsFor(settleMs);
        press();
        runEventsFor(500);
        const std::vector<float> samples = recorder.stop();
        double sum = 0;
        for (float v : samples)
            sum += double(v) * v;
        return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    }

    static void runEventsFor(int milliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The server's list of playback streams, as pactl prints it.
    static QString streams() { return pactl("sink-inputs"); }
    // The programs connected to the server.
    static QString clients() { return pactl("clients"); }

private:
    static QString pactl(const char *what)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), { "list", QString::fromLatin1(what) });
        pactl.waitForFinished();
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

    QString path() const { return m_dir.filePath(QStringLiteral("recording.raw")); }

    QTemporaryDir m_dir;
    QProcess m_process;
};
